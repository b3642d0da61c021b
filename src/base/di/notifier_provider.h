#pragma once

#include "provider_container.h"

#include <concepts>
#include <optional>

namespace brelvo {

namespace detail {
template <typename N>
class NotifierElement;
}

// State that only its notifier changes. Subclasses give the first state in build() and change
// it with setState(), which tells every listener on every call, even when the new state
// equals the old one. A notifier is replaced when its provider is rebuilt; coroutines of a
// notifier copy ref().cancellationToken() first and stop once it is cancelled.
template <typename S>
class Notifier {
public:
    using State = S;
    virtual ~Notifier() = default;

    const S& state() const { return **m_state; }
    // False once the provider was rebuilt or disposed; changes are then ignored.
    bool isMounted() const { return m_run && m_run->isCurrent(); }

protected:
    Notifier() = default;
    virtual S build(Ref& ref) = 0;
    void setState(S next);
    Ref& ref() const { return *m_run; }

private:
    template <typename>
    friend class detail::NotifierElement;
    // Set by the element that owns this notifier.
    std::function<void(S)> m_set;
    const std::optional<S>* m_state = nullptr;
    std::shared_ptr<Ref> m_run;
};

namespace detail {

template <typename N>
class NotifierElement final : public ElementBase {
public:
    using State = typename N::State;
    using Factory = std::function<std::unique_ptr<N>(Ref&)>;
    NotifierElement(ProviderContainer& container, const ProviderBase& provider, Factory factory,
                    std::optional<State> firstState)
        : ElementBase(container, provider), m_factory(std::move(factory)), m_firstState(std::move(firstState))
    {
    }

    const State& state() const
    {
        if (m_error)
            std::rethrow_exception(m_error);
        return *m_state;
    }
    N& notifier() const
    {
        if (m_error)
            std::rethrow_exception(m_error);
        return *m_notifier;
    }

    void set(State next)
    {
        if (isBuilding()) {
            m_state = std::move(next);
            return;
        }
        State previous = std::exchange(*m_state, std::move(next));
        didChange(&previous, &*m_state);
    }

private:
    bool performBuild(Ref& ref) override
    {
        std::unique_ptr<N> notifier;
        std::optional<State> first;
        try {
            notifier = m_factory(ref);
            attach(*notifier);
            first.emplace(m_firstState ? *m_firstState : static_cast<Notifier<State>&>(*notifier).build(ref));
        } catch (...) {
            m_error = std::current_exception();
            m_notifier.reset();
            m_state.reset();
            return true;
        }
        const bool changed = !(m_state && !m_error && sameValue(*m_state, *first));
        m_error = nullptr;
        m_notifier = std::move(notifier);
        if (changed)
            m_previous = std::exchange(m_state, std::move(first));
        return changed;
    }

    void publishBuild() override
    {
        if (!m_state)
            return;
        const auto previous = std::move(m_previous);
        m_previous.reset();
        notifyListeners(previous ? &*previous : &*m_state, &*m_state);
    }

    void attach(N& notifier)
    {
        Notifier<State>& base = notifier;
        base.m_run = currentRun();
        base.m_state = &m_state;
        // The element outlives every run that is still current.
        base.m_set = [this, run = base.m_run.get()](State next) {
            if (run->isCurrent())
                set(std::move(next));
        };
    }

    Factory m_factory;
    std::optional<State> m_firstState;
    std::unique_ptr<N> m_notifier;
    std::optional<State> m_state;
    std::optional<State> m_previous;
    std::exception_ptr m_error;
};

}  // namespace detail

template <typename S>
void Notifier<S>::setState(S next)
{
    if (m_set)
        m_set(std::move(next));
}

template <typename N>
class NotifierProvider;

// `provider.notifier()`: reads the notifier itself, to call its methods.
template <typename N>
class NotifierAccess {
public:
    using Element = detail::NotifierElement<N>;
    explicit NotifierAccess(const NotifierProvider<N>& provider) : m_provider(&provider) {}
    const ProviderBase& identity() const { return *m_provider; }
    static N& get(Element& element) { return element.notifier(); }

private:
    const NotifierProvider<N>* m_provider;
};

// inline const NotifierProvider<ConnectivityNotifier> connectivityServiceProvider;
// container.read(connectivityServiceProvider) is the state; .notifier() the notifier.
template <typename N>
class NotifierProvider : public ProviderBase {
public:
    using State = typename N::State;
    using Value = State;
    using Element = detail::NotifierElement<N>;
    using Factory = typename Element::Factory;

    NotifierProvider()
        requires std::default_initializable<N>
        : NotifierProvider(Factory([](Ref&) { return std::make_unique<N>(); }))
    {
    }
    explicit NotifierProvider(AutoDisposeTag)
        requires std::default_initializable<N>
        : NotifierProvider(AutoDispose, Factory([](Ref&) { return std::make_unique<N>(); }))
    {
    }
    explicit NotifierProvider(Factory factory) : ProviderBase(false), m_factory(std::move(factory)) {}
    NotifierProvider(AutoDisposeTag, Factory factory) : ProviderBase(true), m_factory(std::move(factory)) {}

    NotifierAccess<N> notifier() const { return NotifierAccess<N>(*this); }

    // The usual notifier, starting from `first` instead of its own build().
    Override overrideWithValue(State first) const
    {
        return Override(this, [factory = m_factory, first = std::move(first)](ProviderContainer& container,
                                                                               const ProviderBase& target) {
            return std::make_unique<Element>(container, target, factory, first);
        });
    }
    Override overrideWith(Factory factory) const
    {
        return Override(this, [factory = std::move(factory)](ProviderContainer& container, const ProviderBase& target) {
            return std::make_unique<Element>(container, target, factory, std::nullopt);
        });
    }

    std::unique_ptr<detail::ElementBase> createElement(ProviderContainer& container) const override
    {
        return std::make_unique<Element>(container, *this, m_factory, std::nullopt);
    }
    static const State& get(Element& element) { return element.state(); }

private:
    Factory m_factory;
};

}  // namespace brelvo
