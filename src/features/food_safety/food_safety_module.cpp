#include "features/food_safety/food_safety_module.h"

#include "core/app_tasks.h"
#include "features/food_safety/data/food_safety_local_repository.h"
#include "features/food_safety/data/form_entry_local_repository.h"
#include "features/food_safety/data/form_entry_sync_repository.h"
#include "features/food_safety/food_safety_ai_screens.h"

namespace brelvo {

namespace {

QCoro::Task<void> openFoodSafetyStores(DocumentDatabase& database, const Clock& clock, std::vector<Override>& bindings)
{
    std::shared_ptr<FoodSafetyLocalRepository> units = co_await FoodSafetyLocalRepository::makeDefault(database, clock);
    std::shared_ptr<FormEntryLocalRepository> entries = co_await FormEntryLocalRepository::makeDefault(database, clock);
    bindings.push_back(foodSafetyLocalRepositoryProvider.overrideWithValue(std::move(units)));
    bindings.push_back(formEntryLocalRepositoryProvider.overrideWithValue(std::move(entries)));
}

void ticketFormEntryLeftovers(ProviderContainer& container)
{
    container.read(appTasksProvider).start(container.read(formEntrySyncRepositoryProvider).ticketLeftovers());
}

}  // namespace

const FeatureModule foodSafetyModule{.openLocalRepositories = &openFoodSafetyStores,
                                     .ticketLeftovers = &ticketFormEntryLeftovers,
                                     .registerScreens = &registerFoodSafetyAiScreens};

}  // namespace brelvo
