/*
 * Derives three things from the session: whether the menu can be offered, which home route the
 * site has, and whether the menu is open.
 */
#include "layout/menu_state.h"

#include "core/session/current_session.h"
#include "core/session/loaded_site.h"
#include "routing/area_navigation.h"

namespace brelvo {

const Provider<bool> menuAvailableProvider{[](Ref& ref) {
    return ref.watch(currentUserIdProvider).has_value() && ref.watch(currentSiteIdProvider).has_value();
}};

const Provider<QString> siteHomeRouteProvider{[](Ref& ref) {
    return isFoodSafetyHome(loadedSite(ref.watch(currentSiteProvider))) ? kFoodSafetyHomeRoute : kTillHomeRoute;
}};

bool HomeMenuOpenNotifier::build(Ref& ref)
{
    // The values are not used here. Watching them makes build run again on a change, and its false
    // closes the menu.
    ref.watch(currentUserIdProvider);
    ref.watch(currentSiteIdProvider);
    return false;
}

}  // namespace brelvo
