#pragma once

// The page of the route "pay": the till's app bar over the payment screen, with the current
// cart and its details in the side panel.

#include "base/di/provider_container.h"
#include "features/pos/model/cart_item.h"
#include "features/pos/ui/till_hooks.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QStackedWidget;
class QToolBar;

namespace brelvo {

class MasterDetailPage;
class PaymentScreen;

class PaymentPage : public QWidget {
    Q_OBJECT
public:
    PaymentPage(ProviderContainer& container, QToolBar* appBar, QWidget* parent = nullptr);

    SidePanelRoute route() const { return m_route; }
    std::optional<QString> historyCartId() const { return m_historyCartId; }
    std::optional<CartItem> selectedItem() const { return m_selectedItem; }
    PaymentScreen* paymentScreen() const { return m_screen; }
    QStackedWidget* sidePanel() const { return m_sidePanel; }

    void changeSidePanel(SidePanelRoute route);
    void handleOpenHistory(const QString& cartId);
    void handleLineTapped(const CartItem& item);

private:
    void rebuildPage(SidePanelRoute route);

    ProviderContainer& m_container;
    SidePanelRoute m_route = SidePanelRoute::cart;
    std::optional<CartItem> m_selectedItem;
    std::optional<QString> m_historyCartId;
    PaymentScreen* m_screen;
    QStackedWidget* m_sidePanel;
    MasterDetailPage* m_layout;
};

}  // namespace brelvo
