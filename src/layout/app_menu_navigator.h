#pragma once

#include "layout/app_menu_activation.h"

#include <QPointer>

class QWidget;

namespace brelvo {

class AppMenuScope;
class ProviderContainer;
class Router;

// The menu's hold on the shell: the menu page's scope and the router showing it. Both are held
// weakly and looked up when the menu is built, because going to another page destroys the menu
// while its entry is still running (a push follows a go), and a new session destroys the router.
class AppMenuNavigator : public MenuNavigator {
public:
    AppMenuNavigator(ProviderContainer& container, Router* router, QWidget* menu);

    bool routerStillShown() const override;

    QString shownRouteName() const override;
    void closeMenu() override;
    void setHomeMenuOpen(bool open) override;
    void goNamed(const QString& routeName) override;
    void pushNamed(const QString& routeName) override;
    QCoro::Task<void> runAction(MenuAction action) override;

private:
    ProviderContainer& m_container;
    QPointer<Router> m_router;
    QPointer<AppMenuScope> m_scope;
    QPointer<QWidget> m_window;
};

// Puts the application menu into the registry in place of its placeholder.
class ScreenRegistry;
void registerMainNav(ScreenRegistry& registry, ProviderContainer& container);

}  // namespace brelvo
