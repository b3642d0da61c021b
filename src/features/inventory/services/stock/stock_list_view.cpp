/*
 * Builds the stock list's content from items, summaries and products with free functions that keep
 * no state; ScanRepeats alone remembers anything between calls. facetRows picks and sorts the rows
 * of one facet, and isVisible then tests single rows against the narrowing. stockListEntries needs
 * both the full rows and the visible ones, because a group keeps all its rows for totals but shows
 * only the visible sizes. It looks products up in the same kind of size groups that facetRows
 * uses, so both should be given the same ones.
 */
#include "features/inventory/services/stock/stock_list_view.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace brelvo {

namespace {

constexpr double kMaxCoverDays = 90;
constexpr qint64 kRepeatMicros = 2'000'000;

// Options can hold options of their own, so this descends until a list is empty. The set absorbs
// an item that several options consume.
void addRecipeItems(const QList<ProductOption>& options, QSet<QString>& ids)
{
    for (const ProductOption& option : options) {
        for (const Consumption& line : option.consumes)
            ids.insert(line.stockItemId);
        addRecipeItems(option.options, ids);
    }
}

bool byNameIgnoringCase(const QString& a, const QString& b)
{
    return a.toLower() < b.toLower();
}

// Missing settings and a missing location both come back as an empty string, so narrowing to an
// empty location finds the items kept nowhere.
QString locationAt(const StockItem& item, const QString& siteId)
{
    const StockSiteSettings* settings = item.settingsFor(siteId);
    return settings ? settings->location.value_or(QString()) : QString();
}

}  // namespace

double onHandOf(const StockRow& row)
{
    return StockSummary::heldOf(row.summary);
}

std::optional<double> coverDaysOf(const StockRow& row)
{
    // A rate of zero or below gives no answer, which also keeps the division below away from zero.
    if (!row.summary || !row.summary->vel7 || *row.summary->vel7 <= 0)
        return std::nullopt;
    const double daily = *row.summary->vel7 / 7;
    // With 14 sold in 7 days the rate is 2 a day: 10 on hand last 5 days, 400 would last 200 and
    // are cut to 90, and -3 count as 0 days.
    return std::min(std::max(onHandOf(row), 0.0) / daily, kMaxCoverDays);
}

bool isAtMinimum(const StockRow& row, const QString& siteId)
{
    const StockSiteSettings* settings = row.item.settingsFor(siteId);
    const double onHand = onHandOf(row);
    // A negative on hand is left to the negatives filter. A row without a summary counts as 0 on
    // hand, so it is at its minimum as soon as a level of 0 or more is set.
    return settings && settings->reorderPoint && onHand >= 0 && onHand <= *settings->reorderPoint;
}

QList<StockRow> facetRows(StockFacet facet, const QList<StockItem>& items, const QList<StockSummary>& summaries,
                          const QList<Product>& products, const SizeGroups& sizes, const QString& siteId)
{
    QSet<QString> sold;
    QSet<QString> recipe;
    for (const Product& product : products) {
        // A product is sold as it comes when its one consumption line names its own id; a second
        // line makes it a recipe.
        if (product.consumes.size() == 1 && product.consumes.first().stockItemId == product.id)
            sold.insert(product.id);
        // Own items land in this set too. That matters only for the facet of untracked items,
        // which asks whether anything consumes the item at all.
        for (const Consumption& line : product.consumes)
            recipe.insert(line.stockItemId);
        addRecipeItems(product.options, recipe);
    }
    for (auto it = sizes.productOfSize.begin(); it != sizes.productOfSize.end(); ++it)
        sold.insert(it.key());
    QHash<QString, StockSummary> summaryOf;
    for (const StockSummary& summary : summaries)
        summaryOf.insert(summary.itemId, summary);   // the last one wins

    QList<StockRow> rows;
    for (const StockItem& item : items) {
        const bool here = item.trackedAt(siteId) && !item.archivedAt(siteId);
        // The last branch is notTrackedHere: items that some product or option consumes although
        // the site neither tracks nor has archived them. Products and ingredients split the
        // tracked items between them, so an item is in exactly one of the two.
        const bool wanted = facet == StockFacet::all           ? here
                            : facet == StockFacet::products    ? here && sold.contains(item.id)
                            : facet == StockFacet::ingredients ? here && !sold.contains(item.id)
                                                               : recipe.contains(item.id) && !item.trackedAt(siteId)
                                                                     && !item.archivedAt(siteId);
        if (!wanted)
            continue;
        StockRow row{item, summaryOf.contains(item.id) ? std::optional(summaryOf.value(item.id)) : std::nullopt};
        // The product's own item beside its sizes is only noise while nothing of it is on hand.
        if (sizes.byProduct.contains(item.id) && onHandOf(row) == 0)
            continue;
        rows.append(std::move(row));
    }
    // Names that differ only in letter case compare equal and keep the order in which the items
    // came in.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const StockRow& a, const StockRow& b) { return byNameIgnoringCase(a.item.name, b.item.name); });
    return rows;
}

bool StockNarrowing::narrows() const
{
    // A preset, location or category narrows by being set at all, even to an empty value, while a
    // search of blanks alone does not.
    return !search.trimmed().isEmpty() || filter != StockFilter::none || preset || location || category;
}

// The conditions add up: a row has to pass each one that is set, and the first that fails hides
// it.
bool isVisible(const StockRow& row, const StockNarrowing& narrowing, const QString& siteId)
{
    if (narrowing.preset && !narrowing.preset->itemIds.contains(row.item.id))
        return false;
    const QString search = narrowing.search.trimmed().toLower();
    if (!search.isEmpty() && !row.item.name.toLower().contains(search))
        return false;
    switch (narrowing.filter) {
    case StockFilter::negatives:
        if (!(onHandOf(row) < 0))
            return false;
        break;
    case StockFilter::atMinimum:
        if (!isAtMinimum(row, siteId))
            return false;
        break;
    case StockFilter::lowCover: {
        const std::optional<double> cover = coverDaysOf(row);
        // Unknown cover hides the row, since nothing sold means nothing runs out. The limit itself
        // is outside: at 7 days a cover of 6.9 stays and 7 goes.
        if (!cover || *cover >= narrowing.lowCoverDays)
            return false;
        break;
    }
    case StockFilter::none:
        break;
    }
    if (narrowing.location && locationAt(row.item, siteId) != *narrowing.location)
        return false;
    if (narrowing.category && row.item.category.value_or(QString()) != *narrowing.category)
        return false;
    return true;
}

QList<StockListEntry> stockListEntries(const QList<StockRow>& rows, const QList<StockRow>& visible,
                                       const SizeGroups& sizes)
{
    // Gives the product a row groups under, either as one of its sizes or as the product's own
    // item; none means the row stands alone.
    const auto productOf = [&sizes](const StockItem& item) -> std::optional<Product> {
        if (sizes.productOfSize.contains(item.id))
            return sizes.productOfSize.value(item.id);
        if (sizes.byProduct.contains(item.id))
            return sizes.byProduct.value(item.id).product;
        return std::nullopt;
    };
    QHash<QString, QList<StockRow>> groupRows;
    for (const StockRow& row : rows)
        if (const std::optional<Product> product = productOf(row.item))
            groupRows[product->id].append(row);

    QList<StockListEntry> entries;
    // Holds positions in the entries, not pointers, because appending may move the elements. The
    // positions hold only until the entries are sorted, which is why that comes last.
    QHash<QString, qsizetype> groupAt;
    for (const StockRow& row : visible) {
        const std::optional<Product> product = productOf(row.item);
        if (!product) {
            entries.append({.name = row.item.name, .row = row});
            continue;
        }
        if (!groupAt.contains(product->id)) {
            groupAt.insert(product->id, entries.size());
            // The totals' rows come from the whole facet, so hiding a size by a search does not
            // change them.
            entries.append({.name = product->name, .product = product, .groupRows = groupRows.value(product->id)});
        }
        entries[groupAt.value(product->id)].shownSizes.append(row);
    }
    for (StockListEntry& entry : entries) {
        if (!entry.product)
            continue;
        const QList<ProductVariant>& variants = entry.product->variants;
        // With variants S, M and L in that order, M gives 1. An id that is not among the variants
        // gives -1 and so sorts ahead of all sizes.
        const auto positionOf = [&variants](const StockRow& row) {
            for (qsizetype i = 0; i < variants.size(); ++i)
                if (variants[i].id == row.item.id)
                    return i;
            return qsizetype(-1);   // the product's own item comes first
        };
        std::stable_sort(entry.shownSizes.begin(), entry.shownSizes.end(),
                         [&](const StockRow& a, const StockRow& b) { return positionOf(a) < positionOf(b); });
        // Titles are added after the sort, so that each one has the same index as its row.
        for (const StockRow& size : entry.shownSizes) {
            const qsizetype at = positionOf(size);
            entry.sizeTitles.append(at < 0 ? QStringLiteral("Not in a size") : variants[at].values.join(QStringLiteral(" · ")));
        }
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const StockListEntry& a, const StockListEntry& b) { return byNameIgnoringCase(a.name, b.name); });
    return entries;
}

bool looksLikeCode(const QString& text)
{
    // "A12" passes, "milk" fails for want of a digit and "A 12" for its inner blank; blanks at the
    // ends are trimmed first.
    const QString trimmed = text.trimmed();
    return !trimmed.isEmpty() && !trimmed.contains(QLatin1Char(' '))
           && std::any_of(trimmed.begin(), trimmed.end(), [](QChar c) { return c.isDigit(); });
}

bool ScanRepeats::isRepeat(const QString& code)
{
    const qint64 now = m_clock.nowMicros();
    // Only the code just before counts, so A, B, A holds no repeat. Because the time moves with
    // each scan, the same code at 0, 1.5 and 3 s is a repeat twice, although the last comes 3 s
    // after the first.
    const bool repeat = code == m_last && now - m_lastAt < kRepeatMicros;
    m_last = code;
    m_lastAt = now;
    return repeat;
}

}  // namespace brelvo
