/*
 * Reads the print setup from the device's store and falls back to one converted from the site's
 * own list while the store holds nothing. The async readers watch the change counter and the
 * current site id, so a bump or a change of site runs them again. printSetupNow builds on the
 * async setup but answers without waiting.
 */
#include "features/print/services/setup/print_setup_providers.h"

#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/session/loaded_site.h"
#include "features/settings/model/register_exceptions.h"
#include "features/settings/services/register_providers.h"

namespace brelvo {

namespace {

// The setup a site without stored records prints with.
PrintSetup convertedSetup(const std::optional<Site>& site)
{
    return site ? PrintSetup::fromSite(*site) : PrintSetup();
}

}  // namespace

QCoro::Task<PrintSetup> currentPrintSetup(Ref& ref)
{
    ref.watch(printSetupChangedProvider);
    const std::optional<QString> siteId = ref.watch(currentSiteIdProvider);
    if (!siteId)
        co_return PrintSetup();
    PrintSetup stored = ref.read(printSetupLocalRepositoryProvider).fetch(*siteId);
    if (!stored.isEmpty())
        co_return stored;
    // The site's list is used only when its id matches, so one site's printers are not returned
    // under another's id.
    const std::optional<Site> site = loadedSite(ref.watch(currentSiteProvider));
    co_return site && site->id == *siteId ? convertedSetup(site) : PrintSetup();
}

PrintSetup printSetupNow(Ref& ref)
{
    const AsyncValue<PrintSetup>& setup = ref.watch(printSetupProvider);
    // After a failed read the converted list is used, even if an earlier value is still held.
    if (!setup.hasError())
        if (const PrintSetup* latest = setup.latestValue())
            return *latest;
    return convertedSetup(loadedSite(ref.watch(currentSiteProvider)));
}

std::optional<Register> printingRegister(ProviderContainer& container)
{
    try {
        Register till = container.read(currentRegisterProvider);
        if (!till.id.isEmpty())
            return till;
    } catch (const NoRegisterException&) {
    }
    return std::nullopt;
}

QCoro::Task<bool> printSetupMoved(Ref& ref)
{
    ref.watch(printSetupChangedProvider);
    const std::optional<QString> siteId = ref.watch(currentSiteIdProvider);
    co_return siteId && !ref.read(printSetupLocalRepositoryProvider).fetch(*siteId).isEmpty();
}

}  // namespace brelvo
