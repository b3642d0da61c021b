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

// The orders the tables reason about for the current site: today's, and yesterday's that still
// owe something; loading or failed while the orders list is; empty at once without a site. The
// range is read again at each local midnight of the clock.
extern const Provider<AsyncValue<QList<Cart>>> todaysOrdersProvider;

// Each table's status from the last known list of today's orders; none while there is none yet.
extern const Provider<TableStatuses> tableStatusesProvider;

// A table's bill from today's orders, loading or failed as they are.
extern const ProviderFamily<AsyncValue<TableBill>, QString> tableBillProvider;

}  // namespace brelvo
