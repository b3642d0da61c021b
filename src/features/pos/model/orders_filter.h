#pragma once

// Which of a day's orders the orders list shows, and where an online order goes next.

#include "features/pos/model/cart.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace brelvo {

// In the order of the list's chips.
enum class OrdersFilter { open, newOnline, toFulfil, rejected, all };

namespace OrdersFilters {
inline constexpr std::array<OrdersFilter, 5> all{OrdersFilter::open, OrdersFilter::newOnline, OrdersFilter::toFulfil,
                                                 OrdersFilter::rejected, OrdersFilter::all};
// The route's "filter" text: exact, letter case included; anything else is `open`.
OrdersFilter fromWire(const QString& text);
QString wireName(OrdersFilter filter);
QString chipLabel(OrdersFilter filter);
}  // namespace OrdersFilters

// A web order still waiting for a till to accept or reject it.
bool isPendingOnlineOrder(const Cart& cart);
// A web order accepted and not yet handed over (nor refunded).
bool isOrderToFulfil(const Cart& cart);
bool passesOrdersFilter(const Cart& cart, OrdersFilter filter);
QList<Cart> applyOrdersFilter(const QList<Cart>& orders, OrdersFilter filter);

// The status a web order moves to next from the till: ready, or completed for a delivery and
// after ready; none for other orders and statuses.
std::optional<OrderStatus> nextLifecycleStep(const Cart& cart);

}  // namespace brelvo
