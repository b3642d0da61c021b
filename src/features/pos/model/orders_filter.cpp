/*
 * Sorts orders into the lists the filter chips stand for, and picks an online order's next status.
 * The route's text becomes a filter through fromWire, and applyOrdersFilter then tests each order
 * with passesOrdersFilter, which draws on the order's balance, refunds, source and status.
 */
#include "features/pos/model/orders_filter.h"

namespace brelvo {

namespace OrdersFilters {

// fromWire matches against these strings, so changing one changes which route texts are
// recognised.
QString wireName(OrdersFilter filter)
{
    switch (filter) {
    case OrdersFilter::open: return QStringLiteral("open");
    case OrdersFilter::newOnline: return QStringLiteral("new-online");
    case OrdersFilter::toFulfil: return QStringLiteral("to-fulfil");
    case OrdersFilter::rejected: return QStringLiteral("rejected");
    case OrdersFilter::all: return QStringLiteral("all");
    }
    return QStringLiteral("open");
}

QString chipLabel(OrdersFilter filter)
{
    switch (filter) {
    case OrdersFilter::open: return QStringLiteral("Open");
    case OrdersFilter::newOnline: return QStringLiteral("New online");
    case OrdersFilter::toFulfil: return QStringLiteral("To fulfil");
    case OrdersFilter::rejected: return QStringLiteral("Rejected");
    case OrdersFilter::all: return QStringLiteral("All");
    }
    return QStringLiteral("Open");
}

OrdersFilter fromWire(const QString& text)
{
    // Here `all` is the array of filters, not the enumerator. A filter missing from the array
    // would be read as open.
    for (OrdersFilter filter : all)
        if (wireName(filter) == text)
            return filter;
    return OrdersFilter::open;
}

}  // namespace OrdersFilters

bool isPendingOnlineOrder(const Cart& cart)
{
    return cart.source == OrderSource::online && cart.status == OrderStatus::submitted;
}

// The refund test is separate because a refunded order can still have the status accepted. An
// order without a status never qualifies.
bool isOrderToFulfil(const Cart& cart)
{
    if (cart.source != OrderSource::online || cart.isFullyRefunded())
        return false;
    return cart.status == OrderStatus::accepted || cart.status == OrderStatus::preparing
           || cart.status == OrderStatus::ready;
}

bool passesOrdersFilter(const Cart& cart, OrdersFilter filter)
{
    switch (filter) {
    // A negative balance is open too, since money is owed back. Refunds need their own test: a due
    // of 20, paid and returned, leaves a balance of 20.
    case OrdersFilter::open: return cart.totalBalance() != 0 && !cart.isFullyRefunded();
    case OrdersFilter::newOnline: return isPendingOnlineOrder(cart);
    case OrdersFilter::toFulfil: return isOrderToFulfil(cart);
    case OrdersFilter::rejected: return cart.status == OrderStatus::rejected;
    case OrdersFilter::all: return true;
    }
    return true;
}

QList<Cart> applyOrdersFilter(const QList<Cart>& orders, OrdersFilter filter)
{
    if (filter == OrdersFilter::all)
        return orders;
    QList<Cart> passing;
    for (const Cart& order : orders)
        if (passesOrdersFilter(order, filter))
            passing.append(order);
    return passing;
}

// An accepted order goes straight to ready, as preparing is never proposed here. A delivery skips
// ready and is completed from either status.
std::optional<OrderStatus> nextLifecycleStep(const Cart& cart)
{
    if (cart.source != OrderSource::online || !cart.status)
        return std::nullopt;
    switch (*cart.status) {
    case OrderStatus::accepted:
    case OrderStatus::preparing:
        return cart.fulfilment && cart.fulfilment->type == FulfilmentType::delivery ? OrderStatus::completed
                                                                                     : OrderStatus::ready;
    case OrderStatus::ready: return OrderStatus::completed;
    default: return std::nullopt;
    }
}

}  // namespace brelvo
