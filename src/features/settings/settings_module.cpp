#include "features/settings/settings_module.h"

#include "features/settings/data/local_settings_repository.h"
#include "features/settings/data/staff_list_providers.h"

#include <memory>

namespace brelvo {

namespace {

void createSettingsStoreRepositories(DocumentDatabase& database, const Clock&, std::vector<Override>& bindings)
{
    bindings.push_back(localSettingsRepositoryProvider.overrideWithValue(
        std::make_shared<LocalSettingsRepository>(database, LocalSettingsRepository::defaultStore)));
}

}  // namespace

const FeatureModule settingsModule{
    .openLocalRepositories = [](DocumentDatabase& database, const Clock& clock,
                                std::vector<Override>& bindings) -> QCoro::Task<void> {
        std::shared_ptr<StaffLocalRepository> staff = co_await StaffLocalRepository::makeDefault(database, clock);
        bindings.push_back(staffLocalRepositoryProvider.overrideWithValue(std::move(staff)));
    },
    .createStoreRepositories = &createSettingsStoreRepositories,
};

}  // namespace brelvo
