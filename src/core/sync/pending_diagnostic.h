#pragma once

#include "base/di/future_provider.h"
#include "core/sync/pending_tally.h"
#include "core/sync/sync_event.h"

#include <QStringList>

#include <optional>

namespace brelvo {

// One line per other shop with changes waiting here, in order of each shop's first change:
// they are sent only while that shop is open on this device, so staff need to know why.
QStringList otherShopLines(const QList<SyncEvent>& events, const std::optional<QString>& currentSiteId);
QStringList otherShopLines(const QList<ShopBacklog>& otherShops);

// What holds the queue up: the current shop's oldest change with its tries and last error, then
// the other shops' lines. None when there is nothing to say.
std::optional<QString> oldestPendingDiagnostic(const QList<SyncEvent>& events,
                                               const std::optional<QString>& currentSiteId);
std::optional<QString> oldestPendingDiagnostic(const std::optional<SyncEvent>& oldestOfShop,
                                               const QList<ShopBacklog>& otherShops);

// Worked out when the connectivity details ask for it, and dropped when they close.
extern const FutureProvider<std::optional<QString>> oldestPendingDiagnosticProvider;

}  // namespace brelvo
