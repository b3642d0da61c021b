/*
 * Adds one change to its kind's total, and to the stale total too once it is 20,000 ms old; 19,999
 * is young.
 */
#include "core/sync/pending_sync.h"

namespace brelvo {

void PendingSync::count(const QString& entityType, const QDateTime& timestamp, const QDateTime& now)
{
    const bool order = entityType == QLatin1String("cart");
    const bool stale = timestamp.msecsTo(now) >= std::chrono::milliseconds(staleAge).count();
    (order ? orderCount : otherCount) += 1;
    if (stale)
        (order ? staleOrderCount : staleOtherCount) += 1;
}

}  // namespace brelvo
