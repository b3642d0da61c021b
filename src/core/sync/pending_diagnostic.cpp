/*
 * Builds the short text that says which unsent changes are waiting and what holds them up. A
 * caller with a list of events has it grouped by site and searched here, while the provider asks
 * the coordinator for the first event and the finished backlogs; both then meet in the same
 * formatter. Events must come in log order, because the first match is taken as the oldest.
 */
#include "core/sync/pending_diagnostic.h"

#include "core/connectivity/connectivity_details.h"
#include "core/session/current_session.h"
#include "core/sync/sync_coordinator.h"

namespace brelvo {

namespace {

// Groups by site in order of first appearance and keeps the name found on that first event. With B
// current, events of A, B, A, C give A with 2 and C with 1; with no current site every event is
// counted.
QList<ShopBacklog> backlogsOf(const QList<SyncEvent>& events, const std::optional<QString>& currentSiteId)
{
    QList<ShopBacklog> shops;
    for (const SyncEvent& event : events) {
        if (currentSiteId && event.siteId == *currentSiteId)
            continue;
        auto found = std::find_if(shops.begin(), shops.end(),
                                  [&event](const ShopBacklog& shop) { return shop.siteId == event.siteId; });
        if (found == shops.end()) {
            shops.push_back({event.siteId, event.siteName, 0});
            // Appending may move the list's storage, so the iterator is taken anew before the
            // count goes up.
            found = shops.end() - 1;
        }
        ++found->size;
    }
    return shops;
}

}  // namespace

QStringList otherShopLines(const QList<ShopBacklog>& otherShops)
{
    QStringList lines;
    for (const ShopBacklog& shop : otherShops) {
        const QString name = shop.siteName && !shop.siteName->isEmpty() ? *shop.siteName
                                                                        : QStringLiteral("another shop");
        // The last two values go in together, so a shop name that itself contains a mark like %3
        // stays as written.
        lines << QStringLiteral("%1 %2 for %3 will send when that shop is open on this device")
                     .arg(shop.size)
                     .arg(shop.size == 1 ? QStringLiteral("change") : QStringLiteral("changes"), name);
    }
    return lines;
}

QStringList otherShopLines(const QList<SyncEvent>& events, const std::optional<QString>& currentSiteId)
{
    return otherShopLines(backlogsOf(events, currentSiteId));
}

std::optional<QString> oldestPendingDiagnostic(const std::optional<SyncEvent>& oldestOfShop,
                                               const QList<ShopBacklog>& otherShops)
{
    QStringList lines;
    if (oldestOfShop) {
        QString line = oldestOfShop->entityType + QStringLiteral(" / ") + oldestOfShop->operation;
        if (oldestOfShop->retryCount >= 1)
            line += QStringLiteral(" • tried %1x").arg(oldestOfShop->retryCount);
        // Shown even at zero tries, because a failed send that does not count as a try still
        // leaves its error.
        if (oldestOfShop->lastError && !oldestOfShop->lastError->isEmpty())
            line += QStringLiteral(": ") + ConnectivityDetails::shortError(*oldestOfShop->lastError);
        lines << line;
    }
    lines += otherShopLines(otherShops);
    if (lines.isEmpty())
        return std::nullopt;
    return lines.join(QLatin1Char('\n'));
}

std::optional<QString> oldestPendingDiagnostic(const QList<SyncEvent>& events,
                                               const std::optional<QString>& currentSiteId)
{
    std::optional<SyncEvent> oldest;
    // Without a current site nothing matches, and the text holds only the shops' lines.
    const auto found = std::find_if(events.begin(), events.end(), [&currentSiteId](const SyncEvent& event) {
        return currentSiteId && event.siteId == *currentSiteId;
    });
    if (found != events.end())
        oldest = *found;
    return oldestPendingDiagnostic(oldest, backlogsOf(events, currentSiteId));
}

namespace {

// The log keeps each shop's changes in order as it is written, so this reads one record.
QCoro::Task<std::optional<QString>> workOutDiagnostic(Ref& ref)
{
    const std::optional<QString> siteId = ref.read(currentSiteIdProvider);
    SyncCoordinator& coordinator = ref.read(syncCoordinatorProvider);
    co_return oldestPendingDiagnostic(siteId ? coordinator.firstPendingOf(*siteId) : std::nullopt,
                                      coordinator.otherShops(siteId));
}

}  // namespace

const FutureProvider<std::optional<QString>> oldestPendingDiagnosticProvider{AutoDispose, &workOutDiagnostic};

}  // namespace brelvo
