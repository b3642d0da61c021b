/*
 * Builds a shop's to-do list from stock, deliveries and counts, and estimates how old the stock on
 * the shelf is. The build first narrows the items and summaries to those tracked at the site, and
 * the item checks run against that narrowed set. Open deliveries and stocktakes get an entry each,
 * while the other findings are collected as item ids and turned into one sorted group per kind.
 * The shelf dates come in ready made as a map of the shape that oldestStockOnShelf returns. The
 * code works only on its arguments, with the current time passed in.
 */
#include "features/inventory/services/stock/work_list_service.h"

#include "features/inventory/model/batches_on_shelf.h"
#include "features/inventory/services/costing/recipe_resolver.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace brelvo {

namespace {

constexpr qint64 kWorkDay = 24 * 3600;

// Missing, empty and unreadable times all come back as none, so callers decide what an unknown
// time means; the checks below differ in that.
std::optional<QDateTime> workTime(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(*text, Qt::ISODateWithMs);
    return parsed.isValid() ? std::optional<QDateTime>(parsed) : std::nullopt;
}

using WorkNames = std::function<std::optional<QString>(const StockItem&)>;

// The ids are sorted before the names are made, so ids and names run in parallel and an index into
// one fits the other. An id without an item sorts by and shows as the id itself. The two counts
// are passed through untouched.
WorkItem workGrouped(WorkKind kind, const QHash<QString, StockItem>& byId, QStringList ids, const WorkNames& nameOf = {},
                     int neverCounted = 0, int sales = 0)
{
    const auto sortKey = [&byId](const QString& id) {
        const auto found = byId.constFind(id);
        return (found == byId.constEnd() ? id : found->name).toLower();
    };
    std::stable_sort(ids.begin(), ids.end(), [&sortKey](const QString& a, const QString& b) { return sortKey(a) < sortKey(b); });
    QStringList names;
    for (const QString& id : ids) {
        const auto found = byId.constFind(id);
        if (found == byId.constEnd()) {
            names.push_back(id);
            continue;
        }
        // A missing name function, or one that returns none, falls back on the plain item name.
        const std::optional<QString> named = nameOf ? nameOf(*found) : std::nullopt;
        names.push_back(named ? *named : found->name);
    }
    return WorkItem{.kind = kind, .ids = ids, .names = names, .sales = sales, .neverCounted = neverCounted};
}

// The setting is a percentage and the change a fraction, so a tolerance of 5 becomes 0.05. A rise
// and a fall count alike, and a change exactly at the tolerance is listed.
QStringList workMovedPrices(const QHash<QString, StockItem>& byId, const QList<Purchase>& deliveries,
                            const SiteSettings& settings, const QDateTime& now)
{
    const double tolerance = settings.costChangeTolerancePct / 100;
    QStringList moved;
    for (const Purchase& delivery : deliveries) {
        if (delivery.status != PurchaseStatus::received)
            continue;
        const std::optional<QDateTime> received = workTime(delivery.receivedAt);
        if (!received || received->secsTo(now) > 7 * kWorkDay)
            continue;
        // The line is copied because a missing earlier cost is filled in below, and the delivery
        // itself must not change.
        for (PurchaseLine line : delivery.lines) {
            const auto item = byId.constFind(line.itemId);
            if (!line.unitCost || item == byId.constEnd())
                continue;
            // Without a recorded earlier cost, the item's present cost is the one to compare with.
            if (!line.wasCost)
                line.wasCost = item->unitCost();
            const std::optional<double> change = delivery.costChangeFractionOf(line);
            if (change && std::abs(*change) >= tolerance && !moved.contains(line.itemId))
                moved.push_back(line.itemId);
        }
    }
    return moved;
}

// True from two days before the shelf life ends: with 5 days, from the third day after receipt on.
// A life of one or two days makes it true right from receipt. Items without a positive shelf life
// don't take part.
bool workNearingShelfLife(const StockItem* item, const QDateTime& receivedAt, const QDateTime& now)
{
    if (!item || !item->shelfLifeDays || *item->shelfLifeDays <= 0)
        return false;
    return now >= receivedAt.addSecs(qint64(*item->shelfLifeDays) * kWorkDay - 2 * kWorkDay);
}

}  // namespace

// The two kinds left out stand for a single delivery or stocktake and carry its id; the rest carry
// lists of item ids.
bool grouped(WorkKind kind)
{
    return kind != WorkKind::finishDelivery && kind != WorkKind::finishStocktake;
}

WorkList WorkListService::build(const QList<StockItem>& items, const std::optional<LedgerGap>& gap,
                                const QDateTime& now, const QHash<QString, QDateTime>& oldestOnShelf,
                                const QList<Purchase>& openDeliveries, const QList<CountSession>& openStocktakes,
                                const QList<Product>& products, const QList<Purchase>& recentDeliveries,
                                const QList<CountSession>& recentStocktakes, const SiteSettings& settings,
                                const QString& siteId, const QList<StockSummary>& summaries) const
{
    QList<StockItem> working;
    QHash<QString, StockItem> byId;
    for (const StockItem& item : items) {
        // Passing this filter guarantees that settingsFor(siteId) is not null for the items in
        // working, which later steps rely on when they dereference it unchecked.
        const StockSiteSettings* here = item.settingsFor(siteId);
        if (!here || !here->track || here->archived)
            continue;
        working.push_back(item);
        byId.insert(item.id, item);
    }
    QList<StockSummary> kept;
    QHash<QString, StockSummary> summaryOf;
    for (const StockSummary& summary : summaries)
        if (byId.contains(summary.itemId)) {
            kept.push_back(summary);
            summaryOf.insert(summary.itemId, summary);
        }
    // An item without a summary counts as holding nothing, so it can still show up as being at its
    // minimum.
    const auto onHandOf = [&summaryOf](const QString& id) {
        const auto found = summaryOf.constFind(id);
        return found == summaryOf.constEnd() ? 0.0 : found->held();
    };

    // Worked out ahead of its group because the running-out check also needs it, to avoid naming
    // an item in both.
    QStringList atMinimum;
    for (const StockItem& item : working) {
        const std::optional<double> level = item.settingsFor(siteId)->reorderPoint;
        const double onHand = onHandOf(item.id);
        // Stock below zero is left to the negatives group, since a level can't be judged from a
        // quantity that can't be right. A level of 0 lists an item that has just run out.
        if (level && onHand >= 0 && onHand <= *level)
            atMinimum.push_back(item.id);
    }

    WorkList list;
    for (const Purchase& delivery : openDeliveries)
        list.items.push_back({.kind = WorkKind::finishDelivery,
                              .names = {delivery.supplier.value_or(QString()).trimmed()},
                              .id = delivery.id});
    for (const CountSession& count : openStocktakes)
        list.items.push_back(
            {.kind = WorkKind::finishStocktake, .names = {count.name.value_or(QString()).trimmed()}, .id = count.id});

    // Groups appear in the finished list in the order they are pushed here, after the open
    // deliveries and stocktakes.
    QList<WorkItem> groups;
    QStringList negatives;
    for (const StockSummary& summary : kept)
        if (summary.held() < 0)
            negatives.push_back(summary.itemId);
    groups.push_back(workGrouped(WorkKind::negatives, byId, negatives));

    const auto quantity = [](const StockItem& item, double value) {
        return Units::format(item.baseUnit, value, item.displayUnit);
    };
    // Reading the reorder point unchecked relies on atMinimum holding only items that have one.
    groups.push_back(workGrouped(WorkKind::atMinimum, byId, atMinimum, [&](const StockItem& item) {
        return std::optional<QString>(item.name + QStringLiteral(" \u00B7 ") + quantity(item, onHandOf(item.id)) +
                                      QStringLiteral(", warn at ") +
                                      quantity(item, *item.settingsFor(siteId)->reorderPoint));
    }));

    QStringList gapIds;
    if (gap)
        for (const QString& id : gap->productIds)
            if (byId.contains(id))
                gapIds.push_back(id);
    groups.push_back(workGrouped(WorkKind::ledgerGap, byId, gapIds, {}, 0, gap ? gap->sales : 0));

    QStringList useFirst;
    // Days are added in local time so the limit keeps the same time of day across a clock change.
    // A fractional setting is rounded to whole days.
    const QDateTime until = now.toLocalTime().addDays(qRound(settings.expiryWarnDays));
    for (const ExpiringBatch& batch : BatchesOnShelf::expiring(working, siteId, kept, until))
        if (!useFirst.contains(batch.item.id))
            useFirst.push_back(batch.item.id);
    // The second way onto this list: age since receipt, for stock whose batches gave no expiry
    // warning. The map's order is arbitrary, which does no harm as the group is sorted by name.
    for (auto it = oldestOnShelf.constBegin(); it != oldestOnShelf.constEnd(); ++it) {
        const auto item = byId.constFind(it.key());
        if (workNearingShelfLife(item == byId.constEnd() ? nullptr : &*item, it.value(), now) &&
            !useFirst.contains(it.key()))
            useFirst.push_back(it.key());
    }
    groups.push_back(workGrouped(WorkKind::useFirst, byId, useFirst));

    QStringList runningOut;
    for (const StockSummary& summary : kept) {
        // vel7 is spread over seven days: 14 gives 2 a day, and 5 on hand then last 2.5 days,
        // which is listed when lowCoverDays is 3. Negative stock counts as 0 and long cover is
        // capped at 90 days. Without sales the cover is infinite, so the item is not listed.
        const double rate = summary.vel7.value_or(0) / 7;
        const double cover = rate > 0 ? std::min(std::max(summary.onHand, 0.0) / rate, 90.0)
                                      : std::numeric_limits<double>::infinity();
        if (cover < settings.lowCoverDays && !atMinimum.contains(summary.itemId))
            runningOut.push_back(summary.itemId);
    }
    groups.push_back(workGrouped(WorkKind::runningOut, byId, runningOut));

    groups.push_back(workGrouped(WorkKind::priceMoved, byId, workMovedPrices(byId, recentDeliveries, settings, now)));

    QStringList overdue;
    QStringList never;
    for (const StockItem& item : working) {
        const auto summary = summaryOf.constFind(item.id);
        // No summary or no count time means never counted. A time that is present but unreadable
        // falls through and is treated as overdue.
        if (summary == summaryOf.constEnd() || !summary->lastCountAt || summary->lastCountAt->isEmpty()) {
            never.push_back(item.id);
            continue;
        }
        const std::optional<QDateTime> counted = workTime(summary->lastCountAt);
        // The product is taken before the cast, so a fractional number of days would keep its
        // fraction down to the second.
        if (!counted || counted->secsTo(now) > qint64(settings.countEveryDays * kWorkDay))
            overdue.push_back(item.id);
    }
    // Both sorts of item share a group and are mixed by the name sort, so the number passed along
    // is the only sign of how many were never counted.
    groups.push_back(workGrouped(WorkKind::notCounted, byId, overdue + never, {}, static_cast<int>(never.size())));

    QStringList notSelling;
    for (const StockSummary& summary : kept) {
        if (summary.onHand <= 0 || summary.vel7.value_or(0) / 7 > 0)
            continue;
        // An item with no recorded sale is judged by its last movement, which gives newly arrived
        // stock seven days before it is listed. With no readable time at all it is listed at once.
        const std::optional<QDateTime> sold = workTime(summary.lastSaleAt ? summary.lastSaleAt : summary.lastMoveAt);
        if (!sold || sold->secsTo(now) > 7 * kWorkDay)
            notSelling.push_back(summary.itemId);
    }
    groups.push_back(workGrouped(WorkKind::notSelling, byId, notSelling));

    for (const WorkItem& group : groups)
        if (!group.ids.isEmpty())
            list.items.push_back(group);

    const bool tracking = !working.isEmpty();
    const bool counted = std::any_of(recentStocktakes.begin(), recentStocktakes.end(),
                                     [](const CountSession& count) { return count.status == CountStatus::posted; });
    const bool received = std::any_of(recentDeliveries.begin(), recentDeliveries.end(),
                                      [](const Purchase& delivery) { return delivery.status == PurchaseStatus::received; });
    // The starting steps disappear once tracking, a posted count and a received delivery are all
    // there. A recipe is shown as a step but does not hold the list open, as a shop may sell
    // without one.
    if (!(tracking && counted && received)) {
        const bool recipe = std::any_of(products.begin(), products.end(), [](const Product& product) {
            return !product.consumes.isEmpty() && !RecipeResolver::isSelfLine(product);
        });
        list.steps = {{StartStep::trackAProduct, tracking},
                      {StartStep::countSomething, counted},
                      {StartStep::receiveADelivery, received},
                      {StartStep::writeARecipe, recipe}};
    }
    return list;
}

// Assumes the oldest stock leaves first, so what is on hand came from the latest receipts. Walking
// back from the newest, with 10 on hand and receipts of 6, 8 and 20, the sum passes 10 at the
// second one, and its time is the answer.
QHash<QString, QDateTime> oldestStockOnShelf(const QHash<QString, double>& onHand, const QList<StockMovement>& movements,
                                             bool* everyItemReached)
{
    int reached = 0;
    QHash<QString, QList<const StockMovement*>> receipts;
    // Only pointers are kept, so sorting the receipts below moves no movements and leaves the
    // caller's list as it was.
    for (const StockMovement& movement : movements)
        if (movement.type == StockMovementType::received && onHand.contains(movement.itemId))
            receipts[movement.itemId].push_back(&movement);
    QHash<QString, QDateTime> oldest;
    for (auto it = receipts.begin(); it != receipts.end(); ++it) {
        QList<const StockMovement*>& list = it.value();
        // Newest first. The times are compared as text, which matches time order as long as they
        // share one format and zone.
        std::stable_sort(list.begin(), list.end(),
                         [](const StockMovement* a, const StockMovement* b) { return a->ts > b->ts; });
        const double wanted = onHand.value(it.key());
        double sum = 0;
        std::optional<QDateTime> last;
        for (const StockMovement* receipt : list) {
            // A receipt with an unreadable time is passed over along with its quantity, so the
            // walk goes further back to make up the amount.
            const std::optional<QDateTime> at = workTime(receipt->ts);
            if (!at)
                continue;
            last = at->toUTC();
            sum += receipt->qtyBase;
            if (sum >= wanted) {
                ++reached;
                break;
            }
        }
        // When the receipts run out before covering the stock, the earliest one seen is still
        // given, though the true age may be greater; the item then doesn't count as reached.
        if (last)
            oldest.insert(it.key(), *last);
    }
    // False when the receipts of any item fall short of its stock, and also when an item has no
    // receipts in the list, even with nothing on hand. A caller can use it to tell whether the
    // movements went back far enough, or pass null to skip it.
    if (everyItemReached)
        *everyItemReached = reached == onHand.size();
    return oldest;
}

}  // namespace brelvo
