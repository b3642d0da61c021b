#include "features/tables/model/table_bill.h"

#include <QDateTime>

#include <algorithm>
#include <limits>

namespace brelvo {

namespace {

bool waitingOnline(const Cart& cart)
{
    return cart.source == OrderSource::online && cart.status == OrderStatus::submitted;
}

bool paidOnlineIn(const Cart& cart)
{
    return std::any_of(cart.payments.begin(), cart.payments.end(),
                       [](const CartPayment& payment) { return payment.type == PaymentType::online; });
}

// By the instant of the stamp, not its text: tills may write different offsets. An unreadable
// stamp sorts last.
qint64 orderInstant(const Cart& cart)
{
    const QDateTime at = QDateTime::fromString(cart.timestamp, Qt::ISODateWithMs);
    return at.isValid() ? at.toMSecsSinceEpoch() : std::numeric_limits<qint64>::max();
}

void oldestFirst(QList<Cart>& carts)
{
    std::stable_sort(carts.begin(), carts.end(),
                     [](const Cart& a, const Cart& b) { return orderInstant(a) < orderInstant(b); });
}

}  // namespace

TableBill TableBill::from(const QList<Cart>& carts, const QString& tableId)
{
    TableBill bill;
    for (const Cart& cart : carts) {
        if (!cart.table || cart.table->id != tableId || cart.items.isEmpty() || cart.isFullyRefunded()
            || cart.status == OrderStatus::rejected || cart.status == OrderStatus::cancelled || waitingOnline(cart))
            continue;
        if (cart.totalBalance() != 0)
            bill.orders.append(cart);
        else if (paidOnlineIn(cart))
            bill.paidOnline.append(cart);
    }
    oldestFirst(bill.orders);
    oldestFirst(bill.paidOnline);
    if (bill.orders.isEmpty())
        bill.paidOnline.clear();
    return bill;
}

std::optional<Cart> TableBill::tab() const
{
    for (const Cart& order : orders)
        if (order.source != OrderSource::online)
            return order;
    return std::nullopt;
}

QList<Cart> TableBill::besides(const QString& cartId) const
{
    QList<Cart> others;
    for (const Cart& order : orders)
        if (order.id != cartId)
            others.append(order);
    return others;
}

}  // namespace brelvo
