#pragma once

// What the tables view and the table panel do at the till, which stands above the tables: the
// cart service's moves and taking a payment, filled by the till's module. The plain defaults do
// nothing.

#include "base/di/provider.h"
#include "features/tables/model/restaurant_table.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QWidget;

namespace brelvo {

struct TablesTill {
    // A new empty current cart without an id; else the stored order with that id opened as the
    // current cart (one that cannot be found leaves the current cart as it was).
    std::function<QCoro::Task<void>(std::optional<QString> orderId)> resetCurrentCart;
    // Seats the current cart at the table, under the table's name.
    std::function<QCoro::Task<void>(RestaurantTable table)> setTable;
    // Makes the order the current cart, read again when it already is, and gives what it owes
    // then; fails when the order cannot be opened.
    std::function<QCoro::Task<double>(QString orderId)> openToPay;
    // Takes the current cart's payment of `balance`, as the till's Pay does.
    std::function<QCoro::Task<void>(QWidget* context, double balance)> startPayment;

    static TablesTill defaults();
};

inline const Provider<TablesTill> tablesTillProvider{[](Ref&) { return TablesTill::defaults(); }};

}  // namespace brelvo
