#pragma once

#include "features/pos/model/cart.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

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

// What one table owes over its counted carts: those owing more than nothing, and online orders
// still waiting to be accepted.
struct TableStatus {
    double owed = 0;   // to the cent
    int openOrders = 0;
    int waitingOnline = 0;
    std::optional<QDateTime> oldestOrder{};   // none when no counted cart has a readable stamp

    bool operator==(const TableStatus&) const = default;
};

// Every table with a counted cart, in the order the tables were first met.
struct TableStatuses {
    QStringList tableIds{};
    QHash<QString, TableStatus> byTable{};

    const TableStatus* find(const QString& tableId) const;
    int size() const { return int(tableIds.size()); }
    bool isEmpty() const { return tableIds.isEmpty(); }

    bool operator==(const TableStatuses&) const = default;
};

// A fully paid cart paid online is listed on its bill but not counted; an overpaid one likewise.
TableStatuses tableStatuses(const QList<Cart>& carts);

// The table's online orders still waiting to be accepted, in list order.
QList<Cart> waitingOrdersAt(const QList<Cart>& carts, const QString& tableId);

// The carts the tables reason about from the orders of yesterday and today: today's as they
// are, yesterday's only while they still owe something, so an order left unpaid at 23:30 stays
// on its table past midnight.
QList<Cart> tableOrdersFrom(const QList<Cart>& carts, const QDateTime& startOfToday);

// The instant a cart was started, none when its stamp is no time.
std::optional<QDateTime> orderTimeOf(const Cart& cart);

// The line under a table's name: "2 orders, since 12:05 PM (1 h 20 min)", the time of day in
// `now`'s zone and the locale's short format; "Checking orders" while today's orders are not
// read; "Free" with nothing to say.
QString tableHeaderLine(bool checking, const TableStatus* status, const QDateTime& now);
// How long a table has sat, from its whole minutes: "59 min", "1 h", "2 h 30 min".
QString tableMinutes(qint64 minutes);
// What an order's card lists: each line as "2 x Flat white" (the name alone at a quantity of
// one); all of up to six lines, else the first five and "and 3 more"; "Nothing ordered yet"
// without lines.
QStringList orderCardLines(const Cart& cart);

}  // namespace brelvo
