/*
 * Turns MenuInputs into the ordered groups of the application menu and decides which group stands
 * open. menuGroups assembles the groups from one builder each, and the builders make their entries
 * through page, guarded and action, which settle whether an entry navigates freely, navigates
 * behind a capability, or runs an action. The badge functions condense counts of waiting work into
 * a tone and a number. openGroupId tries the user's choice, then the route, then the path. Nothing
 * here keeps state, so equal inputs give equal menus.
 */
#include "layout/app_menu_contents.h"

#include <algorithm>

namespace brelvo {

namespace {

MenuItem page(QString label, AppRoute route, std::optional<MenuBadge> badge = {})
{
    // The values follow the field order of MenuItem: label, route, capability, guardPrefix, badge,
    // action. Reordering those fields means changing all three helpers.
    return {std::move(label), route, std::nullopt, std::nullopt, badge, std::nullopt};
}

// Without a prefix the field stays empty, and guardPrefixFor picks one from the capability when
// the entry is activated.
MenuItem guarded(QString label, AppRoute route, Capability capability, std::optional<QString> prefix = {})
{
    return {std::move(label), route, capability, std::move(prefix), std::nullopt, std::nullopt};
}

MenuItem action(QString label, MenuAction what)
{
    return {std::move(label), std::nullopt, std::nullopt, std::nullopt, std::nullopt, what};
}

// A group given this subtree never matches the site's home, so its pages are pushed over the home
// whichever home the site has.
Subtree otherThan(Subtree subtree) { return subtree == Subtree::sales ? Subtree::foodSafety : Subtree::sales; }

MenuGroup salesGroup(const MenuInputs& in)
{
    // On a sales home "Sell" is the home page itself, so activating it goes home. On a food safety
    // home it is a separate page, pushed over that home.
    QList<MenuItem> items{
        page("Sell", in.homeSubtree == Subtree::sales ? AppRoute::home : AppRoute::sell),
        page("Orders", AppRoute::carts, pendingOnlineOrdersBadge(in.pendingOnlineOrders)),
    };
    if (in.shopHasTables)
        items.push_back(page("Tables", AppRoute::tableView));
    // "Bookkeeping" names "/accounting" itself because its capability, viewReports, would
    // otherwise lead an override to "/reports".
    items += {
        page("Payments", AppRoute::payments),
        page("Register", AppRoute::cashupNew),
        page("Customers", AppRoute::customers),
        page("Vouchers", AppRoute::vouchers),
        page("Laybys", AppRoute::laybys),
        page("Products", AppRoute::products),
        guarded("Reports", AppRoute::reports, Capability::viewReports),
        guarded("Bookkeeping", AppRoute::accounting, Capability::viewReports, "/accounting"),
        guarded("Setup", AppRoute::settingsSales, Capability::openSettings),
    };
    return {"sales", "Sales", MenuIcon::shoppingCart, items, Subtree::sales, false};
}

MenuGroup foodSafetyGroup(const MenuInputs& in)
{
    // The subtree is fixed, unlike that of the online and inventory groups: on a food safety home
    // these pages open within the home subtree, on a sales home they are pushed over it.
    return {"foodSafety",
            "Food Safety",
            MenuIcon::healthAndSafety,
            {
                page("Dashboard", AppRoute::foodSafety),
                page("Forms", AppRoute::foodSafetyForms, formsDueBadge(in.formsDueToday)),
                page("Records", AppRoute::foodSafetyEntries),
                page("Schedules", AppRoute::foodSafetyScheduling),
                page("Suppliers", AppRoute::foodSafetySuppliers),
                page("Temperature", AppRoute::foodSafetyTempMonitor),
                page("Reports", AppRoute::foodSafetyReports),
                page("Setup", AppRoute::foodSafetySetup),
            },
            Subtree::foodSafety,
            false};
}

MenuGroup onlineGroup(const MenuInputs& in)
{
    // Gives every entry of the group the same capability and prefix, so one approval rule covers
    // them all.
    const auto online = [](QString label, AppRoute route) {
        return guarded(std::move(label), route, Capability::openSettings, "/online");
    };
    QList<MenuItem> items;
    // Without self-ordering the group shrinks to a single entry, which opens the same setup page
    // as the last entry of the full list.
    if (in.selfOrder) {
        items = {online("Dashboard", AppRoute::online),         online("Campaigns", AppRoute::onlineCampaigns),
                 online("Storefront", AppRoute::onlineStorefront), online("Ordering", AppRoute::onlineOrdering),
                 online("Payments", AppRoute::onlinePayments),   online("Setup", AppRoute::onlineSetup)};
    } else {
        items = {online("Online", AppRoute::onlineSetup)};
    }
    return {"online", "Online", MenuIcon::storefront, items, otherThan(in.homeSubtree), false};
}

MenuGroup inventoryGroup(const MenuInputs& in)
{
    return {"inventory",
            "Inventory",
            MenuIcon::inventory,
            {
                page("Dashboard", AppRoute::inventory),
                page("Stock", AppRoute::inventoryStock),
                page("Receive", AppRoute::inventoryReceive),
                page("Suppliers", AppRoute::inventorySuppliers),
                page("Ingredients", AppRoute::inventoryIngredients),
                page("Stocktake", AppRoute::inventoryCounts),
                page("Margins", AppRoute::inventoryMargins),
                guarded("Setup", AppRoute::inventorySetup, Capability::openSettings),
            },
            otherThan(in.homeSubtree),
            false};
}

MenuGroup staffGroup()
{
    // "Roster" needs its own prefix, since manageRoster would otherwise fall to "/settings";
    // "Staff" relies on that fallback.
    return {"staff",
            "Staff",
            MenuIcon::nameBadge,
            {
                guarded("Staff", AppRoute::settingsUsers, Capability::manageStaff),
                guarded("Roster", AppRoute::roster, Capability::manageRoster, "/roster"),
                page("Timesheets", AppRoute::payroll),
                page("Audit history", AppRoute::notifications),
            },
            Subtree::sales,
            false};
}

MenuGroup accountGroup(const MenuInputs& in)
{
    QList<MenuItem> items{
        page("My account", AppRoute::account),
        page("Other devices", AppRoute::otherDevices),
        guarded("Site settings", AppRoute::settingsGeneral, Capability::openSettings),
    };
    // Both action entries carry no route, so they never count as the current page. "Sign out" is
    // added after the optional entry to stay last.
    if (in.multipleSites)
        items.push_back(action("Switch site", MenuAction::switchSite));
    items.push_back(action("Sign out", MenuAction::signOut));
    return {"account", "Account", MenuIcon::accountCircle, items, Subtree::sales, true};
}

// A prefix covers whole path segments: "/account" holds "/account/x" but not "/accounting".
bool under(const QString& path, const char* prefix)
{
    const QLatin1String start(prefix);
    // Both "/account/x" and "/accounting" start with "/account", which is 8 long; the character at
    // index 8 is "/" in the first and "i" in the second, so only the first passes. The size is
    // compared first so that at() never reads past an exact match.
    return path.startsWith(start) && (path.size() == start.size() || path.at(start.size()) == u'/');
}

bool underAny(const QString& path, std::initializer_list<const char*> prefixes)
{
    return std::any_of(prefixes.begin(), prefixes.end(), [&](const char* prefix) { return under(path, prefix); });
}

}  // namespace

QString homeRouteName(Subtree subtree)
{
    return routeName(subtree == Subtree::foodSafety ? AppRoute::foodSafety : AppRoute::home);
}

std::optional<QString> MenuItem::routeName() const
{
    if (!route)
        return std::nullopt;
    // Qualified because the member of the same name hides the free function inside this scope.
    return brelvo::routeName(*route);
}

QList<MenuGroup> menuGroups(const MenuInputs& inputs)
{
    QList<MenuGroup> groups;
    // The group of the site's own home comes first; the remaining groups keep their order on both
    // kinds of site.
    if (inputs.homeSubtree == Subtree::foodSafety)
        groups = {foodSafetyGroup(inputs), salesGroup(inputs)};
    else
        groups = {salesGroup(inputs), foodSafetyGroup(inputs)};
    groups += {onlineGroup(inputs), inventoryGroup(inputs), staffGroup(), accountGroup(inputs)};
    groups.removeIf([](const MenuGroup& group) { return group.items.isEmpty(); });
    return groups;
}

std::optional<MenuBadge> formsDueBadge(const QList<FormDueToday>& forms)
{
    if (forms.isEmpty())
        return std::nullopt;
    // An overdue form that somebody has started does not raise the tone. Three forms due, one of
    // them overdue but in progress, give actionRequired with a count of 3; were it not in
    // progress, the tone would be fail and the count still 3.
    const bool overdueUnstarted = std::any_of(forms.begin(), forms.end(), [](const FormDueToday& form) {
        return form.overdue && !form.inProgress;
    });
    const FormStatus status = overdueUnstarted ? FormStatus::fail : FormStatus::actionRequired;
    return MenuBadge{FormStatusX::tone(status), static_cast<int>(forms.size())};
}

std::optional<MenuBadge> pendingOnlineOrdersBadge(int count)
{
    // Zero and negative counts give no badge, so a badge from here always shows at least 1.
    if (count <= 0)
        return std::nullopt;
    return MenuBadge{StatusTone::fail, count};
}

std::optional<MenuBadge> rollupBadge(const MenuGroup& group)
{
    std::optional<MenuBadge> combined;
    for (const MenuItem& item : group.items) {
        if (!item.badge)
            continue;
        if (!combined)
            combined = MenuBadge{item.badge->tone, 0};
        combined->count += item.badge->count;
    }
    return combined;
}

std::optional<QString> groupForSelection(const QList<MenuGroup>& groups, const QString& routeName)
{
    for (const MenuGroup& group : groups) {
        for (const MenuItem& item : group.items) {
            // An action entry yields an empty optional, which equals no string, not even an empty
            // route name.
            if (item.routeName() == routeName)
                return group.id;
        }
    }
    return std::nullopt;
}

std::optional<QString> groupForPath(const QString& path)
{
    // The order of these tests matters: "/settings/users" and "/settings/general" must be claimed
    // by staff and account before the broad "/settings" near the end gives every other settings
    // path to sales.
    if (underAny(path, {"/settings/users", "/settings/permissions", "/payroll", "/notifications"}))
        return QStringLiteral("staff");
    if (underAny(path, {"/account", "/settings/general", "/selectSite"}))
        return QStringLiteral("account");
    if (under(path, "/food-safety"))
        return QStringLiteral("foodSafety");
    if (under(path, "/inventory"))
        return QStringLiteral("inventory");
    if (under(path, "/online"))
        return QStringLiteral("online");
    if (path == QLatin1String("/") || path == QLatin1String("/sell"))
        return QStringLiteral("sales");
    if (underAny(path, {"/settings", "/cart", "/tables", "/cashups", "/payments", "/customers", "/vouchers",
                        "/laybys", "/products", "/reports", "/accounting"}))
        return QStringLiteral("sales");
    return std::nullopt;
}

std::optional<QString> openGroupId(const QList<MenuGroup>& groups, const std::optional<QString>& chosenGroup,
                                   const QString& currentRouteName, const QString& locationPath)
{
    // Tests whether a choice exists, not whether it has text: an empty string is returned as it is
    // and matches no group's id.
    if (chosenGroup)
        return chosenGroup;
    if (auto selected = groupForSelection(groups, currentRouteName))
        return selected;
    // Serves pages that are no menu entry themselves: a path such as "/inventory/x" still opens
    // the inventory group.
    return groupForPath(locationPath);
}

}  // namespace brelvo
