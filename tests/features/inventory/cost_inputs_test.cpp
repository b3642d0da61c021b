#include "inventory_till.h"

#include "core/permissions/permission_providers.h"
#include "features/inventory/ui/cost_inputs.h"
#include "features/inventory/ui/stock_item_picker.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

TEST(UnitCostText, HasTwoToSixDecimals)
{
    const struct {
        double amount;
        const char* text;
    } cases[] = {{4, "4.00"}, {4.5, "4.50"}, {4.125, "4.125"}, {0.0025, "0.0025"}, {1.0 / 3, "0.333333"}, {12.1000004, "12.10"}};
    for (const auto& c : cases)
        EXPECT_EQ(formatUnitCost(c.amount), QString::fromLatin1(c.text)) << c.amount;
}

// The staff member Sam (staff) on a site where costs need a manager; Mia's PIN approves when
// asked to. `failing` makes every check throw, as when the permission rules cannot be read.
struct CostPermissions : PermissionContext {
    Permissions level = Permissions::staff;
    bool failing = false;
    PermissionService permissionService() const override
    {
        if (failing)
            throw std::runtime_error("The permission rules are not readable");
        return {level, true, false, {{Capability::editCost, Permissions::manager}}};
    }
    std::optional<QString> currentStaffId() const override { return QString("s1"); }
    QList<StaffEntry> staffList() const override
    {
        if (failing)
            throw std::runtime_error("The staff list is not readable");
        return {{"s1", "Sam", true, true, {level}}, {"m1", "Mia", true, true, {Permissions::manager}}};
    }
};

struct CostPinPrompt : OverridePinPrompt {
    int asked = 0;
    bool approve = false;
    QCoro::Task<bool> requestApproval(Permissions, std::function<void(const StaffEntry&)> onApprover) override
    {
        ++asked;
        if (approve)
            onApprover(StaffEntry{"m1", "Mia", true, true, {Permissions::manager}});
        co_return approve;
    }
};

struct CostOverrides : OverrideAuditLog {
    int logged = 0;
    QCoro::Task<void> logPermissionOverride(QJsonObject) override
    {
        ++logged;
        co_return;
    }
};

struct CostGuard {
    CostPermissions permissions;
    CostPinPrompt pin;
    CostOverrides audit;
    ElevatedAccessHolder elevation;

    Override binding()
    {
        return permissionGuardProvider.overrideWith(
            [this](Ref&) { return std::make_shared<PermissionGuard>(permissions, pin, audit, elevation); });
    }
};

class CostGateTest : public testing::Test {
protected:
    CostGuard guard;
    ProviderContainer container{{guard.binding()}};

    std::unique_ptr<CostGate> gate()
    {
        auto made = std::make_unique<CostGate>(container, [](bool allowed) -> QWidget* {
            auto* field = new QLineEdit;
            field->setObjectName(QStringLiteral("cost-field"));
            field->setProperty("allowed", allowed);
            return field;
        });
        made->show();
        return made;
    }
    static bool locked(CostGate& gate)
    {
        auto* row = gate.findChild<QWidget*>(QStringLiteral("cost-gate-locked"));
        return row && row->isVisible() && !gate.field()->isEnabled() && !gate.field()->property("allowed").toBool();
    }
    static void unlock(CostGate& gate)
    {
        gate.findChild<QPushButton*>(QStringLiteral("cost-gate-unlock"))->click();
        QApplication::processEvents();
    }
};

TEST_F(CostGateTest, RefusedStaysLockedAManagersPinUnlocksIt)
{
    std::unique_ptr<CostGate> refused = gate();
    EXPECT_TRUE(locked(*refused));
    QStringList texts;
    for (QLabel* label : refused->findChildren<QLabel*>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains(QStringLiteral("Costs are set by a manager here.")));
    unlock(*refused);
    EXPECT_EQ(guard.pin.asked, 1);
    EXPECT_TRUE(locked(*refused));

    guard.pin.approve = true;
    unlock(*refused);
    ASSERT_TRUE(test::waitUntil([&] { return refused->allowed(); }));
    EXPECT_TRUE(refused->field()->isEnabled());
    EXPECT_EQ(refused->findChild<QWidget*>(QStringLiteral("cost-gate-locked")), nullptr);
    EXPECT_EQ(guard.audit.logged, 1);
    // Another gate starts locked again: the unlock was this one's.
    guard.pin.approve = false;
    EXPECT_TRUE(locked(*gate()));

    guard.permissions.level = Permissions::manager;
    std::unique_ptr<CostGate> manager = gate();
    EXPECT_TRUE(manager->allowed());
    EXPECT_TRUE(manager->field()->isEnabled());
    EXPECT_EQ(manager->findChild<QWidget*>(QStringLiteral("cost-gate-locked")), nullptr);
}

TEST_F(CostGateTest, AFailingCheckLeavesItLocked)
{
    guard.permissions.failing = true;
    guard.pin.approve = true;
    std::unique_ptr<CostGate> failing = gate();
    EXPECT_TRUE(locked(*failing));
    unlock(*failing);
    QApplication::processEvents();
    EXPECT_TRUE(locked(*failing));
    EXPECT_FALSE(failing->allowed());
}

TEST(PackCostEntry, AnOuterGivesItsPackAndTheCostOfOneBaseUnit)
{
    PackCost last;
    PackCostField field({.baseUnit = BaseUnit::g, .onChanged = [&](const PackCost& cost) { last = cost; }});
    field.show();
    EXPECT_EQ(field.findChild<QComboBox*>(QStringLiteral("pack-unit-field"))->currentText(), "kg");
    QTest::keyClicks(field.findChild<QLineEdit*>(QStringLiteral("pack-size-field")), QStringLiteral("10"));
    EXPECT_FALSE(last.pack.has_value() && last.pack->lastCost);
    QTest::keyClicks(field.findChild<QLineEdit*>(QStringLiteral("pack-price-field")), QStringLiteral("25"));
    ASSERT_TRUE(last.pack);
    EXPECT_EQ(last.pack->name, "10 kg");
    EXPECT_EQ(last.pack->qtyBase, 10000);
    EXPECT_EQ(last.pack->lastCost, 25);
    EXPECT_TRUE(last.pack->defaultBuy);
    EXPECT_DOUBLE_EQ(*last.unitCost, 0.0025);
    EXPECT_EQ(field.findChild<QLabel*>(QStringLiteral("pack-cost-derived"))->text(), "$0.0025 per g ($25.00 / 10000 g)");

    field.setMode(CostEntryMode::perUnit);
    EXPECT_EQ(last, PackCost{});
    QTest::keyClicks(field.findChild<QLineEdit*>(QStringLiteral("per-unit-cost-field")), QStringLiteral("0,004"));
    EXPECT_EQ(last.pack, std::nullopt);
    EXPECT_DOUBLE_EQ(*last.unitCost, 0.004);

    // A site that types stock prices with tax: the outer's price is stored without it.
    StockMoney withTax(true, QStringLiteral("GST"), TaxRates(15, {}));
    PackCostField taxed({.baseUnit = BaseUnit::each, .money = withTax, .onChanged = [&](const PackCost& cost) { last = cost; }});
    QTest::keyClicks(taxed.findChild<QLineEdit*>(QStringLiteral("pack-size-field")), QStringLiteral("12"));
    QTest::keyClicks(taxed.findChild<QLineEdit*>(QStringLiteral("pack-price-field")), QStringLiteral("23"));
    EXPECT_DOUBLE_EQ(*last.pack->lastCost, 20);
    EXPECT_EQ(last.pack->name, "12 each");
}

// The picker and the new stock item dialog over the account's real stock item repository, on a
// device whose network is away: a save is kept locally and queued.
class NewStockItems : public testing::Test {
protected:
    CostGuard guard;
    test::InventoryTill till{QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("none"), QStringLiteral("s1"),
                             QStringLiteral("u1"),
                             [this](DocumentDatabase&, const Clock&, std::vector<Override>& overrides) {
                                 overrides.push_back(guard.binding());
                             }};
    QWidget root;

    void SetUp() override
    {
        till.goOffline();
        guard.permissions.level = Permissions::manager;
        root.resize(900, 800);
        root.show();
    }
    template <typename T>
    T* shown()
    {
        T* dialog = nullptr;
        EXPECT_TRUE(test::waitUntil([&] { return (dialog = root.findChild<T*>()) && dialog->isVisible(); }));
        return dialog;
    }
};

TEST_F(NewStockItems, OatMilkIsMadeCountedEachAndThePickerClosesWithIt)
{
    QCoro::Task<std::optional<StockItem>> picking = pickStockItem(*till.container, &root, {});
    StockItemPickerDialog* picker = shown<StockItemPickerDialog>();
    ASSERT_NE(picker, nullptr);
    EXPECT_NE(picker->findChild<QLabel*>(QStringLiteral("ingredient-picker-none")), nullptr);
    QTest::keyClicks(picker->search(), QStringLiteral(" Oat Milk "));
    auto* tile = picker->findChild<QPushButton*>(QStringLiteral("ingredient-picker-new"));
    EXPECT_EQ(tile->text(), "New ingredient \"Oat Milk\"...");
    tile->click();
    NewStockItemDialog* dialog = shown<NewStockItemDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->nameBox()->text(), "Oat Milk");
    dialog->findChild<QPushButton*>(QStringLiteral("new-ingredient-create"))->click();
    const std::optional<StockItem> made = test::runTask(std::move(picking));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->name, "Oat Milk");
    EXPECT_EQ(made->id.size(), 14);
    EXPECT_EQ(made->baseUnit, BaseUnit::each);
    EXPECT_TRUE(made->packs.isEmpty());
    EXPECT_FALSE(made->typedCost.has_value());
    EXPECT_FALSE(made->category.has_value());
    EXPECT_TRUE(made->siteSettings.isEmpty());
    EXPECT_EQ(till.localItems().fetchOne(QStringLiteral("acc"), made->id), made);
    const QList<SyncEvent> queued = till.log->getPending();
    ASSERT_EQ(queued.size(), 1);
    EXPECT_EQ(queued[0].operation, "create");
    EXPECT_EQ(queued[0].recordId, made->id);
    EXPECT_EQ(test::runTask(till.items().fetchAll()).size(), 1);
}

TEST_F(NewStockItems, AFailedSaveKeepsThePickerOpenAndGivesNothing)
{
    StockItem cheese;
    cheese.id = QStringLiteral("cheese");
    cheese.name = QStringLiteral("Cheddar");
    cheese.packs = {StockPack{.name = QStringLiteral("Case"), .qtyBase = 12, .barcode = QStringLiteral("CASE-9")}};
    test::runTask(till.items().save(cheese));

    QCoro::Task<std::optional<StockItem>> picking = pickStockItem(*till.container, &root, {cheese});
    StockItemPickerDialog* picker = shown<StockItemPickerDialog>();
    ASSERT_NE(picker, nullptr);
    picker->findChild<QPushButton*>(QStringLiteral("ingredient-picker-new"))->click();
    NewStockItemDialog* dialog = shown<NewStockItemDialog>();
    ASSERT_NE(dialog, nullptr);
    // Create checks the name first.
    dialog->findChild<QPushButton*>(QStringLiteral("new-ingredient-create"))->click();
    EXPECT_TRUE(dialog->isVisible());
    QTest::keyClicks(dialog->nameBox(), QStringLiteral("Brie"));
    // An outer whose barcode Cheddar's case carries: the save is refused.
    QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("pack-size-field")), QStringLiteral("6"));
    QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("pack-barcode-field")), QStringLiteral("case-9"));
    dialog->findChild<QPushButton*>(QStringLiteral("new-ingredient-create"))->click();
    QApplication::processEvents();
    ASSERT_TRUE(test::waitUntil([&] { return !root.findChild<NewStockItemDialog*>() || !dialog->isVisible(); }));
    QTest::qWait(50);
    EXPECT_TRUE(picker->isVisible());
    EXPECT_FALSE(picker->picked().has_value());
    EXPECT_EQ(test::runTask(till.items().fetchAll()).size(), 1);
    EXPECT_EQ(till.pending(), 1);
    picker->done(QDialog::Rejected);
    EXPECT_FALSE(test::runTask(std::move(picking)).has_value());
}

TEST_F(NewStockItems, AnotherUnitEmptiesTheCostAndABlankCategoryIsNone)
{
    NewStockItemDialog dialog(*till.container, QStringLiteral("Flour"), std::nullopt, &root);
    dialog.open();
    QApplication::processEvents();
    ASSERT_NE(dialog.costField(), nullptr);
    EXPECT_TRUE(dialog.costField()->isEnabled());
    QTest::keyClicks(dialog.findChild<QLineEdit*>(QStringLiteral("pack-size-field")), QStringLiteral("24"));
    QTest::keyClicks(dialog.findChild<QLineEdit*>(QStringLiteral("pack-price-field")), QStringLiteral("12"));
    dialog.setBaseUnit(BaseUnit::g);
    EXPECT_EQ(dialog.costField()->findChild<QComboBox*>(QStringLiteral("pack-unit-field"))->currentText(), "kg");
    QTest::keyClicks(dialog.categoryBox(), QStringLiteral("   "));
    dialog.create();
    ASSERT_TRUE(dialog.result());
    EXPECT_EQ(dialog.result()->baseUnit, BaseUnit::g);
    EXPECT_TRUE(dialog.result()->packs.isEmpty());
    EXPECT_FALSE(dialog.result()->typedCost.has_value());
    EXPECT_FALSE(dialog.result()->category.has_value());

    // Staff who may not set costs see the entry locked.
    guard.permissions.level = Permissions::staff;
    NewStockItemDialog locked(*till.container, QStringLiteral("Sugar"), std::nullopt, &root);
    ASSERT_NE(locked.costField(), nullptr);
    EXPECT_FALSE(locked.costField()->isEnabled());
}

TEST(StockItemPicker, FindsByNameInAnyCaseSortedByName)
{
    const auto item = [](const char* id, const char* name) {
        StockItem made;
        made.id = QString::fromLatin1(id);
        made.name = QString::fromLatin1(name);
        return made;
    };
    QWidget root;
    StockItemPickerDialog picker({item("oat", "Oat milk"), item("milk", "Milk"), item("beans", "Beans")}, {}, &root);
    QTest::keyClicks(picker.search(), QStringLiteral("MILK"));
    QStringList names;
    for (const StockItem& shown : picker.shown())
        names.append(shown.name);
    EXPECT_EQ(names, (QStringList{"Milk", "Oat milk"}));
    picker.findChild<QPushButton*>(QStringLiteral("ingredient-picker-item-milk"))->click();
    EXPECT_EQ(picker.picked()->id, "milk");
}

}  // namespace
}  // namespace brelvo
