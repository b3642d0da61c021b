/*
 * Joins the day's order list to a side panel that shows the chosen order. A tap in the list makes
 * that order the current cart through the cart service and turns the panel to the cart; from there
 * callbacks turn it to a line editor, the history or the payments and back. changeSidePanel keeps
 * m_route and the stacked widget in step. A listener on the current cart closes the line editor
 * once its line is gone from that cart.
 */
#include "features/pos/ui/orders/carts_page.h"

#include "base/clock_provider.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/master_detail_page.h"
#include "features/pos/services/cart_providers.h"
#include "features/pos/services/cart_service.h"
#include "features/pos/services/carts_list_current_date.h"
#include "features/pos/ui/cart_list/cart_list_screen.h"
#include "features/pos/ui/orders/carts_pane.h"
#include "features/pos/ui/orders/online_order_banner.h"
#include "features/pos/ui/side_panel_pages.h"
#include "utils/error_handlers.h"

#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>


namespace brelvo {

namespace {
constexpr int kOrdersPanelLeft = 10;
constexpr int kOrdersPanelRight = 8;
constexpr int kOrdersPanelBottom = 10;
}  // namespace

CartsPage::CartsPage(ProviderContainer& container, OrdersFilter filter, std::function<QWidget*(QWidget*)> leading,
                     QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_filter(filter),
      m_tasks([](std::exception_ptr error) { reportInterfaceError(error, "CartsPage"); })
{
    setObjectName(QStringLiteral("CartsPage"));
    Clock& clock = container.read(clockProvider);
    m_bar = new AppBarFrame(leading ? leading(this) : nullptr, QStringLiteral("Orders list"), this);

    auto* master = new QWidget;
    auto* masterColumn = new QVBoxLayout(master);
    masterColumn->setContentsMargins(0, 0, 0, 0);
    masterColumn->setSpacing(0);
    m_banner = new OnlineOrderBanner(container, [this] { reviewOnlineOrders(); });
    // A chip tap comes back through the last callback, so m_filter here follows it; the pane's own
    // setFilter does not call it.
    m_pane = new CartsPane(
        container, [this](const Cart& order) { selectOrder(order); }, filter,
        [this](OrdersFilter chosen) { m_filter = chosen; });
    masterColumn->addWidget(m_banner);
    masterColumn->addWidget(m_pane, 1);

    m_panel = new QStackedWidget;
    m_panel->setObjectName(QStringLiteral("orders-side-panel"));
    // Four blank pages hold the slots for cart, item, history and payments, since changeSidePanel
    // uses the route's number as the stack index.
    for (int i = 0; i < 4; ++i)
        m_panel->addWidget(new QWidget);
    auto* panelFrame = new QWidget;
    auto* panelColumn = new QVBoxLayout(panelFrame);
    panelColumn->setContentsMargins(kOrdersPanelLeft, 0, kOrdersPanelRight, kOrdersPanelBottom);
    panelColumn->addWidget(m_panel);

    m_cartList = new CartListScreen(container, CartListScreen::Inputs{
                                                   .onItemTap = [this](const CartItem& line) { openLine(line); },
                                                   .onOpenHistory = [this](const QString& id) { handleOpenHistory(id); },
                                                   .onShowPayments = [this] { changeSidePanel(SidePanelRoute::payments); },
                                               });
    setPanelPage(SidePanelRoute::cart, m_cartList);
    setPanelPage(SidePanelRoute::history, nullptr);
    setPanelPage(SidePanelRoute::payments,
                 tillOrderPayments(container, [this] { changeSidePanel(SidePanelRoute::cart); }));

    // Narrow, the list comes first; choosing an order opens the panel over it.
    m_page = new MasterDetailPage({.master = master, .panel = panelFrame, .collapsedWhenNarrow = true}, clock);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_bar);
    column->addWidget(m_page, 1);

    // A loading or failed cart without a value leaves the editor open; only a known cart can show
    // that the line is gone.
    m_listening.push_back(container.listen(cartProvider, [this](const AsyncValue<std::optional<Cart>>& cart) {
        if (cart.hasValue())
            maybeCloseCartLineDrawer(cart.value());
    }));
    // Runs once the event loop is reached, after the constructor is done; with this page as
    // context it is dropped if the page is deleted first.
    if (filter == OrdersFilter::newOnline)
        QTimer::singleShot(0, this, [this] { snapToToday(); });
}

CartsPage::~CartsPage() = default;

void CartsPage::setFilter(OrdersFilter filter)
{
    m_filter = filter;
    m_pane->setFilter(filter);
}

void CartsPage::snapToToday()
{
    m_pane->showToday();
}

void CartsPage::reviewOnlineOrders()
{
    setFilter(OrdersFilter::newOnline);
    snapToToday();
}

void CartsPage::selectOrder(const Cart& order)
{
    // The switch of cart runs as a task and is not waited for; the panel turns to the cart page at
    // once. Dropping m_line here keeps the cart listener from looking for the old order's line in
    // the new cart.
    m_tasks.start(m_container.read(cartServiceProvider).resetCurrentCart(order.id));
    m_line.reset();
    changeSidePanel(SidePanelRoute::cart);
    m_page->open();
}

void CartsPage::openLine(const CartItem& line)
{
    // Kept as a copy, because the cart listener compares it with later carts, long after this
    // call.
    m_line = line;
    QWidget* drawer = tillLineDrawerPage(m_container, line, [this] {
        m_line.reset();
        changeSidePanel(SidePanelRoute::cart);
    });
    drawer->setObjectName(QStringLiteral("line-") + line.id.value_or(QString()));
    // The page goes in before the route changes, so setSidePanelPage is still given the route on
    // screen.
    setPanelPage(SidePanelRoute::item, drawer);
    changeSidePanel(SidePanelRoute::item);
}

void CartsPage::handleOpenHistory(const QString& orderId)
{
    m_line.reset();
    // Stays set after the history closes, so historyOrder() names the last one opened.
    m_historyOrder = orderId;
    // Read again each time it opens.
    m_container.invalidate(cartAuditEventsProvider(orderId));
    setPanelPage(SidePanelRoute::history,
                 tillOrderHistory(m_container, orderId, [this] { changeSidePanel(SidePanelRoute::cart); }));
    changeSidePanel(SidePanelRoute::history);
}

void CartsPage::changeSidePanel(SidePanelRoute route)
{
    // m_route is written only here, together with the stack index.
    m_route = route;
    m_panel->setCurrentIndex(static_cast<int>(route));
}

void CartsPage::setPanelPage(SidePanelRoute route, QWidget* page)
{
    setSidePanelPage(*m_panel, route, page, m_route);
}

// The line the editor holds went (the order changed, or the line was removed elsewhere).
void CartsPage::maybeCloseCartLineDrawer(const std::optional<Cart>& cart)
{
    if (m_route != SidePanelRoute::item || !m_line)
        return;
    if (cartHoldsLine(cart, *m_line))
        return;
    m_line.reset();
    changeSidePanel(SidePanelRoute::cart);
}

}  // namespace brelvo
