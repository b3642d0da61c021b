#pragma once

// Today's orders as the tables read them, each table's status and one table's bill from them.
// The orders come from the till, which stands above the tables: its module fills
// `todaysOrdersProvider`; the plain default knows no orders.

#include "base/di/async_value.h"
#include "base/di/provider.h"
#include "base/di/provider_family.h"
#include "features/pos/model/cart.h"
#include "features/tables/model/table_bill.h"

#include <QList>
#include <QString>

namespace brelvo {

// The orders the tables reason about for the current site: today's, and yesterday's that still
// owe something, with the till's current cart in place of its stored copy; loading or failed
// while the orders list is; empty at once without a site.
inline const Provider<AsyncValue<QList<Cart>>> todaysOrdersProvider{
    AutoDispose, [](Ref&) { return AsyncValue<QList<Cart>>::data({}); }};

// Each table's status from the last known list of today's orders; none while there is none yet.
extern const Provider<TableStatuses> tableStatusesProvider;

// A table's bill from today's orders, loading or failed as they are.
extern const ProviderFamily<AsyncValue<TableBill>, QString> tableBillProvider;

}  // namespace brelvo
