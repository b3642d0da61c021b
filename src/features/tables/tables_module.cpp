/*
 * Plugs the tables feature into the application start through three functions gathered in
 * tablesModule. One opens the floor-plan repository and binds it, one points the table flow's
 * navigation at the app router, and one registers the factories that build the screens. The
 * functions capture or take the container by reference, so it has to outlive the bindings and
 * factories.
 */
#include "features/tables/tables_module.h"

#include "features/tables/data/tables_local_repository.h"
#include "features/tables/services/layouts_list_provider.h"
#include "features/tables/services/table_flow.h"
#include "features/tables/ui/layout_editor_screen.h"
#include "features/tables/ui/tables_screen.h"
#include "features/tables/ui/tables_view_screen.h"
#include "layout/app_menu_button.h"
#include "layout/route_page.h"
#include "layout/router_view.h"
#include "routing/app_router_provider.h"
#include "routing/screen_names.h"
#include "routing/screen_registrar.h"

namespace brelvo {

namespace {

void addTablesOverrides(std::vector<Override>& overrides)
{
    overrides.push_back(tablesNavigationProvider.overrideWith([](Ref& ref) {
        // The router is read at each call and not when the binding is made, so the override can be
        // built before the router is needed.
        return TablesNavigation{.goInArea = [&container = ref.container()](const QString& name) {
            goInArea(container, container.read(appRouterProvider), name);
        }};
    }));
}

QCoro::Task<void> openTablesRepositories(DocumentDatabase& database, const Clock& clock,
                                         std::vector<Override>& bindings)
{
    // The references are used across this await, so the database, clock and bindings must stay
    // alive until the task ends. If opening throws, nothing has been bound.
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
    registrar.registerScreen(screens::tablesScreen,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 return new TablesScreen(container, &AppMenuButton::leadingFor, parent);
                             });
    // "settings/tables/edit" opens the plan whose id it was given, or a new one.
    registrar.registerScreen(screens::layoutEditorScreen,
                             [&container](const ScreenRequest& request, const RouteState&, QWidget* parent) -> QWidget* {
                                 const QString id = request.arguments.value(QStringLiteral("layoutId")).toString();
                                 // Stays empty when no id came, when no plan has that id, or when
                                 // the list has no value yet; the editor then starts a new plan.
                                 std::optional<Layout> plan;
                                 if (const LayoutsSnapshot* snapshot = container.read(layoutsListProvider).latestValue())
                                     for (const Layout& layout : snapshot->layouts)
                                         if (!id.isEmpty() && layout.id == id)
                                             plan = layout;
                                 auto* screen =
                                     new LayoutEditorScreen(container, std::move(plan), &AppMenuButton::leadingFor, parent);
                                 // Back asks before unsaved changes are lost.
                                 if (RoutePage* page = RoutePage::of(parent))
                                     page->setPopGuard([screen = QPointer<LayoutEditorScreen>(screen)] {
                                         // The QPointer turns null once the screen is destroyed,
                                         // and the guard then lets the page close.
                                         return !screen || screen->mayClose();
                                     });
                                 return screen;
                             });
}

}  // namespace

// The header's extern declaration gives this const object external linkage; without it the name
// would be local to this source.
const FeatureModule tablesModule{.openLocalRepositories = &openTablesRepositories,
                                 .addOverrides = &addTablesOverrides,
                                 .registerScreens = &registerTablesScreens};

}  // namespace brelvo
