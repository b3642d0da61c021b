/*
 * Reduces the printer setup and the answers of running checks to one tone and a few words. Single
 * parts are judged first, then jobStatus() and registerStatus() gather those verdicts and let
 * worstOf() choose the one to show. The functions keep no state and wait for nothing: answers come
 * in through the lookups and optionals passed by the caller, so a later answer shows only on the
 * next call.
 */
#include "features/print/model/setup_status.h"

#include "features/print/model/register_checks.h"

namespace brelvo {

// A lower number is worse. A running check ranks between trouble and a pass: known trouble shows
// at once, but nothing reads as good while a part is still open.
int severityRank(const std::optional<StatusTone>& tone)
{
    if (!tone)
        return 2;
    switch (*tone) {
    case StatusTone::fail: return 0;
    case StatusTone::actionRequired: return 1;
    case StatusTone::pass: return 3;
    case StatusTone::neutral:
    case StatusTone::info: return 4;
    }
    return 4;
}

SetupStatus worstOf(const QList<SetupStatus>& statuses)
{
    // Must come before first(), which needs a list with at least one entry.
    if (statuses.isEmpty())
        return {StatusTone::pass, QStringLiteral("Nothing to check")};
    SetupStatus worst = statuses.first();
    // The strict comparison keeps the earlier of two equals: pass, checking, fail A, fail B rank
    // 3, 2, 0, 0 and give fail A. The order in which callers append therefore decides ties.
    for (const SetupStatus& status : statuses)
        if (severityRank(status.tone) < severityRank(worst.tone))
            worst = status;
    return worst;
}

SetupStatus terminalStatus(const std::optional<TerminalCheckResult>& check)
{
    if (!check)
        return {std::nullopt, QStringLiteral("Checking")};
    switch (check->answer) {
    case TerminalAnswer::notSetUp: return {StatusTone::neutral, QStringLiteral("No card terminal")};
    case TerminalAnswer::online: return {StatusTone::pass, QStringLiteral("On")};
    case TerminalAnswer::offline: return {StatusTone::fail, check->reason.value_or(QStringLiteral("Off"))};
    // Unreadable settings say nothing about the terminal itself, so the tone is neutral and
    // registerStatus() leaves it out.
    case TerminalAnswer::unavailable:
        return {StatusTone::neutral, check->reason.value_or(QStringLiteral("Its settings could not be read"))};
    }
    return {std::nullopt, QStringLiteral("Checking")};
}

std::optional<QString> terminalKeyOf(const QString& apiType, const QString& stationId)
{
    // The type is compared without regard to case, the station id is taken as it stands. Without a
    // station id, registers could not be told apart, so there is no key.
    if (apiType.toLower() != QStringLiteral("windcave") || stationId.isEmpty())
        return std::nullopt;
    return QStringLiteral("windcave:") + stationId;
}

QStringList sharingTerminal(const Register& till, const QList<Register>& registers, const TerminalKeyLookup& keyOf)
{
    const std::optional<QString> key = keyOf(till.id);
    // Two empty optionals compare equal, so without this return a register with no key would seem
    // to share a terminal with all others that have none.
    if (!key)
        return {};
    QStringList sharing;
    for (const Register& other : registers)
        if (other.id != till.id && keyOf(other.id) == key)
            sharing.append(other.name);
    return sharing;
}

SetupStatus printerStatus(const PrinterDevice& printer, const PrinterFoundLookup& found)
{
    if (printer.address.trimmed().isEmpty())
        return {StatusTone::actionRequired, QStringLiteral("No address yet")};
    // A blank address has been dealt with above, so the lookup is never asked for one. The address
    // goes in untrimmed because the lookup is keyed by its stored form.
    const std::optional<bool> answered = found(printer.address);
    if (!answered)
        return {std::nullopt, QStringLiteral("Checking")};
    if (*answered)
        return {StatusTone::pass, QStringLiteral("Found")};
    return {StatusTone::fail, QStringLiteral("Not found from this device")};
}

// Faults in the setup are settled before any printer is looked up. A job with an unreachable
// printer that also takes the whole order thus shows the setup advice, not the failure.
SetupStatus jobStatus(const PrintSetup& setup, const std::optional<Site>& site, const PrintJob& job,
                      const PrinterFoundLookup& found)
{
    if (!job.on)
        return {StatusTone::neutral, QStringLiteral("Off")};
    const QList<PrinterDevice> printers = setup.printersOf(job);
    if (printers.isEmpty())
        return {StatusTone::actionRequired, QStringLiteral("No printer")};
    // One switched-on register with this finding is enough. Checks of other kinds give a null
    // pointer, and the id comparison passes over findings about other jobs. Without a site this
    // step is skipped.
    if (site) {
        const RegisterChecks checks(setup);
        for (const Register& till : site->registers) {
            if (till.switchedOff)
                continue;
            for (const RegisterCheck& check : checks.checksFor(till.id))
                if (const auto* everything = std::get_if<DocketTakesEverything>(&check))
                    if (everything->job.id == job.id)
                        return {StatusTone::actionRequired, QStringLiteral("Prints everything on the order")};
        }
    }
    QList<SetupStatus> statuses;
    for (const PrinterDevice& printer : printers)
        statuses.append(printerStatus(printer, found));
    return worstOf(statuses);
}

SetupStatus registerStatus(const PrintSetup& setup, const std::optional<Site>& site, const Register& till,
                           const std::optional<TerminalCheckResult>& terminal, const PrinterFoundLookup& found)
{
    bool on = false;
    // The register must be in the site's list and switched on there; the flag on `till` itself is
    // not read. With no site known the result is "Off".
    if (site)
        for (const Register& known : site->registers)
            on = on || (known.id == till.id && !known.switchedOff);
    if (!on)
        return {StatusTone::neutral, QStringLiteral("Off")};
    QList<SetupStatus> statuses;
    const SetupStatus card = terminalStatus(terminal);
    // A neutral card status is dropped because, alone in the list, it would become the verdict.
    // With nothing else to report, the empty list gives a pass instead.
    if (card.tone != StatusTone::neutral)
        statuses.append({card.tone, QStringLiteral("Card terminal: ") + card.words});
    // All suggestions form one entry that asks for action, so it outranks a running check but
    // gives way to a failed terminal or printer.
    const qsizetype suggestions = RegisterChecks(setup).checksFor(till.id).size();
    if (suggestions == 1)
        statuses.append({StatusTone::actionRequired, QStringLiteral("1 suggestion")});
    else if (suggestions > 1)
        statuses.append({StatusTone::actionRequired, QString::number(suggestions) + QStringLiteral(" suggestions")});
    for (const PrintJobKind kind : {PrintJobKind::receipt, PrintJobKind::docket})
        for (const PrintJob& job : setup.jobsFor(kind, till.id))
            for (const QString& id : job.printerIds)
                if (const std::optional<PrinterDevice> printer = setup.printer(id)) {
                    const SetupStatus status = printerStatus(*printer, found);
                    statuses.append({status.tone, printer->name + QStringLiteral(": ") + status.words});
                }
    SetupStatus worst = worstOf(statuses);
    // Replaces the words of whichever pass came first, such as "Card terminal: On", which would
    // speak for only one part of the register.
    if (worst.tone == StatusTone::pass)
        worst.words = QStringLiteral("Working");
    return worst;
}

}  // namespace brelvo
