#pragma once

// The provider container: one place that builds, caches, tracks and disposes the application's
// services and shared state. Provider kinds live in their own headers (provider.h,
// future_provider.h, stream_provider.h, notifier_provider.h, provider_family.h); this header holds
// what they share. Everything runs on the UI thread; nothing here locks.

#include "base/async/cancellation_token.h"

#include <QObject>

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace brelvo {

class ProviderBase;
class ProviderContainer;
class Ref;

// A run of a provider used its Ref after the provider was rebuilt or disposed. The run's
// result is dropped anyway; the exception only stops it at that step.
class ProviderRunReplaced : public std::runtime_error {
public:
    ProviderRunReplaced() : std::runtime_error("provider run was replaced") {}
};

namespace detail {

class ElementBase;
template <typename T>
class AsyncElement;

struct ListenerRecord {
    ElementBase* element = nullptr;   // none once the subscription ended or the provider went
    std::function<void(const void* previous, const void* next)> callback;
};

}  // namespace detail

// Ends its subscription when destroyed or closed. Empty when default-constructed.
class ProviderSubscription {
public:
    ProviderSubscription() = default;
    ProviderSubscription(ProviderSubscription&& other) noexcept = default;
    ProviderSubscription& operator=(ProviderSubscription&& other) noexcept;
    ProviderSubscription(const ProviderSubscription&) = delete;
    ProviderSubscription& operator=(const ProviderSubscription&) = delete;
    ~ProviderSubscription() { close(); }

    void close();
    bool isActive() const { return m_record && m_record->element; }

private:
    friend class ProviderContainer;
    explicit ProviderSubscription(std::shared_ptr<detail::ListenerRecord> record) : m_record(std::move(record)) {}
    std::shared_ptr<detail::ListenerRecord> m_record;
};

// Tag for providers that are disposed when their last listener or watcher goes.
struct AutoDisposeTag {
    explicit AutoDisposeTag() = default;
};
inline constexpr AutoDisposeTag AutoDispose{};

namespace detail {

// One provider's state inside one container.
class ElementBase {
public:
    ElementBase(ProviderContainer& container, const ProviderBase& provider);
    ElementBase(const ElementBase&) = delete;
    ElementBase& operator=(const ElementBase&) = delete;
    virtual ~ElementBase();

    ProviderContainer& container() const { return *m_container; }
    const ProviderBase& provider() const { return *m_provider; }
    bool isClean() const { return m_state == State::Clean; }

protected:
    // Builds the value with `ref`; returns whether it differs from the one it replaces.
    // Failures of the provider's own code are caught and kept by the element.
    virtual bool performBuild(Ref& ref) = 0;
    // Tells listeners about the change that performBuild made.
    virtual void publishBuild() = 0;

    // For values that arrive outside a build (a future's result, a stream's next value,
    // a notifier's new state). During a build they only replace the value.
    bool isBuilding() const { return m_state == State::Building; }
    // During a build: whether it runs because the provider was invalidated, rather than because
    // something it watches changed.
    bool isInvalidated() const { return m_invalidated; }
    void didChange(const void* previous, const void* next);
    void notifyListeners(const void* previous, const void* next);
    void reportFailure(const std::exception_ptr& error);
    const std::shared_ptr<Ref>& currentRun() const { return m_run; }

private:
    friend class brelvo::ProviderContainer;
    friend class brelvo::Ref;
    enum class State { Building, Clean, MaybeDirty, Dirty };

    void rebuild();
    void endRun();
    void addDependency(ElementBase& dependency);
    void markDependentsDirty();
    void markDependentsMaybeDirty();
    void markDirty();
    bool isUnused() const { return m_listeners.empty() && m_dependents.empty(); }

    ProviderContainer* m_container;
    const ProviderBase* m_provider;
    State m_state = State::Dirty;
    bool m_invalidated = false;
    bool m_queued = false;          // waiting in the container's dirty queue
    bool m_heldForRead = false;     // an unwatched read keeps it until the event loop turns
    std::uint64_t m_sequence = 0;   // order of first build; 0 until then
    std::shared_ptr<Ref> m_run;
    std::vector<ElementBase*> m_dependencies;
    std::unordered_set<ElementBase*> m_dependents;
    std::vector<std::shared_ptr<ListenerRecord>> m_listeners;
};

}  // namespace detail

// The handle a provider's build gets: its dependencies, its clean-up and, for async runs, the
// token that tells the run it was replaced.
//
// An async run may keep using its Ref after suspensions; once the run is replaced or disposed,
// watch/read/listen throw ProviderRunReplaced and the token reads cancelled.
class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    // Reads and rebuilds this provider whenever that one changes.
    template <typename P>
    decltype(auto) watch(const P& provider);
    // Reads without depending on it.
    template <typename P>
    decltype(auto) read(const P& provider);
    // Listens for as long as this run lasts.
    template <typename P, typename F>
    void listen(const P& provider, F&& callback);
    // Runs when this run ends: on rebuild, invalidation or disposal. Last registered runs first.
    void onDispose(std::function<void()> callback);
    // Starts a new run of this provider (for example on a refresh request).
    void invalidateSelf();

    CancellationToken cancellationToken() const { return m_cancellation.token(); }
    bool isCurrent() const { return m_element && !m_cancellation.isCancelled(); }
    ProviderContainer& container() const;

private:
    friend class detail::ElementBase;
    friend class ProviderContainer;
    template <typename>
    friend class detail::AsyncElement;
    explicit Ref(detail::ElementBase& element) : m_element(&element) {}
    detail::ElementBase& element() const;
    detail::ElementBase* activeElement() const { return isCurrent() ? m_element : nullptr; }

    detail::ElementBase* m_element;
    CancellationSource m_cancellation;
    std::vector<std::function<void()>> m_onDispose;
    std::vector<ProviderSubscription> m_subscriptions;
};

// Identity of a provider is its address; providers are global `inline const` objects and
// are never copied.
class ProviderBase {
public:
    ProviderBase(const ProviderBase&) = delete;
    ProviderBase& operator=(const ProviderBase&) = delete;
    virtual ~ProviderBase() = default;

    bool isAutoDispose() const { return m_autoDispose; }
    const ProviderBase& identity() const { return *this; }

    // For members of a family: the family and this member's argument.
    const void* family() const { return m_family; }
    const void* familyArgument() const { return m_familyArgument; }

    virtual std::unique_ptr<detail::ElementBase> createElement(ProviderContainer& container) const = 0;

protected:
    explicit ProviderBase(bool autoDispose) : m_autoDispose(autoDispose) {}

private:
    template <typename, typename>
    friend class FamilyBase;
    bool m_autoDispose;
    const void* m_family = nullptr;
    const void* m_familyArgument = nullptr;
};

// Replaces how one provider (or every member of a family) is built in one container.
class Override {
public:
    using Factory = std::function<std::unique_ptr<detail::ElementBase>(ProviderContainer&, const ProviderBase& target)>;
    Override(const void* target, Factory factory) : m_target(target), m_factory(std::move(factory)) {}

    const void* target() const { return m_target; }
    std::unique_ptr<detail::ElementBase> createElement(ProviderContainer& container, const ProviderBase& provider) const
    {
        return m_factory(container, provider);
    }

private:
    const void* m_target;
    Factory m_factory;
};

// Watches the container; start-up installs the one that logs failed providers.
class ProviderObserver {
public:
    virtual ~ProviderObserver() = default;
    // An async provider's value became an error. A sync build that throws is not reported:
    // it never produced a value (the failure reaches whoever reads it).
    virtual void providerDidFail(ProviderContainer& container, const ProviderBase& provider,
                                 const std::exception_ptr& error) = 0;
};

class ProviderContainer {
public:
    explicit ProviderContainer(std::vector<Override> overrides = {}, ProviderObserver* observer = nullptr);
    ProviderContainer(const ProviderContainer&) = delete;
    ProviderContainer& operator=(const ProviderContainer&) = delete;
    // Disposes every provider, the last built first (and a provider's watchers before it).
    ~ProviderContainer();

    // The provider's value, built on first read. A sync provider that failed rethrows its failure.
    template <typename P>
    decltype(auto) read(const P& provider)
    {
        return P::get(static_cast<typename P::Element&>(freshElement(provider.identity())));
    }

    // Builds the provider now and keeps it built until the subscription ends. The callback takes
    // (previous, next) or (next) and is called on every change, never at once.
    template <typename P, typename F>
    [[nodiscard]] ProviderSubscription listen(const P& provider, F&& callback);

    // Drops the value: rebuilt now when something listens to it or watches it, else on the next read.
    void invalidate(const ProviderBase& provider);

    // Whether the provider currently has a value (or failure) in this container.
    bool exists(const ProviderBase& provider) const { return m_elements.contains(&provider); }

    ProviderObserver* observer() const { return m_observer; }

private:
    friend class detail::ElementBase;
    friend class Ref;
    friend class ProviderSubscription;

    // Changes made while another change is being propagated wait for the outermost one.
    class Batch {
    public:
        explicit Batch(ProviderContainer& container);
        ~Batch() noexcept(false);
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        ProviderContainer& m_container;
        int m_uncaught;
    };

    detail::ElementBase& freshElement(const ProviderBase& provider)
    {
        const auto found = m_elements.find(&provider);
        if (found != m_elements.end() && found->second->isClean())
            return *found->second;
        return prepareElement(provider);
    }
    detail::ElementBase& prepareElement(const ProviderBase& provider);
    detail::ElementBase& elementFor(const ProviderBase& provider);
    void ensureFresh(detail::ElementBase& element);
    void addListener(detail::ElementBase& element, std::shared_ptr<detail::ListenerRecord> record);
    void removeListener(detail::ListenerRecord& record);
    void invalidateElement(detail::ElementBase& element);
    void queueDirty(detail::ElementBase& element);
    void scheduleDisposeCheck(const detail::ElementBase& element);
    void holdForRead(detail::ElementBase& element);
    void disposeElement(detail::ElementBase& element);
    void disposeWithWatchers(detail::ElementBase& element);
    void endBatch();
    void settle();
    void recordListenerError(std::exception_ptr error);

    std::unordered_map<const ProviderBase*, std::unique_ptr<detail::ElementBase>> m_elements;
    std::unordered_map<const void*, Override> m_overrides;
    ProviderObserver* m_observer;
    std::map<std::uint64_t, detail::ElementBase*> m_built;   // by order of first build
    std::uint64_t m_nextSequence = 1;
    std::vector<const ProviderBase*> m_dirty;
    std::vector<const ProviderBase*> m_pendingDisposals;
    std::exception_ptr m_listenerError;
    int m_batchDepth = 0;
    bool m_tearingDown = false;
    QObject m_eventContext;   // queued checks die with the container
};

// ---- templates ----

template <typename P, typename F>
ProviderSubscription ProviderContainer::listen(const P& provider, F&& callback)
{
    using Value = typename P::Value;
    auto record = std::make_shared<detail::ListenerRecord>();
    if constexpr (std::is_invocable_v<F&, const Value&, const Value&>) {
        record->callback = [callback = std::forward<F>(callback)](const void* previous, const void* next) mutable {
            callback(*static_cast<const Value*>(previous), *static_cast<const Value*>(next));
        };
    } else {
        static_assert(std::is_invocable_v<F&, const Value&>, "a listener takes (previous, next) or (next)");
        record->callback = [callback = std::forward<F>(callback)](const void*, const void* next) mutable {
            callback(*static_cast<const Value*>(next));
        };
    }
    Batch batch(*this);
    addListener(elementFor(provider.identity()), record);
    return ProviderSubscription(std::move(record));
}

template <typename P>
decltype(auto) Ref::watch(const P& provider)
{
    detail::ElementBase& self = element();
    ProviderContainer& container = self.container();
    detail::ElementBase* dependency;
    {
        ProviderContainer::Batch batch(container);
        dependency = &container.elementFor(provider.identity());
        self.addDependency(*dependency);
    }
    return P::get(static_cast<typename P::Element&>(*dependency));
}

template <typename P>
decltype(auto) Ref::read(const P& provider)
{
    return element().container().read(provider);
}

template <typename P, typename F>
void Ref::listen(const P& provider, F&& callback)
{
    m_subscriptions.push_back(element().container().listen(provider, std::forward<F>(callback)));
}

namespace detail {

template <typename T>
bool sameValue(const T& a, const T& b)
{
    if constexpr (std::equality_comparable<T>)
        return a == b;
    else
        return false;
}

}  // namespace detail

}  // namespace brelvo
