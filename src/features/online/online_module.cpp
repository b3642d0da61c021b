#include "features/online/online_module.h"

#include "features/online/ui/online_activity_screen.h"
#include "features/online/ui/online_setup_screen.h"
#include "layout/app_menu_button.h"
#include "routing/screen_names.h"
#include "routing/screen_registrar.h"

namespace brelvo {

namespace {

void registerOnlineScreens(ScreenRegistrar& registrar, ProviderContainer& container)
{
    registrar.registerScreen(screens::onlineActivityScreen,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 return new OnlineActivityScreen(container, &AppMenuButton::leadingFor, parent);
                             });
    registrar.registerScreen(screens::onlineSetupScreen,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 return new OnlineSetupScreen(container, &AppMenuButton::leadingFor, parent);
                             });
}

}  // namespace

const FeatureModule onlineModule{.registerScreens = &registerOnlineScreens};

}  // namespace brelvo
