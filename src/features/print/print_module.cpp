#include "features/print/print_module.h"

#include "core/sync/sync_coordinator.h"
#include "features/print/services/print_setup_providers.h"

namespace brelvo {

namespace {

void createPrintStoreRepositories(DocumentDatabase& database, const Clock&, std::vector<Override>& bindings)
{
    bindings.push_back(printSetupLocalRepositoryProvider.overrideWithValue(
        std::make_shared<PrintSetupLocalRepository>(database, PrintSetupLocalRepository::defaultStore)));
}

void registerPrintEntityTypes(ProviderContainer& container, SyncCoordinator& coordinator, KeptAlive& kept)
{
    kept.push_back(registerListenedRepository(container, coordinator, QStringLiteral("printer"), printersSyncProvider));
    kept.push_back(
        registerListenedRepository(container, coordinator, QStringLiteral("printJob"), printJobsSyncProvider));
}

void startPrintRefreshers(ProviderContainer& container, KeptAlive& kept)
{
    kept.push_back(container.listen(printSetupRefresherProvider, [](const auto&) {}));
    kept.push_back(container.listen(printSetupNowProvider, [](const auto&) {}));
}

}  // namespace

const FeatureModule printModule{.createStoreRepositories = &createPrintStoreRepositories,
                                .registerEntityTypes = &registerPrintEntityTypes,
                                .startRefreshers = &startPrintRefreshers};

}  // namespace brelvo
