#pragma once

#include "core/connectivity/connectivity_state.h"
#include "core/sync/pending_sync.h"

#include <QString>

#include <chrono>
#include <optional>

namespace brelvo {

// What the app bar's connectivity mark shows at one moment, worked out from the state, the
// snapshot of the change log and the clock.
struct ConnectivityIndicator {
    // An offline spell this young still reads as "checking": one failed call is not an outage.
    static constexpr std::chrono::seconds checkingTime{10};

    enum class Look { online, checking, offline };

    Look look = Look::online;
    int waiting = 0;                           // changes that have waited 20 s or more
    QString tooltip;
    std::optional<QString> badge;              // none while nothing waits; "99+" from 100
    // While checking: when the look turns to offline with no new event.
    std::optional<std::chrono::milliseconds> changesIn;

    // Drawn the same: the moment the look changes aside.
    bool looksLike(const ConnectivityIndicator& other) const
    {
        return look == other.look && waiting == other.waiting && tooltip == other.tooltip && badge == other.badge;
    }

    static ConnectivityIndicator of(const ConnectivityState& state, const PendingSync& pending, const QDateTime& now);
};

}  // namespace brelvo
