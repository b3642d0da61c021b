/*
 * Turns timer ticks, refresh requests and changes of site into refreshes of the repository. All of
 * them end in trigger, which drops the call while the app is inactive; a dropped one is not made
 * up later, so the next tick, request or new site id has to ask again.
 */
#include "features/print/services/setup/print_setup_refresher.h"

#include "core/session/app_inactive_service.h"
#include "base/clock_provider.h"
#include "core/session/current_site.h"
#include "core/sync/refresh_requests.h"
#include "features/print/services/setup/print_setup_providers.h"

namespace brelvo {

namespace {

// The site's id, also from the last site held while it loads again or failed.
std::optional<QString> heldSiteId(const AsyncValue<std::optional<Site>>& site)
{
    const std::optional<Site>* held = site.latestValue();
    return held && *held ? std::optional<QString>((*held)->id) : std::nullopt;
}

}  // namespace

PrintSetupRefresher::PrintSetupRefresher(ProviderContainer& container)
    : m_container(container), m_timer(container.read(clockProvider).repeating(period, [this] { trigger(); }))
{
}

void PrintSetupRefresher::trigger()
{
    if (m_container.read(appIsInactiveProvider))
        return;
    m_container.read(printSetupRepositoryProvider).startRefresh();
}

void PrintSetupRefresher::siteSeen(const std::optional<QString>& siteId)
{
    if (!siteId || siteId == m_lastSiteId)
        return;
    // Recorded even when trigger then drops the call, so the same id does not ask a second time.
    m_lastSiteId = siteId;
    trigger();
}

std::unique_ptr<PrintSetupRefresher> makePrintSetupRefresher(Ref& ref)
{
    auto refresher = std::make_unique<PrintSetupRefresher>(ref.container());
    PrintSetupRefresher* raw = refresher.get();
    ref.listen(currentSiteProvider,
               [raw](const AsyncValue<std::optional<Site>>& site) { raw->siteSeen(heldSiteId(site)); });
    ref.listen(refreshRequestProvider, [raw](int) { raw->trigger(); });
    // The site held at creation is passed in by hand; should the listener report it too, siteSeen
    // ignores the repeat.
    raw->siteSeen(heldSiteId(ref.read(currentSiteProvider)));
    return refresher;
}

}  // namespace brelvo
