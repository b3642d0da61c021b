/*
 * Gathers the site, print setup, printer answers and terminal answers into one SetupSnapshot, and
 * calls back when something watched changes. SetupWatch listens to three fixed providers from
 * construction, while snapshot() adds a listener for each new printer address and register it
 * meets. A screen therefore has to take a fresh snapshot after a change, or newly added printers
 * and registers go unwatched. The listeners all go through soon(), which folds a burst of changes
 * into one callback.
 */
#include "features/print/services/setup/setup_watch.h"

#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/session/loaded_site.h"
#include "features/print/services/printers/print_network_providers.h"
#include "features/print/services/setup/print_setup_providers.h"
#include "features/print/services/setup/register_test.h"
#include "features/print/services/setup/setup_status_terminals.h"

#include <QTimer>

namespace brelvo {

QList<Register> SetupSnapshot::registersInUse() const
{
    QList<Register> inUse;
    for (const Register& till : registers())
        if (!till.switchedOff)
            inUse.append(till);
    return inUse;
}

QStringList SetupSnapshot::registerIdsInUse() const
{
    QStringList ids;
    for (const Register& till : registersInUse())
        ids.append(till.id);
    return ids;
}

// Finds switched-off registers too, since it searches registers() rather than registersInUse().
std::optional<Register> SetupSnapshot::registerById(const QString& id) const
{
    for (const Register& till : registers())
        if (till.id == id)
            return till;
    return std::nullopt;
}

QHash<QString, QString> SetupSnapshot::categoryNames() const
{
    // Without a site the map stays empty. If two categories share an id, the later name wins.
    QHash<QString, QString> names;
    if (site)
        for (const Category& category : site->categories)
            names.insert(category.id, category.name);
    return names;
}

PrinterFoundLookup SetupSnapshot::foundLookup() const
{
    // Captures its own copy of the hash instead of this, so the lookup still works after the
    // snapshot has gone. An address that was never entered reads as none, the same as one still
    // being checked.
    return [found = found](const QString& address) { return found.value(address, std::nullopt); };
}

std::optional<bool> SetupSnapshot::foundOf(const PrinterDevice& printer) const
{
    return found.value(printer.address, std::nullopt);
}

SetupStatus SetupSnapshot::statusOf(const Register& till) const
{
    return registerStatus(setup, site, till, terminals.value(till.id, std::nullopt), foundLookup());
}

SetupStatus SetupSnapshot::statusOf(const PrinterDevice& printer) const
{
    return printerStatus(printer, foundLookup());
}

SetupStatus SetupSnapshot::statusOf(const PrintJob& job) const
{
    return jobStatus(setup, site, job, foundLookup());
}

SetupStatus SetupSnapshot::terminalStatusOf(const QString& registerId) const
{
    return terminalStatus(terminals.value(registerId, std::nullopt));
}

QStringList SetupSnapshot::sharingTerminal(const Register& till) const
{
    // The brelvo:: prefix is needed because the bare name would find this one-argument member and
    // hide the free function.
    return brelvo::sharingTerminal(till, registers(), [this](const QString& id) {
        return terminalKeys.value(id, std::nullopt);
    });
}

bool hasTerminal(const Register& till)
{
    // A payment API alone is not enough: an empty provider name counts as no terminal.
    return till.paymentApi && !till.paymentApi->providerName().isEmpty();
}

QString terminalName(ProviderContainer& container, const Register& till)
{
    const QString provider = till.paymentApi ? till.paymentApi->providerName() : QString();
    const RegisterTerminalCheck& check = container.read(registerTerminalCheckProvider);
    // Without a hook the provider's own name is used, which is empty for a register with no
    // payment API.
    return check.name ? check.name(provider) : provider;
}

SetupWatch::SetupWatch(ProviderContainer& container, QObject* owner, std::function<void()> changed)
    : m_container(container), m_owner(owner), m_changed(std::move(changed))
{
    m_fixed.push_back(m_container.listen(printSetupNowProvider, [this](const auto&) { soon(); }));
    m_fixed.push_back(m_container.listen(currentSiteProvider, [this](const auto&) { soon(); }));
    m_fixed.push_back(m_container.listen(currentRegisterIdProvider, [this](const auto&) { soon(); }));
}

void SetupWatch::soon()
{
    // While m_queued is set, further changes add nothing, so three changes in one turn give one
    // call. With m_owner as the timer's context, a queued call is dropped if the owner is
    // destroyed first.
    if (m_queued || !m_owner)
        return;
    m_queued = true;
    QTimer::singleShot(0, m_owner, [this] {
        // Cleared before the callback, so a change raised while m_changed runs queues another call
        // instead of being lost.
        m_queued = false;
        m_changed();
    });
}

SetupSnapshot SetupWatch::snapshot()
{
    SetupSnapshot now;
    now.site = loadedSite(m_container.read(currentSiteProvider));
    now.setup = m_container.read(printSetupNowProvider);
    now.thisRegister = m_container.read(currentRegisterIdProvider);
    // Calls listen() only for a key not yet in the map, so repeated snapshots do not pile up
    // handlers. The prefixes keep a register's terminal and key subscriptions apart, as both use
    // the same id.
    const auto watched = [this](const QString& key, auto&& listen) {
        if (!m_perKey.contains(key))
            m_perKey.emplace(key, listen());
    };
    for (const PrinterDevice& printer : now.setup.printers()) {
        const QString address = printer.address;
        // A blank address is neither watched nor entered in found, so foundOf() gives none for
        // that printer.
        if (address.trimmed().isEmpty())
            continue;
        watched(QStringLiteral("found:") + address, [&] {
            return m_container.listen(printerFoundProvider(address), [this](const auto&) { soon(); });
        });
        // The listener above comes first so that the provider is already held when it is read. A
        // value passes through as true or false, and neither value nor error means the check is
        // still running, kept as none.
        const bool* answer = m_container.read(printerFoundProvider(address)).valueOrNull();
        // A failed probe counts as not found.
        now.found.insert(address, answer ? std::optional<bool>(*answer)
                                         : (m_container.read(printerFoundProvider(address)).hasError()
                                                ? std::optional<bool>(false)
                                                : std::nullopt));
    }
    // Goes through switched-off registers as well, so their terminal answers are in the snapshot
    // too.
    for (const Register& till : now.registers()) {
        const QString id = till.id;
        watched(QStringLiteral("terminal:") + id, [&] {
            return m_container.listen(terminalCheckProvider(id), [this](const auto&) { soon(); });
        });
        watched(QStringLiteral("key:") + id, [&] {
            return m_container.listen(terminalKeyProvider(id), [this](const auto&) { soon(); });
        });
        now.terminals.insert(id, terminalCheckNow(m_container, id));
        now.terminalKeys.insert(id, terminalKeyNow(m_container, id));
    }
    return now;
}

}  // namespace brelvo
