/*
 * Joins the update feature to the app through one module value, which supplies the till's banner
 * and keeps the update provider in use.
 */
#include "features/app_update/app_update_module.h"

#include "features/app_update/services/app_update_service.h"
#include "features/app_update/ui/app_update_banner.h"
#include "features/pos/ui/till_hooks.h"

namespace brelvo {

namespace {

void addAppUpdateOverrides(std::vector<Override>& overrides)
{
    overrides.push_back(tillHooksProvider.overrideWith([](Ref&) {
        // Starts from the defaults so that the other hooks keep their values.
        TillHooks hooks = TillHooks::defaults();
        hooks.appUpdateBanner = [](ProviderContainer& container) { return new AppUpdateBanner(container); };
        return hooks;
    }));
}

// The first check runs a minute after start, whichever screen is shown.
void keepAppUpdateAlive(ProviderContainer& container, KeptAlive& kept)
{
    // The listener does nothing; the subscription stored in `kept` is what counts.
    kept.push_back(container.listen(appUpdateProvider, [](const std::optional<AppUpdateReady>&) {}));
}

}  // namespace

const FeatureModule appUpdateModule{.addOverrides = &addAppUpdateOverrides, .keepAlive = &keepAppUpdateAlive};

}  // namespace brelvo
