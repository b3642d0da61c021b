/*
 * Runs a manual sync as five replaceable steps in a fixed order: connectivity is rechecked before
 * uploads move and pending changes are retried, and the refresh request comes after the retry.
 */
#include "core/sync_now.h"

#include "core/connectivity_notifier.h"
#include "core/refresh_requests.h"
#include "core/sync_coordinator.h"

namespace brelvo {

QCoro::Task<void> runSyncNow(SyncNowSteps steps)
{
    co_await steps.recheck();
    try {
        // A failure here is swallowed so that the retry still runs; an exception from another step
        // ends the run and reaches the awaiter.
        co_await steps.moveLeftoverUploads();
    } catch (...) {
    }
    co_await steps.forceRetryPending();
    steps.requestRefresh();
    steps.dropDiagnostic();
}

SyncNowSteps syncNowStepsFor(ProviderContainer& container)
{
    // The steps hold the container by reference, so it must outlive them.
    SyncNowSteps steps;
    steps.recheck = [&container]() -> QCoro::Task<void> {
        QCoro::Task<bool> checking = container.read(connectivityServiceProvider.notifier()).recheck();
        co_await checking;
    };
    steps.moveLeftoverUploads = []() -> QCoro::Task<void> { co_return; };
    steps.forceRetryPending = [&container]() -> QCoro::Task<void> {
        QCoro::Task<int> retrying = container.read(syncCoordinatorProvider).forceRetryPending();
        co_await retrying;
    };
    steps.requestRefresh = [&container] { container.read(refreshRequestsProvider).request(true); };
    steps.dropDiagnostic = [] {};
    return steps;
}

}  // namespace brelvo
