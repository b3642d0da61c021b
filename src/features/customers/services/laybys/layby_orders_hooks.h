#pragma once

// What laybys need of the orders, which the till keeps and which stand above the customers:
// reading an order, the update that drops an order's layby link, and clearing the till's own
// cart's link. Filled by the till's module; the plain defaults refuse, as no order is within reach.

#include "base/di/provider.h"
#include "features/customers/model/customer.h"
#include "features/pos/model/cart.h"
#include "utils/dynamo_service.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace brelvo {

struct LaybyOrders {
    // The stored order of the current site; none when there is no such item.
    std::function<QCoro::Task<std::optional<Cart>>(QString orderId)> fetchCart;
    // The update "REMOVE laybyId" with the order's edit stamp, for a transaction of its caller.
    std::function<TransactUpdate(QString orderId)> unlinkLaybyUpdate;
    // Clears the till's current cart's layby link when the current cart is that order.
    std::function<QCoro::Task<void>(QString orderId)> releaseCurrentCart;
    // The till's current cart as stored now; none before there is one.
    std::function<QCoro::Task<std::optional<Cart>>()> currentCart;
    // Makes the order the till's current cart (the cart service's own refusals pass on).
    std::function<QCoro::Task<void>(QString orderId)> openOrder;
    // Links the till's current cart to the layby.
    std::function<QCoro::Task<void>(QString laybyId)> linkCurrentCart;
    // Attaches the customer to the till's current cart.
    std::function<QCoro::Task<void>(Customer customer)> setCurrentCustomer;

    static LaybyOrders defaults();
};

inline const Provider<LaybyOrders> laybyOrdersProvider{[](Ref&) { return LaybyOrders::defaults(); }};

}  // namespace brelvo
