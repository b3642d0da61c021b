/*
 * Checks what stock costs and what wasting it costs, by running the real services against a
 * DynamoDB Local table with the clock held still. A test puts items and receipts on the till's
 * local side, calls a service and compares the returned figures. Where the wastage repository or
 * the stock ledger is read afterwards, the till first sends what it has queued. Rows in the legacy
 * layout go straight into the table instead, so they reach the repository without passing through
 * the till.
 */
#include "dynamo_table.h"
#include "inventory_till.h"

#include "core/tax_providers.h"
#include "features/inventory/services/costing/product_cost_service.h"
#include "features/inventory/services/stock/wastage_service.h"
#include "features/products/data/products_local_repository.h"
#include "utils/logging_providers.h"

#include <gtest/gtest.h>

namespace brelvo {
namespace {

using namespace std::chrono_literals;

// An item without a typed cost has to take its cost from the receipts booked for it, which is what
// the wastage tests rely on. Tracking is switched on for s1 alone, the site the till runs as.
StockItem costedItem(const QString& id, std::optional<double> typedCost = std::nullopt)
{
    StockItem item;
    item.id = id;
    item.name = id == "beans" ? QStringLiteral("Coffee beans") : id;
    item.typedCost = typedCost;
    item.siteSettings.insert("s1", StockSiteSettings{.track = true});
    return item;
}

// Costs and wastage of site s1 on one till over DynamoDB Local, at 15 % tax.
class StockCosts : public testing::Test {
protected:
    // Declared before the till because the till's initializer reads the endpoint and the table
    // name. Members are destroyed in reverse order, so the table also outlives the bindings that
    // captured this fixture.
    test::TestTable table;
    test::InventoryTill till{
        table.endpoint(), table.name(), QStringLiteral("s1"), QStringLiteral("u1"),
        [this](DocumentDatabase& database, const Clock& clock, std::vector<Override>& bindings) {
            bindings.push_back(productsLocalRepositoryProvider.overrideWithValue(
                std::make_shared<ProductsLocalRepository>(database, clock)));
            // Tax is 15 % with no category rates, so a price of 11.5 is 10 before tax. The margins
            // expected below depend on this.
            bindings.push_back(taxRatesProvider.overrideWithValue(std::make_shared<TaxRates>(15, TaxRates::CategoryRates{})));
            bindings.push_back(documentClientProvider.overrideWith([this](Ref&) {
                return DecimalDocumentClient(test::localDynamoClient(table.endpoint()));
            }));
        }};
    // Auckland is 13 hours ahead of UTC on this date, so this is 20:30 UTC on 1 March. The legacy
    // rows below carry 1 March in their keys and still fall in the hour before it.
    const QDateTime morning{QDate(2026, 3, 2), QTime(9, 30), QTimeZone("Pacific/Auckland")};

    void SetUp() override { till.clock.setNow(morning); }
    // Stores the item and books a single receipt for it, so its average cost is exactly unitCost.
    // The receipt's id is built from the item's id, so a second call for the same item would reuse
    // that id.
    void stockUp(const StockItem& item, double qty, double unitCost)
    {
        till.localItems().upsert("acc", item);
        test::runTask(till.movements().record(
            StockMovement::create("rcv#" + item.id, "s1", item.id, StockMovementType::received, qty, unitCost,
                                  StockMovementRef{"receipt", "d1"}, till.clock.now()),
            true));
    }
    // Writes one row in DynamoDB's typed JSON, with numbers as N and everything else as S. A bool
    // or nested value would end up as an empty string, because toString() gives that for a
    // non-string. Numbers keep six significant digits, enough for the 1 and 2.5 used here.
    void putLegacyRow(const QString& ts, QJsonObject row)
    {
        QJsonObject item{{"pk", QJsonObject{{"S", "SITE#s1"}}}, {"sk", QJsonObject{{"S", "WASTAGE#" + ts}}}};
        for (auto it = row.constBegin(); it != row.constEnd(); ++it)
            item.insert(it.key(), it.value().isDouble() ? QJsonObject{{"N", QString::number(it.value().toDouble())}}
                                                        : QJsonObject{{"S", it.value().toString()}});
        test::dynamoCall("PutItem", {{"TableName", table.name()}, {"Item", item}});
    }
};

// One flat white takes 250 beans: 250 x 0.016 = 4 now and 250 x 0.02 = 5 after the rise. Against
// 10 before tax the margin falls from 60 % to 50 %. Keeping 60 % needs 5 / 0.4 = 12.5 before tax,
// which is 14.375 with tax.
TEST_F(StockCosts, ARiseInAnIngredientsCostShowsTheMarginAfterAndThePriceThatKeepsIt)
{
    till.localItems().upsert("acc", costedItem("beans", 0.016));
    Product flatWhite;
    flatWhite.id = "fw";
    flatWhite.name = "Flat white";
    flatWhite.price = 11.5;
    flatWhite.consumes = {Consumption{.stockItemId = "beans", .qtyBase = 250}};
    Product tea;
    tea.id = "tea";
    tea.name = "Tea";
    tea.options = {ProductOption{.id = "o", .consumes = {Consumption{.stockItemId = "beans", .qtyBase = 1}}}};
    till.container->read(productsLocalRepositoryProvider).write("s1", {flatWhite, tea});

    const std::optional<ProductCost> cost =
        test::runTask(till.container->read(productCostServiceProvider).costOf(flatWhite));
    ASSERT_TRUE(cost);
    EXPECT_DOUBLE_EQ(cost->cost, 4);
    EXPECT_EQ(cost->lines.front().name, QStringLiteral("Coffee beans"));

    const QList<WhatIfRow> rows = test::runTask(till.container->read(costWhatIfServiceProvider).whatIf("beans", 0.02));
    ASSERT_EQ(rows.size(), 1);  // tea uses it only through an option
    EXPECT_DOUBLE_EQ(rows.at(0).costAfter, 5);
    EXPECT_NEAR(*rows.at(0).marginNow, 60, 1e-9);
    EXPECT_NEAR(*rows.at(0).marginAfter, 50, 1e-9);
    EXPECT_NEAR(*rows.at(0).priceToKeepMargin, 14.375, 1e-9);
}

TEST_F(StockCosts, WastedStockLeavesAtTheAverageCostOrTheAmountGiven)
{
    const StockItem milk = costedItem("milk");
    stockUp(milk, 10, 3);
    WastageService& wastage = till.container->read(wastageServiceProvider);
    // No amount is given, so the two units leave at the average cost of 3, 6 in total, and on-hand
    // stock drops from 10 to 8 at once, before anything is sent.
    const WastageLog spilt = test::runTask(wastage.submitWastage(milk, MovementReason::dropped, 2));
    EXPECT_EQ(spilt.quantity, 2);
    EXPECT_EQ(spilt.costPrice, 3);
    EXPECT_EQ(spilt.totalCost, 6);
    EXPECT_EQ(spilt.user, QStringLiteral("u1"));
    EXPECT_EQ(till.localSummaries().fetchOne("s1", "milk")->onHand, 8);

    // Gives the second log a later time, so the order of the two logs fetched below is settled.
    till.clock.advance(1s);
    // The last argument is the amount for the whole wastage, not for one unit: 10 over 2 units
    // gives a cost price of 5.
    const WastageLog priced = test::runTask(wastage.submitWastage(milk, MovementReason::dropped, 2, 10.0));
    EXPECT_EQ(priced.costPrice, 5);
    EXPECT_EQ(priced.totalCost, 10);
    // A fatal assertion inside a helper only leaves that helper, so this wrapper is what stops the
    // test when sending fails.
    ASSERT_NO_FATAL_FAILURE(till.sendAll());

    const QList<WastageLog> logs = test::runTask(till.container->read(wastageRepositoryProvider)
                                                     .fetchWastageLogs(morning.addSecs(-60), morning.addSecs(60)));
    ASSERT_EQ(logs.size(), 2);
    EXPECT_EQ(logs.at(0).id, spilt.id);
    EXPECT_EQ(logs.at(0).totalCost, 6);
    EXPECT_EQ(logs.at(1).totalCost, 10);
    EXPECT_EQ(logs.at(1).productName, QStringLiteral("milk"));
}

// Wasting 1.5 pies takes 1.5 x 200 = 300 mince and 1.5 cases, costing 6 + 0.75 = 6.75. With a
// product given, the log describes the pie and its quantity, not the mince passed as the stock
// item.
TEST_F(StockCosts, AProductsRecipeIsWastedItemByItemUnderOneId)
{
    stockUp(costedItem("mince"), 1000, 0.02);
    stockUp(costedItem("case"), 10, 0.5);
    Product pie;
    pie.id = "pie";
    pie.name = "Mince pie";
    pie.categoryId = "food";
    pie.consumes = {Consumption{.stockItemId = "mince", .qtyBase = 200}, Consumption{.stockItemId = "case", .qtyBase = 1}};
    const WastageLog log = test::runTask(
        till.container->read(wastageServiceProvider).submitWastage(costedItem("mince"), MovementReason::expired, 1.5, {}, pie));
    EXPECT_EQ(log.prodId, QStringLiteral("pie"));
    EXPECT_EQ(log.productName, QStringLiteral("Mince pie"));
    EXPECT_EQ(log.quantity, 1.5);
    EXPECT_DOUBLE_EQ(log.totalCost, 300 * 0.02 + 1.5 * 0.5);
    EXPECT_EQ(log.catId, QStringLiteral("food"));
    ASSERT_NO_FATAL_FAILURE(till.sendAll());
    const QList<StockMovement> moved = test::runTask(
        till.container->read(stockLedgerRepositoryProvider).fetchWindow("s1", morning.addSecs(-1), morning.addSecs(1)));
    QStringList wasted;
    for (const StockMovement& movement : moved) {
        // The window also holds the two receipts from stockUp, booked at the same instant, so they
        // are filtered out here.
        if (movement.type != StockMovementType::wasted)
            continue;
        wasted.append(movement.movementId);
        // Both movements point back to the one log, and the reference's last part records the
        // product and the quantity wasted.
        EXPECT_EQ(movement.ref, (StockMovementRef{"wastage", log.id, QStringLiteral("pie:1.5")}));
    }
    wasted.sort();
    // Adding the item's id to the log's id keeps the movement ids distinct within one wastage.
    EXPECT_EQ(wasted, (QStringList{log.id + "#case", log.id + "#mince"}));
}

TEST_F(StockCosts, LegacyRowsAreReadOverEveryPageAndAnUnreadableOneIsSkipped)
{
    // Each row stays below DynamoDB's 400 KB item limit, while three together come to 1,140,000
    // characters. A reader that stopped after the first page would miss old2.
    const QString pad(380000, QLatin1Char('x'));  // three rows pass the 1 MB a page holds
    for (int i = 0; i < 3; ++i) {
        const QString ts = QStringLiteral("2026-03-01T20:0%1:00.000Z").arg(i);
        putLegacyRow(ts, {{"id", QString("old%1").arg(i)}, {"siteId", "s1"}, {"prodId", "p1"}, {"prodName", "Pie"},
                          {"qty", 1}, {"totCost", 2.5}, {"reason", "expired"}, {"ts", ts}, {"pad", pad}});
    }
    // This row has neither a quantity nor a total cost. It lies inside the queried hour, so its
    // absence from the result comes from being skipped and not from the window.
    putLegacyRow("2026-03-01T20:05:00.000Z",
                 {{"id", "bad"}, {"siteId", "s1"}, {"prodId", "p1"}, {"reason", "expired"}, {"ts", "2026-03-01T20:05:00.000Z"}});

    const QList<WastageLog> logs = test::runTask(till.container->read(wastageRepositoryProvider)
                                                     .fetchWastageLogs(morning.addSecs(-3600), morning));
    QStringList ids;
    for (const WastageLog& log : logs)
        ids.append(log.id);
    EXPECT_EQ(ids, (QStringList{"old0", "old1", "old2"}));
    EXPECT_EQ(logs.at(1).totalCost, 2.5);
    // A skipped row must leave a trace: the log entry names its sort key, so the row can be found
    // in the table.
    bool skipped = false;
    for (const DebugLogEntry& entry : till.container->read(debugLoggerProvider).logs())
        skipped |= entry.tag == "Inventory" && entry.message == "legacy wastage row skipped"
                   && entry.data == QJsonObject{{"sk", "WASTAGE#2026-03-01T20:05:00.000Z"}};
    EXPECT_TRUE(skipped);
}

}  // namespace
}  // namespace brelvo
