/*
 * Applies queued delivery changes to the device's store and later sends them to the cloud. Creates
 * and updates leave the storing to the base class and add a bump of the update notifier to what it
 * returns.
 */
#include "features/inventory/data/purchase_sync.h"

#include "features/inventory/services/receiving/purchase_providers.h"

namespace brelvo {

AfterCommit PurchaseSync::applyCreate(const QJsonObject& data)
{
    return thenBump(container(), purchasesUpdateNotifierProvider, RecordSync::applyCreate(data));
}

AfterCommit PurchaseSync::applyUpdate(const QJsonObject& data)
{
    return thenBump(container(), purchasesUpdateNotifierProvider, RecordSync::applyUpdate(data));
}

void PurchaseSync::putLocal(const Purchase& record)
{
    container().read(purchasesLocalRepositoryProvider).put(record);
}

QCoro::Task<void> PurchaseSync::send(Purchase record, SyncEvent event, QJsonObject, CancellationToken cancel)
{
    // Puts are whole: a later change of the delivery carries this one too.
    if (hasLaterChange(event))
        co_return;
    // The partition key is built from the record's site id, so an empty one takes the event's
    // before the put.
    if (record.siteId.isEmpty())
        record.siteId = event.siteId;
    PurchasesRemoteRepository& remote = container().read(purchasesRemoteRepositoryProvider);
    co_await remote.upsert(std::move(record), std::move(cancel));
}

}  // namespace brelvo
