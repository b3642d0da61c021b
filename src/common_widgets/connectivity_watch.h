#pragma once

#include "core/connectivity/connectivity_state.h"
#include "base/di/provider_consumer.h"
#include "core/sync/pending_sync.h"

#include <functional>

namespace brelvo {

// What the connectivity mark and its panel are drawn from: the online state and the last
// snapshot of the change queue (kept while a new one loads).
struct ConnectivityView {
    ConnectivityState state;
    PendingSync pending;
};

// Keeps `view` up to date for as long as `consumer` lives, calling `changed` after each update.
void watchConnectivity(ProviderConsumer& consumer, ConnectivityView& view, std::function<void()> changed);

}  // namespace brelvo
