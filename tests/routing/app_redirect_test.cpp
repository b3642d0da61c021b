/*
 * Drives the app's router through its redirect and checks where each navigation ends. A World
 * holds two sets of facts: the captured ones are handed over when the router is built, while the
 * fresh ones sit in a TestGate that is read again as navigations happen, so a test can change them
 * midway. Tables cover single moves and Back presses; the other tests follow one router through
 * several steps, where order matters because a navigation may use up a PIN skip, drop an elevation
 * or be held until the staff record has loaded.
 */
#include "routing/app_route_table.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// Stands in for the app's live state. The router works on this very object, so it must outlive the
// router; each test declares it first for that reason.
class TestGate : public GateState {
public:
    // Public so that a test can change it between navigations and see what the redirect cleared.
    RedirectFresh fresh;
    RedirectFresh read() const override { return fresh; }
    // Writes to the same state that read() returns, so a used skip is gone at the next navigation.
    void clearSkipPinOnce() override { fresh.skipPinOnce = false; }
    void clearElevation() override { fresh.elevation.reset(); }
};

// Gives each capability an explicit entry, so the gate tests do not rest on the defaults that
// apply to a missing one.
CapabilityRequirements recommendedRequirements()
{
    CapabilityRequirements requirements;
    for (Capability capability : kAllCapabilities)
        requirements[capability] = recommendedLevel(capability);
    return requirements;
}

// A signed-in user at a loaded till site that locks nothing to a staff member.
struct World {
    // A user and a site are chosen, and the user is no operator and the site no food-safety home.
    RedirectCaptured captured{"u1", "s1", false, false};
    RedirectFresh fresh{GateSite{}, std::nullopt, false, false, std::nullopt, PermissionService{}};

    // These helpers change the object and return a reference to it, so a chain begun on a
    // temporary has to be copied within the same statement, as the table rows and the "World world
    // =" lines do.
    World& signedOut() { captured.userId.reset(); captured.siteId.reset(); return *this; }
    World& noSite() { captured.siteId.reset(); fresh.site.reset(); return *this; }
    // Keeps the captured site id: the site is chosen, but its record is not there yet. noSite()
    // drops both.
    World& loadingSite() { fresh.site.reset(); return *this; }
    // The food-safety flag exists in both sets of facts and is set in both, so they agree. The
    // operator flag below is treated alike.
    World& foodSafetySite() { captured.foodSafetyHome = true; fresh.site->foodSafetyHome = true; return *this; }
    World& pickStaff() { fresh.site->pickStaff = true; return *this; }
    World& selfOrdering() { fresh.site->selfOrder = true; return *this; }
    World& operatorUser() { captured.isOperator = true; fresh.permissions.isAdmin = true; return *this; }
    // A PIN site with the recommended levels and a current staff member at `level`.
    World& staffAt(Permissions level)
    {
        // The gates need all of these together: a site that asks for staff, someone selected,
        // enforcement on, and a level to compare with the requirements.
        fresh.site->requireStaffAuth = true;
        fresh.staffId = "st1";
        fresh.permissions.enforced = true;
        fresh.permissions.level = level;
        fresh.permissions.requirements = recommendedRequirements();
        return *this;
    }
};

// One navigation from a given world. Several rows share a label, which is why PrintTo adds the
// location.
struct RedirectCase {
    const char* label;
    World world;
    const char* location;
    const char* expected;
};

void PrintTo(const RedirectCase& c, std::ostream* out)
{
    *out << c.label << ": " << c.location;
}

class RedirectCases : public testing::TestWithParam<RedirectCase> {};

TEST_P(RedirectCases, SendTheLocationWhereTheRulesSay)
{
    TestGate gate;
    // Set before the router is built, because building it already runs the redirect for the start
    // location.
    gate.fresh = GetParam().world.fresh;
    auto router = buildAppRouter(GetParam().world.captured, gate);
    router->go(GetParam().location);
    EXPECT_EQ(router->location(), GetParam().expected);
}

// A refusal leads to the site's home, which is "/" or, for a food-safety site, "/food-safety".
// While the site is loading, "/online/campaigns" stays open, as it is not yet known whether
// self-ordering is off. An operator passes staff selection, and on "/selectStaff?from=%2Fcart"
// goes straight on to "/cart", or to "/" when there is no from.
INSTANTIATE_TEST_SUITE_P(AppRedirect, RedirectCases, testing::Values(
    RedirectCase{"signed out", World().signedOut(), "/cart", "/welcome"},
    RedirectCase{"signed out", World().signedOut(), "/reset-password-otp?identifier=a", "/reset-password-otp?identifier=a"},
    RedirectCase{"signed out", World().signedOut(), "/link", "/link"},
    RedirectCase{"signed out", World().signedOut(), "/admin", "/welcome"},
    RedirectCase{"no site", World().noSite(), "/reports", "/selectSite"},
    RedirectCase{"no site, operator", World().noSite().operatorUser(), "/admin/users", "/admin/users"},
    RedirectCase{"no site, not an operator", World().noSite(), "/admin/users", "/selectSite"},
    RedirectCase{"site, not an operator", World(), "/admin", "/"},
    RedirectCase{"site", World(), "/signIn", "/"},
    RedirectCase{"self-ordering off", World(), "/online/campaigns", "/"},
    RedirectCase{"self-ordering off", World(), "/online", "/"},
    RedirectCase{"self-ordering off", World(), "/online/setup", "/online/setup"},
    RedirectCase{"self-ordering off, food safety", World().foodSafetySite(), "/online/payments", "/food-safety"},
    RedirectCase{"self-ordering on", World().selfOrdering(), "/online/campaigns", "/online/campaigns"},
    RedirectCase{"site loading", World().loadingSite(), "/online/campaigns", "/online/campaigns"},
    RedirectCase{"site", World(), "/welcome", "/welcome"},
    RedirectCase{"food-safety site", World().foodSafetySite(), "/", "/food-safety"},
    RedirectCase{"food-safety site", World().foodSafetySite(), "/sell", "/sell"},
    RedirectCase{"food-safety site, gate refused", World().foodSafetySite().staffAt(Permissions::staff), "/reports", "/food-safety"},
    RedirectCase{"pick staff", World().pickStaff(), "/customers", "/selectStaff?from=%2Fcustomers"},
    RedirectCase{"pick staff, site loading", World().noSite().pickStaff(), "/customers", "/selectSite"},
    RedirectCase{"pick staff, operator", World().pickStaff().operatorUser(), "/customers", "/customers"},
    RedirectCase{"pick staff, operator", World().pickStaff().operatorUser(), "/selectStaff?from=%2Fcart", "/cart"},
    RedirectCase{"pick staff, operator", World().pickStaff().operatorUser(), "/selectStaff", "/"},
    RedirectCase{"staff below the gate", World().staffAt(Permissions::staff), "/reports/summary", "/"},
    RedirectCase{"manager at the gate", World().staffAt(Permissions::manager), "/reports/summary", "/reports/summary"},
    RedirectCase{"no PIN rules", World(), "/settings/users", "/settings/users"}));

TEST(AppRedirect, StaffSelectionCarriesTheWholeLocationInFrom)
{
    TestGate gate;
    World world = World().pickStaff();
    gate.fresh = world.fresh;
    auto router = buildAppRouter(world.captured, gate);
    // No go() has run yet: the start location "/" has itself been redirected, and its slash is
    // encoded as %2F.
    EXPECT_EQ(router->location(), "/selectStaff?from=%2F");

    // The location has its own "&" and an encoded one. Unless from is encoded as a whole, it would
    // end at "filter=open"; decoded once too often, "a%26b" would become "a&b".
    router->go("/cart?filter=open&x=a%26b");
    ASSERT_EQ(router->topPage()->state.name, "selectStaff");
    EXPECT_EQ(router->topPage()->screen.arguments.value("from"), "/cart?filter=open&x=a%26b");
}

TEST(AppRedirect, SkipPinOncePassesTheStaffRuleForOneNavigation)
{
    TestGate gate;
    World world = World().pickStaff();
    gate.fresh = world.fresh;
    auto router = buildAppRouter(world.captured, gate);
    // Set after building, so that the navigation to the start location cannot use it up.
    gate.fresh.skipPinOnce = true;
    router->go("/settings/users");
    EXPECT_EQ(router->location(), "/settings/users");
    EXPECT_FALSE(gate.fresh.skipPinOnce);
    // The flag is spent, so the staff rule applies again although nothing else has changed.
    router->go("/customers");
    EXPECT_EQ(router->location(), "/selectStaff?from=%2Fcustomers");
}

TEST(AppRedirect, AnElevationOpensItsPrefixUntilANavigationLeavesIt)
{
    TestGate gate;
    World world = World().staffAt(Permissions::staff);
    gate.fresh = world.fresh;
    auto router = buildAppRouter(world.captured, gate);
    // The staff member stays at staff level; only the elevation reaches the manager level that
    // reports need.
    gate.fresh.elevation = ElevatedAccess{"/reports", Permissions::manager};

    router->go("/reports/summary");
    EXPECT_EQ(router->location(), "/reports/summary");
    // Still under "/reports", so the elevation is kept. "/customers" then leaves the prefix and
    // clears it, and "/reports" is refused again.
    router->go("/reports/daily");
    EXPECT_EQ(router->location(), "/reports/daily");
    EXPECT_TRUE(gate.fresh.elevation);
    router->go("/customers");
    EXPECT_FALSE(gate.fresh.elevation);
    router->go("/reports");
    EXPECT_EQ(router->location(), "/");

    // Too low for the gate it would open: refused, and dropped as soon as it leaves the prefix.
    gate.fresh.elevation = ElevatedAccess{"/settings", Permissions::manager};
    // The prefix fits, but settings need admin and the elevation gives only manager, so the
    // redirect goes home.
    router->go("/settings/general");
    EXPECT_EQ(router->location(), "/");
}

// Both the location before Back and the one after it are given, since the redirect may change
// either.
struct BackCase {
    const char* label;
    World world;
    const char* location;
    const char* shownBeforeBack;
    const char* afterBack;
};

void PrintTo(const BackCase& c, std::ostream* out)
{
    *out << c.label << ": " << c.location;
}

class BackCases : public testing::TestWithParam<BackCase> {};

// The till lies beneath every page of the root group, the gates' pages included.
TEST_P(BackCases, AreDecidedByTheRedirectAndAGateKeepsItsOwnPage)
{
    const BackCase& c = GetParam();
    TestGate gate;
    gate.fresh = c.world.fresh;
    auto router = buildAppRouter(c.world.captured, gate);
    router->go(c.location);
    // These two are asserts because pressing Back means nothing if the starting page is wrong or
    // cannot be left.
    ASSERT_EQ(router->location(), c.shownBeforeBack);
    ASSERT_TRUE(router->canPop());
    // The key tells whether the page is the same one; the location alone would look the same if
    // the page had been replaced by a copy.
    const QString keyBefore = router->topPage()->key;
    router->pop();
    EXPECT_EQ(router->location(), c.afterBack);
    // One side is made a QString so that the text is compared; two const char pointers would
    // compare addresses.
    if (QString(c.afterBack) == c.shownBeforeBack) {
        EXPECT_EQ(router->topPage()->key, keyBefore) << "the gate's page is built anew";
    }
}

// Back from "/welcome" aims at "/", which the redirect turns into "/welcome" again, so the page
// stays. In the staff row from remains "%2Fcustomers" and does not become "%2F", so choosing
// someone after a Back press still leads to the page first asked for.
INSTANTIATE_TEST_SUITE_P(AppRedirect, BackCases, testing::Values(
    BackCase{"signed out", World().signedOut(), "/welcome", "/welcome", "/welcome"},
    BackCase{"signed out", World().signedOut(), "/reset-password-otp?identifier=a",
             "/reset-password-otp?identifier=a", "/welcome"},
    BackCase{"no site", World().noSite(), "/selectSite", "/selectSite", "/selectSite"},
    BackCase{"pick staff", World().pickStaff(), "/customers", "/selectStaff?from=%2Fcustomers",
             "/selectStaff?from=%2Fcustomers"},
    BackCase{"food-safety site", World().foodSafetySite(), "/customers", "/customers", "/food-safety"},
    BackCase{"till site", World(), "/customers/customers/c1", "/customers/customers/c1", "/customers"}));

TEST(AppRedirect, BackMeetsTheRulesOfTheMomentItIsPressed)
{
    TestGate gate;
    World world = World().staffAt(Permissions::admin);
    gate.fresh = world.fresh;
    auto router = buildAppRouter(world.captured, gate);

    // The staff member signed out (the till fell idle) while the page was open.
    router->go("/accounting/settings");
    // Changed while the page is open: nothing moves until Back is pressed, and then "/accounting"
    // is checked against the new state and becomes the from of the staff selection.
    gate.fresh.staffId.reset();
    router->pop();
    EXPECT_EQ(router->location(), "/selectStaff?from=%2Faccounting");

    // An override's access lasts while Back stays under its prefix (the account codes need the
    // settings level, an admin's).
    gate.fresh = world.fresh;
    // Staff level alone would open neither accounting page, so the elevation has to carry both the
    // go and the first Back.
    gate.fresh.permissions.level = Permissions::staff;
    gate.fresh.elevation = ElevatedAccess{"/accounting", Permissions::admin};
    router->go("/accounting/settings");
    router->pop();
    EXPECT_EQ(router->location(), "/accounting");
    EXPECT_TRUE(gate.fresh.elevation);
    // The second Back aims at "/", outside the prefix, which ends the elevation.
    router->pop();
    EXPECT_EQ(router->location(), "/");
    EXPECT_FALSE(gate.fresh.elevation);
}

// The account codes are a setting like any other, and the audit history a report.
TEST(AppRedirect, AccountCodesNeedTheSettingsLevelAndTheAuditHistoryTheReportsLevel)
{
    // "/accounting/settings" also lies under "/accounting", so the more specific entry has to win;
    // otherwise a manager could open the account codes.
    EXPECT_EQ(routeGateFor("/accounting/settings"), Capability::openSettings);
    EXPECT_EQ(routeGateFor("/accounting"), Capability::viewReports);
    EXPECT_EQ(routeGateFor("/notifications"), Capability::viewReports);
    EXPECT_EQ(routeGateFor("/pos"), std::nullopt);
}

class BackHeldWhileLoading : public testing::TestWithParam<std::pair<Permissions, const char*>> {};

TEST_P(BackHeldWhileLoading, WaitsForTheStaffRecordThenTheGateDecides)
{
    TestGate gate;
    World world = World().staffAt(Permissions::admin);
    gate.fresh = world.fresh;
    auto router = buildAppRouter(world.captured, gate);
    router->go("/accounting/settings");
    // No level and a loading record together mean "not known yet". The page was opened as admin,
    // before this.
    gate.fresh.permissions.level.reset();
    gate.fresh.staffRecordLoading = true;

    router->pop();
    // Back is neither refused nor carried out: the page stays and the target waits in
    // heldLocation().
    EXPECT_EQ(router->location(), "/accounting/settings");
    EXPECT_EQ(router->heldLocation(), "/accounting");

    gate.fresh.staffRecordLoading = false;
    gate.fresh.permissions.level = GetParam().first;
    // Resuming runs the redirect on the held target with the level now known: staff fails the
    // reports gate and goes home, admin reaches "/accounting". Either way nothing stays held.
    router->resumeHeld();
    EXPECT_EQ(router->location(), GetParam().second);
    EXPECT_FALSE(router->heldLocation());
}

INSTANTIATE_TEST_SUITE_P(AppRedirect, BackHeldWhileLoading,
                         testing::Values(std::pair{Permissions::staff, "/"},
                                         std::pair{Permissions::admin, "/accounting"}));

class GatedPrefix : public testing::TestWithParam<const char*> {};

TEST_P(GatedPrefix, ADirectGoBelowTheLevelGoesHome)
{
    TestGate gate;
    World world = World().staffAt(Permissions::staff);
    gate.fresh = world.fresh;
    auto router = buildAppRouter(world.captured, gate);
    // Leaves "/" first, so that ending there proves a move and not just a navigation that did
    // nothing.
    router->go("/customers");
    router->go(GetParam());
    EXPECT_EQ(router->location(), "/");
    // Home stands alone: neither the refused page nor "/customers" is left in the stack.
    EXPECT_EQ(router->pages().size(), 1u);

    // Same router and same location with only the level raised, which shows that the gate, and not
    // a missing route, caused the refusal.
    gate.fresh.permissions.level = Permissions::admin;
    router->go(GetParam());
    EXPECT_EQ(router->location(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(AppRedirect, GatedPrefix,
                         testing::Values("/settings/users", "/settings/permissions", "/settings/general",
                                         "/settings/loyalty-programs", "/reports/ask", "/accounting/settings",
                                         "/online/setup"));

class HeldWhileLoading : public testing::TestWithParam<std::pair<Permissions, const char*>> {};

TEST_P(HeldWhileLoading, TheGateDecidesOnceTheStaffRecordHasLoaded)
{
    TestGate gate;
    World world = World().staffAt(Permissions::staff);
    // Changed in the world before building, so the record is already loading when the router
    // starts.
    world.fresh.permissions.level.reset();
    world.fresh.staffRecordLoading = true;
    gate.fresh = world.fresh;
    auto router = buildAppRouter(world.captured, gate);
    // Has no gate to wait for, so it opens even while the record is loading.
    router->go("/customers");

    router->go("/settings/users");
    // The earlier page stays on screen while the gated one waits.
    EXPECT_EQ(router->location(), "/customers");
    EXPECT_EQ(router->heldLocation(), "/settings/users");

    gate.fresh.staffRecordLoading = false;
    gate.fresh.permissions.level = GetParam().first;
    router->resumeHeld();
    EXPECT_EQ(router->location(), GetParam().second);
    EXPECT_FALSE(router->heldLocation());
}

INSTANTIATE_TEST_SUITE_P(AppRedirect, HeldWhileLoading,
                         testing::Values(std::pair{Permissions::staff, "/"},
                                         std::pair{Permissions::admin, "/settings/users"}));

}  // namespace
}  // namespace brelvo
