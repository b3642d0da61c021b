/*
 * Copies two watched provider values into one view owned by the caller and runs the same callback
 * after either changes, so drawing code needs a single redraw path.
 */
#include "common_widgets/connectivity_watch.h"

#include "core/connectivity/connectivity_notifier.h"
#include "core/sync/pending_sync_provider.h"

namespace brelvo {

void watchConnectivity(ProviderConsumer& consumer, ConnectivityView& view, std::function<void()> changed)
{
    // Both callbacks hold `view` by reference, so it has to stay in place while they can run.
    consumer.watch(connectivityServiceProvider, [&view, changed](const ConnectivityState& state) {
        view.state = state;
        changed();
    });
    consumer.watch(pendingSyncProvider, [&view, changed](const AsyncValue<PendingSync>& pending) {
        if (const PendingSync* value = pending.valueOrNull())
            view.pending = *value;
        // Runs even without a value, when `view.pending` keeps its old snapshot.
        changed();
    });
}

}  // namespace brelvo
