#pragma once

// The orders list: one day's orders of the current site beside the chosen order's cart panel,
// which turns in place to its line editor, its history or its payments.

#include "features/pos/model/orders_filter.h"
#include "features/pos/ui/till_hooks.h"

#include "base/async/task_scope.h"
#include "base/di/provider_container.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QStackedWidget;

namespace brelvo {

class AppBarFrame;
class CartListScreen;
class CartsPane;
class MasterDetailPage;
class OnlineOrderBanner;

class CartsPage : public QWidget {
    Q_OBJECT
public:
    // `leading` gives the app bar's menu button for this page; none leaves it out.
    CartsPage(ProviderContainer& container, OrdersFilter filter, std::function<QWidget*(QWidget*)> leading = {},
              QWidget* parent = nullptr);
    ~CartsPage() override;

    OrdersFilter filter() const { return m_filter; }
    SidePanelRoute sidePanelRoute() const { return m_route; }
    const std::optional<CartItem>& chosenLine() const { return m_line; }
    const std::optional<QString>& historyOrder() const { return m_historyOrder; }

    AppBarFrame* appBar() const { return m_bar; }
    OnlineOrderBanner* banner() const { return m_banner; }
    CartsPane* pane() const { return m_pane; }
    MasterDetailPage* page() const { return m_page; }
    QStackedWidget* sidePanel() const { return m_panel; }
    CartListScreen* cartList() const { return m_cartList; }

    void selectOrder(const Cart& order);
    void reviewOnlineOrders();

private:
    void setFilter(OrdersFilter filter);
    void snapToToday();
    void openLine(const CartItem& line);
    void handleOpenHistory(const QString& orderId);
    void changeSidePanel(SidePanelRoute route);
    void setPanelPage(SidePanelRoute route, QWidget* page);
    void maybeCloseCartLineDrawer(const std::optional<Cart>& cart);

    ProviderContainer& m_container;
    OrdersFilter m_filter;
    SidePanelRoute m_route = SidePanelRoute::cart;
    std::optional<CartItem> m_line;
    std::optional<QString> m_historyOrder;

    AppBarFrame* m_bar;
    OnlineOrderBanner* m_banner;
    CartsPane* m_pane;
    MasterDetailPage* m_page;
    QStackedWidget* m_panel;
    CartListScreen* m_cartList;
    std::vector<ProviderSubscription> m_listening;
    TaskScope m_tasks;  // last: goes first
};

}  // namespace brelvo
