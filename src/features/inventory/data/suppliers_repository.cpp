/*
 * Serves suppliers from the device's copy in name order and hands queued changes to the cloud.
 * Finding by name uses that same ordered list, so the order decides which supplier is picked when
 * several answer to a name.
 */
#include "features/inventory/data/suppliers_repository.h"

#include "features/inventory/services/suppliers/supplier_providers.h"

#include <algorithm>

namespace brelvo {

SuppliersRepository::SuppliersRepository(ProviderContainer& container, SuppliersLocalRepository& local,
                                         SuppliersRemoteRepository& remote)
    : AccountRecordSync(container, local, suppliersCacheUpdateNotifierProvider, "SuppliersRepository"),
      m_remote(remote)
{
}

QCoro::Task<void> SuppliersRepository::send(Supplier record, SyncEvent event, QJsonObject, CancellationToken cancel)
{
    co_await m_remote.upsert(std::move(record), event.accountId, std::move(cancel));
}

QCoro::Task<QList<Supplier>> SuppliersRepository::fetchAll()
{
    QList<Supplier> suppliers = m_local.fetchAll(requireAccountId(container()));
    // Stable, so suppliers with equal name keys stay in the order the store gave them.
    std::stable_sort(suppliers.begin(), suppliers.end(), [](const Supplier& a, const Supplier& b) {
        return Supplier::key(a.name) < Supplier::key(b.name);
    });
    co_return suppliers;
}

QCoro::Task<Supplier> SuppliersRepository::findOrCreate(QString name)
{
    const QList<Supplier> suppliers = co_await fetchAll();
    for (const Supplier& supplier : suppliers) {
        if (!supplier.answersTo(name))
            continue;
        // The first match decides, even when archived: if an archived supplier sorts before an
        // active one and both answer to the name, the archived one is restored and returned.
        if (!supplier.archived)
            co_return supplier;
        const Supplier restored = supplier.copyWith({.archived = false});
        co_await save(restored);
        co_return restored;
    }
    const Supplier made = Supplier::create(name.trimmed());
    co_await save(made, true);
    co_return made;
}

}  // namespace brelvo
