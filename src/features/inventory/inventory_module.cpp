#include "features/inventory/inventory_module.h"

#include "core/sync/sync_coordinator.h"
#include "core/session/current_session.h"
#include "features/inventory/services/stock_posting_service.h"
#include "features/inventory/services/stock_providers.h"

#include <memory>

namespace brelvo {

namespace {

void createInventoryStores(DocumentDatabase& database, const Clock&, std::vector<Override>& bindings)
{
    bindings.push_back(
        stockItemsLocalRepositoryProvider.overrideWithValue(std::make_shared<StockItemsLocalRepository>(database)));
    bindings.push_back(stockSummariesLocalRepositoryProvider.overrideWithValue(
        std::make_shared<StockSummariesLocalRepository>(database)));
    bindings.push_back(
        inventoryMetaRepositoryProvider.overrideWithValue(std::make_shared<InventoryMetaRepository>(database)));
}

void registerInventoryEntityTypes(ProviderContainer& container, SyncCoordinator& coordinator, KeptAlive& kept)
{
    // A site switch yields a new stock item repository, registered again in the place of the old.
    kept.push_back(registerListenedRepository(container, coordinator, StockItemsCachedRepository::kEntityType,
                                              stockItemsCachedRepositoryProvider));
    kept.push_back(registerListenedRepository(container, coordinator, StockMovementSyncRepository::kEntityType,
                                              stockMovementSyncRepositoryProvider));
}

void resumeStockPostings(ProviderContainer& container)
{
    container.read(stockPostingServiceProvider).startResume();
}

// Postings a crash or a failure cut short are finished once a site is current.
void startInventoryRefreshers(ProviderContainer& container, KeptAlive& kept)
{
    kept.push_back(container.listen(currentSiteIdProvider, [&container](const std::optional<QString>& siteId) {
        if (siteId)
            resumeStockPostings(container);
    }));
    if (container.read(currentSiteIdProvider))
        resumeStockPostings(container);
}

}  // namespace

const FeatureModule inventoryModule{
    .createStoreRepositories = &createInventoryStores,
    .registerEntityTypes = &registerInventoryEntityTypes,
    .startRefreshers = &startInventoryRefreshers,
};

}  // namespace brelvo
