/*
 * Works out what each switched-on register prints once a sale is paid, and writes a new choice
 * back. A save first writes the site, then brings the jobs' autoPrint into line. Both stages use
 * one table of choices, read before the site write with the new choice laid over it, so they do
 * not depend on when that write shows up in the current site.
 */
#include "features/print/services/setup/print_when_paid.h"

#include "core/session/current_site.h"
#include "core/session/loaded_site.h"
#include "features/print/services/setup/print_setup_providers.h"
#include "features/settings/services/site_service.h"

namespace brelvo {

WhenPaidByRegister whenPaidNow(ProviderContainer& container)
{
    const std::optional<Site> site = loadedSite(container.read(currentSiteProvider));
    if (!site)
        return {};
    const PrintSetup setup = container.read(printSetupNowProvider);
    WhenPaidByRegister choices;
    for (const Register& till : site->registers)
        if (!till.switchedOff)
            choices.append({till.id, setup.whenPaid(till, site->settings.docketsPrePrint)});
    return choices;
}

QCoro::Task<void> saveWhenPaid(ProviderContainer& container, QSet<QString> registerIds, WhenPaid whenPaid)
{
    const std::optional<Site> site = loadedSite(container.read(currentSiteProvider));
    if (!site || registerIds.isEmpty())
        co_return;
    // A switched-off register has no entry here: it has no say in the site default or in autoFor,
    // though its id still goes to the site service.
    WhenPaidByRegister choices = whenPaidNow(container);
    for (auto& [registerId, choice] : choices)
        if (registerIds.contains(registerId))
            choice = whenPaid;

    bool prePrint = site->settings.docketsPrePrint;
    bool anyPrints = false;
    bool anyAsPaymentStarts = false;
    for (const auto& [registerId, choice] : choices) {
        anyPrints = anyPrints || choice.dockets != DocketTiming::whenTapped;
        anyAsPaymentStarts = anyAsPaymentStarts || choice.dockets == DocketTiming::asPaymentStarts;
    }
    // One register at asPaymentStarts makes the default true; if some print but none that early,
    // it becomes false. With all at whenTapped the stored default stays.
    if (anyPrints)
        prePrint = anyAsPaymentStarts;

    // The first two flags carry the docket timing: whenPaid gives false and true, whenTapped true
    // and false, asPaymentStarts true and true.
    co_await container.read(siteServiceProvider)
        .setRegistersWhenPaid(registerIds, whenPaid.dockets != DocketTiming::whenPaid,
                              whenPaid.dockets != DocketTiming::whenTapped, whenPaid.receipts, prePrint);

    QList<PrintJob> changed;
    for (PrintJob job : container.read(printSetupNowProvider).jobs()) {
        if (job.kind == PrintJobKind::label)
            continue;
        const bool served = std::any_of(registerIds.begin(), registerIds.end(),
                                        [&job](const QString& registerId) { return job.takes(registerId); });
        const bool automatic = autoFor(job, choices);
        if (!served || automatic == job.autoPrint)
            continue;
        job.autoPrint = automatic;
        changed.append(std::move(job));
    }
    if (changed.isEmpty())
        co_return;
    PrintSetupRepository& repository = container.read(printSetupRepositoryProvider);
    // One stored job would hide the rest of a setup still read from the site's older list, and
    // the printers it names with it: the whole setup is stored first.
    if (container.read(printSetupLocalRepositoryProvider).fetch(site->id).isEmpty())
        co_await repository.moveOver(*site);
    for (PrintJob& job : changed)
        co_await repository.saveJob(std::move(job));
}

}  // namespace brelvo
