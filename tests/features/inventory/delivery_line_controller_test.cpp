/*
 * Runs the controller's save() to its end and checks what comes out of it: the alert the sheet was
 * asked to show, the purchase line handed back, and what was stored on the item. A double plays
 * the sheet; it answers the alert, supplies the extras and keeps what it was shown and given. The
 * till supplies the container and the device copy of the items, and is taken offline before a test
 * begins. A test fills the draft and the double first, then runs save() as a task, then reads the
 * double and the till.
 */
#include "inventory_till.h"
#include "run_task.h"
#include "stock_builders.h"

#include "features/inventory/services/receiving/delivery_line_controller.h"

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// The sheet side of the controller: the alert it was asked to show and the line it was handed.
class LineSheetDouble : public DeliveryLineScreenPort {
public:
    // The alert is recorded before the extras change, and the extras change before the answer is
    // returned. Extras that save() had read ahead of the alert would therefore be the old ones.
    QCoro::Task<bool> askNoCost(const DeliveryLineNoCostAlert& shown) override
    {
        alert = shown;
        if (typedDuringAlert)
            typed = *typedDuringAlert;
        co_return answer;
    }
    DeliveryLineExtras extras() const override { return typed; }
    void saved(const PurchaseLine& made) override { line = made; }

    bool answer = false;
    DeliveryLineExtras typed;
    // When set, it replaces `typed` while the alert is up, as if the user went on filling in the
    // sheet behind it.
    std::optional<DeliveryLineExtras> typedDuringAlert;
    std::optional<DeliveryLineNoCostAlert> alert;
    std::optional<PurchaseLine> line;
};

// Flour counted in g, last costed at $0.0025 a gram unless `cost` says otherwise.
StockItem costedFlour(std::optional<double> cost = 0.0025)
{
    StockItem item = test::stockItemOf("flour", "Flour", BaseUnit::g);
    item.typedCost = cost;
    return item;
}

// Nothing but the device: the network is away, so a remembered rate waits in the queue.
class DeliveryLineSave : public testing::Test {
protected:
    test::InventoryTill till{QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("none")};
    LineSheetDouble sheet;

    void SetUp() override { till.goOffline(); }
    std::optional<StockItem> stored() { return till.localItems().fetchOne("acc", "flour"); }
};

TEST_F(DeliveryLineSave, EachRoadOfSaveShowsItsAlertAndHandsBackTheLineOrNothing)
{
    const DeliveryLineNoCostAlert lastCostOffer{"This line has no cost",
                                                "Post it at the last known cost, $0.0025 per g?", true};
    const DeliveryLineNoCostAlert needsCost{
        "This line needs a cost",
        "Flour has never been received at a price, so there is nothing to fall back on. Type what it cost.", false};
    struct Case {
        const char* name;
        std::optional<double> itemCost;
        QString qty;
        QString cost;
        bool answer;
        // None means that no alert may be asked. A missing or zero quantity ends that way and
        // hands back no line either.
        std::optional<DeliveryLineNoCostAlert> alert;
        std::optional<double> savedCost;  // none: no line handed back
    };
    const Case cases[] = {
        {"a typed cost asks nothing", 0.0025, "500", "0.003", false, std::nullopt, 0.003},
        {"no cost, the last one taken", 0.0025, "500", "", true, lastCostOffer, 0.0025},
        {"no cost, gone back", 0.0025, "500", "", false, lastCostOffer, std::nullopt},
        {"no cost and none ever", std::nullopt, "500", "", true, needsCost, std::nullopt},
        {"no quantity", 0.0025, "", "0.003", true, std::nullopt, std::nullopt},
        {"a quantity of nought", 0.0025, "0", "0.003", true, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh double for each case, as an alert or line left from the case before would pass
        // for this one's.
        LineSheetDouble screen;
        screen.answer = c.answer;
        DeliveryLineController controller(*till.container, {costedFlour(c.itemCost), std::nullopt, Purchase{}}, screen);
        controller.draft().qtyText = c.qty;
        controller.draft().costText = c.cost;
        test::runTask(controller.save(CancellationToken()));
        EXPECT_EQ(screen.alert, c.alert);
        // Stops the test on a mismatch, so that an absent line is not read below.
        ASSERT_EQ(screen.line.has_value(), c.savedCost.has_value());
        EXPECT_FALSE(controller.isSaving());
        if (!screen.line)
            continue;
        EXPECT_EQ(screen.line->unitCost, c.savedCost);
        EXPECT_EQ(screen.line->qtyBase, 500);
        EXPECT_EQ(screen.line->itemId, "flour");
        EXPECT_FALSE(screen.line->id.isEmpty());
    }
}

TEST_F(DeliveryLineSave, TheLineAtTheLastCostCarriesTheBatchBestBeforeAndSupplierCodeReadAfterTheAlert)
{
    DeliveryLineController controller(*till.container, {costedFlour(), std::nullopt, Purchase{}}, sheet);
    controller.draft().qtyText = "500";
    // An empty cost leads to the alert, the one point where the double swaps in the extras.
    controller.draft().costText.clear();
    sheet.answer = true;
    sheet.typedDuringAlert =
        DeliveryLineExtras{.batchCode = "B7", .bestBefore = QDate(2027, 2, 1), .supplierSku = "FL-25"};
    test::runTask(controller.save(CancellationToken()));
    ASSERT_TRUE(sheet.alert && sheet.line);
    EXPECT_EQ(sheet.line->unitCost, 0.0025);
    ASSERT_TRUE(sheet.line->lot);
    EXPECT_EQ(sheet.line->lot->code, "B7");
    EXPECT_EQ(sheet.line->lot->expiryDate(), QDate(2027, 2, 1));
    EXPECT_EQ(sheet.line->supplierSku, "FL-25");
}

TEST_F(DeliveryLineSave, TheTaxRateIsStoredOnTheItemOnlyWhenRememberedAndChanged)
{
    struct Case {
        const char* name;
        std::optional<double> itemRate;
        double typedRate;
        bool remember;
        std::optional<double> storedRate;
        // Judged by the queue, not the item: when 15 is typed over a stored 15, the item reads 15
        // whether or not it was written, and a longer queue is what tells the two apart.
        bool stores;
    };
    // No rate and a rate of 0 are different things, so typing 0 on an item without a rate is a
    // change and stores 0.
    const Case cases[] = {
        {"remembered and changed", std::nullopt, 0, true, 0, true},
        {"remembered over another rate", 15, 9, true, 9, true},
        {"not remembered", std::nullopt, 0, false, std::nullopt, false},
        {"remembered but the same", 15, 15, true, 15, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StockItem item = costedFlour();
        item.taxRate = c.itemRate;
        test::runTask(till.items().save(item));
        LineSheetDouble screen;
        screen.typed.rememberRate = c.remember;
        DeliveryLineController controller(*till.container, {item, std::nullopt, Purchase{}}, screen);
        controller.draft().qtyText = "500";
        controller.draft().costText = "0.003";
        controller.draft().taxRate = c.typedRate;
        // Saving the item above may itself have queued something while offline, so the count to
        // compare with is taken after it.
        const int queued = till.pending();
        test::runTask(controller.save(CancellationToken()));
        ASSERT_TRUE(screen.line);
        EXPECT_EQ(screen.line->taxRate, c.typedRate) << "the line keeps the rate typed either way";
        EXPECT_EQ(stored()->taxRate, c.storedRate);
        EXPECT_EQ(till.pending() > queued, c.stores);
    }
}

}  // namespace
}  // namespace brelvo
