/*
 * Ties screen names to factories for the admin pages, so that the router can build each one on
 * demand. A single registration function does the work and is exposed through the module object at
 * the end. The factories hold the provider container by reference and pass it to each widget they
 * make, so the container has to outlive the registrar's use of them. Pages that need route
 * arguments get them through one helper, which keeps an absent argument distinct from an empty
 * one.
 */
#include "features/admin/admin_module.h"

#include "features/admin/ui/admin_all_sites_screen.h"
#include "features/admin/ui/admin_create_site_screen.h"
#include "features/admin/ui/admin_dashboard_screen.h"
#include "features/admin/ui/admin_site_configure_screen.h"
#include "features/admin/ui/admin_users_screen.h"
#include "features/admin/ui/widgets/admin_components.h"
#include "routing/screen_names.h"
#include "routing/screen_registrar.h"

namespace brelvo {

namespace {

// Looking up a key that is not in the map gives an invalid QVariant, which becomes nullopt. An
// argument passed as an empty string is valid and comes back as an empty string.
std::optional<QString> adminArgument(const ScreenRequest& request, const char* name)
{
    const QVariant value = request.arguments.value(QLatin1String(name));
    return value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
}

void registerAdminScreens(ScreenRegistrar& registrar, ProviderContainer& container)
{
    // Unlike the screens, the frame is handed the nested stack, the widget in which the pages
    // appear inside it.
    registrar.registerFrame(screens::adminShell,
                            [&container](const ScreenRequest&, QWidget* nestedStack, QWidget* parent) -> QWidget* {
                                return new AdminShell(container, nestedStack, parent);
                            });
    registrar.registerScreen(screens::adminDashboardScreen,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 return new AdminDashboardScreen(container, parent);
                             });
    registrar.registerScreen(screens::adminAllSitesScreen,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 return new AdminAllSitesScreen(container, parent);
                             });
    // The three arguments stay optional, so the page itself can tell which of them the route
    // supplied.
    registrar.registerScreen(screens::adminCreateSiteScreen,
                             [&container](const ScreenRequest& request, const RouteState&, QWidget* parent) -> QWidget* {
                                 return new AdminCreateSiteScreen(container, adminArgument(request, "accountId"),
                                                                  adminArgument(request, "accountLabel"),
                                                                  adminArgument(request, "copyFrom"), parent);
                             });
    // Here absence is flattened to an empty string, so the page cannot distinguish a missing id
    // from an empty one.
    registrar.registerScreen(screens::adminSiteConfigureScreen,
                             [&container](const ScreenRequest& request, const RouteState&, QWidget* parent) -> QWidget* {
                                 return new AdminSiteConfigureScreen(container,
                                                                     adminArgument(request, "siteId").value_or(QString()),
                                                                     adminArgument(request, "accountId").value_or(QString()),
                                                                     parent);
                             });
    registrar.registerScreen(screens::adminUsersScreen,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 return new AdminUsersScreen(container, parent);
                             });
}

}  // namespace

// A const object at namespace scope is normally private to its source file; the extern declaration
// in the included header is what lets other files link to it.
const FeatureModule adminModule{.registerScreens = &registerAdminScreens};

}  // namespace brelvo
