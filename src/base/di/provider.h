#pragma once

#include "provider_container.h"
#include "exceptions/provider_not_overridden_exception.h"

#include <QString>

namespace brelvo {

// Marks a provider that only start-up can fill (through an override); reading it without one
// fails with this sentence.
struct MustOverride {
    QString message;
};

namespace detail {

template <typename T>
struct IsOwningPointer : std::false_type {};
template <typename T, typename D>
struct IsOwningPointer<std::unique_ptr<T, D>> : std::true_type {};
template <typename T>
struct IsOwningPointer<std::shared_ptr<T>> : std::true_type {};

// A builder may give the value itself or an object it owns through unique_ptr or shared_ptr.
template <typename T, typename Result>
std::shared_ptr<T> toShared(Result&& result)
{
    if constexpr (IsOwningPointer<std::decay_t<Result>>::value) {
        std::shared_ptr<T> shared(std::forward<Result>(result));
        if (!shared)
            throw std::logic_error("a provider's builder gave no object");
        return shared;
    } else {
        return std::make_shared<T>(std::forward<Result>(result));
    }
}

template <typename T>
class ValueElement final : public ElementBase {
public:
    using Builder = std::function<std::shared_ptr<T>(Ref&)>;
    ValueElement(ProviderContainer& container, const ProviderBase& provider, Builder builder)
        : ElementBase(container, provider), m_builder(std::move(builder))
    {
    }

    T& value() const
    {
        if (m_error)
            std::rethrow_exception(m_error);
        return *m_value;
    }

private:
    bool performBuild(Ref& ref) override
    {
        std::shared_ptr<T> next;
        try {
            next = m_builder(ref);
        } catch (...) {
            m_error = std::current_exception();
            m_value.reset();
            return true;   // watchers rebuild and meet the failure; listeners have no value to hear
        }
        if (m_value && detail::sameValue(*m_value, *next))
            return false;
        m_error = nullptr;
        m_previous = std::exchange(m_value, std::move(next));
        return true;
    }

    void publishBuild() override
    {
        if (!m_value)
            return;
        const auto previous = std::move(m_previous);
        // After a failure there is no earlier value: listeners hear the new one as both.
        notifyListeners(previous ? previous.get() : m_value.get(), m_value.get());
    }

    Builder m_builder;
    std::shared_ptr<T> m_value;
    std::shared_ptr<T> m_previous;
    std::exception_ptr m_error;
};

}  // namespace detail

// A value built synchronously from other providers, or a service object the container owns.
//   inline const Provider<SyncCoordinator> syncCoordinatorProvider{[](Ref& ref) {
//       return std::make_unique<SyncCoordinator>(ref.watch(localEventLogProvider)); }};
// Rebuilt to a value equal to the old one (where T has operator==), it tells nobody.
template <typename T>
class Provider : public ProviderBase {
public:
    using Value = T;
    using Element = detail::ValueElement<T>;
    using Builder = typename Element::Builder;

    template <typename F>
        requires std::invocable<F&, Ref&>
    Provider(F builder) : ProviderBase(false), m_builder(wrap(std::move(builder)))
    {
    }
    template <typename F>
        requires std::invocable<F&, Ref&>
    Provider(AutoDisposeTag, F builder) : ProviderBase(true), m_builder(wrap(std::move(builder)))
    {
    }
    explicit Provider(MustOverride mustOverride)
        : ProviderBase(false), m_builder([message = std::move(mustOverride.message)](Ref&) -> std::shared_ptr<T> {
              throw ProviderNotOverriddenException(message);
          })
    {
    }

    template <typename V>
    Override overrideWithValue(V&& value) const
    {
        auto shared = detail::toShared<T>(std::forward<V>(value));
        return overrideWith([shared](Ref&) { return shared; });
    }
    template <typename F>
        requires std::invocable<F&, Ref&>
    Override overrideWith(F builder) const
    {
        return Override(this, [builder = wrap(std::move(builder))](ProviderContainer& container, const ProviderBase& target) {
            return std::make_unique<Element>(container, target, builder);
        });
    }

    std::unique_ptr<detail::ElementBase> createElement(ProviderContainer& container) const override
    {
        return std::make_unique<Element>(container, *this, m_builder);
    }
    static T& get(Element& element) { return element.value(); }

    template <typename F>
    static Builder wrap(F builder)
    {
        return [builder = std::move(builder)](Ref& ref) mutable { return detail::toShared<T>(builder(ref)); };
    }

private:
    Builder m_builder;
};

}  // namespace brelvo
