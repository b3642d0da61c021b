#pragma once

#include "async_value.h"
#include "provider_container.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo::detail {

// Shared by future and stream providers: every build starts a new run and drops the old one.
template <typename T>
class AsyncElement : public ElementBase {
public:
    using ElementBase::ElementBase;

    const AsyncValue<T>& value() const { return m_value; }

    // Hands a run's value to its element, unless the run was replaced meanwhile.
    static void deliver(const std::shared_ptr<Ref>& run, AsyncValue<T> value)
    {
        if (ElementBase* element = run->activeElement())
            static_cast<AsyncElement&>(*element).update(std::move(value));
    }

private:
    void update(AsyncValue<T> next)
    {
        next = std::move(next).keepingOlder(m_value);
        if (isBuilding()) {
            m_value = std::move(next);
            return;
        }
        const AsyncValue<T> previous = std::exchange(m_value, std::move(next));
        didChange(&previous, &m_value);
        if (m_value.hasError())
            reportFailure(m_value.error());
    }

protected:
    // Starts the run with `run`; may call update() before it returns.
    virtual std::optional<QCoro::Task<void>> startRun(const std::shared_ptr<Ref>& run) = 0;

private:
    bool performBuild(Ref&) override
    {
        using Rerun = typename AsyncValue<T>::Rerun;
        m_previous = std::exchange(
            m_value, AsyncValue<T>::loadingAgain(m_value, isInvalidated() ? Rerun::refresh : Rerun::reload));
        m_driver = startRun(currentRun());
        return true;
    }

    void publishBuild() override
    {
        const auto previous = std::move(*m_previous);
        m_previous.reset();
        notifyListeners(&previous, &m_value);
        if (m_value.hasError())
            reportFailure(m_value.error());
    }

    AsyncValue<T> m_value;
    std::optional<AsyncValue<T>> m_previous;
    // Dropping a started task does not stop it; it is kept only so that the run's frame is
    // owned somewhere while it is current.
    std::optional<QCoro::Task<void>> m_driver;
};

// An element whose run is started by `drive(run, builder)`.
template <typename T, typename B, QCoro::Task<void> (*drive)(std::shared_ptr<Ref>, B)>
class DrivenElement final : public AsyncElement<T> {
public:
    using Builder = B;
    DrivenElement(ProviderContainer& container, const ProviderBase& provider, Builder builder)
        : AsyncElement<T>(container, provider), m_builder(std::move(builder))
    {
    }

private:
    std::optional<QCoro::Task<void>> startRun(const std::shared_ptr<Ref>& run) override { return drive(run, m_builder); }

    Builder m_builder;
};

// What future and stream providers share; they differ in how a run gives its values.
template <typename T, typename E>
class AsyncProvider : public ProviderBase {
public:
    using Value = AsyncValue<T>;
    using Element = E;
    using Builder = typename E::Builder;

    explicit AsyncProvider(Builder builder) : ProviderBase(false), m_builder(std::move(builder)) {}
    AsyncProvider(AutoDisposeTag, Builder builder) : ProviderBase(true), m_builder(std::move(builder)) {}

    Override overrideWith(Builder builder) const
    {
        return Override(this, [builder = std::move(builder)](ProviderContainer& container, const ProviderBase& target) {
            return std::make_unique<Element>(container, target, builder);
        });
    }

    std::unique_ptr<ElementBase> createElement(ProviderContainer& container) const override
    {
        return std::make_unique<Element>(container, *this, m_builder);
    }
    static const AsyncValue<T>& get(Element& element) { return element.value(); }

private:
    Builder m_builder;
};

}  // namespace brelvo::detail
