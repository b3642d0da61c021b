#pragma once

#include "base/di/stream_provider.h"
#include "core/sync/pending_sync.h"

namespace brelvo {

// Snapshots of the change log: one at once, then on every change of the pending count and every
// 5 seconds, so a change turns stale on the mark without any new event.
extern const StreamProvider<PendingSync> pendingSyncProvider;

}  // namespace brelvo
