#pragma once

// Today's orders as the till gives them to the tables.

#include "base/di/async_value.h"
#include "base/di/provider.h"
#include "features/pos/model/cart.h"
#include "features/tables/services/table_bill_providers.h"

#include <QList>
#include <QString>

namespace brelvo {

// The stored list with the current cart in place of its stored copy, or added at the end when
// it has lines and is not stored yet.
QList<Cart> withCurrentCart(QList<Cart> stored, const std::optional<Cart>& current);

// What the till's module binds `todaysOrdersProvider` to: the orders list of yesterday and today
// with the current cart in it. The range is read again at each local midnight of the clock.
AsyncValue<QList<Cart>> tillTodaysOrders(Ref& ref);

}  // namespace brelvo
