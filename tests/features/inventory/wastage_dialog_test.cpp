/*
 * Tests the logging of wasted stock, first the plain functions behind the dialog and then the
 * dialog itself over a till. A dialog test opens it under a root widget, finds its fields by
 * object name, types and presses as staff would, and then waits for it to close. Each wastage
 * becomes movements with negative quantities; for a product made from a recipe there is one for
 * each ingredient. Movements are first written on the till, so reading them back from the cloud
 * begins with sending the queue.
 */
#include "dynamo_table.h"
#include "inventory_till.h"
#include "refusing_outbox.h"

#include "common_widgets/primary_button.h"
#include "common_widgets/snack_bar.h"
#include "core/tax_providers.h"
#include "features/inventory/ui/stock/log_wastage_dialog.h"
#include "features/products/data/products_local_repository.h"
#include "features/products/ui/edit/product_edit_hooks.h"
#include "utils/currency_formatter.h"
#include "utils/dynamo_attributes.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

using namespace std::chrono_literals;

// One estimate and the text expected for it. The quantity and the unit cost are both in the item's
// base unit, whatever unit is displayed; made is empty when the item itself is wasted, not a
// product made from others.
struct EstimateCase {
    const char* name;
    StockItem item;
    std::optional<Product> made;
    double quantity;
    double unitCost;
    const char* shown;
};

// The id is fixed as pie, so a recipe that names the stock item pie describes a product that
// consumes itself.
Product pieOf(QList<Consumption> recipe)
{
    Product pie;
    pie.id = QStringLiteral("pie");
    pie.name = QStringLiteral("Pie");
    pie.consumes = std::move(recipe);
    return pie;
}

class WastageEstimates : public testing::TestWithParam<EstimateCase> {};

TEST_P(WastageEstimates, ShowTheQuantityInItsUnitTheUnitCostAndTheTotal)
{
    const EstimateCase& c = GetParam();
    EXPECT_EQ(wastageEstimate(c.quantity, c.unitCost, c.item, c.made, CurrencyFormatter()), QString::fromUtf8(c.shown));
}

// Flour is stored in grams: 1500 g shows as 1.5 kg, but 0.0124 stays the cost of one gram, and the
// total is 1500 x 0.0124 = 18.60. That cost keeps its four decimals, as two would show 0.01. The
// made pie multiplies 2 by 3.10 and puts its name after the quantity.
INSTANTIATE_TEST_SUITE_P(
    Units, WastageEstimates,
    testing::Values(
        EstimateCase{"each", StockItem{.name = "Muffin"}, std::nullopt, 3, 2.5, "3 x 2.50 = $7.50"},
        EstimateCase{"grams_shown_in_kg", StockItem{.name = "Flour", .baseUnit = BaseUnit::g, .displayUnit = DisplayUnit::kg},
                     std::nullopt, 1500, 0.0124, "1.5 kg x 0.0124 = $18.60"},
        EstimateCase{"made_product", StockItem{.name = "Pie"}, pieOf({Consumption{.stockItemId = "mince", .qtyBase = 200}}),
                     2, 3.1, "2 x Pie x 3.10 = $6.20"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WastageReasons, AreOfferedQualityBeforeMistakeWithoutTheStockTakingOnes)
{
    QStringList labels;
    for (MovementReason reason : wastageReasons())
        labels.append(label(reason));
    // The whole list is compared in order, so a reason that is added, dropped or moved has to be
    // changed here too.
    EXPECT_EQ(labels, (QStringList{"Expired", "Dropped/Spilled", "Quality Issue", "Mistake/Wrong Order", "Customer return",
                                   "Shrinkage", "Staff Meal", "Given away free", "Other"}));
}

TEST(MadeThings, AreProductsWithARecipeOtherThanThemselves)
{
    // Without a product or a recipe there are no ingredients to take from. A product that consumes
    // its own stock item is counted as itself, so it is not a made thing either; 200 of mince
    // makes the pie one.
    EXPECT_FALSE(countsMadeThings(std::nullopt));
    EXPECT_FALSE(countsMadeThings(pieOf({})));
    EXPECT_FALSE(countsMadeThings(pieOf({Consumption{.stockItemId = "pie", .qtyBase = 1}})));
    EXPECT_TRUE(countsMadeThings(pieOf({Consumption{.stockItemId = "mince", .qtyBase = 200}})));
}

// The dialog over one till of site s1 sending to DynamoDB Local, products and costs on the device.
class WastageDialog : public testing::Test {
protected:
    test::TestTable table;
    // Declared after table, whose endpoint and name it needs while it is being built.
    test::InventoryTill till{
        table.endpoint(), table.name(), QStringLiteral("s1"), QStringLiteral("u1"),
        [](DocumentDatabase& database, const Clock& clock, std::vector<Override>& bindings) {
            bindings.push_back(productsLocalRepositoryProvider.overrideWithValue(
                std::make_shared<ProductsLocalRepository>(database, clock)));
            bindings.push_back(taxRatesProvider.overrideWithValue(std::make_shared<TaxRates>(15, TaxRates::CategoryRates{})));
            inventoryModule.addOverrides(bindings);
        }};
    QWidget root;
    const QDateTime morning{QDate(2026, 3, 2), QTime(9, 30), QTimeZone("Pacific/Auckland")};

    void SetUp() override
    {
        // The clock is set before anything is recorded, because wastedInTheCloud looks for
        // movements around this very time.
        till.clock.setNow(morning);
        root.resize(900, 700);
        root.show();
    }

    // Puts an item tracked at s1, the till's own site, straight into the local store instead of
    // saving it through the queue. The cost is for one base unit; left out, the item has none of
    // its own.
    StockItem tracked(const QString& id, const QString& name, std::optional<double> typedCost = std::nullopt)
    {
        StockItem item{.id = id, .name = name, .typedCost = typedCost};
        item.siteSettings.insert("s1", StockSiteSettings{.track = true});
        till.localItems().upsert("acc", item);
        return item;
    }
    // Waits until the dialog is both visible and done loading, as its fields are used right after.
    // It can return null when the wait runs out, so callers check the result before using it.
    LogWastageDialog* shown()
    {
        LogWastageDialog* dialog = nullptr;
        EXPECT_TRUE(test::waitUntil([&] {
            dialog = root.findChild<LogWastageDialog*>();
            return dialog && dialog->isVisible() && !dialog->loading();
        }));
        return dialog;
    }
    // The ledger is read from the cloud, so the queue is sent first. The window runs from 9:29 to
    // 9:40 around the 9:30 set in SetUp; a test that moves the clock further would find nothing.
    QList<StockMovement> wastedInTheCloud()
    {
        till.sendAll();
        QList<StockMovement> wasted;
        for (const StockMovement& movement : test::runTask(till.container->read(stockLedgerRepositoryProvider)
                                                                .fetchWindow("s1", morning.addSecs(-60), morning.addSecs(600))))
            if (movement.type == StockMovementType::wasted)
                wasted.append(movement);
        return wasted;
    }
    // A label that is missing or hidden reads as an empty string, so an empty result means that
    // nothing is shown.
    static QString text(QWidget* within, const char* key)
    {
        auto* label = within->findChild<QLabel*>(QString::fromLatin1(key));
        return label && label->isVisibleTo(within) ? label->text() : QString();
    }
};

TEST_F(WastageDialog, EachLogWastageRecordsOneMovementAndASecondPressWhileSavingNone)
{
    const StockItem milk = tracked("milk", "Milk", 2.5);
    // A QCoro task starts running at once, so this opens the dialog. The task is kept and waited
    // for only after the dialog has been dealt with, as it ends when the dialog does.
    QCoro::Task<void> open = showLogWastageDialog(*till.container, &root, milk, std::nullopt);
    LogWastageDialog* dialog = shown();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel*>("wastage-title")->text(), "Log wastage: Milk");
    QTest::keyClicks(dialog->findChild<QLineEdit*>("wastage-qty-field"), "3");
    ASSERT_TRUE(test::waitUntil([&] { return !text(dialog, "wastage-estimate").isEmpty(); }));
    EXPECT_EQ(text(dialog, "wastage-estimate"), "3 x 2.50 = $7.50");
    auto* reason = dialog->findChild<QComboBox*>("wastage-reason-field");
    reason->setCurrentIndex(1);
    // Setting the index from code does not emit activated, which Qt keeps for a choice made by the
    // user, so the test sends it. Index 1 is Dropped/Spilled, recorded below as dropped.
    emit reason->activated(1);

    // These turn null if the press closes and deletes the dialog, which makes the check after the
    // click possible.
    QPointer<PrimaryButton> logButton = dialog->findChild<PrimaryButton*>("wastage-log-button");
    QPointer<LogWastageDialog> stillOpen = dialog;
    logButton->click();
    // A local write can finish inside the press and close the dialog there and then.
    if (stillOpen && stillOpen->saving()) {
        EXPECT_TRUE(logButton->isLoading());
        EXPECT_FALSE(dialog->findChild<QPushButton*>("wastage-cancel")->isEnabled());
        logButton->click();
        // Called directly as well, since submit() can be reached without the button; saving itself
        // has to turn away the second try.
        dialog->submit();
    }
    test::runTask(std::move(open));
    EXPECT_EQ(root.window()->findChild<SnackBar*>()->text(), "Wastage logged");

    const QList<StockMovement> wasted = wastedInTheCloud();
    ASSERT_EQ(wasted.size(), 1);
    // Wastage takes stock away, so the 3 typed is recorded as -3.
    EXPECT_EQ(wasted[0].qtyBase, -3);
    EXPECT_EQ(wasted[0].reason, "dropped");
}

TEST_F(WastageDialog, TheProductEditorsMenuOpensTheSameDialogForAMadeProduct)
{
    tracked("mince", "Mince", 0.01);
    tracked("case", "Pastry case", 1.1);
    tracked("pie", "Pie");
    const Product pie = pieOf({Consumption{.stockItemId = "mince", .qtyBase = 200}, Consumption{.stockItemId = "case", .qtyBase = 1}});
    till.container->read(productsLocalRepositoryProvider).write("s1", {pie});

    // Opens the dialog through the provider and not by the function the other tests call. No task
    // is kept here, so the end is noticed by the dialog disappearing.
    till.container->read(logWastageDialogProvider)(&root, std::nullopt, pie);
    LogWastageDialog* dialog = shown();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), "Pie");
    EXPECT_EQ(text(dialog, "wastage-made-note"), "Counted in whole Pie; the ingredients come off the shelf.");
    QTest::keyClicks(dialog->findChild<QLineEdit*>("wastage-qty-field"), "2");
    ASSERT_TRUE(test::waitUntil([&] { return !text(dialog, "wastage-estimate").isEmpty(); }));
    // One pie costs 200 x 0.01 + 1 x 1.10 = 3.10 in ingredients, and two cost 6.20.
    EXPECT_EQ(text(dialog, "wastage-estimate"), "2 x Pie x 3.10 = $6.20");
    dialog->findChild<PrimaryButton*>("wastage-log-button")->click();
    ASSERT_TRUE(test::waitUntil([&] { return !dialog->isVisible(); }));

    QStringList items;
    for (const StockMovement& movement : wastedInTheCloud())
        items.append(movement.itemId + ":" + QString::number(movement.qtyBase));
    items.sort();
    // Two pies take 2 x 200 = 400 of mince and 2 cases, and nothing is recorded for the pie
    // itself. The list is sorted because the order of the ledger does not matter here.
    EXPECT_EQ(items, (QStringList{"case:-2", "mince:-400"}));
}

// The pie's second ingredient cannot be recorded the first time; Log wastage pressed again.
TEST_F(WastageDialog, AWastageRetriedAfterAFailureRecordsEachIngredientOnce)
{
    tracked("mince", "Mince", 0.01);
    tracked("case", "Pastry case", 1.1);
    tracked("pie", "Pie");
    const Product pie =
        pieOf({Consumption{.stockItemId = "mince", .qtyBase = 200}, Consumption{.stockItemId = "case", .qtyBase = 1}});
    till.container->read(productsLocalRepositoryProvider).write("s1", {pie});
    // Refuses the movement of the pastry case. The mince comes before it in the recipe and is
    // recorded, so the first press leaves the wastage half done.
    test::RefusingOutbox refusing(till.coordinator(), till.movements(), "#case");

    QCoro::Task<void> open = showLogWastageDialog(*till.container, &root, std::nullopt, pie);
    LogWastageDialog* dialog = shown();
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(dialog->findChild<QLineEdit*>("wastage-qty-field"), "2");
    dialog->findChild<PrimaryButton*>("wastage-log-button")->click();
    ASSERT_TRUE(test::waitUntil([&] { return !dialog->saving(); }));
    EXPECT_EQ(root.window()->findChild<SnackBar*>()->text(), "Could not log wastage: disk full");
    EXPECT_EQ(till.localSummaries().fetchOne("s1", "mince")->onHand, -400);

    ASSERT_TRUE(dialog->isVisible());
    // The second press must record only what is still lacking; starting over would take the mince
    // to -800.
    dialog->findChild<PrimaryButton*>("wastage-log-button")->click();
    test::runTask(std::move(open));
    EXPECT_EQ(till.localSummaries().fetchOne("s1", "mince")->onHand, -400);
    EXPECT_EQ(till.localSummaries().fetchOne("s1", "case")->onHand, -2);
    QStringList items;
    for (const StockMovement& movement : wastedInTheCloud())
        items.append(movement.itemId + ":" + QString::number(movement.qtyBase));
    items.sort();
    EXPECT_EQ(items, (QStringList{"case:-2", "mince:-400"}));
    // The total kept in the cloud must agree with the till's, so the retry has not been counted
    // twice there either.
    EXPECT_EQ(ddbToJson(*table.item("ACCOUNT#acc", "STOCK#s1#mince")).value("onHand").toDouble(), -400);
}

TEST_F(WastageDialog, AProductWithoutAStockItemHasNothingToLogAgainst)
{
    QCoro::Task<void> open = showLogWastageDialog(*till.container, &root, std::nullopt, pieOf({}));
    LogWastageDialog* dialog = shown();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(text(dialog, "wastage-nothing-text"),
              "Pie does not have a stock item yet. Turn on stock tracking for it first.");
    dialog->findChild<QPushButton*>("wastage-close")->click();
    test::runTask(std::move(open));
    // Closing without logging leaves the queue empty.
    EXPECT_EQ(till.pending(), 0);
}

TEST_F(WastageDialog, ByAmountNeedsAnAmountAboveNothingAndLogsOneUnitAtItWithoutAQuantity)
{
    const StockItem milk = tracked("milk", "Milk", 2.5);
    QCoro::Task<void> open = showLogWastageDialog(*till.container, &root, milk, std::nullopt);
    LogWastageDialog* dialog = shown();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QPushButton*>("wastage-by-amount")->click();
    // An amount is typed as it is, so there is no quantity and cost to estimate from.
    EXPECT_TRUE(text(dialog, "wastage-estimate").isEmpty());
    auto* amount = dialog->findChild<QLineEdit*>("wastage-amount-field");
    QTest::keyClicks(amount, "0");
    dialog->submit();
    auto* error = dialog->findChild<QLabel*>("wastage-amount-error");
    ASSERT_NE(error, nullptr);
    EXPECT_FALSE(error->isHidden());
    EXPECT_EQ(error->text(), "Enter an amount");
    // Zero is refused before any saving starts, so the dialog stays open for another amount.
    EXPECT_FALSE(dialog->saving());
    // Typed keys are added to what is there, so without this the field would read 012,50. The
    // comma is taken as a decimal sign and gives 12.5.
    amount->clear();
    QTest::keyClicks(amount, "12,50");
    dialog->submit();
    test::runTask(std::move(open));

    const QList<StockMovement> wasted = wastedInTheCloud();
    ASSERT_EQ(wasted.size(), 1);
    // No quantity was typed, so one unit is recorded, and its cost is the amount entered, not the
    // milk's own 2.50.
    EXPECT_EQ(wasted[0].qtyBase, -1);
    EXPECT_DOUBLE_EQ(wasted[0].unitCost, 12.5);
}

TEST_F(WastageDialog, AFailedLogKeepsTheDialogOpenWithWhatWasTyped)
{
    const StockItem milk = tracked("milk", "Milk", 2.5);
    QCoro::Task<void> open = showLogWastageDialog(*till.container, &root, milk, std::nullopt);
    LogWastageDialog* dialog = shown();
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(dialog->findChild<QLineEdit*>("wastage-qty-field"), "1");
    // Without a current site the wastage cannot be recorded, which makes the save fail after the
    // dialog has opened normally.
    till.container->read(currentSiteIdProvider.notifier()).set(std::nullopt);
    dialog->submit();
    ASSERT_TRUE(test::waitUntil([&] { return !dialog->saving(); }));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(root.window()->findChild<SnackBar*>()->text().startsWith("Could not log wastage: "));
    EXPECT_EQ(dialog->findChild<QLineEdit*>("wastage-qty-field")->text(), "1");
    // The failed save left the dialog open, so it is closed here; otherwise the wait for the task
    // would not end.
    dialog->done(QDialog::Rejected);
    test::runTask(std::move(open));
}

}  // namespace
}  // namespace brelvo
