/*
 * Checks menu margins from the arithmetic up to the screen. The first tests call the pure
 * functions for suggested prices, recipes and row looks. The page tests then open the real screen
 * over a till that is offline, with one ingredient and one product on the device, type a new cost
 * and wait for the rows to follow. The screen answers asynchronously, so those tests poll with
 * waitUntil before they read a row.
 */
#include "inventory_till.h"

#include "core/tax_providers.h"
#include "features/inventory/services/costing/menu_margins.h"
#include "features/inventory/ui/costing/menu_margin_screen.h"
#include "features/inventory/ui/widgets/stock_rows.h"
#include "features/products/data/products_cached_repository.h"
#include "features/products/data/products_local_repository.h"
#include "utils/currency_formatter.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// An empty suggested means that no new price should be offered.
struct SuggestionCase {
    double keep;
    std::optional<double> price;
    std::optional<double> suggested;
};

class SuggestedPrices : public testing::TestWithParam<SuggestionCase> {};

TEST_P(SuggestedPrices, RoundToTenCentsAndStayAwayWhenThePriceAlreadyKeepsTheMargin)
{
    Product product;
    product.price = GetParam().price;
    const WhatIfRow row{.product = product, .priceToKeepMargin = GetParam().keep};
    const std::optional<double> suggested = suggestedPrice(row);
    ASSERT_EQ(suggested.has_value(), GetParam().suggested.has_value());
    // A multiple of ten cents such as 4.4 has no exact double, so the comparison allows a tiny
    // difference.
    if (suggested)
        EXPECT_NEAR(*suggested, *GetParam().suggested, 1e-9);
}

// Rounding goes to the nearest ten cents and not upwards, so 4.449 gives 4.4. 4.4999 rounds to
// 4.5, which is the present price, so nothing is offered. 0.04 rounds to zero and -2 is below it,
// and neither is a price to suggest.
INSTANTIATE_TEST_SUITE_P(Prices, SuggestedPrices,
                         testing::Values(SuggestionCase{4.449, 4.0, 4.4}, SuggestionCase{4.46, 4.0, 4.5},
                                         SuggestionCase{4.4999, 4.5, std::nullopt}, SuggestionCase{4.46, std::nullopt, 4.5},
                                         SuggestionCase{0.04, 1.0, std::nullopt}, SuggestionCase{-2, 1.0, std::nullopt}));

// The recipe line sits two levels down, on an option inside an option, while the product's own
// list is empty; a check of the top level alone would miss it.
TEST(MarginRecipes, CountOptionsAtAnyDepth)
{
    Product plain;
    EXPECT_FALSE(hasRecipe(plain));
    Product deep;
    deep.options = {ProductOption{
        .id = "size", .options = {ProductOption{.id = "large", .consumes = {Consumption{.stockItemId = "milk", .qtyBase = 1}}}}}};
    EXPECT_TRUE(hasRecipe(deep));
}

TEST(MarginRows, ColourTheMarginBelowHalfAndMuteAProductWithoutAPrice)
{
    const CurrencyFormatter money;
    const TaxRates rates(15, {});
    Product pie;
    pie.id = "pie";
    pie.name = "Pie";
    pie.price = 10;
    // The tone is judged on the exact margin and the text on the rounded one, so 49.6 reads "50%"
    // and is still coloured as danger, while a true 50 is not.
    const StockRowLook thin = marginRowLook(MarginLine{4, 49.6, pie}, {}, rates, money);
    EXPECT_EQ(thin.figures.at(1).text.trimmed(), "50%");
    EXPECT_EQ(thin.figures.at(1).tone, RowTone::danger);
    EXPECT_EQ(marginRowLook(MarginLine{4, 50, pie}, {}, rates, money).figures.at(1).tone, RowTone::ink);
    EXPECT_EQ(thin.subtitle, "Cost $4.00");
    Product unpriced = pie;
    unpriced.price.reset();
    const StockRowLook none = marginRowLook(MarginLine{std::nullopt, std::nullopt, unpriced}, {}, rates, money);
    EXPECT_EQ(none.figures.at(0).text, "No price");
    EXPECT_EQ(none.figures.at(1).text.trimmed(), "—");
    EXPECT_EQ(none.figures.at(1).tone, RowTone::muted);
    EXPECT_EQ(none.subtitle, "No cost");

    // Freight of 10 on goods of 100 is 10%, which lifts a cost of 4.00 to 4.40. The pie's price of
    // 10 is about 8.70 before 15% tax, and 4.40 out of that leaves 49%.
    const FreightRate tenth{.freight = 10, .goods = 100, .deliveries = 1, .withFreight = 1};
    EXPECT_EQ(landedLine(4, tenth, money), "+ $0.40 freight (10.0%) = $4.40 landed (estimate for pricing, not in stock value)");
    // A rate with no freight in it gives no landed line at all, not a line with zeros.
    EXPECT_EQ(landedLine(4, FreightRate{}, money), std::nullopt);
    EXPECT_EQ(marginRowLook(MarginLine{4, 54, pie}, tenth, rates, money).figuresBelow.front().text, "49% landed");
}

// The screen over one till's device copy: beans at 0.016 a gram, a flat white of 250 g at $11.50.
class MarginsPage : public testing::Test {
protected:
    // The till is declared before root, so root and its widgets are destroyed while the container
    // still exists.
    test::InventoryTill till{QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("none"), QStringLiteral("s1"),
                             QStringLiteral("u1"),
                             &test::withProductsAndGst};
    QWidget root;

    void SetUp() override
    {
        till.goOffline();
        StockItem beans{.id = "beans", .name = "Coffee beans", .baseUnit = BaseUnit::g, .typedCost = 0.016};
        beans.siteSettings.insert("s1", StockSiteSettings{.track = true});
        test::runTask(till.items().save(beans));
        Product flatWhite;
        flatWhite.id = "fw";
        flatWhite.name = "Flat white";
        flatWhite.price = 11.5;
        flatWhite.consumes = {Consumption{.stockItemId = "beans", .qtyBase = 250}};
        till.container->read(productsLocalRepositoryProvider).write("s1", {flatWhite});
        root.resize(1280, 800);
        root.show();
    }
};

// 250 g at 0.016 costs 4.00, and 11.50 is 10.00 before 15% tax, a margin of 60%. At 0.02 the cost
// is 5.00, so keeping 60% takes 12.50 before tax or 14.375 with it, shown as $14.40.
TEST_F(MarginsPage, OpenedOnAnIngredientTheWhatIfShowsThePriceThatKeepsTheMargin)
{
    MenuMarginScreen screen(*till.container, {}, QStringLiteral("beans"), &root);
    screen.resize(root.size());
    screen.show();
    EXPECT_TRUE(screen.whatIf());
    ASSERT_TRUE(test::waitUntil([&] { return screen.ingredientField()->text() == "Coffee beans"; }));
    EXPECT_EQ(screen.resultsNote()->text(), "Enter a new cost.");
    EXPECT_FALSE(screen.applyButton()->isEnabled());

    // Opening the page may already have run the what-if, so the test counts from here. Each of the
    // five keystrokes starts a run, and a comma is accepted as the decimal sign.
    const int before = screen.whatIfRuns();
    QTest::keyClicks(screen.costField(), "0,025");
    EXPECT_EQ(screen.whatIfRuns(), before + 5);
    ASSERT_TRUE(test::waitUntil([&] { return screen.whatIfRows()->row("whatif-row-fw") != nullptr; }));
    ASSERT_EQ(screen.shownRows().size(), 1);
    EXPECT_DOUBLE_EQ(screen.shownRows().front().costAfter, 6.25);  // the last text's cost only
    EXPECT_TRUE(screen.applyButton()->isEnabled());

    screen.costField()->clear();
    QTest::keyClicks(screen.costField(), "0.02");
    // A row from the earlier cost may still be on show, so the wait is for the new price in its
    // subtitle and not merely for a row to exist.
    ASSERT_TRUE(test::waitUntil([&] {
        const StockRowLook* row = screen.whatIfRows()->row("whatif-row-fw");
        return row && row->subtitle.contains("Keep the old margin at $14.40");
    }));
    EXPECT_EQ(screen.whatIfRows()->row("whatif-row-fw")->subtitle, "Keep the old margin at $14.40 (now $11.50)");
    EXPECT_EQ(screen.updateAllButton()->text(), "Update 1 price");
    EXPECT_NE(screen.findChild<QPushButton*>("whatif-apply-price-fw"), nullptr);
}

TEST_F(MarginsPage, TheWhatIfFollowsAPriceOrACostChangedWhileItIsShown)
{
    MenuMarginScreen screen(*till.container, {}, QStringLiteral("beans"), &root);
    screen.resize(root.size());
    screen.show();
    ASSERT_TRUE(test::waitUntil([&] { return screen.ingredientField()->text() == "Coffee beans"; }));
    QTest::keyClicks(screen.costField(), "0.02");
    // The row is looked up again on every call, and a missing row gives an empty text, which keeps
    // the waits below polling.
    const auto subtitle = [&] {
        const StockRowLook* row = screen.whatIfRows()->row("whatif-row-fw");
        return row ? row->subtitle : QString();
    };
    ASSERT_TRUE(test::waitUntil([&] { return subtitle().endsWith("(now $11.50)"); }));

    // A price changed by another screen or a sync: the device copy and the cache's notifier.
    Product flatWhite = till.container->read(productsLocalRepositoryProvider).read("s1").front();
    flatWhite.price = 12.65;
    till.container->read(productsLocalRepositoryProvider).write("s1", {flatWhite});
    till.container->read(productsCacheUpdateNotifierProvider.notifier()).increment();
    ASSERT_TRUE(test::waitUntil([&] { return subtitle().endsWith("(now $12.65)"); })) << subtitle().toStdString();

    StockItem beans = *test::runTask(till.items().fetchOne("beans"));
    beans.typedCost = 0.018;
    test::runTask(till.items().save(beans));
    // The saved cost changes what the product costs now, 250 times 0.018 being 4.5. The text typed
    // in the cost field stays, so the cost after is still 250 times 0.02, or 5.
    ASSERT_TRUE(test::waitUntil([&] { return !screen.shownRows().isEmpty() && screen.shownRows().front().costNow == 4.5; }));
    EXPECT_DOUBLE_EQ(screen.shownRows().front().costAfter, 5);
}

}  // namespace
}  // namespace brelvo
