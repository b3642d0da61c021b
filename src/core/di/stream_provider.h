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
class StreamElement final : public AsyncElement<T> {
public:
    using Builder = std::function<QCoro::Task<void>(Ref&, StreamSink<T>)>;
    StreamElement(ProviderContainer& container, const ProviderBase& provider, Builder builder)
        : AsyncElement<T>(container, provider), m_builder(std::move(builder))
    {
    }

private:
    std::optional<QCoro::Task<void>> startRun(const std::shared_ptr<Ref>& run) override
    {
        return driveStream<T>(run, m_builder);
    }

    Builder m_builder;
};

}  // namespace detail

// Values over time, read as AsyncValue<T>: loading until the run's first value. The run is a
// coroutine that adds values (a loop, or a signal connection it makes and then returns);
// every added value is told to listeners, equal or not.
template <typename T>
class StreamProvider : public ProviderBase {
public:
    using Value = AsyncValue<T>;
    using Element = detail::StreamElement<T>;
    using Builder = typename Element::Builder;

    explicit StreamProvider(Builder builder) : ProviderBase(false), m_builder(std::move(builder)) {}
    StreamProvider(AutoDisposeTag, Builder builder) : ProviderBase(true), m_builder(std::move(builder)) {}

    Override overrideWithValue(T value) const
    {
        return overrideWith([value = std::move(value)](Ref&, StreamSink<T> sink) {
            sink.add(value);
            return detail::noMoreValues<T>();
        });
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
