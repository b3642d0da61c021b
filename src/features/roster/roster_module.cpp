#include "features/roster/roster_module.h"

#include "features/roster/ui/roster_screen.h"
#include "features/roster/ui/staff_next_shift_panel.h"
#include "features/settings/services/staff_checkin_hooks.h"
#include "layout/app_menu_button.h"
#include "routing/screen_names.h"
#include "routing/screen_registrar.h"

namespace brelvo {

namespace {

void registerRosterScreens(ScreenRegistrar& registrar, ProviderContainer& container)
{
    registrar.registerScreen(screens::rosterScreen,
                             [&container](const ScreenRequest&, const RouteState&, QWidget* parent) -> QWidget* {
                                 return new RosterScreen(container, &AppMenuButton::leadingFor, parent);
                             });
}

}  // namespace

// Shifts live only in the cloud table: nothing is opened at start-up, kept alive or queued.
// Hooks it fills: the check-in dialog's next-shift panel (`staffCheckinHooksProvider`).
const FeatureModule rosterModule{
    .addOverrides = [](std::vector<Override>& overrides) {
        overrides.push_back(staffCheckinHooksProvider.overrideWith([](Ref&) {
            return StaffCheckinHooks{.nextShiftPanel = [](ProviderContainer& container, const QString& staffId,
                                                          QWidget* parent) -> QWidget* {
                return new StaffNextShiftPanel(container, staffId, parent);
            }};
        }));
    },
    .registerScreens = &registerRosterScreens,
};

}  // namespace brelvo
