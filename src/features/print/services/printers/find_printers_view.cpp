/*
 * Works out everything the printer search screen shows from a snapshot of the search and the print
 * setup, without touching the network or keeping state. Found devices are matched to set-up
 * printers by host, which splits them into rows for known printers and rows for new ones. The
 * count of new ones feeds the progress or summary text. When one printer is being fixed, the
 * set-up list is left empty and the texts and buttons speak of that printer instead.
 */
#include "features/print/services/printers/find_printers_view.h"

#include "features/print/model/register_test_report.h"

#include <QHostAddress>
#include <QLocale>

#include <algorithm>

namespace brelvo {

namespace {

quint32 addressNumber(const QString& address)
{
    bool ok = false;
    const quint32 number = QHostAddress(address).toIPv4Address(&ok);
    return ok ? number : 0;
}

QString printerCount(int count)
{
    return count == 1 ? QStringLiteral("1 printer") : QString::number(count) + QStringLiteral(" printers");
}

// The locale is fixed to English, so 1016 reads "1,016" whatever the device's language.
QString thousands(int count)
{
    return QLocale(QLocale::English).toString(count);
}

// Fills either `summary` or `counts`, never both: the first once the search has ended, the second
// with the progress values while it runs.
void describeSearch(FindPrintersView& view, const FindPrintersSearch& search, int notSetUp)
{
    if (!search.ranges.isEmpty()) {
        QStringList hosts;
        for (const QString& range : search.ranges)
            hosts.append(range + QStringLiteral(".1"));
        view.networks = networksText(hosts);
    }
    if (!search.searching) {
        view.summary = view.networks.isEmpty()
                           ? QStringLiteral("This device is not on a network. Check its Wi-Fi or cable.")
                           : QStringLiteral("Searched network ") + view.networks + QStringLiteral(": ")
                                 + thousands(search.toCheck) + QStringLiteral(" addresses. ") + printerCount(notSetUp)
                                 + QStringLiteral(" not set up.");
        return;
    }
    // A maximum of 0 means the total is not known yet, and the value then stays 0. Otherwise the
    // value is capped at the maximum: 300 checked of 254 gives 254.
    view.progressMaximum = std::max(search.toCheck, 0);
    view.progressValue = search.toCheck > 0 ? std::min(search.checked, search.toCheck) : 0;
    QStringList parts;
    if (search.toCheck > 0)
        parts << thousands(search.checked) + QStringLiteral(" of ") + thousands(search.toCheck)
                     + QStringLiteral(" addresses checked");
    if (notSetUp > 0)
        parts << printerCount(notSetUp) + QStringLiteral(" found");
    parts << QStringLiteral("Takes up to a minute");
    view.counts = parts.join(QStringLiteral(" · "));
}

// The order of the cases matters. A blank address is settled first, as it has no host to look up,
// and an answer is tested before the running search, so a printer shows as found as soon as it
// answers. Only once the search has ended does silence become a warning.
SearchRowLook setUpRow(const PrinterDevice& printer, const FindPrintersSearch& search)
{
    using Mark = SearchRowLook::Mark;
    const bool blank = printer.address.trimmed().isEmpty();
    // Only the host is compared; the port in the stored address plays no part.
    const bool found = !blank && search.found.contains(hostOf(printer.address));
    SearchRowLook row{.key = QStringLiteral("set-up-row-") + printer.id, .id = printer.id, .title = printer.name};
    QString state;
    if (blank) {
        row.mark = Mark::noAddress;
        state = QStringLiteral("No address yet");
    } else if (found) {
        row.mark = Mark::found;
        state = QStringLiteral("found");
    } else if (search.searching) {
        row.mark = Mark::looking;
        state = QStringLiteral("looking");
    } else {
        row.mark = Mark::missing;
        state = QStringLiteral("not found here");
        row.warn = true;
    }
    row.test = found;
    // Offered once the search has ended, for a missing printer and also for one that has no
    // address yet.
    row.findIt = !found && !search.searching;
    row.subtitle = blank ? state : printer.address + QStringLiteral("   ") + state;
    return row;
}

}  // namespace

QString hostOf(const QString& address)
{
    const qsizetype colon = address.indexOf(QLatin1Char(':'));
    return (colon < 0 ? address : address.left(colon)).trimmed();
}

QStringList setUpHosts(const PrintSetup& setup)
{
    QStringList hosts;
    for (const PrinterDevice& printer : setup.printers())
        if (!printer.address.trimmed().isEmpty())
            hosts.append(hostOf(printer.address));
    return hosts;
}

// A device is listed only if it looks like a printer and its address is neither a set-up host nor
// this device's own. The host lists must hold bare addresses, since a "host:port" entry would
// match nothing.
QList<FoundDevice> foundNotSetUp(const QMap<QString, FoundDevice>& found, const QStringList& setUpHosts,
                                 const QStringList& ownAddresses)
{
    QList<FoundDevice> listed;
    for (const FoundDevice& device : found)
        if (device.printer() && !setUpHosts.contains(device.address) && !ownAddresses.contains(device.address))
            listed.append(device);
    // The map hands devices over in text order of their addresses; the stable sort keeps that
    // order among those that share a number.
    std::stable_sort(listed.begin(), listed.end(), [](const FoundDevice& a, const FoundDevice& b) {
        return addressNumber(a.address) < addressNumber(b.address);
    });
    return listed;
}

FindPrintersView findPrintersView(const FindPrintersSearch& search, const PrintSetup& setup)
{
    FindPrintersView view;
    const std::optional<PrinterDevice>& fixing = search.fixing;
    view.title = fixing ? QStringLiteral("Find ") + fixing->name : QStringLiteral("Find printers");
    view.searching = search.searching;
    // Needed before the texts, which quote its size. In fixing mode the hosts of all set-up
    // printers are still left out, so another printer's address is not offered as the new one.
    const QList<FoundDevice> notSetUp = foundNotSetUp(search.found, setUpHosts(setup), search.ownAddresses);
    describeSearch(view, search, static_cast<int>(notSetUp.size()));
    if (fixing) {
        const bool blank = fixing->address.trimmed().isEmpty();
        view.explanation =
            (blank ? QStringLiteral("It has no address yet.")
                   : QStringLiteral("It was at ") + fixing->address + QStringLiteral(" and is not answering."))
            + QStringLiteral(" Switch it on, then pick it below. Test one first to be sure.");
        // The old address may be answering after all. This is said only when the device there also
        // looks like a printer, as something else may have taken the address.
        const auto at = search.found.constFind(hostOf(fixing->address));
        if (!blank && at != search.found.constEnd() && at->printer())
            view.answers = fixing->name + QStringLiteral(" answers at ") + fixing->address
                           + QStringLiteral(" now. Nothing to change.");
    }
    view.listsSetUp = !fixing;
    if (view.listsSetUp)
        for (const PrinterDevice& printer : setup.printers())
            view.setUp.append(setUpRow(printer, search));
    for (const FoundDevice& device : notSetUp) {
        // Without port 9100 open the device is still listed and can be picked, but its subtitle
        // carries a caution and it gets no Test button.
        const bool raw = device.openPorts.contains(9100);
        view.notSetUp.append(
            {.key = QStringLiteral("found-row-") + device.address,
             .id = device.address,
             .mark = SearchRowLook::Mark::printer,
             .title = device.name().value_or(QStringLiteral("Printer")),
             .subtitle =
                 raw ? device.address : device.address + QStringLiteral("   Brelvo may not be able to print on it"),
             .test = raw,
             .pick = fixing ? QStringLiteral("Use for ") + fixing->name : QStringLiteral("Add")});
    }
    return view;
}

}  // namespace brelvo
