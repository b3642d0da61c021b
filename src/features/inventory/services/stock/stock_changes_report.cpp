/*
 * Turns the current site's recent stock ledger into one row per user, ranked by how much money
 * their changes moved. The provider function watches the site and hands over to the service, whose
 * fetch takes the site and the time, awaits the ledger and passes the movements to the static
 * summarise. That last step works from its argument alone, so it needs no container.
 */
#include "features/inventory/services/stock/stock_changes_report.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "core/session/current_session.h"
#include "features/inventory/services/stock/stock_providers.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace brelvo {

QList<StaffStockChanges> StockChangesReportService::summarise(const QList<StockMovement>& movements)
{
    // Keeps users in the order first met, which the hash does not; the stable sort below leaves
    // users with equal totals in that order.
    QList<std::optional<QString>> users;
    // The groups point into `movements`, which must stay unchanged until the rows are built.
    QHash<QString, QList<const StockMovement*>> byUser;
    QList<const StockMovement*> nobody;
    for (const StockMovement& movement : movements) {
        if (movement.type != StockMovementType::wasted && movement.type != StockMovementType::adjusted &&
            movement.type != StockMovementType::counted)
            continue;
        if (!users.contains(movement.userId))
            users.push_back(movement.userId);
        (movement.userId ? byUser[*movement.userId] : nobody).push_back(&movement);
    }
    QList<StaffStockChanges> rows;
    for (const std::optional<QString>& user : users) {
        StaffStockChanges row{.user = user};
        // One tally per reason, shared by all three movement types.
        QList<StockReasonTally> reasons;
        for (const StockMovement* movement : user ? byUser.value(*user) : nobody) {
            const double value = movement->qtyBase * movement->unitCost;
            StockChangeTally& tally = movement->type == StockMovementType::wasted     ? row.wasted
                                      : movement->type == StockMovementType::adjusted ? row.adjusted
                                                                                       : row.counted;
            tally.count += 1;
            tally.value += value;
            const std::optional<MovementReason> reason =
                MovementReasons::fromDbName(movement->reason.value_or(QString()));
            // The movement is already in its type's tally, so the reasons can add up to less than
            // the row.
            if (!reason)
                continue;
            auto found = std::find_if(reasons.begin(), reasons.end(),
                                      [&reason](const StockReasonTally& t) { return t.reason == *reason; });
            if (found == reasons.end())
                found = reasons.insert(reasons.end(), StockReasonTally{0, *reason, 0});
            found->count += 1;
            found->value += value;
        }
        std::stable_sort(reasons.begin(), reasons.end(), [](const StockReasonTally& a, const StockReasonTally& b) {
            return std::abs(a.value) > std::abs(b.value);
        });
        row.reasons = reasons;
        rows.push_back(row);
    }
    // Signs cancel before the size is taken: adjusted +10 and wasted -8 give 2, which ranks below
    // a lone -3.
    const auto total = [](const StaffStockChanges& row) {
        return std::abs(row.adjusted.value + row.wasted.value + row.counted.value);
    };
    std::stable_sort(rows.begin(), rows.end(),
                     [&total](const StaffStockChanges& a, const StaffStockChanges& b) { return total(a) > total(b); });
    return rows;
}

QCoro::Task<QList<StaffStockChanges>> StockChangesReportService::fetch(ProviderContainer& container) const
{
    const std::optional<QString> siteId = container.read(currentSiteIdProvider);
    if (!siteId)
        co_return QList<StaffStockChanges>{};
    // Both ends come from one clock reading, so the window is exactly `windowSeconds` long.
    const QDateTime to = container.read(clockProvider).now().toUTC();
    const QDateTime from = to.addSecs(-windowSeconds);
    const QList<StockMovement> movements =
        co_await container.read(stockLedgerRepositoryProvider).fetchWindow(*siteId, from, to);
    co_return summarise(movements);
}

QCoro::Task<QList<StaffStockChanges>> stockChangesReport(Ref& ref)
{
    // The service only reads the site, so this watch is what ties the report to a change of site.
    ref.watch(currentSiteIdProvider);
    return ref.read(stockChangesReportServiceProvider).fetch(ref.container());
}

}  // namespace brelvo
