/*
 * Keeps a graph of elements, one for a provider that has been read, and brings it up to date after
 * changes. A change marks direct dependents Dirty and those further off MaybeDirty, and queues
 * both. When the outermost Batch ends, settle() rebuilds the queued elements that have listeners
 * and disposes unused auto-dispose ones; the rest wait until a read reaches ensureFresh(). A
 * rebuild ends the old run first, so leftover work can no longer reach the element through its
 * Ref.
 */
#include "provider_container.h"

#include <QTimer>

#include <algorithm>

namespace brelvo {

// ---- ProviderSubscription ----

ProviderSubscription& ProviderSubscription::operator=(ProviderSubscription&& other) noexcept
{
    if (this != &other) {
        close();
        m_record = std::move(other.m_record);
    }
    return *this;
}

void ProviderSubscription::close()
{
    if (!m_record)
        return;
    // Moved out first, so a nested close() finds nothing to do, while this share keeps the record
    // alive after the element drops its own. A null element means it was disposed earlier.
    const auto record = std::move(m_record);
    if (record->element)
        record->element->container().removeListener(*record);
}

// ---- Ref ----

detail::ElementBase& Ref::element() const
{
    if (!isCurrent())
        throw ProviderRunReplaced();
    return *m_element;
}

ProviderContainer& Ref::container() const
{
    return element().container();
}

void Ref::onDispose(std::function<void()> callback)
{
    // Called for its check alone: a callback added to an ended run would never be called.
    element();
    m_onDispose.push_back(std::move(callback));
}

void Ref::invalidateSelf()
{
    detail::ElementBase& self = element();
    // Unless an outer batch is open, the element is rebuilt or disposed before this returns, and
    // this Ref may then be out of date.
    ProviderContainer::Batch batch(self.container());
    self.container().invalidateElement(self);
}

namespace detail {

// ---- ElementBase ----

ElementBase::ElementBase(ProviderContainer& container, const ProviderBase& provider)
    : m_container(&container), m_provider(&provider)
{
}

ElementBase::~ElementBase() = default;

void ElementBase::rebuild()
{
    // While Building, markDirty() is ignored and a read of this provider through elementFor()
    // throws as a cycle.
    m_state = State::Building;
    endRun();
    auto previousDependencies = std::move(m_dependencies);
    m_dependencies.clear();
    m_run = std::shared_ptr<Ref>(new Ref(*this));
    const bool changed = performBuild(*m_run);
    // Clean before publishing, so that a listener may read this provider again. The invalidated
    // flag had to last through performBuild(), where async elements choose between refresh and
    // reload by it.
    m_state = State::Clean;
    m_invalidated = false;
    // Dropped only now, so that a dependency watched again is not disposed and built anew.
    for (ElementBase* dependency : previousDependencies) {
        // With A and B watched before and B and C now, just A loses its link and is checked for
        // disposal.
        if (std::find(m_dependencies.begin(), m_dependencies.end(), dependency) == m_dependencies.end()) {
            dependency->m_dependents.erase(this);
            m_container->scheduleDisposeCheck(*dependency);
        }
    }
    // Numbered after the first build, so what was built during it has a lower number: if A watches
    // a new B, B comes before A. Rebuilds keep the number; 0 means no build has finished.
    if (m_sequence == 0) {
        m_sequence = m_container->m_nextSequence++;
        m_container->m_built.emplace(m_sequence, this);
    }
    if (changed) {
        // Marked before listeners are told, so a listener that reads a dependent gets it rebuilt
        // from the new value.
        markDependentsDirty();
        publishBuild();
    }
}

void ElementBase::endRun()
{
    if (!m_run)
        return;
    const auto run = std::move(m_run);
    run->m_cancellation.cancel();
    auto callbacks = std::move(run->m_onDispose);
    auto subscriptions = std::move(run->m_subscriptions);
    // From here the run has no element: a late async result is dropped, and a dispose callback
    // that uses the Ref's element gets ProviderRunReplaced.
    run->m_element = nullptr;
    subscriptions.clear();
    // Last registered, first called, so a resource goes before the ones it was set up on.
    for (auto callback = callbacks.rbegin(); callback != callbacks.rend(); ++callback)
        (*callback)();
}

void ElementBase::addDependency(ElementBase& dependency)
{
    if (std::find(m_dependencies.begin(), m_dependencies.end(), &dependency) != m_dependencies.end())
        return;
    // The two lists mirror each other; whoever removes a link must remove both ends.
    m_dependencies.push_back(&dependency);
    dependency.m_dependents.insert(this);
}

void ElementBase::markDirty()
{
    if (m_state == State::Building || m_state == State::Dirty)
        return;
    m_state = State::Dirty;
    // The run that is under way works for inputs that no longer hold.
    if (m_run)
        m_run->m_cancellation.cancel();
    m_container->queueDirty(*this);
    // Just a suspicion for them, since this element may rebuild to an equal value. If C watches B
    // and B watches A, a change of A makes B Dirty and C MaybeDirty.
    markDependentsMaybeDirty();
}

void ElementBase::markDependentsDirty()
{
    for (ElementBase* dependent : std::vector(m_dependents.begin(), m_dependents.end()))
        dependent->markDirty();
}

void ElementBase::markDependentsMaybeDirty()
{
    for (ElementBase* dependent : m_dependents) {
        if (dependent->m_state == State::Clean) {
            dependent->m_state = State::MaybeDirty;
            m_container->queueDirty(*dependent);
            dependent->markDependentsMaybeDirty();
        }
    }
}

void ElementBase::didChange(const void* previous, const void* next)
{
    // Opened before marking, so that settling waits until the listeners below have heard the
    // change.
    ProviderContainer::Batch batch(*m_container);
    markDependentsDirty();
    if (next)
        notifyListeners(previous, next);
}

void ElementBase::notifyListeners(const void* previous, const void* next)
{
    if (m_listeners.empty())
        return;
    // Callbacks may add or close subscriptions. The copy keeps the loop and its records valid; one
    // closed meanwhile is skipped, and one added is not called this round.
    const auto listeners = m_listeners;
    for (const auto& listener : listeners) {
        if (listener->element != this)
            continue;
        try {
            listener->callback(previous, next);
        } catch (...) {
            // Kept for the end of the outermost batch, so that the remaining listeners still hear
            // the change.
            m_container->recordListenerError(std::current_exception());
        }
    }
}

void ElementBase::reportFailure(const std::exception_ptr& error)
{
    if (ProviderObserver* observer = m_container->observer())
        observer->providerDidFail(*m_container, *m_provider, error);
}

}  // namespace detail

// ---- ProviderContainer ----

ProviderContainer::Batch::Batch(ProviderContainer& container)
    : m_container(container), m_uncaught(std::uncaught_exceptions())
{
    ++m_container.m_batchDepth;
}

ProviderContainer::Batch::~Batch() noexcept(false)
{
    // An inner batch just counts down. So does one left by an exception, as throwing again during
    // unwinding would end the program; its queued work waits for the next batch. Comparing with
    // the count at opening lets a batch opened during unwinding still settle.
    if (m_container.m_batchDepth > 1 || std::uncaught_exceptions() > m_uncaught) {
        --m_container.m_batchDepth;
        return;
    }
    m_container.endBatch();
}

ProviderContainer::ProviderContainer(std::vector<Override> overrides, ProviderObserver* observer)
    : m_observer(observer)
{
    for (auto& override : overrides)
        m_overrides.insert_or_assign(override.target(), std::move(override));
}

ProviderContainer::~ProviderContainer()
{
    m_tearingDown = true;
    // Held up for good, so batches opened by dispose callbacks do not settle in the middle of
    // teardown.
    ++m_batchDepth;
    while (!m_built.empty())
        disposeWithWatchers(*std::prev(m_built.end())->second);
    // What is left has no sequence number, because its first build never finished.
    while (!m_elements.empty())
        disposeWithWatchers(*m_elements.begin()->second);
}

detail::ElementBase& ProviderContainer::prepareElement(const ProviderBase& provider)
{
    Batch batch(*this);
    detail::ElementBase& element = elementFor(provider);
    // Held before the batch settles, so that a pending disposal check cannot destroy the element
    // being returned.
    holdForRead(element);
    return element;
}

detail::ElementBase& ProviderContainer::elementFor(const ProviderBase& provider)
{
    auto found = m_elements.find(&provider);
    if (found == m_elements.end()) {
        if (m_tearingDown)
            throw std::logic_error("provider read while its container is being disposed");
        // An override of the provider itself goes before one of its family.
        const Override* override = nullptr;
        if (const auto own = m_overrides.find(&provider); own != m_overrides.end())
            override = &own->second;
        else if (provider.family())
            if (const auto family = m_overrides.find(provider.family()); family != m_overrides.end())
                override = &family->second;
        auto element = override ? override->createElement(*this, provider) : provider.createElement(*this);
        // Stored before it is built, so a cyclic read finds this entry in the Building state
        // instead of creating another.
        found = m_elements.emplace(&provider, std::move(element)).first;
    }
    detail::ElementBase& element = *found->second;
    if (element.m_state == detail::ElementBase::State::Building)
        throw std::logic_error("a provider depends on itself");
    ensureFresh(element);
    return element;
}

void ProviderContainer::ensureFresh(detail::ElementBase& element)
{
    using State = detail::ElementBase::State;
    if (element.m_state == State::MaybeDirty) {
        // Rebuilt only when a dependency really changed: a dependency rebuilt to an equal value
        // leaves its watchers as they were.
        for (detail::ElementBase* dependency : std::vector(element.m_dependencies)) {
            // A dependency that rebuilds to a changed value marks this element Dirty. The
            // remaining ones are then skipped, since the rebuild may no longer watch them. A
            // dependency going from 3 to 3 leaves this one Clean; from 3 to 4 rebuilds it.
            ensureFresh(*dependency);
            if (element.m_state == State::Dirty)
                break;
        }
        if (element.m_state == State::MaybeDirty)
            element.m_state = State::Clean;
    }
    if (element.m_state == State::Dirty)
        element.rebuild();
}

void ProviderContainer::addListener(detail::ElementBase& element, std::shared_ptr<detail::ListenerRecord> record)
{
    record->element = &element;
    element.m_listeners.push_back(std::move(record));
}

void ProviderContainer::removeListener(detail::ListenerRecord& record)
{
    detail::ElementBase* element = record.element;
    // Cleared first, so a notification under way skips this record. The caller must hold its own
    // share, because the erase drops the element's.
    record.element = nullptr;
    auto& listeners = element->m_listeners;
    std::erase_if(listeners, [&record](const auto& listener) { return listener.get() == &record; });
    Batch batch(*this);
    scheduleDisposeCheck(*element);
}

void ProviderContainer::invalidate(const ProviderBase& provider)
{
    const auto found = m_elements.find(&provider);
    if (found == m_elements.end())
        return;
    Batch batch(*this);
    invalidateElement(*found->second);
}

void ProviderContainer::invalidateElement(detail::ElementBase& element)
{
    if (element.m_state == detail::ElementBase::State::Building)
        return;
    element.markDirty();
    // Set even if the element was already Dirty; settle() uses it to discard one that nobody
    // listens to or depends on.
    element.m_invalidated = true;
}

void ProviderContainer::queueDirty(detail::ElementBase& element)
{
    if (element.m_queued)
        return;
    element.m_queued = true;
    // Queued by provider, because the element may be disposed before the queue is worked through.
    m_dirty.push_back(&element.provider());
}

void ProviderContainer::scheduleDisposeCheck(const detail::ElementBase& element)
{
    if (!m_tearingDown && element.provider().isAutoDispose())
        m_pendingDisposals.push_back(&element.provider());
}

void ProviderContainer::holdForRead(detail::ElementBase& element)
{
    if (!element.provider().isAutoDispose() || !element.isUnused() || element.m_heldForRead)
        return;
    element.m_heldForRead = true;
    const ProviderBase* provider = &element.provider();
    // A plain read leaves no link behind, so the element is held until control returns to the
    // event loop. It is looked up again there, as it may be gone by then.
    QTimer::singleShot(0, &m_eventContext, [this, provider] {
        const auto found = m_elements.find(provider);
        if (found == m_elements.end())
            return;
        found->second->m_heldForRead = false;
        Batch batch(*this);
        scheduleDisposeCheck(*found->second);
    });
}

void ProviderContainer::disposeElement(detail::ElementBase& element)
{
    element.endRun();
    for (detail::ElementBase* dependency : element.m_dependencies) {
        dependency->m_dependents.erase(&element);
        scheduleDisposeCheck(*dependency);
    }
    // Subscriptions may outlive the element; with a null element their close() does nothing.
    for (const auto& listener : element.m_listeners)
        listener->element = nullptr;
    if (element.m_sequence)
        m_built.erase(element.m_sequence);
    // Destroys the element, so this must stay last.
    m_elements.erase(&element.provider());
}

void ProviderContainer::disposeWithWatchers(detail::ElementBase& element)
{
    // Takes the first dependent afresh each time, as disposing one removes it from this set. With
    // C watching B and B watching A, the order is C, B, A.
    while (!element.m_dependents.empty())
        disposeWithWatchers(**element.m_dependents.begin());
    disposeElement(element);
}

void ProviderContainer::endBatch()
{
    // Still counted as inside a batch while settling, so that nested changes queue up.
    struct Leave {
        ProviderContainer& container;
        ~Leave() { --container.m_batchDepth; }
    } leave{*this};
    settle();
    if (m_listenerError)
        std::rethrow_exception(std::exchange(m_listenerError, nullptr));
}

void ProviderContainer::settle()
{
    using State = detail::ElementBase::State;
    // Rebuilds, listeners and disposals can queue more work, so rounds go on until both queues are
    // empty.
    while (!m_dirty.empty() || !m_pendingDisposals.empty()) {
        auto dirty = std::exchange(m_dirty, {});
        std::vector<detail::ElementBase*> elements;
        for (const ProviderBase* provider : dirty) {
            if (const auto found = m_elements.find(provider); found != m_elements.end()) {
                found->second->m_queued = false;
                elements.push_back(found->second.get());
            }
        }
        std::sort(elements.begin(), elements.end(),
                  [](const auto* a, const auto* b) { return a->m_sequence < b->m_sequence; });
        // Back to providers, because a rebuild or disposal in the loop below may destroy elements
        // that come later in the order.
        std::vector<const ProviderBase*> order;
        for (const auto* element : elements)
            order.push_back(&element->provider());
        // Listened providers are brought up to date now; the others when next read.
        for (const ProviderBase* provider : order) {
            const auto found = m_elements.find(provider);
            if (found == m_elements.end())
                continue;
            detail::ElementBase& element = *found->second;
            if (element.m_state == State::Clean)
                continue;
            if (!element.m_listeners.empty())
                ensureFresh(element);
            else if (element.m_invalidated && element.m_dependents.empty())
                disposeElement(element);
        }
        for (const ProviderBase* provider : std::exchange(m_pendingDisposals, {})) {
            const auto found = m_elements.find(provider);
            if (found == m_elements.end())
                continue;
            detail::ElementBase& element = *found->second;
            // Checked again here, since something may have begun to use the element after the
            // check was scheduled.
            if (element.isUnused() && !element.m_heldForRead && element.m_state != State::Building)
                disposeElement(element);
        }
    }
}

void ProviderContainer::recordListenerError(std::exception_ptr error)
{
    // The first error of a batch is the one rethrown; later ones are dropped.
    if (!m_listenerError)
        m_listenerError = std::move(error);
}

}  // namespace brelvo
