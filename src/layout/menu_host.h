#pragma once

#include "common_widgets/pos_drawer.h"
#include "base/di/provider_consumer.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace brelvo {

class ScreenRegistry;

// What a menu page offers the screen inside it: opening and closing the menu, and the page's
// route name. Found from any widget inside the menu shell.
class AppMenuScope : public QObject {
    Q_OBJECT
public:
    explicit AppMenuScope(QString routeName, QObject* parent) : QObject(parent), m_routeName(std::move(routeName)) {}

    // The nearest scope; the caller may follow `changed`. None outside a menu shell.
    static AppMenuScope* maybeOf(const QWidget* context);
    // The same, for a caller that only looks once.
    static AppMenuScope* read(const QWidget* context) { return maybeOf(context); }

    // Opens the menu; empty while no menu is available.
    std::function<void()> openMenu() const { return m_openMenu; }
    void closeMenu() const
    {
        if (m_closeMenu)
            m_closeMenu();
    }
    const QString& routeName() const { return m_routeName; }

signals:
    // Only when a menu becomes available or stops being so.
    void changed();

private:
    friend class MenuHost;
    void setOpenMenu(std::function<void()> openMenu);

    QString m_routeName;
    std::function<void()> m_openMenu;
    std::function<void()> m_closeMenu;
};

// The shell of every menu page: the page's screen with the application menu as a drawer over
// it from the leading edge. Back with the menu open closes the menu; on the site's home page
// the menu's open state is remembered across navigation: Back to the home page shows it as it
// was, but a navigation that lands on the home page itself ("Pay account", a layby's
// "Continue") shows the till with its menu closed, ready to sell.
class MenuHost : public QWidget {
    Q_OBJECT
public:
    using ChildBuilder = std::function<QWidget*(QWidget* parent)>;

    MenuHost(ProviderContainer& container, const ScreenRegistry& screens, QString routeName, ChildBuilder child,
             QWidget* parent);

    const QString& routeName() const { return m_routeName; }
    AppMenuScope* scope() const { return m_scope; }
    QWidget* child() const { return m_child; }
    PosDrawer* drawer() const { return m_drawer; }
    bool isMenuOpen() const;
    bool isHome() const { return m_isHome; }

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void setAvailable(bool available);
    void openDrawer();
    void drawerChanged(bool open);
    void homeMenuChanged(bool open);
    void settleFreshHome();

    ProviderConsumer m_consumer;
    const ScreenRegistry& m_screens;
    QString m_routeName;
    AppMenuScope* m_scope;
    QWidget* m_child = nullptr;
    QPointer<PosDrawer> m_drawer;
    bool m_available = false;
    bool m_open = false;
    bool m_isHome = false;
    ProviderSubscription m_homeMenu;
};

}  // namespace brelvo
