#include "core/sync/pending_sync_provider.h"

#include "base/clock_provider.h"
#include "core/sync/sync_coordinator.h"

namespace brelvo {

namespace {

constexpr std::chrono::seconds kSnapshotInterval{5};

// Not a coroutine: g++ 12 loses by-value coroutine parameters captured in lambdas, and this run
// only connects and returns.
QCoro::Task<void> pendingSyncStream(Ref& ref, StreamSink<PendingSync> sink)
{
    SyncCoordinator& coordinator = ref.read(syncCoordinatorProvider);
    Clock& clock = ref.read(clockProvider);
    // The log keeps its counts as it is written, so a snapshot never reads the queue.
    const auto snapshot = [&coordinator, &clock, sink] { sink.add(coordinator.pendingSnapshot(clock.nowUtc())); };
    auto counts = std::make_shared<DocumentDatabase::Subscription>(
        coordinator.watchPendingCount([snapshot](int) { snapshot(); }));
    auto ticks = std::make_shared<TimerHandle>(clock.repeating(kSnapshotInterval, snapshot));
    ref.onDispose([counts, ticks] {
        counts->cancel();
        *ticks = TimerHandle();
    });
    return detail::noMoreValues<PendingSync>();
}

}  // namespace

const StreamProvider<PendingSync> pendingSyncProvider{&pendingSyncStream};

}  // namespace brelvo
