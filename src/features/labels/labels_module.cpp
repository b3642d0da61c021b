#include "features/labels/labels_module.h"

#include "features/labels/ui/labels_screen.h"
#include "layout/app_menu_button.h"
#include "routing/screen_names.h"
#include "routing/screen_registrar.h"

namespace brelvo {

namespace {

void registerLabelsScreens(ScreenRegistrar& registrar, ProviderContainer& container)
{
    registrar.registerScreen(screens::labelsScreen,
                             [&container](const ScreenRequest&, const RouteState& state, QWidget* parent) -> QWidget* {
                                 // Anything but a list of tickets opens the screen with none.
                                 const auto* tickets = state.attachedAs<QList<ShelfTicket>>();
                                 return new LabelsScreen(container, tickets ? *tickets : QList<ShelfTicket>{},
                                                         &AppMenuButton::leadingFor, Clock::system(), parent);
                             });
}

}  // namespace

const FeatureModule labelsModule{.registerScreens = &registerLabelsScreens};

}  // namespace brelvo
