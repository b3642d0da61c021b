#pragma once

#include <QCoro/QCoroTask>

#include <functional>

namespace brelvo {

// What "Sync now" runs, each step owned by the part of the system it belongs to.
struct SyncNowSteps {
    std::function<QCoro::Task<void>()> recheck;                 // one connectivity probe
    std::function<QCoro::Task<void>()> moveLeftoverUploads;     // older cart uploads into the change log
    std::function<QCoro::Task<void>()> forceRetryPending;       // every pending change, now
    std::function<void()> requestRefresh;                       // cached data, forced
    std::function<void()> dropDiagnostic;                       // worked out again on next read
};

// Runs the steps in order. Leftover uploads that cannot be moved do not stop the rest (they stay
// where they are for the next run); any other failure ends the run and reaches the caller.
QCoro::Task<void> runSyncNow(SyncNowSteps steps);

class ProviderContainer;

// The steps over the application's connectivity, change queue, cart uploads and refresh requests.
SyncNowSteps syncNowStepsFor(ProviderContainer& container);

}  // namespace brelvo
