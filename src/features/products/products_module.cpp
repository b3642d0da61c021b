#include "features/products/products_module.h"

#include "core/sync/sync_coordinator.h"
#include "features/pos/services/products_grid_state.h"
#include "features/products/data/products_cached_repository.h"
#include "features/products/data/products_local_repository.h"

#include <memory>

namespace brelvo {

namespace {

QCoro::Task<void> openProductLists(DocumentDatabase& database, const Clock& clock, std::vector<Override>& bindings)
{
    std::shared_ptr<ProductsLocalRepository> products = co_await ProductsLocalRepository::makeDefault(database, clock);
    bindings.push_back(productsLocalRepositoryProvider.overrideWithValue(std::move(products)));
}

void keepProductsRefreshing(ProviderContainer& container, KeptAlive& kept)
{
    kept.push_back(container.listen(productsRefreshTickerProvider, [](const auto&) {}));
    // Then the till's filter view, so the choice outlives the till screen.
    kept.push_back(container.listen(productsFilterStateProvider, [](const auto&) {}));
}

void registerProductEntityType(ProviderContainer& container, SyncCoordinator& coordinator, KeptAlive& kept)
{
    // Each shop switch yields a new repository, registered again in the place of the old one.
    kept.push_back(registerListenedRepository(container, coordinator, ProductsCachedRepository::entityType,
                                              productsCachedRepositoryProvider));
}

}  // namespace

const FeatureModule productsModule{
    .openLocalRepositories = &openProductLists,
    .keepAlive = &keepProductsRefreshing,
    .registerEntityTypes = &registerProductEntityType,
};

}  // namespace brelvo
