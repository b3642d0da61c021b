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
class FutureElement final : public AsyncElement<T> {
public:
    using Builder = std::function<QCoro::Task<T>(Ref&)>;
    FutureElement(ProviderContainer& container, const ProviderBase& provider, Builder builder)
        : AsyncElement<T>(container, provider), m_builder(std::move(builder))
    {
    }

private:
    std::optional<QCoro::Task<void>> startRun(const std::shared_ptr<Ref>& run) override
    {
        return driveFuture<T>(run, m_builder);
    }

    Builder m_builder;
};

}  // namespace detail

// A value that takes a coroutine to make; read as AsyncValue<T> (loading, data or error).
// A rebuild drops whatever its replaced run still delivers; the run can check
// `ref.cancellationToken()` after each suspension to stop early.
template <typename T>
class FutureProvider : public ProviderBase {
public:
    using Value = AsyncValue<T>;
    using Element = detail::FutureElement<T>;
    using Builder = typename Element::Builder;

    explicit FutureProvider(Builder builder) : ProviderBase(false), m_builder(std::move(builder)) {}
    FutureProvider(AutoDisposeTag, Builder builder) : ProviderBase(true), m_builder(std::move(builder)) {}

    Override overrideWithValue(T value) const
    {
        return overrideWith([value = std::move(value)](Ref&) { return detail::readyTask<T>(value); });
    }
    Override overrideWith(Builder builder) const
    {
        return Override(this, [builder = std::move(builder)](ProviderContainer& container, const ProviderBase& target) {
            return std::make_unique<Element>(container, target, builder);
        });
    }

    std::unique_ptr<detail::ElementBase> createElement(ProviderContainer& container) const override
    {
        return std::make_unique<Element>(container, *this, m_builder);
    }
    static const AsyncValue<T>& get(Element& element) { return element.value(); }

private:
    Builder m_builder;
};

}  // namespace brelvo
