#pragma once

// One till of account "acc", wired as start-up wires the inventory: its own local database file
// and change queue on a fake clock in Pacific/Auckland, sending to a cloud table through a relay
// the test cuts to take the network away. Two of them over one table are two devices.

#include "queued_device.h"
#include "run_task.h"

#include "core/connectivity/connectivity_notifier.h"
#include "core/session/current_site.h"
#include "core/tax_providers.h"
#include "features/inventory/inventory_module.h"
#include "features/inventory/services/counts/count_providers.h"
#include "features/inventory/services/counts/count_variance_service.h"
#include "features/inventory/services/receiving/purchase_providers.h"
#include "features/inventory/services/receiving/receiving_service.h"
#include "features/inventory/services/stock/stock_providers.h"
#include "features/inventory/services/suppliers/supplier_providers.h"
#include "features/products/data/products_local_repository.h"

#include <functional>

namespace brelvo::test {

class InventoryTill : public QueuedDevice {
public:
    // Binds what another feature's tests add over the same database.
    using MoreBindings = std::function<void(DocumentDatabase&, const Clock&, std::vector<Override>&)>;

    // `cloud` is the table's endpoint (or a fake's); `table` its name.
    InventoryTill(const QUrl& cloud, const QString& table, const QString& siteId = QStringLiteral("s1"),
                  const QString& userId = QStringLiteral("u1"), const MoreBindings& more = {})
        : QueuedDevice(cloud, table), m_siteId(siteId), m_userId(userId), m_more(more)
    {
        site->id = siteId;
        site->accountId = QStringLiteral("acc");
        build();
    }

    // The app started again on this device: every service made anew over the same database and
    // change log, nothing of the last run's memory kept.
    void restart()
    {
        kept.clear();
        container.reset();
        log = std::make_shared<LocalEventLog>(*database, clock);
        build();
    }

    // The site record the till reads; a test changes it, then invalidates `currentSiteProvider`.
    std::shared_ptr<Site> site = std::make_shared<Site>();

    StockItemsCachedRepository& items() { return container->read(stockItemsCachedRepositoryProvider); }
    StockItemsLocalRepository& localItems() { return container->read(stockItemsLocalRepositoryProvider); }
    StockMovementSyncRepository& movements() { return container->read(stockMovementSyncRepositoryProvider); }
    StockSummariesRepository& summaries() { return container->read(stockSummariesRepositoryProvider); }
    StockSummariesLocalRepository& localSummaries() { return container->read(stockSummariesLocalRepositoryProvider); }
    PurchasesRepository& purchases() { return container->read(purchasesRepositoryProvider); }
    PurchasesLocalRepository& localPurchases() { return container->read(purchasesLocalRepositoryProvider); }
    ReceivingService& receiving() { return container->read(receivingServiceProvider); }
    SuppliersRepository& suppliers() { return container->read(suppliersRepositoryProvider); }
    SuppliersLocalRepository& localSuppliers() { return container->read(suppliersLocalRepositoryProvider); }
    CountSessionsRepository& counts() { return container->read(countSessionsRepositoryProvider); }
    CountSessionsLocalRepository& localCounts() { return container->read(countSessionsLocalRepositoryProvider); }
    CountVarianceService& variances() { return container->read(countVarianceServiceProvider); }

    // The network gone; a send already tried finds it so.
    void goOffline() { relay.cut(); }

private:
    void build()
    {
        std::vector<Override> overrides = deviceOverrides();
        overrides.push_back(currentSiteProvider.overrideWith(
            [record = site](Ref&) -> QCoro::Task<std::optional<Site>> { co_return std::optional<Site>(*record); }));
        inventoryModule.createStoreRepositories(*database, clock, overrides);
        if (m_more)
            m_more(*database, clock, overrides);
        open(std::move(overrides), m_siteId, m_userId);
        inventoryModule.registerEntityTypes(*container, coordinator(), kept);
    }

    QString m_siteId;
    QString m_userId;
    MoreBindings m_more;
};

// The products' device copy over the till's database and a flat 15% tax, for the screens that
// read products and show money.
inline void withProductsAndGst(DocumentDatabase& database, const Clock& clock, std::vector<Override>& bindings)
{
    bindings.push_back(productsLocalRepositoryProvider.overrideWithValue(
        std::make_shared<ProductsLocalRepository>(database, clock)));
    bindings.push_back(taxRatesProvider.overrideWithValue(std::make_shared<TaxRates>(15, TaxRates::CategoryRates{})));
}

}  // namespace brelvo::test
