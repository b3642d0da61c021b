/*
 * Tests how costs are typed and guarded in the inventory widgets, from the text of a unit cost up
 * to making a new stock item. The cost gate is run twice: against small doubles for permissions,
 * PIN prompt and audit, and then against the auth module's PIN dialog with a session held in a
 * provider container. The pack cost field is checked alone through its onChanged callback, then
 * inside gates and the new item dialog. Widgets are looked up by object name, so those names are
 * part of what the tests rely on.
 */
#include "inventory_till.h"
#include "recording_audit.h"
#include "screen_check.h"

#include "base/di/settled.h"
#include "common_widgets/theme_controller.h"
#include "core/audit/audit_service.h"
#include "core/permissions/permission_providers.h"
#include "core/session/current_staff_id.h"
#include "core/session/current_user.h"
#include "core/session/staff_list.h"
#include "core/storage/device_preferences.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "features/auth/auth_module.h"
#include "features/auth/ui/pin_code_dialog.h"
#include "features/inventory/ui/widgets/cost_inputs.h"
#include "features/inventory/ui/widgets/stock_item_picker.h"
#include "features/settings/data/staff_list_providers.h"
#include "features/settings/data/staff_local_repository.h"
#include "features/settings/data/staff_remote_repository.h"
#include "features/settings/services/pub_profile_provider.h"

#include <QAbstractButton>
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
    // The expected texts are what rounding to six decimals and then dropping trailing zeros past
    // the second gives: 12.1000004 becomes 12.100000 and then 12.10, while a third keeps all six.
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
    // The answers below are built from level at each call, so a test can change it midway and the
    // next check sees the new one.
    Permissions level = Permissions::staff;
    bool failing = false;
    PermissionService permissionService() const override
    {
        if (failing)
            throw std::runtime_error("The permission rules are not readable");
        return {level, true, false, {{Capability::editCost, Permissions::manager}}};
    }
    // Has to match the id of an entry in staffList(), here Sam's.
    std::optional<QString> currentStaffId() const override { return QString("s1"); }
    QList<StaffEntry> staffList() const override
    {
        if (failing)
            throw std::runtime_error("The staff list is not readable");
        return {{"s1", "Sam", true, true, {level}}, {"m1", "Mia", true, true, {Permissions::manager}}};
    }
};

// Answers at once and shows no dialog. The asked count lets a test tell a refused PIN from a
// prompt that was never made.
struct CostPinPrompt : OverridePinPrompt {
    int asked = 0;
    bool approve = false;
    QCoro::Task<bool> requestApproval(Permissions, std::function<void(const StaffEntry&)> onApprover) override
    {
        ++asked;
        // The approver is reported before the task returns, so the awaiting caller already knows
        // who approved when it sees true.
        if (approve)
            onApprover(StaffEntry{"m1", "Mia", true, true, {Permissions::manager}});
        co_return approve;
    }
};

// Counts the override entries and drops their content.
struct CostOverrides : OverrideAuditLog {
    int logged = 0;
    QCoro::Task<void> logPermissionOverride(QJsonObject) override
    {
        ++logged;
        co_return;
    }
};

// Holds the doubles together with the guard's elevation state, so a test can steer a guard that
// has already been built by changing these members.
struct CostGuard {
    CostPermissions permissions;
    CostPinPrompt pin;
    CostOverrides audit;
    ElevatedAccessHolder elevation;

    // The lambda keeps a pointer to this object, and the guard it makes works on these members. A
    // CostGuard must therefore stay where it is and outlive the container that takes the binding.
    Override binding()
    {
        return permissionGuardProvider.overrideWith(
            [this](Ref&) { return std::make_shared<PermissionGuard>(permissions, pin, audit, elevation); });
    }
};

class CostGateTest : public testing::Test {
protected:
    // Declared before the container, which is built from its binding and is destroyed first.
    CostGuard guard;
    ProviderContainer container{{guard.binding()}};

    // The builder records the flag it was given as a property, so locked() can check what the gate
    // passed on separately from whether the field ended up disabled.
    std::unique_ptr<CostGate> gate()
    {
        auto made = std::make_unique<CostGate>(container, [](bool allowed) -> QWidget* {
            auto* field = new QLineEdit;
            field->setObjectName(QStringLiteral("cost-field"));
            field->setProperty("allowed", allowed);
            return field;
        });
        // Needed by locked(): isVisible() is false for a child as long as its window is not shown.
        made->show();
        return made;
    }
    // Asks for all the signs at once: a visible lock row, a disabled field, and a field that was
    // built with allowed false. A gate without a lock row is not locked.
    static bool locked(CostGate& gate)
    {
        auto* row = gate.findChild<QWidget*>(QStringLiteral("cost-gate-locked"));
        return row && row->isVisible() && !gate.field()->isEnabled() && !gate.field()->property("allowed").toBool();
    }
    static void unlock(CostGate& gate)
    {
        gate.findChild<QPushButton*>(QStringLiteral("cost-gate-unlock"))->click();
        // Lets events posted by the click run, so a test that expects no change does not look too
        // early.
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
    // The prompt still refuses here. The count of one shows that the button did ask, and that the
    // gate stayed locked because of the answer.
    unlock(*refused);
    EXPECT_EQ(guard.pin.asked, 1);
    EXPECT_TRUE(locked(*refused));

    guard.pin.approve = true;
    unlock(*refused);
    // Approval comes back through coroutines, so the open state is waited for instead of being
    // read straight after the click.
    ASSERT_TRUE(test::waitUntil([&] { return refused->allowed(); }));
    EXPECT_TRUE(refused->field()->isEnabled());
    // The row is gone from the widget tree once the gate opens, not just hidden.
    EXPECT_EQ(refused->findChild<QWidget*>(QStringLiteral("cost-gate-locked")), nullptr);
    // Two prompts were made by now and one was approved: the refused request leaves no override
    // entry.
    EXPECT_EQ(guard.audit.logged, 1);
    // Another gate starts locked again: the unlock was this one's.
    guard.pin.approve = false;
    // The temporary gate lives until the end of this statement, which is long enough for locked()
    // to inspect it.
    EXPECT_TRUE(locked(*gate()));

    // The prompt is set to refuse at this point, so a gate that opens owes it to the level alone.
    guard.permissions.level = Permissions::manager;
    std::unique_ptr<CostGate> manager = gate();
    EXPECT_TRUE(manager->allowed());
    EXPECT_TRUE(manager->field()->isEnabled());
    EXPECT_EQ(manager->findChild<QWidget*>(QStringLiteral("cost-gate-locked")), nullptr);
}

TEST_F(CostGateTest, AFailingCheckLeavesItLocked)
{
    guard.permissions.failing = true;
    // With the PIN set to approve, a lock that stays can only come from the failing check. An
    // exception has to count as "not allowed", both when the gate is built and when unlock is
    // pressed.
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
    // Holds the latest cost the field reported. It is declared before the fields whose callbacks
    // write to it, so it outlives them.
    PackCost last;
    PackCostField field({.baseUnit = BaseUnit::g, .onChanged = [&](const PackCost& cost) { last = cost; }});
    field.show();
    // Counted in grams, the outer is sized in grams too until another unit is picked.
    EXPECT_EQ(field.findChild<QComboBox*>(QStringLiteral("pack-unit-field"))->currentText(), "g");
    QTest::keyClicks(field.findChild<QLineEdit*>(QStringLiteral("pack-size-field")), QStringLiteral("10000"));
    // With a size but no price yet, the field may report no outer or an outer without a cost;
    // either passes.
    EXPECT_FALSE(last.pack.has_value() && last.pack->lastCost);
    QTest::keyClicks(field.findChild<QLineEdit*>(QStringLiteral("pack-price-field")), QStringLiteral("25"));
    // Stops the test here if no outer was reported, since the lines below dereference it.
    ASSERT_TRUE(last.pack);
    EXPECT_EQ(last.pack->name, "10000 g");
    EXPECT_EQ(last.pack->qtyBase, 10000);
    EXPECT_EQ(last.pack->lastCost, 25);
    EXPECT_TRUE(last.pack->defaultBuy);
    // 25 for 10000 g is 25 / 10000 = 0.0025 per g.
    EXPECT_DOUBLE_EQ(*last.unitCost, 0.0025);
    EXPECT_EQ(field.findChild<QLabel*>(QStringLiteral("pack-cost-derived"))->text(), "$0.0025 per g ($25.00 / 10000 g)");

    // Measured while the outer page is showing, to compare with the per-unit page.
    const int outerHigh = field.sizeHint().height();
    field.setMode(CostEntryMode::perUnit);
    // Changing the mode reports an empty cost, so the outer typed before does not linger with the
    // caller.
    EXPECT_EQ(last, PackCost{});
    // The short page leaves no room for the hidden outer page under it.
    EXPECT_LT(field.sizeHint().height(), outerHigh - 100);
    // A comma is read as the decimal sign: 0,004 is 0.004.
    QTest::keyClicks(field.findChild<QLineEdit*>(QStringLiteral("per-unit-cost-field")), QStringLiteral("0,004"));
    EXPECT_EQ(last.pack, std::nullopt);
    EXPECT_DOUBLE_EQ(*last.unitCost, 0.004);

    // A site that types stock prices with tax: the outer's price is stored without it.
    StockMoney withTax(true, QStringLiteral("GST"), TaxRates(15, {}));
    PackCostField taxed({.baseUnit = BaseUnit::each, .money = withTax, .onChanged = [&](const PackCost& cost) { last = cost; }});
    QTest::keyClicks(taxed.findChild<QLineEdit*>(QStringLiteral("pack-size-field")), QStringLiteral("12"));
    QTest::keyClicks(taxed.findChild<QLineEdit*>(QStringLiteral("pack-price-field")), QStringLiteral("23"));
    // The price typed includes 15% tax, so 23 / 1.15 = 20 is what the outer keeps.
    EXPECT_DOUBLE_EQ(*last.pack->lastCost, 20);
    EXPECT_EQ(last.pack->name, "12 each");
}

TEST(PackCostEntry, APriceWithTaxGivesTheOuterAndUnitCostWithout)
{
    PackCost last;
    StockMoney withTax(true, QStringLiteral("GST"), TaxRates(15, {}));
    PackCostField field({.baseUnit = BaseUnit::g, .money = withTax, .onChanged = [&](const PackCost& cost) { last = cost; }});
    // With neither an outer nor a unit cost to open on, the field starts in pack mode, and the
    // derived line holds a hint in place of a sum.
    EXPECT_EQ(field.mode(), CostEntryMode::pack);
    EXPECT_EQ(field.findChild<QLabel*>(QStringLiteral("pack-cost-derived"))->text(),
              "Enter a size and a price to get the cost per g.");
    QTest::keyClick(field.findChild<QComboBox*>(QStringLiteral("pack-unit-field")), Qt::Key_Down);  // g to kg
    QTest::keyClicks(field.findChild<QLineEdit*>(QStringLiteral("pack-size-field")), QStringLiteral("10"));
    QTest::keyClicks(field.findChild<QLineEdit*>(QStringLiteral("pack-price-field")), QStringLiteral("23.00"));
    ASSERT_TRUE(last.pack);
    // The name keeps the unit that was picked, while qtyBase is in the item's base unit: 10 kg is
    // 10 x 1000 = 10000 g.
    EXPECT_EQ(last.pack->name, "10 kg");
    EXPECT_EQ(last.pack->qtyBase, 10000);
    EXPECT_DOUBLE_EQ(*last.pack->lastCost, 20);
    EXPECT_TRUE(last.pack->defaultBuy);
    // Worked from the price without tax: 23.00 / 1.15 = 20, and 20 / 10000 = 0.002 per g. From the
    // typed price it would be 0.0023.
    EXPECT_DOUBLE_EQ(*last.unitCost, 0.002);
    // The sum shown to the user is also without tax, so it reads $20.00 and not the $23.00 in the
    // price box.
    EXPECT_EQ(field.findChild<QLabel*>(QStringLiteral("pack-cost-derived"))->text(), "$0.002 per g ($20.00 / 10000 g)");
    // The name box itself is still empty. Its placeholder is the name the reported outer took
    // above.
    EXPECT_EQ(field.findChild<QLineEdit*>(QStringLiteral("pack-name-field"))->placeholderText(), "10 kg");
    // A size of 0 is no outer and no cost.
    auto* size = field.findChild<QLineEdit*>(QStringLiteral("pack-size-field"));
    // Selecting first makes the 0 replace the text; typed at the end of "10" it would give 100.
    size->selectAll();
    QTest::keyClicks(size, QStringLiteral("0"));
    // The price box still holds 23.00, yet the whole cost is emptied, unit cost included.
    EXPECT_EQ(last, PackCost{});

    // The opening mode: typed per unit once the item's cost is more than half a percent off the outer's.
    const StockPack sack{.name = "Sack", .qtyBase = 10000, .lastCost = 20};
    // The sack works out at 20 / 10000 = 0.002 per g. A unit cost of 0.0021 is 5% away and opens
    // per unit; 0.002001 is 0.05% away and opens on the outer. An outer with no cost gives nothing
    // to compare with, so even 0.9 opens on the outer.
    const struct {
        std::optional<StockPack> pack;
        std::optional<double> unitCost;
        CostEntryMode mode;
    } openings[] = {{std::nullopt, std::nullopt, CostEntryMode::pack},
                    {std::nullopt, 0.5, CostEntryMode::perUnit},
                    {sack, 0.0021, CostEntryMode::perUnit},
                    {sack, 0.002001, CostEntryMode::pack},
                    {StockPack{.name = "Sack", .qtyBase = 10000}, 0.9, CostEntryMode::pack}};
    for (const auto& opening : openings) {
        PackCostField opened({.baseUnit = BaseUnit::g, .pack = opening.pack, .unitCost = opening.unitCost});
        // An empty unit cost is printed as -1 if the check fails.
        EXPECT_EQ(opened.mode(), opening.mode) << opening.unitCost.value_or(-1);
    }
    // A stored quantity of zero is shown as 0, not as an empty box.
    PackCostField empty({.baseUnit = BaseUnit::g, .pack = StockPack{.name = "Bag", .qtyBase = 0}});
    EXPECT_EQ(empty.findChild<QLineEdit*>(QStringLiteral("pack-size-field"))->text(), "0");
    PackCostField half({.baseUnit = BaseUnit::g, .pack = StockPack{.name = "Bag", .qtyBase = 500}});
    EXPECT_EQ(half.findChild<QLineEdit*>(QStringLiteral("pack-size-field"))->text(), "500");  // in grams, as counted
    EXPECT_EQ(half.findChild<QComboBox*>(QStringLiteral("pack-unit-field"))->currentText(), "g");
}

// Makes an enabled staff record with a single permission level. The id is the value
// currentStaffIdProvider must hold for this person to be the one on the till.
Staff staffWithPin(const char* id, const char* name, const char* pin, Permissions level)
{
    return Staff::create({.username = QString(name).toLower(),
                          .id = QString(id),
                          .timestamp = QStringLiteral("2026-03-01T09:00:00.000+13:00"),
                          .pin = QString(pin),
                          .name = QString(name),
                          .enabled = true,
                          .permissions = {level}});
}

// Wraps an object that lives elsewhere for providers that want a shared pointer. The deleter does
// nothing, so the object must outlive every copy of the pointer.
template <typename T>
std::shared_ptr<T> notOwned(T* object)
{
    return std::shared_ptr<T>(object, [](T*) {});
}

// A site that asks staff for their PIN and leaves costs to managers, with the application's own
// PIN dialog answering the gate's unlock; Sam (staff, 2580) is on the till, Mia (manager, 4821)
// can approve.
class CostGateWithPins : public testing::Test {
protected:
    test::FakeClock clock;
    // Comes before the database and the preferences because both take their file path from it
    // while the fixture is being built. Members are destroyed in reverse, so the directory also
    // goes after they are closed.
    QTemporaryDir directory;
    std::unique_ptr<DocumentDatabase> database = DocumentDatabase::open(directory.filePath("local.db"));
    DevicePreferences preferences{directory.filePath("prefs.ini")};
    std::shared_ptr<test::RecordingAudit> audit = std::make_shared<test::RecordingAudit>();
    // Declared after the clock, database, preferences and audit that its overrides refer to, so it
    // is destroyed before them.
    std::unique_ptr<ProviderContainer> container;
    // Last in the class and so destroyed first, while the container used by the gates inside it
    // still exists.
    QWidget window;

    void SetUp() override
    {
        clock.setTimeZone(QTimeZone("Pacific/Auckland"));
        // The list has to be complete before the container is made, because it is moved into it.
        std::vector<Override> overrides{
            clockProvider.overrideWithValue(notOwned<Clock>(&clock)),
            currentSiteProvider.overrideWith([](Ref&) -> QCoro::Task<std::optional<Site>> {
                Site site;
                // Sam's staff id is also "s1". The two are separate ids that happen to share a
                // text.
                site.id = "s1";
                site.accountId = "a1";
                // These two settings give the tests their case: staff have to identify themselves,
                // and editing a cost takes a manager.
                site.requireStaffAuth = true;
                site.capabilityRequirements = {{Capability::editCost, Permissions::manager}};
                co_return site;
            }),
            staffListFutureProvider.overrideWith([](Ref&) -> QCoro::Task<QList<Staff>> {
                co_return QList<Staff>{staffWithPin("s1", "Sam", "2580", Permissions::staff),
                                       staffWithPin("m1", "Mia", "4821", Permissions::manager)};
            }),
            staffLocalRepositoryProvider.overrideWithValue(std::make_shared<StaffLocalRepository>(*database, clock)),
            // Nobody answers a refetch: only the PINs of the list above count.
            staffListRefresherProvider.overrideWith([](Ref& ref) {
                // A reference to the container itself, so the site lookup below can keep using it
                // after this function has returned.
                ProviderContainer& siteOf = ref.container();
                return std::make_unique<StaffListRefresher>(
                    siteOf, StaffRemoteRepository(DecimalDocumentClient(test::localDynamoClient(QUrl("http://127.0.0.1:9"))),
                                                  [] { return QStringLiteral("none"); },
                                                  [&siteOf] { return siteOf.read(currentSiteIdProvider); }));
            }),
            pubProfileFutureProvider.overrideWith([](Ref&) -> QCoro::Task<std::optional<PubProfile>> { co_return std::nullopt; }),
            auditServiceProvider.overrideWithValue(std::static_pointer_cast<AuditService>(audit)),
            devicePreferencesProvider.overrideWithValue(notOwned(&preferences)),
        };
        // Adds the auth module's bindings to the same list, which is how the real PIN dialog comes
        // to answer the guard.
        authModule.addOverrides(overrides);
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        // Puts a signed-in user, the site and Sam on the till, in place of a login.
        container->read(currentUserIdProvider.notifier()).set(QStringLiteral("u1"));
        container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("s1"));
        container->read(currentStaffIdProvider.notifier()).set(QStringLiteral("s1"));
        // Site and staff list load through coroutines. Both are waited for, so that no test builds
        // a gate before the permission rules and PINs are there.
        ASSERT_TRUE(test::waitUntil([&] { return container->read(currentSiteProvider).hasValue(); }));
        test::runTask(settledValue(*container, staffListFutureProvider));
        window.resize(1024, 768);
        window.show();
        window.activateWindow();
    }

    // A gate around a pack cost field, as the stock screens hold one.
    CostGate* gateIn(QWidget* parent)
    {
        auto* gate = new CostGate(*container, [](bool allowed) -> QWidget* {
            return new PackCostField({.baseUnit = BaseUnit::g, .enabled = allowed});
        });
        // The parent must already have a layout. Adding the gate to it also makes the gate a child
        // of the parent, which then deletes it.
        parent->layout()->addWidget(gate);
        gate->show();
        return gate;
    }
    // Skips dialogs that are closed but still children of the window. Gives null when none is
    // showing.
    PinCodeDialog* pinDialog() const
    {
        for (PinCodeDialog* shown : window.findChildren<PinCodeDialog*>())
            if (shown->isVisible())
                return shown;
        return nullptr;
    }
    // Presses digit keys and nothing else, so the dialog is expected to act on its own once the
    // PIN is complete.
    void typePin(const QString& pin)
    {
        // The dialog opens some time after the click. Without one the assert returns before the
        // loop, where pinDialog() would be null.
        ASSERT_TRUE(test::waitUntil([&] { return pinDialog() != nullptr; }));
        for (QChar digit : pin)
            pinDialog()->findChild<QAbstractButton*>(QStringLiteral("pin-key-") + digit)->click();
    }
    // Gives an empty list when there is no lock row, so an empty result stands for an open gate.
    static QStringList lockTexts(CostGate& gate)
    {
        QStringList texts;
        if (auto* row = gate.findChild<QWidget*>(QStringLiteral("cost-gate-locked")))
            for (QLabel* label : row->findChildren<QLabel*>())
                texts.append(label->text());
        return texts;
    }
};

TEST_F(CostGateWithPins, StaffAreAskedForAManagersPinAndTheUnlockLastsAsLongAsTheGate)
{
    auto* dialog = new QWidget(&window);
    dialog->setLayout(new QVBoxLayout);
    dialog->show();
    CostGate* gate = gateIn(dialog);
    // A second gate in the same dialog, to show that an unlock is not shared between neighbours.
    CostGate* other = gateIn(dialog);
    EXPECT_FALSE(gate->allowed());
    EXPECT_TRUE(lockTexts(*gate).contains(QStringLiteral("Costs are set by a manager here.")));
    // The refusal reaches the inner boxes: the field was built with enabled false, and its size
    // box takes no typing.
    EXPECT_FALSE(gate->field()->findChild<QLineEdit*>(QStringLiteral("pack-size-field"))->isEnabled());
    // A locked gate does not ask for a PIN by itself, only after its button is pressed.
    EXPECT_EQ(pinDialog(), nullptr);

    gate->findChild<QPushButton*>(QStringLiteral("cost-gate-unlock"))->click();
    typePin(QStringLiteral("4821"));
    ASSERT_TRUE(test::waitUntil([&] { return gate->allowed(); }));
    EXPECT_TRUE(gate->field()->findChild<QLineEdit*>(QStringLiteral("pack-size-field"))->isEnabled());
    EXPECT_EQ(gate->findChild<QWidget*>(QStringLiteral("cost-gate-locked")), nullptr);
    // The approval opened this gate only, and did not sign Mia in.
    EXPECT_FALSE(other->allowed());
    // Mia's PIN approved the action, but the person on the till is still Sam.
    EXPECT_EQ(container->read(currentStaffIdProvider), "s1");
    // Other events may be recorded along the way, so the list is searched for an override instead
    // of being compared whole.
    bool overridden = false;
    for (const test::RecordedEvent& event : audit->events)
        overridden = overridden || event.action == AuditAction::permissionOverride;
    EXPECT_TRUE(overridden);

    // Closed and opened again: locked again.
    delete dialog;
    // Deleting the dialog took both gates with it as its children, so gate and other must not be
    // used from here on.
    auto* again = new QWidget(&window);
    again->setLayout(new QVBoxLayout);
    again->show();
    EXPECT_FALSE(gateIn(again)->allowed());

    // A manager on the till edits costs without a lock.
    container->read(currentStaffIdProvider.notifier()).set(QStringLiteral("m1"));
    // The guard follows the change of staff with a delay. Waiting here means the gate below is
    // built from Mia's permissions and not from Sam's.
    ASSERT_TRUE(test::waitUntil([&] { return container->read(permissionGuardProvider).canNow(Capability::editCost); }));
    CostGate* manager = gateIn(again);
    EXPECT_TRUE(manager->allowed());
    EXPECT_TRUE(lockTexts(*manager).isEmpty());
}

// The picker and the new stock item dialog over the account's real stock item repository, on a
// device whose network is away: a save is kept locally and queued.
class NewStockItems : public testing::Test {
protected:
    // Comes before the till, whose setup lambda puts this guard's binding among the overrides.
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
        // Costs are open to start with; a test that wants them locked lowers the level before it
        // makes its dialog.
        guard.permissions.level = Permissions::manager;
        root.resize(900, 800);
        root.show();
    }
    // Waits for a dialog of type T under root to be visible. It finds the first such child, so a
    // test should have one of a type at a time. The check inside cannot be an ASSERT, which needs
    // a void function, so callers test the result for null before using it.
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
    // A QCoro task starts running as soon as it is called, so the picker opens from here. The task
    // stays pending while the test works the dialogs, and runTask() collects its answer at the
    // end.
    QCoro::Task<std::optional<StockItem>> picking = pickStockItem(*till.container, &root, {});
    StockItemPickerDialog* picker = shown<StockItemPickerDialog>();
    ASSERT_NE(picker, nullptr);
    EXPECT_NE(picker->findChild<QLabel*>(QStringLiteral("ingredient-picker-none")), nullptr);
    // The spaces around the name are there to be trimmed: neither the tile nor the name box of the
    // new dialog shows them.
    QTest::keyClicks(picker->search(), QStringLiteral(" Oat Milk "));
    auto* tile = picker->findChild<QPushButton*>(QStringLiteral("ingredient-picker-new"));
    EXPECT_EQ(tile->text(), "New ingredient \"Oat Milk\"...");
    tile->click();
    NewStockItemDialog* dialog = shown<NewStockItemDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->nameBox()->text(), "Oat Milk");
    dialog->findChild<QPushButton*>(QStringLiteral("new-ingredient-create"))->click();
    // The task ends because the picker closes itself with the new item; nothing in the test closes
    // it.
    const std::optional<StockItem> made = test::runTask(std::move(picking));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->name, "Oat Milk");
    EXPECT_EQ(made->id.size(), 14);
    // Only a name was entered, so the rest stays at its defaults: counted each, with no outer,
    // cost, category or site settings.
    EXPECT_EQ(made->baseUnit, BaseUnit::each);
    EXPECT_TRUE(made->packs.isEmpty());
    EXPECT_FALSE(made->typedCost.has_value());
    EXPECT_FALSE(made->category.has_value());
    EXPECT_TRUE(made->siteSettings.isEmpty());
    // The item handed back equals the one read from the local store, so the caller does not hold a
    // version that differs from what was saved.
    EXPECT_EQ(till.localItems().fetchOne(QStringLiteral("acc"), made->id), made);
    const QList<SyncEvent> queued = till.log->getPending();
    // With the network away, one save queues exactly one create, carrying the new item's id.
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
    // This save queues an event of its own, which is the one still counted at the end.
    test::runTask(till.items().save(cheese));

    QCoro::Task<std::optional<StockItem>> picking = pickStockItem(*till.container, &root, {cheese});
    StockItemPickerDialog* picker = shown<StockItemPickerDialog>();
    ASSERT_NE(picker, nullptr);
    // Nothing was typed in the search box, so the new item dialog opens without a name.
    picker->findChild<QPushButton*>(QStringLiteral("ingredient-picker-new"))->click();
    NewStockItemDialog* dialog = shown<NewStockItemDialog>();
    ASSERT_NE(dialog, nullptr);
    // Create checks the name first.
    dialog->findChild<QPushButton*>(QStringLiteral("new-ingredient-create"))->click();
    // Create with an empty name leaves the dialog open for the user to finish.
    EXPECT_TRUE(dialog->isVisible());
    QTest::keyClicks(dialog->nameBox(), QStringLiteral("Brie"));
    // An outer whose barcode Cheddar's case carries: the save is refused.
    QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("pack-size-field")), QStringLiteral("6"));
    // Typed in lower case against the stored CASE-9: barcodes that differ only in case count as
    // the same.
    QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("pack-barcode-field")), QStringLiteral("case-9"));
    dialog->findChild<QPushButton*>(QStringLiteral("new-ingredient-create"))->click();
    QApplication::processEvents();
    // The dialog may be deleted or merely hidden. The lookup comes first, so the pointer is not
    // touched once no such dialog is left under root.
    ASSERT_TRUE(test::waitUntil([&] { return !root.findChild<NewStockItemDialog*>() || !dialog->isVisible(); }));
    // Gives a wrongly closing picker time to do so before the checks that it stayed open.
    QTest::qWait(50);
    EXPECT_TRUE(picker->isVisible());
    EXPECT_FALSE(picker->picked().has_value());
    // Cheddar alone is stored and its create alone is queued: the refused Brie left neither a
    // record nor an event.
    EXPECT_EQ(test::runTask(till.items().fetchAll()).size(), 1);
    EXPECT_EQ(till.pending(), 1);
    // The task waits for the picker, so it has to be closed by hand before runTask() can finish. A
    // rejected picker gives no item.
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
    // The 24 and the 12 were typed for an item counted each. The change of unit drops both,
    // because the same 24 would otherwise be read as grams.
    dialog.setBaseUnit(BaseUnit::g);
    EXPECT_EQ(dialog.costField()->findChild<QComboBox*>(QStringLiteral("pack-unit-field"))->currentText(), "g");
    // A category made of spaces counts as none, so no blank category is saved.
    QTest::keyClicks(dialog.categoryBox(), QStringLiteral("   "));
    dialog.create();
    ASSERT_TRUE(dialog.result());
    EXPECT_EQ(dialog.result()->baseUnit, BaseUnit::g);
    EXPECT_TRUE(dialog.result()->packs.isEmpty());
    EXPECT_FALSE(dialog.result()->typedCost.has_value());
    EXPECT_FALSE(dialog.result()->category.has_value());

    // Staff who may not set costs see the entry locked.
    guard.permissions.level = Permissions::staff;
    // A fresh dialog is made after the level drops, because the first one was built while costs
    // were open.
    NewStockItemDialog locked(*till.container, QStringLiteral("Sugar"), std::nullopt, &root);
    ASSERT_NE(locked.costField(), nullptr);
    EXPECT_FALSE(locked.costField()->isEnabled());
}

TEST(StockItemPicker, FindsByNameInAnyCaseSortedByName)
{
    // Sets only the id and the name, the two values this test looks at.
    const auto item = [](const char* id, const char* name) {
        StockItem made;
        made.id = QString::fromLatin1(id);
        made.name = QString::fromLatin1(name);
        return made;
    };
    QWidget root;
    // The items go in as Oat milk, Milk, Beans, which is not name order, so the sorted result
    // below cannot come from the input order.
    StockItemPickerDialog picker({item("oat", "Oat milk"), item("milk", "Milk"), item("beans", "Beans")}, {}, &root);
    const auto row = [&](const char* id) {
        return picker.findChild<QPushButton*>(QStringLiteral("ingredient-picker-item-") + id);
    };
    // Kept to compare pointers later: the same button must still stand for Milk after the list has
    // been narrowed and cleared.
    QPushButton* milk = row("milk");
    QTest::keyClicks(picker.search(), QStringLiteral("MILK"));
    QStringList names;
    for (const StockItem& shown : picker.shown())
        names.append(shown.name);
    EXPECT_EQ(names, (QStringList{"Milk", "Oat milk"}));
    // Each letter narrows the same rows: the others step aside, and come back when it is cleared.
    EXPECT_TRUE(row("beans")->isHidden());
    EXPECT_EQ(row("milk"), milk);
    // The picker itself is never shown here, so isVisible() would be false for every row.
    // isHidden() tells whether a row was hidden explicitly.
    EXPECT_FALSE(milk->isHidden());
    // Added to what is already in the box, giving "MILKx", which matches no name and brings up the
    // empty notice.
    QTest::keyClicks(picker.search(), QStringLiteral("x"));
    EXPECT_TRUE(milk->isHidden());
    EXPECT_FALSE(picker.findChild<QLabel*>(QStringLiteral("ingredient-picker-none"))->isHidden());
    picker.search()->clear();
    EXPECT_FALSE(row("beans")->isHidden());
    EXPECT_EQ(row("milk"), milk);
    EXPECT_TRUE(picker.findChild<QLabel*>(QStringLiteral("ingredient-picker-none"))->isHidden());
    QTest::keyClicks(picker.search(), QStringLiteral("MILK"));
    // The object name ends in the item's id, and the click picks the item with that id.
    picker.findChild<QPushButton*>(QStringLiteral("ingredient-picker-item-milk"))->click();
    EXPECT_EQ(picker.picked()->id, "milk");
}

// The parameters are the preset's name, whether it is dark, and the width of the window in pixels.
class CostGateLooks : public CostGateWithPins, public testing::WithParamInterface<std::tuple<const char*, bool, int>> {};

TEST_P(CostGateLooks, ALockedGateOverAPackCostField)
{
    const auto [preset, dark, width] = GetParam();
    ThemeController theme;
    const PosTokensPtr tokens = presetFor(QString::fromLatin1(preset), dark).tokens();
    // Installed before any widget is made, so they are all built under the theme being pictured.
    theme.install(buildPosTheme(tokens));
    QWidget root;
    root.setObjectName(QStringLiteral("test-root"));
    root.setAttribute(Qt::WA_StyledBackground);
    // The selector names the root alone, so the background colour is not passed on to the widgets
    // inside it.
    root.setStyleSheet(QStringLiteral("#test-root { background: %1; }").arg(tokens->surface.name()));
    // Made before gateIn(), which adds the gate to the layout of its parent.
    auto* column = new QVBoxLayout(&root);
    column->setContentsMargins(16, 16, 16, 16);
    CostGate* gate = gateIn(&root);
    // Takes up the spare height, so the gate keeps to the top of the 560 pixels.
    column->addStretch(1);
    root.resize(width, 560);
    root.show();
    QApplication::processEvents();
    EXPECT_EQ(lockTexts(*gate), QStringList{QStringLiteral("Costs are set by a manager here.")});
    // No visible widget may reach past the right edge. At width 480, one that starts at 300 and is
    // 200 wide ends at 500 and fails.
    for (QWidget* widget : root.findChildren<QWidget*>())
        if (widget->isVisibleTo(&root))
            EXPECT_LE(widget->mapTo(&root, QPoint(widget->width(), 0)).x(), width) << widget->objectName().toStdString();
    // The image name carries preset and width, such as cost_gate_locked_paper_480. Dark is left
    // out because each preset is used here with one setting of it.
    test::expectScreenshot(root, QStringLiteral("cost_gate_locked_%1_%2").arg(QLatin1String(preset)).arg(width));
}

INSTANTIATE_TEST_SUITE_P(Presets, CostGateLooks,
                         testing::Values(std::tuple{"paper", false, 1280}, std::tuple{"paper", false, 480},
                                         std::tuple{"dusk", true, 1280}, std::tuple{"dusk", true, 480}),
                         [](const auto& info) {
                             // Gives names such as dusk_1280. They must differ from each other, so
                             // a preset and width listed again with the other dark setting would
                             // clash.
                             return std::string(std::get<0>(info.param)) + "_" + std::to_string(std::get<2>(info.param));
                         });

}  // namespace
}  // namespace brelvo
