/*
 * Carries out the menu's steps on the real router, menu scope and home menu state, and registers
 * the part that builds the menu with such a navigator. The scope and the window are found once, at
 * construction, from the menu widget. The router and the scope are tested before each use, so a
 * call made after the router has gone has no effect on it.
 */
#include "layout/app_menu_navigator.h"

#include "core/permissions/permission_providers.h"
#include "features/auth/services/authentication_service.h"
#include "layout/confirm_sign_out.h"
#include "layout/main_nav.h"
#include "layout/menu_host.h"
#include "layout/menu_state.h"
#include "layout/router_view.h"
#include "layout/screen_registry.h"
#include "layout/site_change.h"
#include "routing/router.h"
#include "routing/screen_names.h"

#include <QUrl>

namespace brelvo {

AppMenuNavigator::AppMenuNavigator(ProviderContainer& container, Router* router, QWidget* menu)
    : m_container(container), m_router(router), m_scope(AppMenuScope::read(menu)), m_window(menu ? menu->window() : nullptr)
{
}

// The router's owner destroys it when it builds the next one.
bool AppMenuNavigator::routerStillShown() const
{
    return !m_router.isNull();
}

QString AppMenuNavigator::shownRouteName() const
{
    return m_scope ? m_scope->routeName() : QString();
}

void AppMenuNavigator::closeMenu()
{
    if (m_scope)
        m_scope->closeMenu();
}

void AppMenuNavigator::setHomeMenuOpen(bool open)
{
    m_container.read(homeMenuOpenProvider.notifier()).set(open);
}

void AppMenuNavigator::goNamed(const QString& routeName)
{
    // performNavigationStep checks the router once, yet going home and then pushing takes two
    // calls, so each call tests it again.
    if (m_router)
        m_router->goNamed(routeName);
}

void AppMenuNavigator::pushNamed(const QString& routeName)
{
    if (m_router)
        m_router->pushNamed(routeName);
}

QCoro::Task<void> AppMenuNavigator::runAction(MenuAction action)
{
    // The menu closes first, so it is not left open while the site is being left or the sign-out
    // is being confirmed.
    closeMenu();
    ProviderContainer& container = m_container;
    if (action == MenuAction::switchSite) {
        QCoro::Task<void> leaving = leaveCurrentSite(container);
        co_await leaving;
        co_return;
    }
    // Everything other than switchSite ends up here, so a new MenuAction needs a branch of its own
    // above or it would ask to sign out.
    AuthenticationService& auth = container.read(authenticationServiceProvider);
    QCoro::Task<void> confirming = confirmSignOut(m_window, [&auth] { return auth.signOut(); });
    co_await confirming;
}

void registerMainNav(ScreenRegistry& registry, ProviderContainer& container)
{
    // The factory keeps a reference to the container, which must therefore outlive the
    // registration.
    registry.registerPart(screens::mainNav, [&container](const QVariantMap& arguments, QWidget* parent) -> QWidget* {
        RouterView* view = RouterView::of(parent);
        Router* router = view ? view->router() : nullptr;
        // Only the path is kept: "/payments?x=1" becomes "/payments", the form that groupForPath
        // compares. Without a router view the path is empty and the router null, and navigation
        // steps then do nothing.
        const QString location = router ? QUrl(router->location()).path() : QString();
        // Shared ownership passes to the MainNav, so the factory keeps no navigator of its own.
        auto navigator = std::make_shared<AppMenuNavigator>(container, router, parent);
        return new MainNav(container, std::move(navigator), container.read(permissionGuardProvider),
                           arguments.value(QStringLiteral("currentRouteName")).toString(), location, parent);
    });
}

}  // namespace brelvo
