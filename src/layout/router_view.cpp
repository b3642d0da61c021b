/*
 * Connects a router to the page stack: each pagesChanged passes the router's whole list to
 * PageStack::sync, then pagesShown is sent. Back requests from keys and app bars meet in backFrom.
 * The goInArea helpers look up the site home before they hand over to the routing code.
 */
#include "layout/router_view.h"

#include "layout/menu_state.h"
#include "layout/nearest_ancestor.h"
#include "layout/page_stack.h"
#include "layout/route_page.h"
#include "routing/area_navigation.h"

#include <QKeyEvent>

namespace brelvo {

RouterView::RouterView(ProviderContainer& container, const ScreenRegistry& screens, QWidget* parent)
    : QWidget(parent), m_container(container), m_screens(screens), m_stack(new PageStack(this, this))
{
    setObjectName(QStringLiteral("routerView"));
    // Key presses arrive here only if the view can hold focus or a child leaves them unhandled.
    setFocusPolicy(Qt::StrongFocus);
}

RouterView* RouterView::of(const QWidget* context)
{
    return nearestAncestor<RouterView>(context);
}

void RouterView::setRouter(Router* router)
{
    if (router == m_router)
        return;
    disconnect(m_connection);
    // Cleared before the new router's pages come in. Otherwise sync would keep an old page's
    // widget wherever both routers use the same key.
    m_stack->clear();
    m_router = router;
    if (router)
        m_connection = connect(router, &Router::pagesChanged, this, &RouterView::showPages);
    // The signal only reports later changes, so the pages the router already has are shown now.
    // Without a router this shows an empty stack.
    showPages();
}

void RouterView::showPages()
{
    m_stack->sync(m_router ? m_router->pages() : std::vector<Page>{});
    emit pagesShown();
}

RoutePage* RouterView::topPage() const
{
    return m_stack->top();
}

void RouterView::back()
{
    backFrom(topPage());
}

void RouterView::backFrom(RoutePage* page)
{
    // The guard may act itself, such as closing the menu, so it is asked once per request, and
    // even when nothing can be popped.
    if (!page || !m_router || !page->mayPop())
        return;
    // `page` only supplies the guard; which page goes is up to the router.
    if (m_router->canPop())
        m_router->pop();
}

void RouterView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Back || event->matches(QKeySequence::Back)) {
        back();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void RouterView::resizeEvent(QResizeEvent*)
{
    m_stack->setGeometry(rect());
}

void goInArea(const QWidget* context, const QString& name, const PathParameters& pathParameters,
              const QueryParameters& query)
{
    RouterView* view = RouterView::of(context);
    if (!view || !view->router())
        return;
    goInArea(view->container(), *view->router(), name, pathParameters, query);
}

void goInArea(ProviderContainer& container, Router& router, const QString& name, const PathParameters& pathParameters,
              const QueryParameters& query)
{
    std::optional<QString> siteHome;
    try {
        siteHome = container.read(siteHomeRouteProvider);
    } catch (...) {
        // The site home cannot be read yet: a plain go.
    }
    // An empty siteHome tells the routing overload that no home is known.
    goInArea(router, siteHome, name, pathParameters, query);
}

}  // namespace brelvo
