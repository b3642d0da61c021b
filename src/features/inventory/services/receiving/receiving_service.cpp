/*
 * Books a delivery into stock in small stored steps, so that a post broken off halfway can be run
 * again. post saves the delivery, then takes the lines one at a time: mark as booked and save,
 * update the item through itemAfter, record the movement; the received status is saved last, once
 * the loop is through. Movements and batches get their ids from the delivery and the line, so a
 * second run arrives at the same names instead of new ones. itemAfter and the learn helpers only
 * calculate; post does the saving. costChanges stands apart and writes nothing.
 */
#include "features/inventory/services/receiving/receiving_service.h"

#include "base/clock_provider.h"
#include "core/session/current_session.h"
#include "features/inventory/model/batches_on_shelf.h"
#include "features/inventory/services/receiving/purchase_providers.h"
#include "features/inventory/services/stock/stock_providers.h"
#include "utils/error_handlers.h"

#include <algorithm>
#include <cmath>

namespace brelvo {

namespace {

// Costs worked out from prices with tax can differ from a typed one in the last bits only.
bool sameCost(std::optional<double> a, std::optional<double> b)
{
    // Two unknown costs count as the same, one unknown and one known as different, so a first
    // known cost is taken up.
    if (!a || !b)
        return !a && !b;
    return std::abs(*a - *b) < 1e-9;
}

std::optional<double> packCostExTax(const Purchase& purchase, const PurchaseLine& line)
{
    if (!line.packCost)
        return std::nullopt;
    // taxRate is a percentage: a pack at 22 with tax at 10 gives 22 / 1.1 = 20.
    return purchase.taxInclusive ? *line.packCost / (1 + line.taxRate / 100) : *line.packCost;
}

// The item with the pack the line came in: learned when new, its last cost kept up when known.
bool learnPack(StockItem& item, const Purchase& purchase, const PurchaseLine& line)
{
    // packQty divides further down, so zero or less stops here.
    if (!line.packName || !line.packQty || *line.packQty <= 0)
        return false;
    const std::optional<double> cost = packCostExTax(purchase, line);
    const QString wanted = line.packName->toLower();
    // Names are compared without regard to case. For a known pack just the last cost can change;
    // its size stays as it was, and a line without a pack cost leaves the held cost alone.
    for (StockPack& pack : item.packs) {
        if (pack.name.toLower() != wanted)
            continue;
        if (!cost || sameCost(pack.lastCost, cost))
            return false;
        pack = pack.copyWith({}, {}, [&cost] { return cost; });
        return true;
    }
    StockPack learned;
    learned.name = *line.packName;
    // Base units in one pack: 48 received as 2 cartons gives 24.
    learned.qtyBase = line.qtyBase / *line.packQty;
    // The first pack an item learns becomes the one it is bought in; later ones don't displace it.
    learned.defaultBuy = item.packs.isEmpty();
    learned.lastCost = cost;
    item.packs.append(learned);
    return true;
}

bool learnSupplierCode(StockItem& item, const Purchase& purchase, const PurchaseLine& line)
{
    if (!purchase.supplierId || purchase.supplierId->isEmpty())
        return false;
    const SupplierItem* held = item.supplierItemFor(purchase.supplierId);
    SupplierItem entry = held ? *held : SupplierItem{*purchase.supplierId};
    // A blank code is no news: the one already held stays.
    const QString sku = line.supplierSku.value_or(QString()).trimmed();
    if (!sku.isEmpty())
        entry.supplierSku = sku;
    if (line.packName)
        entry.packName = line.packName;
    // With nothing held yet the entry is added even without a code or pack, which still ties the
    // item to the supplier. The comparison comes before item is reassigned, as held was obtained
    // from it.
    if (held && *held == entry)
        return false;
    item = item.withSupplierItem(entry);
    return true;
}

}  // namespace

ReceivingService::ReceivingService(ProviderContainer& container)
    : m_container(container),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "ReceivingService"); })
{
}

// Must stay the same for the same line, since a repeated post relies on it: delivery "p1" and line
// "a" give "p1#a".
QString ReceivingService::movementIdOf(const Purchase& purchase, const PurchaseLine& line)
{
    return purchase.id + QLatin1Char('#') + line.id;
}

std::optional<StockItem> ReceivingService::itemAfter(const StockItem& item, const PurchaseLine& line,
                                                     const QString& siteId, const Purchase& purchase,
                                                     const QDateTime& postedAt, std::optional<double> onHand)
{
    StockItem after = item;
    bool changed = false;
    StockSiteSettings settings = item.settingsFor(siteId) ? *item.settingsFor(siteId) : StockSiteSettings{};
    // Receiving an item at a site turns tracking on there, even where the settings had it off.
    if (!settings.track) {
        settings.track = true;
        changed = true;
    }
    if (line.lot && !line.lot->isEmpty()) {
        const QString batchId = movementIdOf(purchase, line);
        QList<StockBatch> batches = settings.batches;
        // Takes out the batch an earlier try added before appending it again, so a repeat replaces
        // it and doesn't list the quantity twice.
        batches.removeIf([&batchId](const StockBatch& batch) { return batch.id == batchId; });
        if (onHand)
            batches = BatchesOnShelf::withoutSoldThrough(batches, postedAt, *onHand);
        batches.append(StockBatch::create(batchId, *line.lot, line.qtyBase, purchase.id));
        // A repeated post puts the same batch back in the same place: nothing new.
        if (batches != settings.batches) {
            settings.batches = batches;
            changed = true;
        }
    }
    if (changed)
        after = after.withSiteSettings(siteId, settings);
    if (line.unitCost) {
        const double cost = purchase.exTaxUnitCost(line);
        // A cost that differs by rounding alone is left as it is, which avoids a save for nothing.
        if (!sameCost(after.typedCost, cost)) {
            after.typedCost = cost;
            changed = true;
        }
    }
    // The call stands left of || so that it runs even when changed is already true; the other way
    // round it would be skipped and the pack not learned.
    changed = learnPack(after, purchase, line) || changed;
    changed = learnSupplierCode(after, purchase, line) || changed;
    if (!changed)
        return std::nullopt;
    return after;
}

QCoro::Task<QList<CostChange>> ReceivingService::costChanges(Purchase purchase)
{
    ProviderContainer& container = m_container;
    QList<CostChange> changes;
    for (const PurchaseLine& line : purchase.lines) {
        if (!line.unitCost)
            continue;
        StockItemsCachedRepository& items = container.read(stockItemsCachedRepositoryProvider);
        const std::optional<StockItem> item = co_await items.fetchOne(line.itemId);
        // The cost noted on the line wins over the item's current one, which posting may have
        // replaced since.
        const std::optional<double> was = line.wasCost ? line.wasCost : item ? item->unitCost() : std::nullopt;
        const double now = purchase.exTaxUnitCost(line);
        // Without an earlier cost there is nothing to compare, so a first purchase is not reported
        // as a change.
        if (!was || sameCost(was, now))
            continue;
        // From 4.00 to 5.00 the fraction is 0.25. An earlier cost of 0 can't be divided by, so the
        // change is listed without one.
        changes.append(CostChange{line.itemId, item ? item->name : line.itemId, *was, now,
                                  *was > 0 ? std::optional<double>((now - *was) / *was) : std::nullopt});
    }
    // A change without a fraction sorts as 0, between rises and falls; equal ones keep the
    // delivery's order.
    std::stable_sort(changes.begin(), changes.end(), [](const CostChange& a, const CostChange& b) {
        return a.fraction.value_or(0) > b.fraction.value_or(0);
    });
    co_return changes;
}

QCoro::Task<Purchase> ReceivingService::post(Purchase purchase)
{
    // Token and container are held as locals because the service may be gone after a co_await; the
    // token is checked before the work goes on.
    const CancellationToken alive = m_tasks.token();
    ProviderContainer& container = m_container;
    if (purchase.isReceived())
        co_return co_await container.read(purchasesRepositoryProvider).save(std::move(purchase));
    // Line ids drawn when the record was read are stored before anything is named after them,
    // and the lines an earlier try booked come back as they were booked.
    purchase = co_await container.read(purchasesRepositoryProvider).save(std::move(purchase));
    if (alive.isCancelled())
        co_return purchase;  // the app is closing
    // Taken once, so the movements recorded in this run and the delivery's receivedAt carry the
    // same time.
    const QDateTime postedAt = container.read(clockProvider).now().toUTC();
    const std::optional<QString> userId = container.read(currentUserIdProvider);
    // The ids are collected first because purchase is replaced by the saved copy inside the loop,
    // which would invalidate an iteration over its lines.
    QStringList lineIds;
    for (const PurchaseLine& line : purchase.lines)
        lineIds.append(line.id);
    for (const QString& lineId : lineIds) {
        const auto at = std::find_if(purchase.lines.begin(), purchase.lines.end(),
                                     [&lineId](const PurchaseLine& line) { return line.id == lineId; });
        if (at == purchase.lines.end() || at->qtyBase <= 0)
            continue;
        // A line already booked by an earlier try skips this save but still goes through the steps
        // below, as that try may have stopped before its movement was recorded.
        if (!at->posted) {
            // Stored as booked before its stock moves: a copy edited meanwhile cannot change it.
            at->posted = true;
            purchase = co_await container.read(purchasesRepositoryProvider).save(std::move(purchase));
            if (alive.isCancelled())
                co_return purchase;
        }
        // Looked up afresh and copied: the save above replaced purchase, so `at` may no longer
        // point into it.
        const PurchaseLine line = *std::find_if(purchase.lines.begin(), purchase.lines.end(),
                                                [&lineId](const PurchaseLine& l) { return l.id == lineId; });
        StockItemsCachedRepository& items = container.read(stockItemsCachedRepositoryProvider);
        const std::optional<StockItem> item = co_await items.fetchOne(line.itemId);
        if (alive.isCancelled())
            co_return purchase;
        double unitCost = purchase.exTaxUnitCost(line);
        // A line without a price is valued at the item's own cost, or 0 when that is unknown or
        // the item isn't found.
        if (!line.unitCost)
            unitCost = item ? item->unitCost().value_or(0) : 0;
        // An item that isn't found has nothing to learn, but its movement is still recorded below.
        if (item) {
            std::optional<double> onHand;
            try {
                StockSummariesRepository& summaries = container.read(stockSummariesRepositoryProvider);
                const std::optional<StockSummary> summary = co_await summaries.fetchOne(line.itemId);
                if (summary)
                    onHand = summary->held();
            } catch (...) {
                // Unknown stock only leaves old batches on the list.
            }
            if (alive.isCancelled())
                co_return purchase;
            if (const std::optional<StockItem> after =
                    itemAfter(*item, line, purchase.siteId, purchase, postedAt, onHand)) {
                StockItemsCachedRepository& saver = container.read(stockItemsCachedRepositoryProvider);
                co_await saver.save(*after);
                if (alive.isCancelled())
                    co_return purchase;
            }
        }
        // An empty lot becomes none, the same test itemAfter uses before it adds a batch.
        const std::optional<StockLot> lot =
            line.lot && !line.lot->isEmpty() ? line.lot : std::optional<StockLot>();
        const QString movementId = movementIdOf(purchase, line);
        const StockMovement movement = StockMovement::create(
            movementId, purchase.siteId, line.itemId, StockMovementType::received, line.qtyBase, unitCost,
            StockMovementRef{QStringLiteral("receipt"), purchase.id, std::nullopt}, postedAt,
            {.lot = lot, .userId = userId});
        StockMovementSyncRepository& movements = container.read(stockMovementSyncRepositoryProvider);
        co_await movements.record(movement, true);
        if (alive.isCancelled())
            co_return purchase;
    }
    // Stored here, not by the page: a page closed meanwhile leaves it received all the same.
    co_return co_await container.read(purchasesRepositoryProvider)
        .save(purchase.copyWith({.status = PurchaseStatus::received,
                                 .receivedAt = [&postedAt] { return std::optional(movementTs(postedAt)); }}));
}

}  // namespace brelvo
