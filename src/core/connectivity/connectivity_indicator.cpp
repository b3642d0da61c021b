/*
 * Derives the look first, then the tooltip and badge from it and the waiting count. Nothing is
 * stored, so the caller has to ask again once changesIn has passed.
 */
#include "core/connectivity/connectivity_indicator.h"

namespace brelvo {

ConnectivityIndicator ConnectivityIndicator::of(const ConnectivityState& state, const PendingSync& pending,
                                                const QDateTime& now)
{
    ConnectivityIndicator shown;
    shown.waiting = pending.waiting();
    if (!state.online) {
        // Offline without a start time counts as zero elapsed, so it reads as checking.
        const std::chrono::milliseconds sinceOffline{state.offlineSince ? state.offlineSince->msecsTo(now) : 0};
        if (sinceOffline < checkingTime) {
            shown.look = Look::checking;
            // Four seconds into a spell this gives 6 s; at exactly ten the look is already
            // offline.
            shown.changesIn = std::chrono::milliseconds(checkingTime) - sinceOffline;
        } else {
            shown.look = Look::offline;
        }
    }
    switch (shown.look) {
    case Look::online: shown.tooltip = QStringLiteral("Online"); break;
    case Look::checking: shown.tooltip = QStringLiteral("Checking connection…"); break;
    case Look::offline: shown.tooltip = QStringLiteral("Offline"); break;
    }
    if (shown.waiting > 0) {
        shown.tooltip += QStringLiteral(" • %1 waiting to sync").arg(shown.waiting);
        // Only the badge is capped; the tooltip keeps the exact count.
        shown.badge = shown.waiting >= 100 ? QStringLiteral("99+") : QString::number(shown.waiting);
    }
    return shown;
}

}  // namespace brelvo
