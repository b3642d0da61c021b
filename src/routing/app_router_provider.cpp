/*
 * Splits what the redirect needs into inputs fixed when a router is built and state read fresh
 * whenever a decision asks for it. A change in the watched inputs makes appRouterProvider build
 * another router, while ProviderGateState fetches the rest through the container on each read. The
 * end of a staff record load does not rebuild anything: it tells the existing router to retry a
 * location it held.
 */
#include "routing/app_router_provider.h"

#include "core/permissions/permission_providers.h"
#include "core/session/current_session.h"
#include "core/session/current_staff.h"
#include "core/session/current_staff_id.h"
#include "core/session/loaded_site.h"
#include "core/session/skip_pin_once.h"
#include "routing/app_route_table.h"

namespace brelvo {

const Provider<RouterInputs> routerInputsProvider{[](Ref& ref) {
    RouterInputs inputs;
    inputs.captured.userId = ref.watch(currentUserIdProvider);
    inputs.captured.siteId = ref.watch(currentSiteIdProvider);
    inputs.captured.isOperator = ref.watch(currentUserIsAdminProvider);
    const std::optional<Site> site = loadedSite(ref.watch(currentSiteProvider));
    // Recorded apart from foodSafetyHome, so that a site arriving with another home still makes
    // the inputs differ from the unloaded ones.
    inputs.siteLoaded = site.has_value();
    inputs.captured.foodSafetyHome = isFoodSafetyHome(site);
    return inputs;
}};

RedirectFresh ProviderGateState::read() const
{
    RedirectFresh fresh;
    if (const std::optional<Site> site = loadedSite(m_container.read(currentSiteProvider))) {
        fresh.site = GateSite{site->requireStaffAuth, site->pickStaff, isFoodSafetyHome(site), site->selfOrdering()};
    }
    fresh.staffId = m_container.read(currentStaffIdProvider);
    fresh.staffRecordLoading = m_container.read(currentStaffRecordLoadingProvider);
    fresh.skipPinOnce = m_container.read(skipPinOnceProvider);
    fresh.elevation = m_container.read(elevatedAccessProvider).current();
    fresh.permissions = m_container.read(permissionServiceProvider);
    return fresh;
}

void ProviderGateState::clearSkipPinOnce()
{
    m_container.read(skipPinOnceProvider.notifier()).set(false);
}

void ProviderGateState::clearElevation()
{
    m_container.read(elevatedAccessProvider).clear();
}

const Provider<ProviderGateState> gateStateProvider{
    [](Ref& ref) { return std::make_unique<ProviderGateState>(ref.container()); }};

const Provider<Router> appRouterProvider{[](Ref& ref) {
    const RouterInputs inputs = ref.watch(routerInputsProvider);
    // Read rather than watched, so the gate state is no reason to rebuild the router.
    std::unique_ptr<Router> router = buildAppRouter(inputs.captured, ref.read(gateStateProvider));
    ref.listen(currentStaffRecordLoadingProvider, [router = router.get()](bool wasLoading, bool loading) {
        // Only the change from loading to not loading counts; a load that starts leaves a held
        // location waiting.
        if (wasLoading && !loading)
            router->resumeHeld();
    });
    return router;
}};

}  // namespace brelvo
