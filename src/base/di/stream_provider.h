#pragma once

#include "async_element.h"

namespace brelvo {

// How a stream provider's run gives its values. Copies may be kept by signal connections:
// once the run is replaced or disposed, what they add is dropped.
template <typename T>
class StreamSink {
public:
    void add(T value) const { detail::AsyncElement<T>::deliver(m_run, AsyncValue<T>::data(std::move(value))); }
    void addError(std::exception_ptr error) const
    {
        detail::AsyncElement<T>::deliver(m_run, AsyncValue<T>::error(std::move(error)));
    }
    bool isActive() const { return m_run->isCurrent(); }

    // Made by the container for each run.
    explicit StreamSink(std::shared_ptr<Ref> run) : m_run(std::move(run)) {}

private:
    std::shared_ptr<Ref> m_run;
};

namespace detail {

template <typename T>
QCoro::Task<void> noMoreValues()
{
    co_return;
}

// The run may end: the stream then keeps its last value. A failure ends the stream in error.
template <typename U>
QCoro::Task<void> driveStream(std::shared_ptr<Ref> run, std::function<QCoro::Task<void>(Ref&, StreamSink<U>)> builder)
{
    try {
        co_await builder(*run, StreamSink<U>(run));
    } catch (...) {
        AsyncElement<U>::deliver(run, AsyncValue<U>::error(std::current_exception()));
    }
}

template <typename T>
using StreamElement = DrivenElement<T, std::function<QCoro::Task<void>(Ref&, StreamSink<T>)>, &driveStream<T>>;

}  // namespace detail

// Values over time, read as AsyncValue<T>: loading until the run's first value. The run is a
// coroutine that adds values (a loop, or a signal connection it makes and then returns);
// every added value is told to listeners, equal or not.
template <typename T>
class StreamProvider : public detail::AsyncProvider<T, detail::StreamElement<T>> {
    using Base = detail::AsyncProvider<T, detail::StreamElement<T>>;

public:
    using Base::Base;

    Override overrideWithValue(T value) const
    {
        return this->overrideWith([value = std::move(value)](Ref&, StreamSink<T> sink) {
            sink.add(value);
            return detail::noMoreValues<T>();
        });
    }
};

}  // namespace brelvo
