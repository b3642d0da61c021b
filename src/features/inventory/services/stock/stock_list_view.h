#pragma once

// The stock list's rules, apart from its widgets: which items a facet holds, what a row's on
// hand, cover and warn-at state are, which rows a search, filter, preset, location or category
// leaves, how the sizes of one product group under it, and when a scanned code is a repeat.

#include "base/clock.h"
#include "features/inventory/model/stock_item.h"
#include "features/inventory/model/stock_list_preset.h"
#include "features/inventory/model/stock_summary.h"
#include "features/inventory/services/stock/scan_resolver.h"
#include "features/products/model/product.h"

#include <QList>
#include <QString>

#include <optional>

namespace brelvo {

enum class StockFacet { all, products, ingredients, notTrackedHere };
enum class StockFilter { none, negatives, atMinimum, lowCover };

struct StockRow {
    StockItem item;
    std::optional<StockSummary> summary;
};

// The summary's on hand; 0 without one.
double onHandOf(const StockRow& row);
// Days the stock lasts at the last 7 days' rate (a negative on hand counts as 0), at most 90;
// none without sales.
std::optional<double> coverDaysOf(const StockRow& row);
// A warn-at level at the site, and 0 <= on hand <= it.
bool isAtMinimum(const StockRow& row, const QString& siteId);

// The facet's rows, sorted by item name ignoring case. Without products only `all` can be told.
// A product's own item beside that product's sizes is left out while nothing of it is on hand.
QList<StockRow> facetRows(StockFacet facet, const QList<StockItem>& items, const QList<StockSummary>& summaries,
                          const QList<Product>& products, const SizeGroups& sizes, const QString& siteId);

struct StockNarrowing {
    std::optional<StockListPreset> preset;
    QString search;   // as typed
    StockFilter filter = StockFilter::none;
    std::optional<QString> location;
    std::optional<QString> category;
    int lowCoverDays = 7;

    // Any narrowing opens every size group.
    bool narrows() const;
};

bool isVisible(const StockRow& row, const StockNarrowing& narrowing, const QString& siteId);

// One line of the list: an item alone, or a product whose sizes group under it.
struct StockListEntry {
    QString name;
    std::optional<Product> product;   // a group
    std::optional<StockRow> row;      // an item alone
    QList<StockRow> groupRows;        // a group's rows in the facet, for its totals
    QList<StockRow> shownSizes;       // a group's visible rows, in the product's variant order
    QStringList sizeTitles;           // beside `shownSizes`: the variant's values, or "Not in a size"
};

// The visible rows as list entries, sorted by name ignoring case; a group appears once with
// its visible sizes, and not at all when none is visible.
QList<StockListEntry> stockListEntries(const QList<StockRow>& rows, const QList<StockRow>& visible,
                                       const SizeGroups& sizes);

// Trimmed, not empty, without a blank and holding a digit.
bool looksLikeCode(const QString& text);

// The same code again within 2 s is a repeat; every code, repeat or not, starts the 2 s again.
class ScanRepeats {
public:
    explicit ScanRepeats(Clock& clock) : m_clock(clock) {}
    bool isRepeat(const QString& code);

private:
    Clock& m_clock;
    QString m_last;
    qint64 m_lastAt = 0;
};

}  // namespace brelvo
