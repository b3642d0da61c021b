/*
 * Checks the pure step from the facts a margin what-if page has gathered to the view it shows. One
 * baseline of facts describes flour with a new cost and three latte rows; each case changes a copy
 * of it and compares the parts shown, the note and the update button. Nothing is drawn or read
 * from storage, so a failure here points at the view function or the facts given to it.
 */
#include "features/inventory/services/costing/margin_whatif_view.h"

#include <gtest/gtest.h>

#include <functional>

namespace brelvo {
namespace {

// Leaving keepAt empty makes a row that has no price to offer, which matters to the count on the
// update button.
WhatIfRow latteRow(std::optional<double> keepAt)
{
    Product latte;
    latte.id = "latte";
    latte.name = "Latte";
    return WhatIfRow{.product = latte, .costNow = 1, .costAfter = 1.2, .priceToKeepMargin = keepAt};
}

// The callback runs last, on a finished set of facts, so a case names just what differs from the
// baseline. Two of the three rows carry a price, which is why the unchanged baseline expects
// "Update all 2 prices" and not 3.
MarginWhatIfFacts flourFacts(std::function<void(MarginWhatIfFacts&)> change = {})
{
    MarginWhatIfFacts facts{.itemsRead = true,
                            .item = StockItem{.id = "flour", .name = "Flour", .baseUnit = BaseUnit::g},
                            .newUnitCost = 0.005,
                            .shown = true,
                            .rows = QList<WhatIfRow>{latteRow(4.8), latteRow(std::nullopt), latteRow(5.2)},
                            .money = StockMoney(false, QStringLiteral("GST"), TaxRates(15, {}))};
    if (change)
        change(facts);
    return facts;
}

TEST(MarginWhatIfViews, SayWhatThePageHoldsAtEachStep)
{
    struct Case {
        const char* name;
        MarginWhatIfFacts facts;
        bool form;
        bool cost;
        bool spinner;
        std::optional<QString> note;
        QString updateAll;  // empty: not offered
    };
    // An empty optional for rows means no answer yet, while an empty list means an answer with no
    // products; the two lead to different notes. Where the item is missing, the rows are left in
    // place to show that they do not bring the results or the button back.
    const QList<Case> cases{
        {"the ingredients not read yet",
         flourFacts([](MarginWhatIfFacts& f) { f.itemsRead = false; }),
         false,
         false,
         false,
         {},
         {}},
        {"no ingredient chosen", flourFacts([](MarginWhatIfFacts& f) { f.item.reset(); }), true, false, false, {}, {}},
        {"the list page shown", flourFacts([](MarginWhatIfFacts& f) { f.shown = false; }), true, true, false, {}, {}},
        {"no cost typed",
         flourFacts([](MarginWhatIfFacts& f) {
             f.newUnitCost.reset();
             f.rows.reset();
         }),
         true,
         true,
         false,
         QString("Enter a new cost."),
         {}},
        {"waiting for the basis",
         flourFacts([](MarginWhatIfFacts& f) {
             f.waiting = true;
             f.rows.reset();
         }),
         true,
         true,
         true,
         {},
         {}},
        {"no product uses it",
         flourFacts([](MarginWhatIfFacts& f) { f.rows = QList<WhatIfRow>{}; }),
         true,
         true,
         false,
         QString("No products use this ingredient."),
         {}},
        {"two prices to keep", flourFacts(), true, true, false, {}, "Update all 2 prices"},
        {"one price to keep",
         flourFacts([](MarginWhatIfFacts& f) { f.rows = QList<WhatIfRow>{latteRow(4.8)}; }),
         true,
         true,
         false,
         {},
         "Update 1 price"},
        {"no price to keep",
         flourFacts([](MarginWhatIfFacts& f) { f.rows = QList<WhatIfRow>{latteRow(std::nullopt)}; }),
         true,
         true,
         false,
         {},
         {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const MarginWhatIfView view = marginWhatIfViewOf(test.facts);
        EXPECT_EQ(view.formShown, test.form);
        EXPECT_EQ(view.costShown, test.cost);
        EXPECT_EQ(view.spinnerShown, test.spinner);
        EXPECT_EQ(view.note, test.note);
        // The button's text counts only when the button is shown, so a hidden button may hold any
        // text without failing the case.
        EXPECT_EQ(view.updateAllShown ? view.updateAllText : QString(), test.updateAll);
        // The expected value comes from the facts, not from a column of the table: results need
        // the cost field, a shown page and at least one row.
        EXPECT_EQ(view.resultsShown, test.cost && test.facts.shown && test.facts.rows && !test.facts.rows->isEmpty());
    }
    const MarginWhatIfView flour = marginWhatIfViewOf(flourFacts());
    EXPECT_EQ(flour.costLabel, "Cost goes to, per g");
    EXPECT_EQ(flour.costSuffix, "excl. GST");
    EXPECT_TRUE(flour.applyEnabled);
    EXPECT_FALSE(marginWhatIfViewOf(flourFacts([](MarginWhatIfFacts& f) { f.newUnitCost.reset(); })).applyEnabled);
    EXPECT_EQ(marginWhatIfViewOf(flourFacts([](MarginWhatIfFacts& f) {
                  f.itemsRead = false;
                  f.itemsFailed = true;
              })).itemsNote,
              "Could not load ingredients");
}

}  // namespace
}  // namespace brelvo
