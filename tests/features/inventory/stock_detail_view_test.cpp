/*
 * Checks both directions of the stock item sheet: what it shows for an opened item, and what is
 * saved from the edited working copy. Both start from the inputs built by sheetOpened, from which
 * StockDetailDraft::of makes the draft; stockDetailViewOf then turns inputs and draft into texts
 * and locks, and stockItemToSave turns them into an item or a sentence saying why not. The view
 * also takes reads such as stock across shops and suppliers, which may still be absent, and a
 * context with a fixed day and time zone. Tables of cases vary the same plain flour item.
 */
#include "features/inventory/services/stock/stock_detail_controller.h"
#include "features/inventory/services/stock/stock_detail_view.h"

#include <gtest/gtest.h>

#include <functional>
#include <variant>

namespace brelvo {
namespace {

// Stored in grams and shown in kilograms, so the amounts in these tests are grams while the
// expected texts are in kg. Only shop s1 has settings, which is why the sheet opened for s2 is not
// tracked.
StockItem sheetFlour()
{
    StockItem item{.id = "flour", .name = "Flour", .baseUnit = BaseUnit::g, .displayUnit = DisplayUnit::kg};
    item.siteSettings.insert("s1",
                             StockSiteSettings{.track = true, .location = QString("Dry store"), .reorderPoint = 2000});
    return item;
}

StockSummary sheetHeld(double onHand)
{
    StockSummary summary = StockSummary::empty("s1", "flour");
    summary.onHand = onHand;
    return summary;
}

Product sheetProduct(QString id, QString name)
{
    Product made;
    made.id = std::move(id);
    made.name = std::move(name);
    return made;
}

// The change runs last, on complete inputs, so a case can override any part of them. The check for
// an empty function is needed because cases pass {} and calling an empty std::function throws.
StockDetailInputs sheetOpened(std::function<void(StockDetailInputs&)> change = {})
{
    StockDetailInputs inputs{.item = sheetFlour(), .summary = sheetHeld(0), .siteId = "s1"};
    if (change)
        change(inputs);
    return inputs;
}

// The fixed day decides which batches are past their date: 9 March is, 1 April is not.
const StockDetailContext sheetContext{.money = StockMoney(false, QStringLiteral("GST"), TaxRates(15, {})),
                                      .zone = QTimeZone("Pacific/Auckland"),
                                      .today = QDate(2026, 3, 10)};

// By default the stock of all shops counts as read, with nothing held anywhere. Passing {} leaves
// that read out, and then the unit stays locked as unchecked.
StockDetailView sheetViewOf(const StockDetailInputs& inputs,
                            const StockDetailReads& read = {.acrossSites = QHash<QString, double>{}})
{
    return stockDetailViewOf(inputs, StockDetailDraft::of(inputs), read, sheetContext);
}

TEST(StockDetailViews, WhoOwnsTheNameUnitAndCostAndWhyTheUnitIsLocked)
{
    // Has the same id as the stock item and takes one of it a sale, which makes it the flour sold
    // as it comes: it owns the name and the unit.
    Product water = sheetProduct("flour", "Flour by the bag");
    water.consumes = {Consumption{.stockItemId = "flour", .qtyBase = 1}};
    // Here a variant has the stock item's id, so the item is a size of this product, which then
    // owns the cost and the name.
    Product bag = sheetProduct("p-bag", "Bag");
    bag.variants = {ProductVariant{.id = "flour"}};
    // Only uses flour as an ingredient. It owns nothing, but its 300 is measured in grams, so it
    // locks the unit.
    Product bread = sheetProduct("bread", "Bread");
    bread.consumes = {Consumption{.stockItemId = "flour", .qtyBase = 300}};
    struct Case {
        const char* name;
        StockDetailInputs inputs;
        std::optional<QString> unitOwner, costOwner, nameHint;
        std::optional<StockUnitLock> lock;
        QString unitHelp;
    };
    const QString free = "Everything below is measured in this.";
    // The checks after the loop pick cases 3 and 4 by position, so a new case belongs at the end.
    // Stock of -2 locks the unit just as a positive amount would, and a product sold as it comes
    // locks it through its own recipe line.
    const QList<Case> cases{
        {"plain", sheetOpened(), {}, {}, {}, std::nullopt, free},
        {"on hand",
         sheetOpened([](StockDetailInputs& in) { in.summary = sheetHeld(-2); }),
         {},
         {},
         {},
         StockUnitLock::onHand,
         "Locked while there is stock on hand. Count it to zero first."},
        {"in a recipe",
         sheetOpened([&](StockDetailInputs& in) { in.products = {bread}; }),
         {},
         {},
         {},
         StockUnitLock::recipe,
         "Locked because a recipe measures this in g. Change the recipes under Where used first."},
        {"sold as it comes",
         sheetOpened([&](StockDetailInputs& in) { in.products = {water}; }),
         QString("Flour by the bag"),
         {},
         QString("Renamed with the product, below."),
         StockUnitLock::recipe,
         "Locked because a recipe measures this in g. Change the recipes under Where used first."},
        {"a size",
         sheetOpened([&](StockDetailInputs& in) { in.products = {bag}; }),
         {},
         QString("Bag"),
         QString("Named with the product's sizes."),
         std::nullopt,
         free},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const StockDetailView view = sheetViewOf(test.inputs);
        EXPECT_EQ(view.unitOwner ? std::optional(view.unitOwner->name) : std::nullopt, test.unitOwner);
        EXPECT_EQ(view.costOwner ? std::optional(view.costOwner->name) : std::nullopt, test.costOwner);
        EXPECT_EQ(view.nameHint, test.nameHint);
        // The name can be edited exactly when there is no hint saying where else it is changed.
        EXPECT_EQ(view.nameReadOnly, test.nameHint.has_value());
        EXPECT_EQ(view.unitLock, test.lock);
        EXPECT_EQ(view.unitHelp, test.unitHelp);
    }
    const StockDetailView own = sheetViewOf(cases[3].inputs);
    EXPECT_EQ(own.ownedUnit, "Unit g, shown as kg");
    // One gram a sale, written in the unit shown: 1 / 1000 = 0.001 kg.
    EXPECT_EQ(own.uses, (QList<StockUseLook>{{"flour", "Flour by the bag", "0.001 kg"}}));
    EXPECT_EQ(sheetViewOf(cases[4].inputs).ownedCost, "Not set yet");
    // Until every shop's stock is read, the unit stays locked.
    EXPECT_EQ(sheetViewOf(sheetOpened(), {}).unitLock, StockUnitLock::unchecked);
    EXPECT_FALSE(sheetViewOf(sheetOpened([](StockDetailInputs& in) { in.siteId = "s2"; })).trackedHere);
}

TEST(StockDetailViews, BatchesAreSpreadOverWhatIsOnHandAndSuppliersOfferedOnce)
{
    StockDetailInputs inputs = sheetOpened([](StockDetailInputs& in) {
        in.summary = sheetHeld(10000);
        in.item.supplierItems = {SupplierItem{.supplierId = "fresh", .packName = QString("25 kg bag")},
                                 SupplierItem{.supplierId = "gone"}};
        // Entered with the later date first, so the expected order proves that the view sorts by
        // date.
        in.item.siteSettings["s1"].batches = {
            StockBatch{.id = "late", .lot = {.code = QString("L2"), .expiry = QString("2026-04-01")}, .qtyBase = 8000},
            StockBatch{.id = "past", .lot = {.expiry = QString("2026-03-09")}, .qtyBase = 8000}};
    });
    const StockDetailView view =
        sheetViewOf(inputs, {.suppliers = {Supplier{.id = "fresh", .name = "Fresh Co"},
                                           Supplier{.id = "dairy", .name = "Dairy Co"},
                                           Supplier{.id = "old", .name = "Old Co", .archived = true}}});
    // The batches add up to 16000 g but only 10000 g is on hand. The oldest is taken to be used
    // first, so the later batch keeps its full 8000 and the past one gets the remaining 2000,
    // shown as about 2 kg.
    EXPECT_EQ(view.batches,
              (QList<StockBatchLook>{{"past", "No batch number", "Best before 9 Mar 2026 · about 2 kg left", true},
                                     {"late", "Batch L2", "Best before 1 Apr 2026 · about 8 kg left", false}}));
    // A supplier id with no matching record still gets a row, under a general name and with a
    // blank pack.
    EXPECT_EQ(view.suppliers,
              (QList<StockSupplierLook>{{"fresh", "Fresh Co", "25 kg bag"}, {"gone", "A supplier", ""}}));
    // Fresh Co is already on the item and Old Co is archived, which leaves one supplier to offer.
    EXPECT_EQ(view.addable, (QList<std::pair<QString, QString>>{{"dairy", "Dairy Co"}}));
    EXPECT_TRUE(view.suppliersShown && view.suppliersTitled);
    const StockDetailView none = sheetViewOf(sheetOpened(), {});
    EXPECT_FALSE(none.suppliersShown);
}

TEST(StockDetailSaves, TheItemSavedFromTheWorkingCopyOrWhyNot)
{
    const StockPack bag{.name = "Bag", .qtyBase = 25000, .defaultBuy = true};
    // Each case changes the inputs with open, the draft with edit, and then looks at the saved
    // item with check. A case with a refusal may leave check empty, because it is never called
    // then.
    struct Case {
        const char* name;
        std::function<void(StockDetailInputs&)> open;
        std::function<void(StockDetailDraft&)> edit;
        std::function<void(const StockItem&)> check;
        QString refusal{};
    };
    // An outer with nothing but a blank name is dropped silently. As soon as it has a name or a
    // barcode, a missing amount stops the save, and the text names the outer if it can.
    const QList<Case> cases{
        {"the name is trimmed, a blank code is none",
         {},
         [](StockDetailDraft& d) {
             d.item.name = "  Flour T55 ";
             d.supplierItems = {SupplierItem{.supplierId = "fresh"}, SupplierItem{.supplierId = "dairy"}};
             // The typed codes are held apart from the supplier items, by supplier id, and join
             // them only on saving.
             d.skuTexts = {{"fresh", " "}, {"dairy", " D-7 "}};
         },
         [](const StockItem& item) {
             EXPECT_EQ(item.name, "Flour T55");
             // Guards the two index lookups below. Inside a lambda a failed ASSERT leaves only the
             // lambda, so the remaining cases still run.
             ASSERT_EQ(item.supplierItems.size(), 2);
             EXPECT_EQ(item.supplierItems[0].supplierSku, std::nullopt);
             EXPECT_EQ(item.supplierItems[1].supplierSku, "D-7");
         }},
        {"a blank outer goes, the buy pack stays last", [&](StockDetailInputs& in) { in.item.packs = {bag}; },
         [](StockDetailDraft& d) { d.otherPacks.append(StockPack{.name = " "}); },
         [&](const StockItem& item) { EXPECT_EQ(item.packs, QList<StockPack>{bag}); }},
        {"a cost per unit keeps the former buy pack as an outer", [&](StockDetailInputs& in) { in.item.packs = {bag}; },
         [](StockDetailDraft& d) {
             // Clearing the buy pack and typing a cost per unit must not lose the bag: it is saved
             // as an ordinary outer with its default buy mark off.
             d.costPack.reset();
             d.unitCost = 0.002;
         },
         [&](const StockItem& item) {
             EXPECT_EQ(item.packs, QList<StockPack>{bag.copyWith(std::nullopt, false)});
             EXPECT_EQ(item.typedCost, 0.002);
         }},
        {"an outer without an amount",
         {},
         [](StockDetailDraft& d) { d.otherPacks.append(StockPack{.barcode = QString("94")}); },
         {},
         "One of the outers has no amount in it. Say how much it holds, or remove it."},
        {"a named outer without an amount",
         {},
         [](StockDetailDraft& d) { d.otherPacks.append(StockPack{.name = " Crate "}); },
         {},
         "Say how much \"Crate\" holds, or remove it."},
        {"the shop's settings are tracked again",
         [](StockDetailInputs& in) { in.item.siteSettings["s1"].archived = true; },
         [](StockDetailDraft& d) {
             d.location.reset();
             d.warnAt = 500;
         },
         [](const StockItem& item) {
             // The shop was archived when the sheet was opened. Saving brings it back to tracked,
             // along with the cleared location and the new warning level.
             const StockSiteSettings here = item.siteSettings.value("s1");
             EXPECT_TRUE(here.track && !here.archived);
             EXPECT_EQ(here.location, std::nullopt);
             EXPECT_EQ(here.reorderPoint, 500);
         }},
        {"shelf life of 0 or words is none", [](StockDetailInputs& in) { in.item.shelfLifeDays = 5; },
         [](StockDetailDraft& d) { d.shelfLifeText = "0"; },
         [](const StockItem& item) { EXPECT_EQ(item.shelfLifeDays, std::nullopt); }},
        {"shelf life typed",
         {},
         [](StockDetailDraft& d) {
             d.shelfLifeOpen = true;
             // This item starts without a shelf life, so the case opens the field as well as
             // typing in it. Spaces around the number are ignored.
             d.shelfLifeText = " 7 ";
         },
         [](const StockItem& item) { EXPECT_EQ(item.shelfLifeDays, 7); }},
        {"sold as it comes keeps the product's name and unit",
         [](StockDetailInputs& in) {
             Product own = sheetProduct("flour", "Flour by the bag");
             own.consumes = {Consumption{.stockItemId = "flour", .qtyBase = 1}};
             in.products = {own};
         },
         [](StockDetailDraft& d) {
             // Changes both the unit and the name in the draft, so the checks can show that
             // neither edit reaches the saved item while a product owns them.
             d.item = d.item.countedIn(BaseUnit::each);
             d.item.name = "Renamed";
         },
         [](const StockItem& item) {
             // The saved name is the one the item was opened with, neither the typed "Renamed" nor
             // the product's "Flour by the bag".
             EXPECT_EQ(item.name, "Flour");
             EXPECT_EQ(item.baseUnit, BaseUnit::g);
             EXPECT_EQ(item.displayUnit, DisplayUnit::kg);
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const StockDetailInputs inputs = sheetOpened(test.open);
        // The draft must be made after open has changed the inputs, and the same inputs go to the
        // save, which needs both to tell what may change.
        StockDetailDraft draft = StockDetailDraft::of(inputs);
        test.edit(draft);
        const std::variant<StockItem, QString> saved = stockItemToSave(inputs, draft);
        if (!test.refusal.isEmpty()) {
            // std::get throws on the wrong alternative, so the kind of result is asserted first. A
            // failure here ends the whole test, and the trace above names the case.
            ASSERT_TRUE(std::holds_alternative<QString>(saved));
            EXPECT_EQ(std::get<QString>(saved), test.refusal);
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<StockItem>(saved));
        test.check(std::get<StockItem>(saved));
    }
}

}  // namespace
}  // namespace brelvo
