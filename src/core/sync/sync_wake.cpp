#include "sync_wake.h"

#include "core/app_tasks.h"
#include "core/session/app_inactive_service.h"
#include "core/sync/sync_coordinator.h"
#include "features/pos/data/cart_remote_sync_queue.h"

namespace brelvo {

void SyncWake::now()
{
    if (!m_container)
        return;
    try {
        m_container->read(syncCoordinatorProvider).wake();
    } catch (...) {
        // A wake that cannot reach the queue is skipped; the next one tries again.
    }
    // The order uploads: the older store's leftovers too. Its failures wait for the next wake.
    m_container->read(appTasksProvider).start([container = m_container]() -> QCoro::Task<void> {
        try {
            co_await container->read(cartRemoteSyncQueueProvider).flushPending();
        } catch (...) {
        }
    });
}

TimerHandle startSyncWakeTicks(ProviderContainer& container, Clock& clock)
{
    return clock.repeating(SyncWake::tick, [&container] {
        // An idle till is not woken: the tick is skipped, not saved up.
        if (!container.read(appIsInactiveProvider))
            container.read(syncWakeProvider).now();
    });
}

}  // namespace brelvo
