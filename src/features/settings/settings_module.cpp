#include "features/settings/settings_module.h"

#include "features/settings/data/local_settings_repository.h"

namespace brelvo {

namespace {

void createSettingsStoreRepositories(DocumentDatabase& database, const Clock&, std::vector<Override>& bindings)
{
    bindings.push_back(localSettingsRepositoryProvider.overrideWithValue(
        std::make_shared<LocalSettingsRepository>(database, LocalSettingsRepository::defaultStore)));
}

}  // namespace

const FeatureModule settingsModule{.createStoreRepositories = &createSettingsStoreRepositories};

}  // namespace brelvo
