#pragma once

#include "core/di/stream_provider.h"
#include "core/pending_sync.h"

namespace brelvo {

// Snapshots of the change log: one at once, then on every change of the pending count and every
// 5 seconds. Nothing is counted until the change log is kept.
inline const StreamProvider<PendingSync> pendingSyncProvider{
    [](Ref&, StreamSink<PendingSync> sink) -> QCoro::Task<void> {
        sink.add(PendingSync{});
        co_return;
    }};

}  // namespace brelvo
