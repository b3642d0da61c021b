#pragma once

#include "features/pos/model/cart.h"

#include <QList>
#include <QString>

#include <optional>

namespace brelvo {

// One table's open orders, from a list of carts. A cart is at a table when its copy of the
// table has that table's id.
struct TableBill {
    QList<Cart> orders{};       // with lines, not settled, something owed either way; oldest first
    QList<Cart> paidOnline{};   // fully paid with an online payment; empty while `orders` is

    // Leaves out empty carts, fully refunded ones, rejected or cancelled ones and online orders
    // still waiting to be accepted.
    static TableBill from(const QList<Cart>& carts, const QString& tableId);

    // The first order that did not come in online: the one new items at the table join.
    std::optional<Cart> tab() const;
    QList<Cart> besides(const QString& cartId) const;
    bool isEmpty() const { return orders.isEmpty(); }

    bool operator==(const TableBill&) const = default;
};

}  // namespace brelvo
