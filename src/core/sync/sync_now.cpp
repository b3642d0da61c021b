/*
 * Runs a forced synchronisation as five steps in a fixed order and binds those steps to the
 * services in the container. Leftover uploads move into the change log before the forced retry, so
 * the retry covers them as well.
 */
#include "core/sync/sync_now.h"

#include "core/connectivity/connectivity_notifier.h"
#include "core/sync/pending_diagnostic.h"
#include "core/sync/refresh_requests.h"
#include "core/sync/sync_coordinator.h"
#include "features/pos/data/cart_remote_sync_queue.h"

namespace brelvo {

// The steps are taken by value: the coroutine's frame then owns the functions and their captures
// across each suspension.
QCoro::Task<void> runSyncNow(SyncNowSteps steps)
{
    co_await steps.recheck();
    try {
        co_await steps.moveLeftoverUploads();
    } catch (...) {
    }
    co_await steps.forceRetryPending();
    steps.requestRefresh();
    steps.dropDiagnostic();
}

SyncNowSteps syncNowStepsFor(ProviderContainer& container)
{
    SyncNowSteps steps;
    steps.recheck = [&container]() -> QCoro::Task<void> {
        // The probe's answer is dropped, so a negative one does not end the run; only an exception
        // does.
        QCoro::Task<bool> checking = container.read(connectivityServiceProvider.notifier()).recheck();
        co_await checking;
    };
    steps.moveLeftoverUploads = [&container]() -> QCoro::Task<void> {
        QCoro::Task<void> moving = container.read(cartRemoteSyncQueueProvider).moveLegacyQueue();
        co_await moving;
    };
    steps.forceRetryPending = [&container]() -> QCoro::Task<void> {
        QCoro::Task<int> retrying = container.read(syncCoordinatorProvider).forceRetryPending();
        co_await retrying;
    };
    steps.requestRefresh = [&container] { container.read(refreshRequestsProvider).request(true); };
    steps.dropDiagnostic = [&container] { container.invalidate(oldestPendingDiagnosticProvider); };
    return steps;
}

}  // namespace brelvo
