#include "layout/menu_host.h"

#include "common_widgets/pos_drawer.h"
#include "layout/menu_state.h"
#include "layout/nearest_ancestor.h"
#include "layout/route_page.h"
#include "layout/router_view.h"
#include "layout/screen_registry.h"
#include "routing/screen_names.h"

#include <QTimer>

namespace brelvo {

AppMenuScope* AppMenuScope::maybeOf(const QWidget* context)
{
    MenuHost* host = nearestAncestor<MenuHost>(context);
    return host ? host->scope() : nullptr;
}

void AppMenuScope::setOpenMenu(std::function<void()> openMenu)
{
    const bool changes = static_cast<bool>(openMenu) != static_cast<bool>(m_openMenu);
    m_openMenu = std::move(openMenu);
    if (changes)
        emit changed();
}

MenuHost::MenuHost(ProviderContainer& container, const ScreenRegistry& screens, QString routeName, ChildBuilder child,
                   QWidget* parent)
    : QWidget(parent), m_consumer(container), m_screens(screens), m_routeName(std::move(routeName)),
      m_scope(new AppMenuScope(m_routeName, this))
{
    setObjectName(QStringLiteral("menuHost"));
    m_scope->m_closeMenu = [this] {
        if (m_drawer)
            m_drawer->close();
    };
    if (RoutePage* page = RoutePage::of(this)) {
        page->setPopGuard([this] {
            if (!isMenuOpen())
                return true;
            m_drawer->close();
            return false;
        });
    }
    m_consumer.watch(siteHomeRouteProvider, [this](const QString& home) { m_isHome = home == m_routeName; });
    // A home page is built afresh by every go. Whether its menu opens is known once the
    // navigation is over: laid beneath the page the menu went to, it opens (Back shows it so);
    // left on top, the navigation landed on the till, and the menu stays closed.
    if (m_isHome && container.read(homeMenuOpenProvider))
        QTimer::singleShot(0, this, [this] { settleFreshHome(); });
    m_homeMenu = container.listen(homeMenuOpenProvider, [this](bool open) { homeMenuChanged(open); });
    m_consumer.watch(menuAvailableProvider, [this](bool available) { setAvailable(available); });
    // The screen is built beneath the shell, so it finds the menu scope; the drawer stays above it.
    m_child = child(this);
    if (m_drawer)
        m_drawer->raise();
}

bool MenuHost::isMenuOpen() const
{
    return m_drawer && m_drawer->isOpen();
}

void MenuHost::setAvailable(bool available)
{
    if (available == m_available)
        return;
    m_available = available;
    if (available) {
        m_drawer = new PosDrawer(this);
        m_drawer->setObjectName(QStringLiteral("appMenuDrawer"));
        m_drawer->setContent(
            m_screens.buildPart(screens::mainNav, {{QStringLiteral("currentRouteName"), m_routeName}}, m_drawer));
        connect(m_drawer.data(), &PosDrawer::closed, this, [this] { drawerChanged(false); });
        if (m_open)
            m_drawer->open();
        m_scope->setOpenMenu([this] { openDrawer(); });
    } else {
        delete m_drawer.data();
        m_scope->setOpenMenu({});
    }
}

void MenuHost::openDrawer()
{
    if (!m_drawer)
        return;
    m_drawer->open();
    drawerChanged(true);
}

void MenuHost::drawerChanged(bool open)
{
    if (!m_drawer || open == m_open)
        return;
    m_open = open;
    if (m_isHome)
        m_consumer.container().read(homeMenuOpenProvider.notifier()).set(open);
}

void MenuHost::homeMenuChanged(bool open)
{
    if (!m_isHome || open == m_open)
        return;
    m_open = open;
    if (!m_drawer)
        return;
    if (open) {
        m_drawer->open();
        return;
    }
    // After the frame that is being drawn, so a choice in the menu is seen before it goes.
    QTimer::singleShot(0, m_drawer.data(), [drawer = m_drawer] {
        if (drawer)
            drawer->close();
    });
}

void MenuHost::settleFreshHome()
{
    ProviderContainer& container = m_consumer.container();
    if (!m_isHome || m_open || !container.read(homeMenuOpenProvider))
        return;
    const RoutePage* page = RoutePage::of(this);
    const RouterView* view = page ? page->routerView() : nullptr;
    if (view && view->topPage() == page) {
        container.read(homeMenuOpenProvider.notifier()).set(false);
        return;
    }
    m_open = true;
    if (m_drawer)
        m_drawer->open();
}

void MenuHost::resizeEvent(QResizeEvent*)
{
    if (m_child)
        m_child->setGeometry(rect());
}

}  // namespace brelvo
