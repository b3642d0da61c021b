#pragma once

// How much of each batch is likely still on the shelf. A shop knows only an item's on-hand
// quantity, so it is spread over the batches as if the soonest-dated goods were sold first:
// goods that go off last, and goods without a date, are taken to be what is left.

#include "features/inventory/model/stock_item.h"
#include "features/inventory/model/stock_summary.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace brelvo {

struct BatchLeft {
    StockBatch batch;
    double left = 0;  // base units estimated still on the shelf

    bool operator==(const BatchLeft&) const = default;
};

struct ExpiringBatch {
    StockItem item;
    StockBatch batch;
    double left = 0;

    // Always present for an expiring batch.
    QDate bestBefore() const { return batch.lot.expiryDate().value_or(QDate()); }
};

namespace BatchesOnShelf {
// Soonest best-before first, undated batches last.
QList<BatchLeft> estimate(const QList<StockBatch>& batches, double onHand);
// The batches of the site's tracked, unarchived items with something left and a best-before on
// or before the day of `until`; soonest first, equal days by item name in lower case.
QList<ExpiringBatch> expiring(const QList<StockItem>& items, const QString& siteId,
                              const QList<StockSummary>& summaries, const QDateTime& until);
// Without the batches sold through whose best-before passed more than 30 days before `now`'s
// day; the rest in their given order.
QList<StockBatch> withoutSoldThrough(const QList<StockBatch>& batches, const QDateTime& now, double onHand);
}  // namespace BatchesOnShelf

// A best-before as staff read it: "7 Mar 2025".
QString bestBeforeLabel(const QDate& day);

}  // namespace brelvo
