/*
 * Checks the text and rows of a product's ingredients section, worked out from a plain set of
 * facts with no screen or container. One helper builds the facts of a costed latte, and a case
 * passes it a function that alters what it needs. The view is then compared for its summary, its
 * readout and the order of its rows.
 */
#include "features/inventory/services/costing/ingredients_section_view.h"

#include <gtest/gtest.h>

#include <functional>

namespace brelvo {
namespace {

IngredientsSectionFacts latteFacts(std::function<void(IngredientsSectionFacts&)> change = {})
{
    IngredientsSectionFacts facts;
    facts.product.id = "latte";
    facts.product.price = 4.60;
    facts.consumes = {Consumption{.stockItemId = "beans", .qtyBase = 18, .yieldPct = 100},
                      Consumption{.stockItemId = "milk", .qtyBase = 200, .yieldPct = 100}};
    facts.items = {StockItem{.id = "beans", .name = "Beans"}, StockItem{.id = "milk", .name = "Milk", .taxRate = 0.0}};
    // 18 × 0.04 is 0.72 and 200 × 0.0014 is 0.28, which make the cost of 1.00. The price of 4.60
    // is 4.00 without 15% tax, so the margin is 3.00 of 4.00, or 75%.
    facts.cost = ProductCost{.cost = 1.0,
                             .fromRecipe = true,
                             .lines = {{"beans", "Beans", 18, 0.04}, {"milk", "Milk", 200, 0.0014}}};
    facts.money = StockMoney(false, QStringLiteral("GST"), TaxRates(15, {}));
    facts.taxRate = 15;
    // Runs last, so it can override any fact set above. The default function is empty, and calling
    // an empty one throws.
    if (change)
        change(facts);
    return facts;
}

TEST(IngredientsSectionViews, TheSummaryAndReadoutOfARecipeItsOwnItemOrNone)
{
    struct Case {
        const char* name;
        IngredientsSectionFacts facts;
        QString summary;
        QString readout;  // empty: not shown
        bool hasLines;
    };
    const QList<Case> cases{
        {"a costed recipe, net price $4.00", latteFacts(), "2 ingredients · cost $1.00 · 75%",
         "Cost $1.00 excl. GST · Price $4.60 · Margin 75%", true},
        // Shown with tax, each line at its own item's rate: the milk carries none.
        {"costs shown with tax", latteFacts([](IngredientsSectionFacts& f) {
             // The beans take the general 15%, from 0.72 to 0.828, and the milk stays at 0.28:
             // 1.108, shown as 1.11. The margin is still worked without tax.
             f.money = StockMoney(true, QStringLiteral("GST"), TaxRates(15, {}));
         }),
         "2 ingredients · cost $1.11 · 75%", "Cost $1.11 incl. GST · Price $4.60 · Margin 75%", true},
        {"no price", latteFacts([](IngredientsSectionFacts& f) { f.product.price.reset(); }),
         "2 ingredients · cost $1.00", "Cost $1.00 excl. GST", true},
        {"costed from its own cost price",
         latteFacts([](IngredientsSectionFacts& f) { f.cost->fromRecipe = false; }),
         "2 ingredients",
         {},
         true},
        {"not costed yet", latteFacts([](IngredientsSectionFacts& f) { f.cost.reset(); }), "2 ingredients", {}, true},
        {"sold as it is",
         latteFacts([](IngredientsSectionFacts& f) {
             // The one line names the product's own id, latte, and that is what makes it sold as
             // it is.
             f.consumes = {Consumption{.stockItemId = "latte", .qtyBase = 1, .yieldPct = 100}};
         }),
         "Sold as it is",
         {},
         false},
        {"nothing",
         latteFacts([](IngredientsSectionFacts& f) {
             f.consumes.clear();
             // A cost is known here, but with nothing consumed neither the summary nor the readout
             // tells it.
             f.cost = ProductCost{.cost = 0.5};
         }),
         "None",
         {},
         false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const IngredientsSectionView view = ingredientsSectionViewOf(test.facts);
        EXPECT_EQ(view.summary, test.summary);
        EXPECT_EQ(view.readoutShown, !test.readout.isEmpty());
        EXPECT_EQ(view.readout, test.readout);
        EXPECT_EQ(view.hasLines, test.hasLines);
    }
}

TEST(IngredientsSectionViews, RowsAreTheRecipesThenEachOptionsBeforeItsChoices)
{
    const IngredientsSectionView view = ingredientsSectionViewOf(latteFacts([](IngredientsSectionFacts& f) {
        // The lid is a choice inside the takeaway cup, so its row must follow the cup's own and
        // come before the next option's.
        ProductOption lid{.id = "lid", .name = "Lid", .consumes = {Consumption{.stockItemId = "lids", .qtyBase = 1}}};
        f.options = {ProductOption{.id = "cup",
                                   .name = "Takeaway",
                                   .options = {lid},
                                   .consumes = {Consumption{.stockItemId = "cups", .qtyBase = 1}}},
                     ProductOption{.id = "oat",
                                   .name = "Oat",
                                   .consumes = {Consumption{.stockItemId = "oat", .qtyBase = 200}}}};
    }));
    QStringList rows;
    for (const IngredientRow& row : view.rows)
        rows << row.rowId + "@" + QString::number(row.position);
    // Positions start again at 0 for each owner, so they give the place within one recipe, not in
    // the whole list. The option's id in front keeps row ids apart when two options use the same
    // item.
    EXPECT_EQ(rows, (QStringList{"beans@0", "milk@1", "cup:cups@0", "lid:lids@0", "oat:oat@0"}));
    // Sold as it is, its own line is no row.
    const IngredientsSectionView own = ingredientsSectionViewOf(latteFacts(
        [](IngredientsSectionFacts& f) { f.consumes = {Consumption{.stockItemId = "latte", .qtyBase = 1}}; }));
    EXPECT_TRUE(own.soldAsItself);
    EXPECT_TRUE(own.rows.isEmpty());
}

}  // namespace
}  // namespace brelvo
