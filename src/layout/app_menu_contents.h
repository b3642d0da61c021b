#pragma once

// What the application menu lists, worked out from plain inputs so that the widget only draws it.

#include "core/permissions/capability.h"
#include "core/theme/status_tone.h"
#include "features/food_safety/model/form_due_today.h"
#include "features/food_safety/model/form_status.h"
#include "routing/app_route.h"

#include <QList>
#include <QString>

#include <optional>

namespace brelvo {

// The two homes a site can have; the menu builds page stacks on top of the site's own.
enum class Subtree { sales, foodSafety };

// The site home's route name: "home" or "foodSafety".
QString homeRouteName(Subtree subtree);

enum class MenuAction { switchSite, signOut };
enum class MenuIcon { shoppingCart, healthAndSafety, storefront, inventory, nameBadge, accountCircle };

// A count of waiting work, drawn in the text colour of its tone.
struct MenuBadge {
    StatusTone tone = StatusTone::fail;
    int count = 0;

    bool operator==(const MenuBadge&) const = default;
};

struct MenuItem {
    QString label{};
    std::optional<AppRoute> route{};        // none for an action entry
    std::optional<Capability> capability{};
    std::optional<QString> guardPrefix{};
    std::optional<MenuBadge> badge{};
    std::optional<MenuAction> action{};

    std::optional<QString> routeName() const;
    bool operator==(const MenuItem&) const = default;
};

struct MenuGroup {
    QString id{};
    QString label{};
    MenuIcon icon = MenuIcon::shoppingCart;
    QList<MenuItem> items{};
    Subtree subtree = Subtree::sales;
    bool dividerAbove = false;
};

struct MenuInputs {
    Subtree homeSubtree = Subtree::sales;   // foodSafety when the site's primary feature is food safety
    bool shopHasTables = false;
    bool selfOrder = false;                 // the site's enabled features hold self-ordering
    bool multipleSites = false;             // the signed-in user may open more than one site
    int pendingOnlineOrders = 0;
    QList<FormDueToday> formsDueToday{};    // empty while they load or when they failed

    bool operator==(const MenuInputs&) const = default;
};

// The groups in menu order; a group without entries is left out.
QList<MenuGroup> menuGroups(const MenuInputs& inputs);

// None for no forms; the fail tone when one is overdue and nobody has started it.
std::optional<MenuBadge> formsDueBadge(const QList<FormDueToday>& forms);
std::optional<MenuBadge> pendingOnlineOrdersBadge(int count);
// A closed group's combined badge: the first entry badge's tone, every entry badge's count.
std::optional<MenuBadge> rollupBadge(const MenuGroup& group);

// The first group, in menu order, with an entry for that route.
std::optional<QString> groupForSelection(const QList<MenuGroup>& groups, const QString& routeName);
// The group a location path belongs to; none for a path of no group.
std::optional<QString> groupForPath(const QString& path);
// The open group: the user's choice when there is one ("" keeps every group closed), else the
// group of the current page's route, else that of its path.
std::optional<QString> openGroupId(const QList<MenuGroup>& groups, const std::optional<QString>& chosenGroup,
                                   const QString& currentRouteName, const QString& locationPath);

}  // namespace brelvo
