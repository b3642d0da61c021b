#include "features/inventory/data/suppliers_repository.h"

#include "base/clock_provider.h"
#include "features/inventory/data/inventory_keys.h"
#include "features/inventory/data/inventory_log.h"
#include "features/inventory/services/supplier_providers.h"
#include "utils/error_handlers.h"
#include "utils/error_logger.h"

#include <algorithm>

namespace brelvo {

SuppliersRepository::SuppliersRepository(ProviderContainer& container, SuppliersLocalRepository& local,
                                         SuppliersRemoteRepository& remote)
    : RecordSync(container),
      m_local(local),
      m_remote(remote),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "SuppliersRepository"); })
{
}

AfterCommit SuppliersRepository::applyCreate(const QJsonObject& data)
{
    return thenBump(container(), suppliersCacheUpdateNotifierProvider, RecordSync::applyCreate(data));
}

AfterCommit SuppliersRepository::applyUpdate(const QJsonObject& data)
{
    return thenBump(container(), suppliersCacheUpdateNotifierProvider, RecordSync::applyUpdate(data));
}

void SuppliersRepository::putLocal(const Supplier& record)
{
    m_local.upsert(requireAccountId(container()), record);
}

QCoro::Task<void> SuppliersRepository::send(Supplier record, SyncEvent event, QJsonObject, CancellationToken cancel)
{
    co_await m_remote.upsert(std::move(record), event.accountId, std::move(cancel));
}

QCoro::Task<QList<Supplier>> SuppliersRepository::fetchAll()
{
    QList<Supplier> suppliers = m_local.fetchAll(requireAccountId(container()));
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

QCoro::Task<void> SuppliersRepository::refresh()
{
    if (m_refreshing)
        co_return;
    m_refreshing = true;
    const CancellationToken alive = m_tasks.token();
    ProviderContainer& owner = container();
    bool replaced = false;
    try {
        const QString accountId = requireAccountId(owner);
        const QDateTime start = owner.read(clockProvider).now();
        const QList<Supplier> fetched = co_await m_remote.fetchAll();
        if (alive.isCancelled())
            co_return;
        replaceLocalCopy(m_local.database(), [&] { m_local.setAll(accountId, fetched); }, start);
        replaced = true;
    } catch (...) {
        qCInfo(inventoryLog) << "suppliers refresh failed:" << ErrorLogger::errorText(std::current_exception());
    }
    if (alive.isCancelled())
        co_return;
    m_refreshing = false;
    // Last: what hears of it may replace this repository.
    if (replaced)
        owner.read(suppliersCacheUpdateNotifierProvider.notifier()).bump();
}

}  // namespace brelvo
