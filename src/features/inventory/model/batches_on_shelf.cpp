/*
 * Spreads an item's single on-hand quantity over its batches and builds two results on that: the
 * batches about to expire and a batch list cleared of old, sold-through ones. Both go through
 * `estimate`, which sorts one way to share out the quantity and the opposite way to present it.
 * Amounts are matched to batches by id, so ids must be unique within a list.
 */
#include "features/inventory/model/batches_on_shelf.h"

#include <QHash>
#include <QLocale>

#include <algorithm>

namespace brelvo {

namespace {

// Sold-through batches are kept this long past their best-before, so recent history still shows.
constexpr int kSoldThroughKeptDays = 30;

// Undated batches first, then dated ones latest first: the order the on-hand quantity fills.
bool lastToGoFirst(const StockBatch& a, const StockBatch& b)
{
    // Two undated batches compare as equal, so the stable sorts keep them in their given order.
    const std::optional<QDate> left = a.lot.expiryDate();
    const std::optional<QDate> right = b.lot.expiryDate();
    if (!left || !right)
        return !left && right;
    return *left > *right;
}

bool soonestFirst(const StockBatch& a, const StockBatch& b)
{
    return lastToGoFirst(b, a);
}

}  // namespace

QList<BatchLeft> BatchesOnShelf::estimate(const QList<StockBatch>& batches, double onHand)
{
    // With 10 on hand, an undated batch of 4, one of 5 for June and one of 5 for May get 4, 5 and
    // 1.
    QList<StockBatch> fill = batches;
    std::stable_sort(fill.begin(), fill.end(), &lastToGoFirst);
    // A negative quantity counts as nothing left. Stock beyond the batches' total is given to none
    // of them.
    double remaining = onHand > 0 ? onHand : 0;
    QHash<QString, double> given;
    for (const StockBatch& batch : fill) {
        const double amount = batch.qtyBase > 0 ? std::min(batch.qtyBase, remaining) : 0;
        given.insert(batch.id, amount);
        remaining -= amount;
    }
    QList<StockBatch> shown = batches;
    std::stable_sort(shown.begin(), shown.end(), &soonestFirst);
    QList<BatchLeft> result;
    for (const StockBatch& batch : shown)
        result.append(BatchLeft{batch, given.value(batch.id, 0)});
    return result;
}

QList<ExpiringBatch> BatchesOnShelf::expiring(const QList<StockItem>& items, const QString& siteId,
                                              const QList<StockSummary>& summaries, const QDateTime& until)
{
    // Summaries are not filtered by site, so the caller must pass those of `siteId`. An item
    // without one counts as 0 and is not listed.
    QHash<QString, double> onHand;
    for (const StockSummary& summary : summaries)
        onHand.insert(summary.itemId, summary.held());
    const QDate cutOff = until.date();
    QList<ExpiringBatch> found;
    for (const StockItem& item : items) {
        const StockSiteSettings* settings = item.settingsFor(siteId);
        if (!settings || !settings->track || settings->archived || settings->batches.isEmpty())
            continue;
        for (const BatchLeft& estimated : estimate(settings->batches, onHand.value(item.id, 0))) {
            const std::optional<QDate> bestBefore = estimated.batch.lot.expiryDate();
            if (bestBefore && estimated.left > 0 && *bestBefore <= cutOff)
                found.append(ExpiringBatch{item, estimated.batch, estimated.left});
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const ExpiringBatch& a, const ExpiringBatch& b) {
        if (a.bestBefore() != b.bestBefore())
            return a.bestBefore() < b.bestBefore();
        return a.item.name.toLower() < b.item.name.toLower();
    });
    return found;
}

QList<StockBatch> BatchesOnShelf::withoutSoldThrough(const QList<StockBatch>& batches, const QDateTime& now,
                                                     double onHand)
{
    // On 31 March the cut-off is 1 March: a sold-through batch dated 1 March stays, one dated 28
    // February goes.
    const QDate cutOff = now.date().addDays(-kSoldThroughKeptDays);
    QHash<QString, double> left;
    for (const BatchLeft& estimated : estimate(batches, onHand))
        left.insert(estimated.batch.id, estimated.left);
    QList<StockBatch> kept;
    for (const StockBatch& batch : batches) {
        const std::optional<QDate> bestBefore = batch.lot.expiryDate();
        if (left.value(batch.id, 0) <= 0 && bestBefore && *bestBefore < cutOff)
            continue;
        kept.append(batch);
    }
    return kept;
}

QString bestBeforeLabel(const QDate& day)
{
    // The locale is fixed so that month names do not follow the device's language.
    return QLocale(QLocale::English).toString(day, QStringLiteral("d MMM yyyy"));
}

}  // namespace brelvo
