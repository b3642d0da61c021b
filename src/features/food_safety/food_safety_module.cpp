#include "features/food_safety/food_safety_module.h"

#include "core/app_tasks.h"
#include "features/food_safety/data/food_safety_local_repository.h"
#include "features/food_safety/data/form_entry_local_repository.h"
#include "features/food_safety/data/form_entry_sync_repository.h"
#include "features/food_safety/ui/forms/category_editor_screen.h"
#include "features/food_safety/ui/forms/form_builder_screen.h"
#include "layout/app_menu_button.h"
#include "routing/app_router_provider.h"
#include "routing/area_go_from.h"
#include "routing/screen_names.h"
#include "routing/screen_registrar.h"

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

void registerFoodSafetyScreens(ScreenRegistrar& registrar, ProviderContainer& container)
{
    registrar.registerScreen(screens::categoryEditorScreen,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 return new CategoryEditorScreen(container, &AppMenuButton::leadingFor, parent);
                             });
    registrar.registerScreen(
        screens::formBuilderScreen, [&container](const ScreenRequest& request, const RouteState&, QWidget* parent) -> QWidget* {
            const auto given = [&request](const char* key) -> std::optional<QString> {
                const QString value = request.arguments.value(QString::fromLatin1(key)).toString();
                return value.isEmpty() ? std::nullopt : std::optional(value);
            };
            auto* screen = new FormBuilderScreen(container, &AppMenuButton::leadingFor, given("formId"),
                                                 given("template"), parent);
            QObject::connect(screen, &FormBuilderScreen::finished, screen, [&container, screen] {
                Router& router = container.read(appRouterProvider);
                if (router.canPop())
                    router.pop();
                else
                    container.read(areaGoFromProvider)(screen, QStringLiteral("foodSafetyForms"), {}, {});
            });
            return screen;
        });
}

}  // namespace

const FeatureModule foodSafetyModule{.openLocalRepositories = &openFoodSafetyStores,
                                     .ticketLeftovers = &ticketFormEntryLeftovers,
                                     .registerScreens = &registerFoodSafetyScreens};

}  // namespace brelvo
