#pragma once

// What needs doing in the shop's stock now, computed in one pass from data the inventory home has
// already loaded: open deliveries and stocktakes, stock below zero or at its minimum, stock to
// use first or about to run out, prices that moved this week, items not counted for a while or
// not selling; and, until the shop has tracked, counted and received something, the
// getting-started steps. No input or output of its own.

#include "base/di/provider.h"
#include "features/inventory/model/count_session.h"
#include "features/inventory/model/purchase.h"
#include "features/inventory/model/stock_item.h"
#include "features/inventory/model/stock_movement.h"
#include "features/inventory/model/stock_summary.h"
#include "features/inventory/services/stock/ledger_gap.h"
#include "features/products/model/product.h"
#include "features/settings/model/site.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace brelvo {

enum class WorkKind {
    finishDelivery,
    finishStocktake,
    negatives,
    atMinimum,
    ledgerGap,
    useFirst,
    runningOut,
    priceMoved,
    notCounted,
    notSelling,
};
// True when an entry of the kind covers a list of stock items, false for one open record.
bool grouped(WorkKind kind);

struct WorkItem {
    WorkKind kind = WorkKind::finishDelivery;
    QStringList ids{};     // stock item ids sorted by name; empty for the finish kinds
    QStringList names{};   // beside `ids`; for a finish kind the one record's name, "" without one
    std::optional<QString> id{};   // the open delivery's or stocktake's
    int sales = 0;                 // ledgerGap: sales whose stock never came off
    int neverCounted = 0;          // notCounted: how many were never counted

    int count() const { return grouped(kind) ? static_cast<int>(ids.size()) : 1; }
    bool operator==(const WorkItem&) const = default;
};

enum class StartStep { trackAProduct, countSomething, receiveADelivery, writeARecipe };

struct WorkList {
    QList<WorkItem> items;
    QMap<StartStep, bool> steps;   // done or not, in step order; empty once the shop is going

    bool isEmpty() const { return items.isEmpty() && steps.isEmpty(); }
};

class WorkListService {
public:
    WorkList build(const QList<StockItem>& items, const std::optional<LedgerGap>& gap, const QDateTime& now,
                   const QHash<QString, QDateTime>& oldestOnShelf, const QList<Purchase>& openDeliveries,
                   const QList<CountSession>& openStocktakes, const QList<Product>& products,
                   const QList<Purchase>& recentDeliveries, const QList<CountSession>& recentStocktakes,
                   const SiteSettings& settings, const QString& siteId, const QList<StockSummary>& summaries) const;
};

// When the oldest stock still on the shelf came in, per item of `onHand`: walking its receipts
// newest first, the one at which they add up to what is on hand (else the oldest), in UTC.
// `everyItemReached`, when given, says whether every item's receipts added up to what is on hand,
// so that older movements would change nothing.
QHash<QString, QDateTime> oldestStockOnShelf(const QHash<QString, double>& onHand,
                                             const QList<StockMovement>& movements, bool* everyItemReached = nullptr);

inline const Provider<WorkListService> workListServiceProvider{
    [](Ref&) { return std::make_unique<WorkListService>(); }};

}  // namespace brelvo
