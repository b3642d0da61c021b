#include "features/tables/tables_module.h"

#include "features/tables/services/table_flow.h"
#include "layout/router_view.h"
#include "routing/app_router_provider.h"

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

}  // namespace

const FeatureModule tablesModule{.addOverrides = &addTablesOverrides};

}  // namespace brelvo
