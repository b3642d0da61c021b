#include "features/tables/tables_module.h"

#include "features/tables/data/tables_local_repository.h"
#include "features/tables/services/table_flow.h"
#include "features/tables/ui/tables_view_screen.h"
#include "layout/app_menu_button.h"
#include "layout/router_view.h"
#include "routing/app_router_provider.h"
#include "routing/screen_names.h"
#include "routing/screen_registrar.h"

namespace brelvo {

namespace {

void addTablesOverrides(std::vector<Override>& overrides)
{
    overrides.push_back(tablesNavigationProvider.overrideWith([](Ref& ref) {
        return TablesNavigation{.goInArea = [&container = ref.container()](const QString& name) {
            goInArea(container, container.read(appRouterProvider), name);
        }};
    }));
}

QCoro::Task<void> openTablesRepositories(DocumentDatabase& database, const Clock& clock,
                                         std::vector<Override>& bindings)
{
    std::shared_ptr<TablesLocalRepository> plans = co_await TablesLocalRepository::makeDefault(database, clock);
    bindings.push_back(tablesLocalRepositoryProvider.overrideWithValue(std::move(plans)));
}

void registerTablesScreens(ScreenRegistrar& registrar, ProviderContainer& container)
{
    registrar.registerScreen(screens::tablesViewScreen,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 return new TablesViewScreen(
                                     container, [](QWidget* screen) { return AppMenuButton::leadingFor(screen); },
                                     parent);
                             });
}

}  // namespace

const FeatureModule tablesModule{.openLocalRepositories = &openTablesRepositories,
                                 .addOverrides = &addTablesOverrides,
                                 .registerScreens = &registerTablesScreens};

}  // namespace brelvo
