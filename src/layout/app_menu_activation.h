#pragma once

#include "layout/app_menu_contents.h"

#include <QCoro/QCoroTask>

namespace brelvo {

class PermissionGuard;

// What an activated entry does to the page stack, decided before anything moves.
struct MenuNavigationStep {
    enum class Kind {
        closeMenu,        // the entry's page is the one showing
        goHome,           // the site home, its menu closed
        goTarget,         // the page, in the home subtree
        goHomeThenPush,   // the page over the site home, so Back leads home
    };
    Kind kind = Kind::closeMenu;
    QString target;
    QString home;

    bool operator==(const MenuNavigationStep&) const = default;
};

// `shownRouteName` is the route of the page whose menu is open.
MenuNavigationStep navigationStepFor(const QString& target, Subtree homeSubtree, Subtree groupSubtree,
                                     const QString& shownRouteName);

// The location an override of a guarded entry opens.
QString guardPrefixFor(const MenuItem& item);

// The menu's way of acting on the shell around it.
class MenuNavigator {
public:
    virtual ~MenuNavigator() = default;
    // Whether the router that showed the menu is still the application's. A sign-out or a site
    // change builds a new one while an entry may still wait for its approving PIN.
    virtual bool routerStillShown() const = 0;
    virtual QString shownRouteName() const = 0;
    virtual void closeMenu() = 0;
    virtual void setHomeMenuOpen(bool open) = 0;
    virtual void goNamed(const QString& routeName) = 0;
    virtual void pushNamed(const QString& routeName) = 0;
    virtual QCoro::Task<void> runAction(MenuAction action) = 0;
};

// Does nothing once the router that showed the menu is gone: the step was meant for it.
void performNavigationStep(const MenuNavigationStep& step, MenuNavigator& navigator);

// Runs an entry: its action, or its navigation, behind an approving PIN where the entry needs a
// capability the staff member lacks. A refused override navigates nowhere and leaves the menu open.
QCoro::Task<void> activateMenuItem(MenuItem item, Subtree homeSubtree, Subtree groupSubtree,
                                   MenuNavigator& navigator, PermissionGuard& guard);

}  // namespace brelvo
