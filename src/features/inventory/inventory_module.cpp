#include "features/inventory/inventory_module.h"

#include "base/di/settled.h"
#include "core/app_tasks.h"
#include "core/sync/sync_coordinator.h"
#include "core/session/current_session.h"
#include "features/inventory/services/catalogue_stock_watch.h"
#include "features/inventory/services/count_providers.h"
#include "features/inventory/services/inventory_refresher.h"
#include "features/inventory/services/purchase_providers.h"
#include "features/inventory/services/product_stock_link.h"
#include "features/inventory/services/stock_posting_service.h"
#include "features/inventory/services/stock_providers.h"
#include "features/inventory/services/supplier_providers.h"
#include "features/inventory/ui/ingredients_section.h"
#include "features/inventory/ui/log_wastage_dialog.h"
#include "features/inventory/ui/stock_item_picker.h"
#include "features/inventory/ui/stock_section.h"
#include "features/products/ui/edit/product_edit_hooks.h"

#include <QPointer>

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
    bindings.push_back(
        suppliersLocalRepositoryProvider.overrideWithValue(std::make_shared<SuppliersLocalRepository>(database)));
    bindings.push_back(
        purchasesLocalRepositoryProvider.overrideWithValue(std::make_shared<PurchasesLocalRepository>(database)));
    bindings.push_back(countSessionsLocalRepositoryProvider.overrideWithValue(
        std::make_shared<CountSessionsLocalRepository>(database)));
}

void registerInventoryEntityTypes(ProviderContainer& container, SyncCoordinator& coordinator, KeptAlive& kept)
{
    // A site switch yields a new stock item repository, registered again in the place of the old.
    kept.push_back(registerListenedRepository(container, coordinator, StockItemsCachedRepository::kEntityType,
                                              stockItemsCachedRepositoryProvider));
    kept.push_back(registerListenedRepository(container, coordinator, SuppliersRepository::kEntityType,
                                              suppliersRepositoryProvider));
    kept.push_back(registerListenedRepository(container, coordinator, StockMovementSyncRepository::kEntityType,
                                              stockMovementSyncRepositoryProvider));
    kept.push_back(
        registerListenedRepository(container, coordinator, PurchaseSync::kEntityType, purchaseSyncProvider));
    kept.push_back(registerListenedRepository(container, coordinator, CountSessionSync::kEntityType,
                                              countSessionSyncProvider));
}

// Deliveries and stocktakes an earlier version left marked unsent go through the queue again.
void queueInventoryLeftovers(ProviderContainer& container)
{
    container.read(appTasksProvider).start(container.read(purchasesRepositoryProvider).queueLeftovers());
    container.read(appTasksProvider).start(container.read(countSessionsRepositoryProvider).queueLeftovers());
}

void resumeStockPostings(ProviderContainer& container)
{
    container.read(stockPostingServiceProvider).startResume();
}

// Postings a crash or a failure cut short are finished once a site is current; the refresher
// keeps the shop's stock, summaries and suppliers fresh from then on.
void startInventoryRefreshers(ProviderContainer& container, KeptAlive& kept)
{
    kept.push_back(container.listen(inventoryRefresherProvider, [](const auto&) {}));
    kept.push_back(container.listen(currentSiteIdProvider, [&container](const std::optional<QString>& siteId) {
        if (siteId)
            resumeStockPostings(container);
    }));
    if (container.read(currentSiteIdProvider))
        resumeStockPostings(container);
}

// The picker lists the items as they load; a list that cannot be read offers only a new one.
QCoro::Task<std::optional<ProductStockItem>> pickStockItemFrom(ProviderContainer& container, QWidget* context)
{
    QPointer<QWidget> from = context;
    QList<StockItem> items;
    try {
        items = co_await settledValue(container, stockItemsListFutureProvider);
    } catch (...) {
        items = {};
    }
    if (!from)
        co_return std::nullopt;
    const std::optional<StockItem> picked = co_await pickStockItem(container, from.data(), std::move(items));
    if (!picked)
        co_return std::nullopt;
    co_return InventoryProductStock::held(*picked);
}

// The product form reads and writes the product's stock here, and opens the wastage dialog and
// the stock item picker; the catalogue's rows read their stock figures here.
void addInventoryOverrides(std::vector<Override>& overrides)
{
    overrides.push_back(productStockProvider.overrideWith([](Ref& ref) {
        return std::shared_ptr<ProductStock>(std::make_shared<InventoryProductStock>(ref.container()));
    }));
    overrides.push_back(logWastageDialogProvider.overrideWithValue(
        OpenLogWastage([](QWidget* context, std::optional<ProductStockItem> item, std::optional<Product> product) {
            std::optional<StockItem> record;
            if (item)
                record = InventoryProductStock::recordOf(*item);
            auto* dialog = new LogWastageDialog(std::move(record), std::move(product), context);
            QObject::connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
            dialog->open();
        })));
    overrides.push_back(ingredientsSectionProvider.overrideWith([](Ref& ref) {
        return MakeIngredientsSection([&container = ref.container()](IngredientsSectionInputs inputs) {
            return makeIngredientsSection(container, std::move(inputs));
        });
    }));
    overrides.push_back(stockSectionProvider.overrideWith([](Ref& ref) {
        return MakeStockSection([&container = ref.container()](StockSectionInputs inputs) {
            return makeStockSection(container, std::move(inputs));
        });
    }));
    overrides.push_back(pickStockItemProvider.overrideWith([](Ref& ref) {
        return PickStockItem([&container = ref.container()](QWidget* context) {
            return pickStockItemFrom(container, context);
        });
    }));
    overrides.push_back(watchCatalogueStockProvider.overrideWith([](Ref& ref) {
        return WatchCatalogueStock(
            [&container = ref.container()](QString productId,
                                           std::function<void(const std::optional<CatalogueStockFigures>&)> shown) {
                return watchCatalogueStock(container, std::move(productId), std::move(shown));
            });
    }));
}

}  // namespace

const FeatureModule inventoryModule{
    .createStoreRepositories = &createInventoryStores,
    .addOverrides = &addInventoryOverrides,
    .registerEntityTypes = &registerInventoryEntityTypes,
    .queueLeftovers = &queueInventoryLeftovers,
    .startRefreshers = &startInventoryRefreshers,
};

}  // namespace brelvo
