/*
 * Tests the menu as plain data, with no widgets. menuGroups turns a set of options into ordered
 * groups of entries, and the tests change one option at a time against the default, a sales site
 * with one location, no tables and no self-ordering. Badges are checked on the entry and again on
 * the group header, where rollupBadge combines them. The last tests cover which group stands open:
 * openGroupId weighs the user's choice, the current route and the path, and groupForSelection and
 * groupForPath are also checked alone.
 */
#include "layout/app_menu_contents.h"

#include <gtest/gtest.h>

namespace brelvo {
namespace {

QStringList labels(const MenuGroup& group)
{
    QStringList out;
    for (const MenuItem& item : group.items)
        out << item.label;
    return out;
}

QStringList groupIds(const QList<MenuGroup>& groups)
{
    QStringList out;
    for (const MenuGroup& group : groups)
        out << group.id;
    return out;
}

// Returns a reference into the list it was given. Where a test passes the temporary result of
// menuGroups, it must copy the group or use it within the same statement, since the list is gone
// after that. An unknown id throws and fails the test.
const MenuGroup& group(const QList<MenuGroup>& groups, const QString& id)
{
    for (const MenuGroup& g : groups) {
        if (g.id == id)
            return g;
    }
    throw std::out_of_range(id.toStdString());
}

// Labels repeat between groups, "Setup" and "Reports" for example, so an entry is looked up within
// one group. The reference lives as long as that group.
const MenuItem& item(const MenuGroup& g, const QString& label)
{
    for (const MenuItem& i : g.items) {
        if (i.label == label)
            return i;
    }
    throw std::out_of_range(label.toStdString());
}

// Fixes the whole default menu: a change to the order or to a label has to be made here too, and
// later checks in this test reach the groups by index.
TEST(MenuContents, TillSiteWithOneSiteNoTablesAndNoSelfOrdering)
{
    const QList<MenuGroup> groups = menuGroups({});
    EXPECT_EQ(groupIds(groups), (QStringList{"sales", "foodSafety", "online", "inventory", "staff", "account"}));
    EXPECT_EQ(labels(groups[0]), (QStringList{"Sell", "Orders", "Payments", "Register", "Customers", "Vouchers",
                                              "Laybys", "Products", "Reports", "Bookkeeping", "Setup"}));
    EXPECT_EQ(labels(groups[1]), (QStringList{"Dashboard", "Forms", "Records", "Schedules", "Suppliers",
                                              "Temperature", "Reports", "Setup"}));
    EXPECT_EQ(labels(groups[2]), QStringList{"Online"});
    EXPECT_EQ(labels(groups[3]), (QStringList{"Dashboard", "Stock", "Receive", "Suppliers", "Ingredients",
                                              "Stocktake", "Margins", "Setup"}));
    EXPECT_EQ(labels(groups[4]), (QStringList{"Staff", "Roster", "Timesheets", "Audit history"}));
    EXPECT_EQ(labels(groups[5]), (QStringList{"My account", "Other devices", "Site settings", "Sign out"}));

    EXPECT_EQ(item(groups[0], "Sell").route, AppRoute::home);
    // Without self-ordering the group shrinks to this single entry, which leads to the setup page.
    EXPECT_EQ(groups[2].items[0].route, AppRoute::onlineSetup);
    EXPECT_EQ(groups[2].subtree, Subtree::foodSafety);
    EXPECT_EQ(groups[3].subtree, Subtree::foodSafety);
    EXPECT_EQ(groups[4].subtree, Subtree::sales);
    EXPECT_TRUE(groups[5].dividerAbove);
    EXPECT_FALSE(groups[0].dividerAbove);
    EXPECT_EQ(item(groups[5], "Sign out").action, MenuAction::signOut);
    // An entry that runs an action has no route to go to.
    EXPECT_EQ(item(groups[5], "Sign out").route, std::nullopt);
}

// Making food safety the home swaps the first two groups and leaves the rest in order. Sell then
// needs its own route, because the home route now leads to the food safety dashboard.
TEST(MenuContents, FoodSafetySiteListsFoodSafetyFirstAndSellsAtSell)
{
    const QList<MenuGroup> groups = menuGroups({.homeSubtree = Subtree::foodSafety});
    EXPECT_EQ(groupIds(groups), (QStringList{"foodSafety", "sales", "online", "inventory", "staff", "account"}));
    EXPECT_EQ(item(group(groups, "sales"), "Sell").route, AppRoute::sell);
    // Online and inventory belong to the subtree that is not home.
    EXPECT_EQ(group(groups, "online").subtree, Subtree::sales);
    EXPECT_EQ(group(groups, "inventory").subtree, Subtree::sales);
    EXPECT_EQ(homeRouteName(Subtree::foodSafety), "foodSafety");
    EXPECT_EQ(homeRouteName(Subtree::sales), "home");
}

TEST(MenuContents, TablesAreListedAfterOrdersOnlyWhenTheShopHasThem)
{
    const QList<MenuGroup> groups = menuGroups({.shopHasTables = true});
    // Only the first four labels are compared, enough to show that Tables comes in at index 2 and
    // pushes Payments to index 3.
    EXPECT_EQ(labels(groups[0]).mid(0, 4), (QStringList{"Sell", "Orders", "Tables", "Payments"}));
    EXPECT_EQ(groups[0].items[2].route, AppRoute::tableView);
}

// The six entries take the place of the single "Online" entry, and each needs the same capability
// and prefix, so one approval level covers the area whichever entry is tapped first.
TEST(MenuContents, SelfOrderingGivesSixOnlineEntriesAllBehindSettingsForOnline)
{
    const MenuGroup online = group(menuGroups({.selfOrder = true}), "online");
    EXPECT_EQ(labels(online), (QStringList{"Dashboard", "Campaigns", "Storefront", "Ordering", "Payments", "Setup"}));
    for (const MenuItem& entry : online.items) {
        EXPECT_EQ(entry.capability, Capability::openSettings) << entry.label.toStdString();
        EXPECT_EQ(entry.guardPrefix, "/online") << entry.label.toStdString();
    }
}

TEST(MenuContents, TwoSitesPutSwitchSiteBetweenSiteSettingsAndSignOut)
{
    const MenuGroup account = group(menuGroups({.multipleSites = true}), "account");
    EXPECT_EQ(labels(account), (QStringList{"My account", "Other devices", "Site settings", "Switch site", "Sign out"}));
    EXPECT_EQ(account.items[3].action, MenuAction::switchSite);
}

// An empty prefix states that the entry carries none of its own. Bookkeeping, Online and Roster do
// carry one; Bookkeeping's is "/accounting", which its label would not suggest.
TEST(MenuContents, GuardsAreTheOnesTheAreasNeed)
{
    const QList<MenuGroup> groups = menuGroups({});
    struct Guard {
        const char* group;
        const char* label;
        Capability capability;
        std::optional<QString> prefix;
    };
    for (const Guard& g : {Guard{"sales", "Reports", Capability::viewReports, {}},
                           Guard{"sales", "Bookkeeping", Capability::viewReports, "/accounting"},
                           Guard{"sales", "Setup", Capability::openSettings, {}},
                           Guard{"online", "Online", Capability::openSettings, "/online"},
                           Guard{"inventory", "Setup", Capability::openSettings, {}},
                           Guard{"staff", "Staff", Capability::manageStaff, {}},
                           Guard{"staff", "Roster", Capability::manageRoster, "/roster"},
                           Guard{"account", "Site settings", Capability::openSettings, {}}}) {
        const MenuItem& entry = item(group(groups, g.group), g.label);
        EXPECT_EQ(entry.capability, g.capability) << g.label;
        EXPECT_EQ(entry.guardPrefix, g.prefix) << g.label;
    }
}

// A form counts as started once inProgress holds a draft. The tests vary only whether a draft is
// there, so its time and name are fixed.
FormDueToday due(bool overdue, bool started = false)
{
    FormDueToday form{.formId = "f", .formName = "Fridge temps", .overdue = overdue};
    if (started)
        form.inProgress = DraftInProgress{QDateTime::fromSecsSinceEpoch(0), "Mia"};
    return form;
}

// The tone and the count are found separately. Of three forms with one overdue and not started,
// the badge is fail with 3, since all due forms are counted and not just the late one. An overdue
// form with a draft gives actionRequired with 1, and no forms give no badge at all.
TEST(MenuBadges, FormsDueShowTheirCountInTheFailToneOnlyForAnOverdueFormNobodyStarted)
{
    struct Case {
        QList<FormDueToday> forms;
        std::optional<MenuBadge> badge;
    };
    for (const Case& c : {Case{{}, std::nullopt},
                          Case{{due(false), due(true), due(false)}, MenuBadge{StatusTone::fail, 3}},
                          Case{{due(false), due(false), due(false)}, MenuBadge{StatusTone::actionRequired, 3}},
                          Case{{due(true, true)}, MenuBadge{StatusTone::actionRequired, 1}}}) {
        EXPECT_EQ(formsDueBadge(c.forms), c.badge);
        const MenuGroup foodSafety = group(menuGroups({.formsDueToday = c.forms}), "foodSafety");
        EXPECT_EQ(item(foodSafety, "Forms").badge, c.badge);
        // No other food safety entry has a badge here, so the header shows the same one as Forms.
        EXPECT_EQ(rollupBadge(foodSafety), c.badge);
    }
}

TEST(MenuBadges, PendingOnlineOrdersMarkOrdersAndTheSalesHeader)
{
    const MenuGroup sales = group(menuGroups({.pendingOnlineOrders = 2}), "sales");
    EXPECT_EQ(item(sales, "Orders").badge, (MenuBadge{StatusTone::fail, 2}));
    EXPECT_EQ(rollupBadge(sales), (MenuBadge{StatusTone::fail, 2}));
    // Zero pending orders must give no badge rather than a badge reading 0.
    EXPECT_EQ(rollupBadge(group(menuGroups({.pendingOnlineOrders = 0}), "sales")), std::nullopt);
}

// The tone follows the order of entries, not severity: a has no badge and is passed over, b sets
// actionRequired, and c's fail does not replace it. The counts add up to 3 + 4 = 7.
TEST(MenuBadges, TheCombinedBadgeTakesTheFirstToneAndSumsEveryCount)
{
    MenuGroup g{"x", "X", MenuIcon::inventory,
                {MenuItem{"a"}, MenuItem{"b", {}, {}, {}, MenuBadge{StatusTone::actionRequired, 3}},
                 MenuItem{"c", {}, {}, {}, MenuBadge{StatusTone::fail, 4}}}};
    EXPECT_EQ(rollupBadge(g), (MenuBadge{StatusTone::actionRequired, 7}));
}

// A group of nullopt means that the path belongs to no group.
struct PathCase {
    const char* path;
    std::optional<QString> group;
};

class GroupForPath : public testing::TestWithParam<PathCase> {};

// Order matters because paths overlap: "/settings/users" is staff and "/settings/general" is
// account, while "/settings/inventory" falls to sales. Matches end at a whole path segment, so
// "/sell" is sales but "/selling" is nothing, and "/" does not swallow "/help".
TEST_P(GroupForPath, FirstMatchingLineWins)
{
    EXPECT_EQ(groupForPath(GetParam().path), GetParam().group) << GetParam().path;
}

INSTANTIATE_TEST_SUITE_P(
    Locations, GroupForPath,
    testing::Values(PathCase{"/settings/users", "staff"}, PathCase{"/settings/permissions", "staff"},
                    PathCase{"/payroll", "staff"}, PathCase{"/notifications", "staff"},
                    PathCase{"/account", "account"}, PathCase{"/settings/general", "account"},
                    PathCase{"/selectSite", "account"}, PathCase{"/food-safety/forms/f1", "foodSafety"},
                    PathCase{"/inventory/stock", "inventory"}, PathCase{"/online/campaigns", "online"},
                    PathCase{"/", "sales"}, PathCase{"/sell", "sales"}, PathCase{"/settings/inventory", "sales"},
                    PathCase{"/customers/customers/c1", "sales"}, PathCase{"/cashups/add", "sales"},
                    PathCase{"/cart", "sales"}, PathCase{"/reports/daily", "sales"},
                    // Bookkeeping's own pages belong to sales, not to the account they share letters with.
                    PathCase{"/accounting", "sales"}, PathCase{"/accounting/settings", "sales"},
                    PathCase{"/help", std::nullopt}, PathCase{"/admin", std::nullopt},
                    PathCase{"/selling", std::nullopt}));

// A choice of nullopt means the user has not picked a group yet, and only then do the route and,
// after it, the path decide.
TEST(OpenGroup, TheUsersChoiceThenTheRouteThenThePath)
{
    const QList<MenuGroup> groups = menuGroups({});
    // A customer's page has no entry: its path opens sales.
    EXPECT_EQ(openGroupId(groups, std::nullopt, "customer", "/customers/customers/c1"), "sales");
    // The inventory's setup entry wins over the path, which would say sales.
    EXPECT_EQ(openGroupId(groups, std::nullopt, "inventorySetup", "/settings/inventory"), "inventory");
    // The same route and path as above, now overruled by the user's choice.
    EXPECT_EQ(openGroupId(groups, QString("staff"), "inventorySetup", "/settings/inventory"), "staff");
    // Once the user closed a group, every group stays closed.
    EXPECT_EQ(openGroupId(groups, QString(""), "inventorySetup", "/settings/inventory"), "");
    // No choice, no entry for the route and no group for the path: nothing is opened.
    EXPECT_EQ(openGroupId(groups, std::nullopt, "help", "/help"), std::nullopt);
}

// Looks only at the entries' routes. "customer", the page of one customer, has no entry, and the
// nullopt it gives is the case in which openGroupId turns to the path.
TEST(OpenGroup, TheHomeRouteBelongsToTheFirstGroupWithIt)
{
    EXPECT_EQ(groupForSelection(menuGroups({}), "home"), "sales");
    EXPECT_EQ(groupForSelection(menuGroups({.homeSubtree = Subtree::foodSafety}), "foodSafety"), "foodSafety");
    EXPECT_EQ(groupForSelection(menuGroups({}), "customer"), std::nullopt);
}

}  // namespace
}  // namespace brelvo
