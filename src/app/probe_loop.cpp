/*
 * Keeps connectivity probes going through a chain of single-shot timers: a tick probes if it may,
 * then sets the next timer from the shared connectivity state. Resuming, the end of an idle spell
 * and going offline replace the pending timer, while coming back online wakes sync instead. Probes
 * run as tasks in the loop's own scope.
 */
#include "app/probe_loop.h"

#include "core/session/app_inactive_service.h"
#include "core/session/app_lifecycle.h"
#include "base/clock_provider.h"
#include "core/connectivity/connectivity_notifier.h"
#include "core/sync/sync_wake.h"
#include "utils/error_handlers.h"

namespace brelvo {

ProbeLoop::ProbeLoop(ProviderContainer& container, AppLifecycle& lifecycle)
    : m_container(container),
      m_lifecycle(lifecycle),
      m_clock(container.read(clockProvider)),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "ProbeLoop"); })
{
}

ProbeLoop::~ProbeLoop()
{
    // The connection's context is the lifecycle, not this loop, so without this it could outlive
    // the loop and call into it.
    QObject::disconnect(m_resumed);
}

void ProbeLoop::start()
{
    m_tasks.start(m_container.read(connectivityServiceProvider.notifier()).recheck());
    schedule();
    m_resumed = QObject::connect(&m_lifecycle, &AppLifecycle::resumed, &m_lifecycle, [this] { backInUse(); });
    m_subscriptions.push_back(m_container.listen(appIsInactiveProvider, [this](bool was, bool now) {
        if (was && !now)
            backInUse();
    }));
    m_subscriptions.push_back(m_container.listen(isOnlineProvider, [this](bool was, bool now) {
        if (was && !now)
            schedule();   // the offline cadence applies at once
        else if (!was && now)
            m_container.read(syncWakeProvider).now();
    }));
}

void ProbeLoop::backInUse()
{
    m_tasks.start(m_container.read(connectivityServiceProvider.notifier()).backInUse());
    schedule();
}

void ProbeLoop::schedule()
{
    // Cancelling first keeps a single chain of timers, however many events ask for a schedule.
    m_timer.cancel();
    const auto delay = nextProbeDelay(m_container.read(connectivityServiceProvider), m_clock.now());
    m_timer = m_clock.singleShot(delay, [this] { m_tasks.start(tick()); });
}

QCoro::Task<void> ProbeLoop::tick()
{
    // Taken before the wait, because afterwards the loop and its members may be gone.
    const CancellationToken alive = m_tasks.token();
    const LifecycleState state = m_lifecycle.state();
    const bool away = state == LifecycleState::paused || state == LifecycleState::hidden;
    // An away or idle device skips the probe but still reaches schedule() below, so the chain goes
    // on.
    if (!away && !m_container.read(appIsInactiveProvider)
        && probeDue(m_container.read(connectivityServiceProvider), m_clock.now())) {
        try {
            co_await m_container.read(connectivityServiceProvider.notifier()).recheck();
        } catch (...) {
            // A failed probe still leads to the next schedule.
        }
        if (alive.isCancelled())
            co_return;
    }
    schedule();
}

}  // namespace brelvo
