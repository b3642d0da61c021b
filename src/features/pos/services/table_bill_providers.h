#pragma once

// Today's orders as the tables read them, and one table's bill from them.

#include "base/di/async_value.h"
#include "base/di/provider.h"
#include "base/di/provider_family.h"
#include "features/pos/model/cart.h"
#include "features/tables/model/table_bill.h"

#include <QList>
#include <QString>

namespace brelvo {

// The stored list with the current cart in place of its stored copy, or added at the end when
// it has lines and is not stored yet.
QList<Cart> withCurrentCart(QList<Cart> stored, const std::optional<Cart>& current);

// Today's orders of the current site, loading or failed while the orders list is; empty at once
// without a site. The day is the clock's when the list is first watched.
extern const Provider<AsyncValue<QList<Cart>>> todaysOrdersProvider;

// A table's bill from today's orders, loading or failed as they are.
extern const ProviderFamily<AsyncValue<TableBill>, QString> tableBillProvider;

}  // namespace brelvo
