/*
 * Tests how a tapped menu entry turns into navigation, first as a table of cases for
 * navigationStepFor, then by running activateMenuItem through a PermissionGuard. The guard gets
 * its facts from a fake staff context and its approvals from a fake PIN prompt, and a recording
 * navigator writes down each call as a string. A test sets these fakes first, activates one entry,
 * then reads the recorded calls, the levels asked for and the elevation held.
 */
#include "layout/app_menu_activation.h"

#include "core/permissions/permission_guard.h"
#include "recording_navigator.h"
#include "run_task.h"

#include <gtest/gtest.h>

namespace brelvo {
namespace {

using Kind = MenuNavigationStep::Kind;

// The step's last value is the home route of the home subtree, not of the target: "home" for a
// sales site and "foodSafety" for a food safety site, whichever page is opened.
struct StepCase {
    const char* target;
    Subtree home;
    Subtree group;
    const char* shown;
    MenuNavigationStep step;
};

class NavigationStep : public testing::TestWithParam<StepCase> {};

TEST_P(NavigationStep, KeepsTheSiteHomeBeneathPagesOfTheOtherSubtree)
{
    const StepCase& c = GetParam();
    EXPECT_EQ(navigationStepFor(c.target, c.home, c.group, c.shown), c.step);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, NavigationStep,
    testing::Values(
        // The entry of the page already showing only closes the menu.
        StepCase{"customers", Subtree::sales, Subtree::sales, "customers", {Kind::closeMenu, "customers", "home"}},
        StepCase{"home", Subtree::sales, Subtree::sales, "customers", {Kind::goHome, "home", "home"}},
        StepCase{"customers", Subtree::sales, Subtree::sales, "home", {Kind::goTarget, "customers", "home"}},
        // Inventory lies outside the till's subtree: the stock page opens over the till.
        StepCase{"inventoryStock", Subtree::sales, Subtree::foodSafety, "home",
                 {Kind::goHomeThenPush, "inventoryStock", "home"}},
        StepCase{"customers", Subtree::foodSafety, Subtree::sales, "foodSafety",
                 {Kind::goHomeThenPush, "customers", "foodSafety"}},
        StepCase{"foodSafetyForms", Subtree::sales, Subtree::foodSafety, "home",
                 {Kind::goHomeThenPush, "foodSafetyForms", "home"}},
        StepCase{"foodSafety", Subtree::foodSafety, Subtree::foodSafety, "customers",
                 {Kind::goHome, "foodSafety", "foodSafety"}}));

using test::RecordingNavigator;

// Sam is signed in by default with the staff level, while both listed capabilities need a manager,
// so a guarded entry leads to the PIN prompt unless a test signs in Mia.
struct StaffContext : PermissionContext {
    PermissionService service{Permissions::staff, true, false,
                              {{Capability::viewReports, Permissions::manager},
                               {Capability::openSettings, Permissions::manager}}};
    // Read at each currentStaffId() call, so a test can change who is signed in after the guard
    // was built.
    std::optional<QString> staffId = QString("s1");
    QList<StaffEntry> staff{{"s1", "Sam", true, true, {Permissions::staff}},
                            {"m1", "Mia", true, true, {Permissions::manager}}};

    PermissionService permissionService() const override { return service; }
    std::optional<QString> currentStaffId() const override { return staffId; }
    QList<StaffEntry> staffList() const override { return staff; }
};

// Answers at once in place of a person at the PIN prompt. It records the level, runs the test's
// hook and only then names Mia as approver, so whatever the hook changes is in place before the
// guard hears of the approval.
struct ManagerPin : OverridePinPrompt {
    bool approve = true;
    QList<Permissions> asked;
    StaffEntry manager{"m1", "Mia", true, true, {Permissions::manager}};
    std::function<void()> whileAsking;

    QCoro::Task<bool> requestApproval(Permissions minimumLevel,
                                      std::function<void(const StaffEntry&)> onApprover) override
    {
        asked << minimumLevel;
        // Most tests set no hook, and calling an empty std::function would throw.
        if (whileAsking)
            whileAsking();
        if (approve)
            onApprover(manager);
        co_return approve;
    }
};

// The guard is built from context, pin, audit and elevation, so these must stay declared above it:
// members are constructed in the order of their declaration.
class Activation : public testing::Test {
protected:
    StaffContext context;
    ManagerPin pin;
    test::NoAudit audit;
    ElevatedAccessHolder elevation;
    PermissionGuard guard{context, pin, audit, elevation};
    RecordingNavigator navigator;
    QList<MenuGroup> groups = menuGroups({});

    // The reference points into groups, so it holds only until groups is assigned again. An
    // unknown pair throws, which fails the test at the lookup.
    const MenuItem& entry(const QString& groupId, const QString& label)
    {
        for (const MenuGroup& g : groups) {
            for (const MenuItem& i : g.items) {
                if (g.id == groupId && i.label == label)
                    return i;
            }
        }
        throw std::out_of_range(label.toStdString());
    }

    // The home subtree is fixed to sales here. The group's own subtree is not read from groups, so
    // a caller activating an inventory entry has to pass foodSafety itself.
    void activate(const QString& groupId, const QString& label, Subtree groupSubtree = Subtree::sales)
    {
        test::runTask(activateMenuItem(entry(groupId, label), Subtree::sales, groupSubtree, navigator, guard));
    }
};

// Each approval must leave an elevation for the entry's own area. Reports and Setup carry no
// guardPrefix of their own, as the menu contents tests show, yet their elevations still get
// "/reports" and "/settings".
TEST_F(Activation, AStaffMemberBelowTheCapabilityIsAskedForAnOverrideOpeningTheEntrysPrefix)
{
    struct Case {
        const char* label;
        const char* prefix;
        const char* route;
    };
    for (const Case& c : {Case{"Bookkeeping", "/accounting", "accounting"}, Case{"Reports", "/reports", "reports"},
                          Case{"Setup", "/settings", "settingsSales"}}) {
        navigator.calls.clear();
        pin.asked.clear();
        // Dropped between cases so that the elevation checked below can only come from this one.
        elevation.clear();
        activate("sales", c.label);
        EXPECT_EQ(pin.asked, QList<Permissions>{Permissions::manager}) << c.label;
        // An assertion rather than an expectation, because the next lines dereference the
        // elevation.
        ASSERT_TRUE(elevation.current()) << c.label;
        EXPECT_EQ(elevation.current()->pathPrefix, c.prefix);
        EXPECT_EQ(elevation.current()->level, Permissions::manager);
        EXPECT_EQ(navigator.calls, (QStringList{"homeMenu:open", QString("go:") + c.route})) << c.label;
    }
}

TEST_F(Activation, ARefusedOverrideNavigatesNowhereAndLeavesTheMenuOpen)
{
    pin.approve = false;
    activate("sales", "Bookkeeping");
    EXPECT_TRUE(navigator.calls.isEmpty());
    EXPECT_FALSE(elevation.current());
}

// The prompt still approves here, and the recorded level proves it was reached, so the empty call
// list comes from the lost router and not from a refusal.
TEST_F(Activation, AnOverrideGrantedAfterTheRouterWasReplacedNavigatesNowhere)
{
    pin.whileAsking = [this] { navigator.routerShown = false; };
    activate("sales", "Reports");
    EXPECT_EQ(pin.asked, QList<Permissions>{Permissions::manager});
    EXPECT_TRUE(navigator.calls.isEmpty());
}

TEST_F(Activation, AManagerOpensGuardedEntriesWithoutBeingAsked)
{
    context.staffId = "m1";
    activate("sales", "Reports");
    EXPECT_TRUE(pin.asked.isEmpty());
    EXPECT_EQ(navigator.calls, (QStringList{"homeMenu:open", "go:reports"}));
}

TEST_F(Activation, TheEntryOfThePageShowingOnlyClosesTheMenu)
{
    navigator.shown = "customers";
    activate("sales", "Customers");
    EXPECT_EQ(navigator.calls, QStringList{"close"});
}

// Stock takes two moves, home and then a push, so the till stays beneath it. Sell is the home
// entry, so from the stock page it goes home with the home menu closed.
TEST_F(Activation, StockFromTheTillOpensOverTheTillAndSellClosesTheHomeMenu)
{
    activate("inventory", "Stock", Subtree::foodSafety);
    EXPECT_EQ(navigator.calls, (QStringList{"homeMenu:open", "go:home", "push:inventoryStock"}));
    navigator.calls.clear();
    navigator.shown = "inventoryStock";
    activate("sales", "Sell");
    EXPECT_EQ(navigator.calls, (QStringList{"homeMenu:closed", "go:home"}));
}

TEST_F(Activation, ActionEntriesRunTheirActionAndNothingElse)
{
    // "Switch site" exists only with several sites, so the groups are rebuilt before the lookup,
    // which would otherwise throw.
    groups = menuGroups({.multipleSites = true});
    activate("account", "Switch site");
    activate("account", "Sign out");
    EXPECT_EQ(navigator.calls, (QStringList{"action:switchSite", "action:signOut"}));
    EXPECT_TRUE(pin.asked.isEmpty());
}

}  // namespace
}  // namespace brelvo
