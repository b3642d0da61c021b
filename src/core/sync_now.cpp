#include "core/sync_now.h"

namespace brelvo {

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

}  // namespace brelvo
