/*
 * Works out where a menu entry leads and carries it out through the MenuNavigator interface.
 * activateMenuItem runs an action entry directly; for a route entry it decides the step first,
 * then performs it at once or hands it to the guard as a callback. The step is plain data, so it
 * can wait for an approval without looking at the shown page again.
 */
#include "layout/app_menu_activation.h"

#include "core/permissions/permission_guard.h"

namespace brelvo {

MenuNavigationStep navigationStepFor(const QString& target, Subtree homeSubtree, Subtree groupSubtree,
                                     const QString& shownRouteName)
{
    using Kind = MenuNavigationStep::Kind;
    const QString home = homeRouteName(homeSubtree);
    // Tested before the home case, so choosing the home entry while home is showing only closes
    // the menu.
    if (target == shownRouteName)
        return {Kind::closeMenu, target, home};
    if (target == home)
        return {Kind::goHome, target, home};
    // With a sales home, an entry of the account group (sales) gives goTarget, while one of the
    // inventory group (foodSafety) gives goHomeThenPush.
    return {groupSubtree == homeSubtree ? Kind::goTarget : Kind::goHomeThenPush, target, home};
}

QString guardPrefixFor(const MenuItem& item)
{
    if (item.guardPrefix)
        return *item.guardPrefix;
    // Only viewReports maps to "/reports"; any other capability, such as manageStaff, falls to
    // "/settings" unless the entry brings its own prefix.
    return item.capability == Capability::viewReports ? QStringLiteral("/reports") : QStringLiteral("/settings");
}

void performNavigationStep(const MenuNavigationStep& step, MenuNavigator& navigator)
{
    using Kind = MenuNavigationStep::Kind;
    // Checked here and not when the entry is chosen, because the guard may call this much later.
    if (!navigator.routerStillShown())
        return;
    switch (step.kind) {
    case Kind::closeMenu:
        navigator.closeMenu();
        return;
    case Kind::goHome:
        navigator.setHomeMenuOpen(false);
        navigator.goNamed(step.home);
        return;
    case Kind::goTarget:
        navigator.setHomeMenuOpen(true);
        navigator.goNamed(step.target);
        return;
    case Kind::goHomeThenPush:
        navigator.setHomeMenuOpen(true);
        navigator.goNamed(step.home);
        navigator.pushNamed(step.target);
        return;
    }
}

QCoro::Task<void> activateMenuItem(MenuItem item, Subtree homeSubtree, Subtree groupSubtree,
                                   MenuNavigator& navigator, PermissionGuard& guard)
{
    if (item.action) {
        co_await navigator.runAction(*item.action);
        co_return;
    }
    if (!item.route)
        co_return;
    const MenuNavigationStep step =
        navigationStepFor(routeName(*item.route), homeSubtree, groupSubtree, navigator.shownRouteName());
    if (!item.capability) {
        performNavigationStep(step, navigator);
        co_return;
    }
    // Bound to locals: temporaries with destructors inside a co_await break on this compiler.
    QString prefix = guardPrefixFor(item);
    // The step is copied into the callback, but the navigator is held by reference and must
    // outlive the wait for the guard.
    std::function<void()> navigate = [step, &navigator] { performNavigationStep(step, navigator); };
    QCoro::Task<bool> guarded = guard.guardNav(*item.capability, std::move(prefix), std::move(navigate));
    co_await guarded;
}

}  // namespace brelvo
