#pragma once

// A customer's orders as the activity page opens them: read from the cloud table, and shown
// read-only in the till's own cart panel, line page and order history, never as the till's
// current sale. The till's module fills this; unfilled, each says it is not available here.
//
//   fetchOrder    the order, none when the table has no such order; throws when it cannot be read
//   cartView      the order's panel; a tapped line and the history action go to the callbacks
//   lineView      one line of it, read-only; closing calls back
//   historyView   the order's audit history, read afresh; its back action calls back

#include "base/di/provider.h"
#include "features/pos/model/cart.h"
#include "features/pos/model/cart_item.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QWidget;

namespace brelvo {

struct CustomerOrderPanels {
    std::function<QCoro::Task<std::optional<Cart>>(QString orderId)> fetchOrder;
    std::function<QWidget*(Cart cart, std::function<void(const CartItem&)> onItemTap,
                           std::function<void(const QString& orderId)> onOpenHistory)>
        cartView;
    std::function<QWidget*(CartItem line, std::function<void()> onClose)> lineView;
    std::function<QWidget*(QString orderId, std::function<void()> onBack)> historyView;

    static CustomerOrderPanels defaults();
};

inline const Provider<CustomerOrderPanels> customerOrderPanelsProvider{
    [](Ref&) { return CustomerOrderPanels::defaults(); }};

}  // namespace brelvo
