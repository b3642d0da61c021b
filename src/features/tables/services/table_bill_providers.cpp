/*
 * Derives the table views from the one list of today's orders. The statuses use the last known
 * list and so hide loading and failure, while a bill passes both on.
 */
#include "features/tables/services/table_bill_providers.h"

namespace brelvo {

const Provider<TableStatuses> tableStatusesProvider{AutoDispose, [](Ref& ref) {
    const AsyncValue<QList<Cart>> orders = ref.watch(todaysOrdersProvider);
    const QList<Cart>* known = orders.latestValue();
    return known ? tableStatuses(*known) : TableStatuses();
}};

const ProviderFamily<AsyncValue<TableBill>, QString> tableBillProvider{
    AutoDispose, [](Ref& ref, const QString& tableId) {
        const AsyncValue<QList<Cart>> orders = ref.watch(todaysOrdersProvider);
        // The value is tested first, so it wins over an error.
        if (orders.hasValue())
            return AsyncValue<TableBill>::data(TableBill::from(orders.value(), tableId));
        if (orders.hasError())
            return AsyncValue<TableBill>::error(orders.error());
        return AsyncValue<TableBill>::loading();
    }};

}  // namespace brelvo
