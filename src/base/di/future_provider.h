#pragma once

#include "async_element.h"

namespace brelvo {

namespace detail {

template <typename T>
QCoro::Task<T> readyTask(T value)
{
    co_return value;
}

// Owns the run's Ref for as long as the run goes on, so the provider's coroutine may use it
// after each suspension; everything the run throws ends here.
template <typename T>
QCoro::Task<void> driveFuture(std::shared_ptr<Ref> run, std::function<QCoro::Task<T>(Ref&)> builder)
{
    std::optional<AsyncValue<T>> result;
    try {
        result = AsyncValue<T>::data(co_await builder(*run));
    } catch (...) {
        result = AsyncValue<T>::error(std::current_exception());
    }
    AsyncElement<T>::deliver(run, std::move(*result));
}

template <typename T>
using FutureElement = DrivenElement<T, std::function<QCoro::Task<T>(Ref&)>, &driveFuture<T>>;

}  // namespace detail

// A value that takes a coroutine to make; read as AsyncValue<T> (loading, data or error).
// A rebuild drops whatever its replaced run still delivers; the run can check
// `ref.cancellationToken()` after each suspension to stop early.
template <typename T>
class FutureProvider : public detail::AsyncProvider<T, detail::FutureElement<T>> {
    using Base = detail::AsyncProvider<T, detail::FutureElement<T>>;

public:
    using Base::Base;

    Override overrideWithValue(T value) const
    {
        return this->overrideWith([value = std::move(value)](Ref&) { return detail::readyTask<T>(value); });
    }
};

}  // namespace brelvo
