/*
 * Checks the rules that turn stock items, summaries and products into the rows, groups and figures
 * of a stock list, on plain values with no widgets or database. The shop tests take one path:
 * facetRows picks and orders the rows of a facet, isVisible narrows them, and stockListEntries
 * folds the sizes of one product into a group. That last call takes the unnarrowed rows as well as
 * the visible ones, since a group's totals cover sizes that narrowing has hidden. Repeated scans
 * are timed by a fake clock, so nothing waits in real time.
 */
#include "fake_clock.h"
#include "stock_builders.h"

#include "features/inventory/services/stock/stock_list_view.h"

#include <gtest/gtest.h>

namespace brelvo {
namespace {

using test::stockItemOf;

const QString kSite = QStringLiteral("s1");

// Tracks the item at kSite, which puts it in the counted facets. Sugar is built without this
// helper, has no settings for the site, and so turns up under notTrackedHere.
StockItem ruleItem(QString id, QString name, std::optional<double> reorderPoint = std::nullopt, QString location = {},
                  std::optional<QString> category = std::nullopt)
{
    StockItem item = stockItemOf(std::move(id), std::move(name), BaseUnit::each);
    item.category = std::move(category);
    return item.withSiteSettings(kSite, StockSiteSettings{.track = true,
                                                          .location = location.isEmpty() ? std::nullopt
                                                                                          : std::optional(location),
                                                          .reorderPoint = reorderPoint});
}

StockSummary ruleSummary(const QString& itemId, double onHand, std::optional<double> vel7 = std::nullopt)
{
    StockSummary summary = StockSummary::empty(kSite, itemId);
    summary.onHand = onHand;
    summary.vel7 = vel7;
    return summary;
}

QStringList idsOf(const QList<StockRow>& rows)
{
    QStringList ids;
    for (const StockRow& row : rows)
        ids.append(row.item.id);
    return ids;
}

// A tee in two sizes beside the tee's own item, a flour the pie's recipe uses, and sugar that
// the recipe names but this shop does not count.
struct Shop {
    Product tee;
    Product pie;
    QList<StockItem> items;
    QList<Product> products;

    Shop()
    {
        tee.id = "tee";
        tee.name = "Tee";
        // The variant ids equal stock item ids, and that match is what makes tee-l and tee-s sizes
        // of this product. The values, joined, become the size titles.
        tee.variants = {ProductVariant{.id = "tee-l", .values = {"Large", "Black"}},
                        ProductVariant{.id = "tee-s", .values = {"Small", "Black"}}};
        pie.id = "pie";
        pie.name = "Pie";
        pie.consumes = {Consumption{.stockItemId = "flour", .qtyBase = 120}};
        // Sugar sits two options deep, so it is found only if the nested choices are walked too.
        pie.options = {ProductOption{.options = {ProductOption{.consumes = {Consumption{.stockItemId = "sugar"}}}}}};
        Product cola;
        cola.id = "cola";
        cola.name = "Cola";
        // One unit of an item that shares the product's id marks the item as the thing sold, so
        // cola lands in the products facet and not among the ingredients.
        cola.consumes = {Consumption{.stockItemId = "cola", .qtyBase = 1}};
        // The order here differs from the expected rows on purpose. The lower-case "flour" also
        // shows that sorting ignores case: by character code it would come after "Tee".
        items = {ruleItem("tee", "Tee"), ruleItem("tee-s", "Tee small"), ruleItem("tee-l", "Tee large"),
                 ruleItem("flour", "flour", 500, "Dry store", "Baking"), ruleItem("cola", "Cola can", 6),
                 stockItemOf("sugar", "Sugar", BaseUnit::g)};
        products = {tee, pie, cola};
    }
    SizeGroups sizes() const { return SizeGroups::of(products, items); }
    QList<StockRow> rows(StockFacet facet, const QList<StockSummary>& summaries) const
    {
        return facetRows(facet, items, summaries, products, sizes(), kSite);
    }
};

TEST(StockListRules, FacetsSplitWhatIsSoldFromIngredientsAndTheProductsOwnItemWaitsForStock)
{
    const Shop shop;
    const QList<StockSummary> none;
    EXPECT_EQ(idsOf(shop.rows(StockFacet::all, none)), (QStringList{"cola", "flour", "tee-l", "tee-s"}));
    EXPECT_EQ(idsOf(shop.rows(StockFacet::products, none)), (QStringList{"cola", "tee-l", "tee-s"}));
    EXPECT_EQ(idsOf(shop.rows(StockFacet::ingredients, none)), QStringList{"flour"});
    EXPECT_EQ(idsOf(shop.rows(StockFacet::notTrackedHere, none)), QStringList{"sugar"});
    // With something on hand the tee's own item is back, first under its sizes.
    const QList<StockRow> rows = shop.rows(StockFacet::all, {ruleSummary("tee", 2)});
    EXPECT_EQ(idsOf(rows), (QStringList{"cola", "flour", "tee", "tee-l", "tee-s"}));
    const QList<StockListEntry> entries = stockListEntries(rows, rows, shop.sizes());
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[2].name, "Tee");
    EXPECT_EQ(idsOf(entries[2].shownSizes), (QStringList{"tee", "tee-l", "tee-s"}));
    EXPECT_EQ(entries[2].sizeTitles, (QStringList{"Not in a size", "Large · Black", "Small · Black"}));
}

TEST(StockListRules, OnHandCoverAndWarnAtFollowTheSummary)
{
    const StockItem flour = ruleItem("flour", "Flour", 500);
    struct Case {
        const char* name;
        std::optional<StockSummary> summary;
        double onHand;
        std::optional<double> cover;
        bool atMinimum;
    };
    // Cover is on hand divided by a seventh of vel7: 500 at 70 a week is 500 / 10 = 50 days. 20000
    // at 1 a day is cut to 90, and stock below zero gives 0 days.
    const Case cases[] = {
        {"no summary", std::nullopt, 0, std::nullopt, true},   // 0 is at a level of 500
        {"at the level", ruleSummary("flour", 500, 70), 500, 50, true},
        {"negative never at minimum", ruleSummary("flour", -10, 70), -10, 0, false},
        {"cover capped", ruleSummary("flour", 20000, 7), 20000, 90, false},
        {"no sales, no cover", ruleSummary("flour", 900, 0), 900, std::nullopt, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const StockRow stock{flour, row.summary};
        EXPECT_EQ(onHandOf(stock), row.onHand);
        EXPECT_EQ(coverDaysOf(stock), row.cover);
        EXPECT_EQ(isAtMinimum(stock, kSite), row.atMinimum);
    }
    EXPECT_FALSE(isAtMinimum(StockRow{ruleItem("salt", "Salt"), std::nullopt}, kSite));   // no level, never
}

TEST(StockListRules, NarrowingLeavesTheRowsItNamesAndAVisibleSizeShowsItsGroup)
{
    const Shop shop;
    const QList<StockRow> rows =
        shop.rows(StockFacet::all, {ruleSummary("cola", -2, 7), ruleSummary("flour", 100, 70), ruleSummary("tee-s", 1, 7)});
    const auto visible = [&](const StockNarrowing& narrowing) {
        QList<StockRow> shown;
        for (const StockRow& row : rows)
            if (isVisible(row, narrowing, kSite))
                shown.append(row);
        return shown;
    };
    EXPECT_EQ(idsOf(visible({.filter = StockFilter::negatives})), QStringList{"cola"});
    EXPECT_EQ(idsOf(visible({.filter = StockFilter::atMinimum})), QStringList{"flour"});
    // Cola is below zero and so has 0 days of cover; tee-s has 1 on hand at 1 a day, which is 1
    // day.
    EXPECT_EQ(idsOf(visible({.filter = StockFilter::lowCover})), (QStringList{"cola", "tee-s"}));   // flour: 7 days
    EXPECT_EQ(idsOf(visible({.location = QStringLiteral("Dry store")})), QStringList{"flour"});
    EXPECT_EQ(idsOf(visible({.category = QStringLiteral("Baking")})), QStringList{"flour"});
    EXPECT_EQ(idsOf(visible({.search = QStringLiteral("  SMALL ")})), QStringList{"tee-s"});
    // The preset's "gone" matches no row and is passed over without an error.
    const StockNarrowing preset{.preset = StockListPreset{"Running low", {"flour", "tee-l", "gone"}}};
    EXPECT_TRUE(preset.narrows());
    EXPECT_EQ(idsOf(visible(preset)), (QStringList{"flour", "tee-l"}));

    // One size visible: the group shows with it, its totals over both sizes.
    const QList<StockListEntry> entries = stockListEntries(rows, visible({.search = QStringLiteral("small")}), shop.sizes());
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].name, "Tee");
    EXPECT_EQ(idsOf(entries[0].shownSizes), QStringList{"tee-s"});
    EXPECT_EQ(idsOf(entries[0].groupRows), (QStringList{"tee-l", "tee-s"}));
    EXPECT_TRUE(stockListEntries(rows, visible({.search = QStringLiteral("nothing")}), shop.sizes()).isEmpty());
}

TEST(StockListRules, CodesAndTheirRepeats)
{
    // In these cases a code has a digit and no space inside it; spaces around it are ignored.
    for (const auto& [text, code] : std::initializer_list<std::pair<QString, bool>>{
             {"4012", true}, {" 9400547 ", true}, {"tin 400", false}, {"flour", false}, {"", false}, {"A1", true}})
        EXPECT_EQ(looksLikeCode(text), code) << text.toStdString();

    test::FakeClock clock;
    ScanRepeats repeats(clock);
    EXPECT_FALSE(repeats.isRepeat("4012"));
    clock.advance(std::chrono::milliseconds(1500));
    EXPECT_TRUE(repeats.isRepeat("4012"));
    clock.advance(std::chrono::milliseconds(1500));
    // This is 3 s after the first scan but 1.5 s after the second, so the pause is measured from
    // the latest sighting, repeats included.
    EXPECT_TRUE(repeats.isRepeat("4012"));   // held over and over: still one
    EXPECT_FALSE(repeats.isRepeat("5000"));
    // Exactly 2000 ms already counts as a new scan.
    clock.advance(std::chrono::milliseconds(2000));
    EXPECT_FALSE(repeats.isRepeat("5000"));   // after a 2 s pause it counts again
}

}  // namespace
}  // namespace brelvo
