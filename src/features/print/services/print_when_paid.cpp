/*
 * Pairs each register in use with what the print setup, given the site's docketsPrePrint setting,
 * chooses to print after payment.
 */
#include "features/print/services/print_when_paid.h"

#include "core/current_site.h"
#include "core/loaded_site.h"
#include "features/print/services/print_setup_providers.h"

namespace brelvo {

WhenPaidByRegister whenPaidNow(ProviderContainer& container)
{
    const std::optional<Site> site = loadedSite(container.read(currentSiteProvider));
    if (!site)
        return {};
    // Read once, so all registers in a result follow the same setup.
    const PrintSetup setup = container.read(printSetupNowProvider);
    WhenPaidByRegister choices;
    for (const Register& till : site->registers)
        if (!till.switchedOff)
            choices.append({till.id, setup.whenPaid(till, site->settings.docketsPrePrint)});
    return choices;
}

}  // namespace brelvo
