/*
 * Turns the list of unsent sync events into a short text about what is waiting: one detailed line
 * for the first event of the current site, then one counted line per other site.
 * oldestPendingDiagnostic builds the text and takes its second part from otherShopLines. The
 * provider feeds it the coordinator's pending events and the current site id. With nothing pending
 * there is no text, not an empty one.
 */
#include "core/pending_diagnostic.h"

#include "core/connectivity_details.h"
#include "core/current_session.h"
#include "core/sync_coordinator.h"

namespace brelvo {

QStringList otherShopLines(const QList<SyncEvent>& events, const std::optional<QString>& currentSiteId)
{
    struct Group {
        QString siteId;
        std::optional<QString> siteName;
        int size = 0;
    };
    QList<Group> groups;
    for (const SyncEvent& event : events) {
        // With no current site nothing is skipped, so every site is counted here.
        if (currentSiteId && event.siteId == *currentSiteId)
            continue;
        auto found = std::find_if(groups.begin(), groups.end(),
                                  [&event](const Group& group) { return group.siteId == event.siteId; });
        if (found == groups.end()) {
            groups.push_back({event.siteId, event.siteName, 0});
            // push_back can move the list's storage, so the iterator is taken afresh before the
            // count goes up.
            found = groups.end() - 1;
        }
        ++found->size;
    }
    QStringList lines;
    for (const Group& group : groups) {
        const QString name = group.siteName && !group.siteName->isEmpty() ? *group.siteName
                                                                          : QStringLiteral("another shop");
        // The second arg call fills %2 and %3 in one pass, so a shop name that itself contains
        // "%3" is left as it is.
        lines << QStringLiteral("%1 %2 for %3 will send when that shop is open on this device")
                     .arg(group.size)
                     .arg(group.size == 1 ? QStringLiteral("change") : QStringLiteral("changes"), name);
    }
    return lines;
}

std::optional<QString> oldestPendingDiagnostic(const QList<SyncEvent>& events,
                                               const std::optional<QString>& currentSiteId)
{
    QStringList lines;
    // Takes the first match in list order, so the events must come oldest first for this to be the
    // oldest.
    const auto oldest = std::find_if(events.begin(), events.end(), [&currentSiteId](const SyncEvent& event) {
        return currentSiteId && event.siteId == *currentSiteId;
    });
    if (oldest != events.end()) {
        QString line = oldest->entityType + QStringLiteral(" / ") + oldest->operation;
        if (oldest->retryCount >= 1)
            line += QStringLiteral(" • tried %1x").arg(oldest->retryCount);
        if (oldest->lastError && !oldest->lastError->isEmpty())
            line += QStringLiteral(": ") + ConnectivityDetails::shortError(*oldest->lastError);
        lines << line;
    }
    lines += otherShopLines(events, currentSiteId);
    if (lines.isEmpty())
        return std::nullopt;
    return lines.join(QLatin1Char('\n'));
}

namespace {

QCoro::Task<std::optional<QString>> workOutDiagnostic(Ref& ref)
{
    const std::optional<QString> siteId = ref.read(currentSiteIdProvider);
    co_return oldestPendingDiagnostic(ref.read(syncCoordinatorProvider).getPending(), siteId);
}

}  // namespace

const FutureProvider<std::optional<QString>> oldestPendingDiagnosticProvider{AutoDispose, &workOutDiagnostic};

}  // namespace brelvo
