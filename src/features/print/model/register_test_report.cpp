/*
 * Derives wording and verdicts from the test's current data on each call and stores nothing, so a
 * copy taken halfway says what is still open. problems() and checked() decide verdict(), verdict()
 * picks the sentence of verdictText(), and toText() sets that sentence above the register, printer
 * and network sections. A pending result is an empty optional throughout, which counts neither as
 * a problem nor as done. Networks are compared by the range strings that
 * NetworkTools::rangesToSearch returns, both in the scan's lists and in the sentences that name
 * networks.
 */
#include "features/print/model/register_test_report.h"

#include "utils/date_extensions.h"

#include <algorithm>

namespace brelvo {

namespace {

// Zero takes the plural form: "0 printers", "1 printer", "2 printers". Both words are read as
// Latin-1.
QString plural(qsizetype count, const char* one, const char* many)
{
    return QString::number(count) + QLatin1Char(' ') + QLatin1String(count == 1 ? one : many);
}

// An empty list gives no lines at all, not a bare prefix, so callers that want a line for "none"
// write it themselves.
QStringList textPrefixed(const QStringList& texts, const QString& prefix)
{
    QStringList lines;
    for (const QString& text : texts)
        lines.append(prefix + text);
    return lines;
}

// " (answered in 12 ms)" style parts, empty when the time is not known.
QString answeredIn(const PrinterTest& test, const char* before, const char* after)
{
    // The test is for a known time, not for a time above zero: an answer in 0 ms still prints "0
    // ms".
    if (!test.answeredMs)
        return {};
    return QLatin1String(before) + QString::number(*test.answeredMs) + QLatin1String(after);
}

// The word fills the status column of the printer's line; the text follows the printer's name and
// a colon, so it starts in lower case and ends with its own full stop.
struct PrinterStatus {
    QString word;  // seven wide
    QString text;
};

// The word is PROBLEM in exactly the cases where PrinterTest::problem() is true. Change the two
// together, or the count in the RESULT line no longer matches the PROBLEM lines below it.
PrinterStatus printerStatus(const PrinterTest& test)
{
    const bool used = !test.uses.isEmpty();
    if (!test.outcome)
        return {QStringLiteral("...    "), QStringLiteral("still testing.")};
    switch (*test.outcome) {
    case PrinterTestOutcome::sent:
        // An empty optional equals neither true nor false, so a slip nobody has answered for
        // passes both tests and ends at SENT. A plain `if (test.printed)` would also be true for
        // the answer "no".
        if (test.printed == true)
            return {QStringLiteral("OK     "), QStringLiteral("test slip printed")
                                                   + answeredIn(test, " (answered in ", " ms)") + QLatin1Char('.')};
        if (test.printed == false)
            return {QStringLiteral("PROBLEM"), QStringLiteral("test slip sent")
                                                   + answeredIn(test, " (answered in ", " ms)")
                                                   + QStringLiteral(", but did not print.")};
        return {QStringLiteral("SENT   "), QStringLiteral("test slip sent") + answeredIn(test, " (answered in ", " ms)")
                                               + QStringLiteral(". Not yet checked it printed.")};
    case PrinterTestOutcome::answered:
        // With a time of 12 ms and at least one use this reads "answered in 12 ms. No slip sent:
        // it prints labels."; without a time the middle part drops out and it starts "answered. No
        // slip sent".
        return {QStringLiteral("OK     "),
                QStringLiteral("answered") + answeredIn(test, " in ", " ms") + QStringLiteral(". No slip sent: ")
                    + (used ? QStringLiteral("it prints labels") : QStringLiteral("nothing prints on it"))
                    + QLatin1Char('.')};
    case PrinterTestOutcome::notReached:
        return {used ? QStringLiteral("PROBLEM") : QStringLiteral("CHECK  "),
                QStringLiteral("this device could not reach it.")};
    case PrinterTestOutcome::otherNetwork:
        // Being on another network is not held against the printer, used or not: problem() ignores
        // it, and verdict() turns it into cannotTell when the printer has a use.
        return {QStringLiteral("UNKNOWN"), QStringLiteral("not on this device's network.")};
    case PrinterTestOutcome::noAddress:
        return {used ? QStringLiteral("PROBLEM") : QStringLiteral("CHECK  "),
                QStringLiteral("has no address, so nothing prints on it.")};
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new outcome is not handled here.
    return {};
}

QString printerDetails(const PrinterDevice& printer)
{
    QStringList details;
    if (!printer.address.trimmed().isEmpty())
        details.append(printer.address.trimmed());
    details.append(QString::number(printer.paperWidth) + QStringLiteral(" mm paper"));
    return details.join(QStringLiteral(", "));
}

}  // namespace

// An unreached printer or one without an address matters only if something prints on it, while a
// slip that did not come out counts even for an unused printer. While the outcome is empty, no
// comparison holds and the result is false.
bool PrinterTest::problem() const
{
    if (!uses.isEmpty() && (outcome == PrinterTestOutcome::notReached || outcome == PrinterTestOutcome::noAddress))
        return true;
    return outcome == PrinterTestOutcome::sent && printed == false;
}

// Either side may span several ranges, and one in common is enough. An address that yields no
// range, such as a host name, lies on no network, so the result is then false.
bool onNetworkOf(const QString& address, const QStringList& addresses)
{
    const QStringList theirs = NetworkTools::rangesToSearch(addresses);
    const QStringList own = NetworkTools::rangesToSearch({address});
    return std::any_of(own.cbegin(), own.cend(), [&theirs](const QString& range) { return theirs.contains(range); });
}

// Empty when none of the addresses yields a range; rangesText() relies on that to leave out hosts
// that name no network.
QString networksText(const QStringList& addresses)
{
    QStringList ranges = NetworkTools::rangesToSearch(addresses);
    QStringList entries;
    const QStringList wide{QStringLiteral("192.168.68"), QStringLiteral("192.168.69"), QStringLiteral("192.168.70"),
                           QStringLiteral("192.168.71")};
    // The four ranges are folded only when all of them are present, and then removed so that they
    // are not listed a second time. The folded entry comes first: 192.168.1 with 68 to 71 reads
    // "192.168.68.x to 192.168.71.x, 192.168.1.x". With only three of the four, each is listed by
    // itself.
    if (std::all_of(wide.cbegin(), wide.cend(), [&ranges](const QString& range) { return ranges.contains(range); })) {
        entries.append(QStringLiteral("192.168.68.x to 192.168.71.x"));
        for (const QString& range : wide)
            ranges.removeAll(range);
    }
    for (const QString& range : ranges)
        entries.append(range + QStringLiteral(".x"));
    return entries.join(QStringLiteral(", "));
}

// Only the stored host is trimmed; the argument must match exactly. The pointer leads into
// `saved`, so it is good only until that list changes.
const PrinterDevice* NetworkScan::savedAt(const QString& address) const
{
    for (const PrinterDevice& printer : saved)
        if (printer.ip().trimmed() == address)
            return &printer;
    return nullptr;
}

QString NetworkScan::describe(const FoundDevice& device) const
{
    const bool self = deviceAddresses.contains(device.address);
    QString text = device.address + QStringLiteral(": ");
    if (self)
        text += QStringLiteral("this device");
    else if (device.printer())
        text += QStringLiteral("printer");
    else if (!device.openPorts.isEmpty())
        text += QStringLiteral("has a web page");
    else
        text += QStringLiteral("a device");
    if (const auto name = device.name())
        text += QStringLiteral(" \"") + *name + QLatin1Char('"');
    text += QStringLiteral(", ");
    QStringList ports;
    for (const quint16 port : device.openPorts)
        ports.append(QString::number(port));
    if (ports.isEmpty())
        text += QStringLiteral("answers, no ports open");
    else
        text +=
            (ports.size() == 1 ? QStringLiteral("port ") : QStringLiteral("ports ")) + ports.join(QStringLiteral(", "));
    // A saved address is named whatever the device looks like. The warning skips this device's own
    // address, as notSetUp() does.
    if (const PrinterDevice* printer = savedAt(device.address))
        text += QStringLiteral(", set up as ") + printer->name;
    else if (device.printer() && !self)
        text += QStringLiteral(", NOT SET UP in Brelvo");
    return text;
}

// Puts what staff may need to act on first. The sort is stable, so devices of equal rank keep the
// order in which they were found: a phone, a saved printer and an unsaved printer come out as
// unsaved, saved, phone. Sorting works on a copy and leaves `found` as it was.
QList<FoundDevice> NetworkScan::ordered() const
{
    const auto rank = [this](const FoundDevice& device) {
        const bool isSaved = savedAt(device.address) != nullptr;
        if (device.printer() && !isSaved)
            return 0;
        if (isSaved)
            return 1;
        return deviceAddresses.contains(device.address) ? 2 : 3;
    };
    QList<FoundDevice> devices = found;
    std::stable_sort(devices.begin(), devices.end(),
                     [&rank](const FoundDevice& a, const FoundDevice& b) { return rank(a) < rank(b); });
    return devices;
}

// Keeps the order of `found`. A device needs to look like a printer, have no saved match and not
// be this device itself.
QList<FoundDevice> NetworkScan::notSetUp() const
{
    QList<FoundDevice> devices;
    for (const FoundDevice& device : found)
        if (device.printer() && !savedAt(device.address) && !deviceAddresses.contains(device.address))
            devices.append(device);
    return devices;
}

// Silence counts only for hosts on this device's own networks, since a printer elsewhere may work
// well and still not answer here. A host name yields no range, so a printer saved under one is
// never listed.
QList<PrinterDevice> NetworkScan::missing() const
{
    QList<PrinterDevice> printers;
    for (const PrinterDevice& printer : saved) {
        const QString host = printer.ip().trimmed();
        const bool answered = std::any_of(found.cbegin(), found.cend(),
                                          [&host](const FoundDevice& device) { return device.address == host; });
        if (!answered && onNetworkOf(host, deviceAddresses))
            printers.append(printer);
    }
    return printers;
}

QString NetworkScan::rangesText() const
{
    QStringList entries;
    const QStringList own = NetworkTools::rangesToSearch(deviceAddresses);
    QStringList ownSearched;
    for (const QString& range : ranges)
        if (own.contains(range))
            ownSearched.append(range + QStringLiteral(".1"));
    if (!ownSearched.isEmpty())
        entries.append(QStringLiteral("network ") + networksText(ownSearched) + QStringLiteral(" (this device's)"));

    // A host that names no network (a host name, a loopback address) was never searched.
    QStringList networks;
    // Runs parallel to `networks`: names[i] holds the printers on networks[i], so both lists must
    // grow together.
    QList<QStringList> names;
    for (const PrinterDevice& printer : saved) {
        const QString host = printer.ip().trimmed();
        const QString network = networksText({host});
        if (network.isEmpty() || onNetworkOf(host, deviceAddresses))
            continue;
        qsizetype at = networks.indexOf(network);
        if (at < 0) {
            networks.append(network);
            names.append(QStringList());
            at = networks.size() - 1;
        }
        names[at].append(printer.name);
    }
    for (qsizetype i = 0; i < networks.size(); ++i)
        entries.append(
            QStringLiteral("network ") + networks[i] + QStringLiteral(" (where ") + names[i].join(QStringLiteral(", "))
            + (names[i].size() == 1 ? QStringLiteral(" is") : QStringLiteral(" are")) + QStringLiteral(" set up)"));
    return entries.join(QStringLiteral(", and "));
}

QString RegisterTestReport::when() const
{
    return formatDate(startedAt, QStringLiteral("d MMM y, h:mm a"));
}

QString RegisterTestReport::runFromText() const
{
    if (!thisRegister)
        return QStringLiteral("a device with no register");
    // In a whole-shop test till() is merely the first register of the list, so wholeShop is ruled
    // out before the ids are compared. The null check covers a report without parts.
    if (!wholeShop && till() && till()->id == thisRegister->id)
        return thisRegister->name + QStringLiteral(" (this register)");
    return thisRegister->name;
}

// Waits for the named card terminals of registers that are on, and for every printer's outcome.
// Neither `running` nor `scan` is looked at, so a verdict can be final while the network search
// goes on. With no printers the second condition holds at once.
bool RegisterTestReport::checked() const
{
    for (const RegisterPart& part : parts)
        if (!part.switchedOff && part.terminalName && !part.terminal)
            return false;
    return std::all_of(printers.cbegin(), printers.cend(),
                       [](const PrinterTest& test) { return test.outcome.has_value(); });
}

// Each setup warning counts singly: two warnings, a failed terminal and one used printer out of
// reach make 4. Pending checks add nothing, so the number can rise as results come in.
int RegisterTestReport::problems() const
{
    int count = 0;
    for (const RegisterPart& part : parts) {
        if (part.switchedOff)
            continue;
        count += int(part.setupProblems.size());
        if (part.terminal && !part.terminal->ok)
            ++count;
    }
    return count + int(std::count_if(printers.cbegin(), printers.cend(), [](const PrinterTest& test) {
               return test.problem();
           }));
}

// The order of the tests is the order of weight. A problem is reported at once, even with other
// checks still open; past the checked() test every printer has an outcome, which the later tests
// build on.
TestVerdict RegisterTestReport::verdict() const
{
    if (problems() > 0)
        return TestVerdict::problems;
    if (!checked())
        return TestVerdict::checking;
    const auto any = [this](auto&& condition) { return std::any_of(printers.cbegin(), printers.cend(), condition); };
    // Only printers with a use can hold back the verdict here; an unused one on another network
    // still allows "ok".
    if (any([](const PrinterTest& test) {
            return !test.uses.isEmpty() && test.outcome == PrinterTestOutcome::otherNetwork;
        }))
        return TestVerdict::cannotTell;
    // `!test.printed` means that no answer was given. A "no" never gets this far, because
    // problems() has already counted it.
    if (any([](const PrinterTest& test) { return test.outcome == PrinterTestOutcome::sent && !test.printed; }))
        return TestVerdict::askPrinted;
    return TestVerdict::ok;
}

QString RegisterTestReport::verdictText() const
{
    const QString name = till() ? till()->name : QString();
    switch (verdict()) {
    case TestVerdict::problems: {
        const int count = problems();
        return plural(count, "problem", "problems")
               + QStringLiteral(" found. Copy this and send it to Brelvo support if you need help.");
    }
    case TestVerdict::checking:
        return wholeShop ? QStringLiteral("Checking the shop.")
                         : QStringLiteral("Checking what ") + name + QStringLiteral(" uses.");
    case TestVerdict::cannotTell:
        // This verdict needs a printer on another network, so the sentence is there to append. The
        // fallback and trimmed() only keep the text tidy if that ever changes.
        return (QStringLiteral("Cannot tell from here. ") + printersCannotTellText().value_or(QString())).trimmed();
    case TestVerdict::askPrinted:
        return QStringLiteral("Nothing wrong so far. Say below whether each test slip printed.");
    case TestVerdict::ok:
        return wholeShop ? QStringLiteral("Everything in the shop is working.")
                         : QStringLiteral("Everything ") + name + QStringLiteral(" uses is working.");
    }
    return {};
}

// Covers every printer on another network, used or not, which is wider than the test in verdict().
// The line can therefore appear in the copy under a different verdict. None when there is no such
// printer.
std::optional<QString> RegisterTestReport::printersCannotTellText() const
{
    QStringList names;
    QStringList ips;
    for (const PrinterTest& test : printers)
        if (test.outcome == PrinterTestOutcome::otherNetwork) {
            names.append(test.printer.name);
            ips.append(test.printer.ip());
        }
    if (names.isEmpty())
        return std::nullopt;
    QString subject;
    // With three printers, one elsewhere reads "Bar is", two read "Bar, Kitchen are", and all
    // three become "the printers are" instead of a list of names.
    if (names.size() == printers.size())
        subject = QStringLiteral("the printers are");
    else if (names.size() == 1)
        subject = names.first() + QStringLiteral(" is");
    else
        subject = names.join(QStringLiteral(", ")) + QStringLiteral(" are");
    return QStringLiteral("This device is on network ") + networksText(deviceAddresses) + QStringLiteral(", but ")
           + subject + QStringLiteral(" on network ") + networksText(ips)
           + QStringLiteral(", so it cannot reach them. Run the test on a till in the shop.");
}

// Can be called at any moment of the test. Sections are appended in reading order, and the status
// column keeps its width in each: text starts after 13 characters under a register and after 11
// under printers and the network, which is why the literals carry uneven runs of spaces.
QString RegisterTestReport::toText() const
{
    QStringList lines;
    lines << (wholeShop ? QStringLiteral("Shop") : QStringLiteral("Register")) + QStringLiteral(" test ") + number;
    lines << QStringLiteral("Shop: ") + siteName;
    if (wholeShop) {
        // Switched-off registers stay in `parts` but not in this count: three parts with one off
        // read "2 registers on".
        const auto on =
            std::count_if(parts.cbegin(), parts.cend(), [](const RegisterPart& part) { return !part.switchedOff; });
        lines << QStringLiteral("Tested: the whole shop (") + plural(on, "register", "registers")
                     + QStringLiteral(" on, ") + plural(printers.size(), "printer", "printers") + QLatin1Char(')');
    } else {
        lines << QStringLiteral("Tested: ") + (till() ? till()->name : QString());
    }
    lines << QStringLiteral("Run from: ") + runFromText();
    lines << QStringLiteral("Device: ") + hostName.value_or(QStringLiteral("name not known"));
    lines << (deviceAddresses.isEmpty() ? QStringLiteral("This device: network not known")
                                        : QStringLiteral("This device: on network ") + networksText(deviceAddresses));
    QString connections = QStringLiteral("none found");
    // The named interfaces are preferred; the bare addresses stand in when no names are known.
    if (!networks.isEmpty())
        connections = networks.join(QStringLiteral(", "));
    else if (!deviceAddresses.isEmpty())
        connections = deviceAddresses.join(QStringLiteral(", "));
    lines << QStringLiteral("Connections: ") + connections;
    lines << QStringLiteral("Brelvo: ") + appVersion + QStringLiteral(" on ") + platform;
    lines << QStringLiteral("When: ") + when();
    lines << QString() << QStringLiteral("RESULT: ") + verdictText() << QString();

    lines << (wholeShop ? QStringLiteral("REGISTERS") : QStringLiteral("REGISTER"));
    for (const RegisterPart& part : parts) {
        // One line and no more, in step with problems() and checked(), which skip switched-off
        // registers too.
        if (part.switchedOff) {
            lines << QStringLiteral("  ") + part.till.name + QStringLiteral(" (switched off, not tested)");
            continue;
        }
        lines << QStringLiteral("  ") + part.till.name;
        if (part.setupProblems.isEmpty())
            lines << QStringLiteral("    OK       Setup: nothing to fix.");
        else
            lines << textPrefixed(part.setupProblems, QStringLiteral("    PROBLEM  Setup: "));
        // The name is tested first because both later branches dereference it. A name without a
        // result means that the check is still open.
        if (!part.terminalName) {
            lines << QStringLiteral("    --       No card terminal.");
        } else if (!part.terminal) {
            lines << QStringLiteral("    ...      Card terminal (") + *part.terminalName
                         + QStringLiteral("): still checking.");
        } else {
            lines << QStringLiteral("    ")
                         + (part.terminal->ok ? QStringLiteral("OK     ") : QStringLiteral("PROBLEM"))
                         + QStringLiteral("  Card terminal (") + *part.terminalName + QStringLiteral("): ")
                         + part.terminal->message;
            if (part.terminal->detail)
                lines << QStringLiteral("             Reply: ") + *part.terminal->detail;
        }
    }

    lines << QString() << QStringLiteral("PRINTERS, each checked from this device");
    if (printers.isEmpty())
        lines << (wholeShop ? QStringLiteral("  --       No printers set up.")
                            : QStringLiteral("  --       No printers for this register."));
    // Gives the reason once for all printers concerned; each of them still gets its own UNKNOWN
    // line below.
    if (const auto cannotTell = printersCannotTellText())
        lines << QStringLiteral("  UNKNOWN  ") + *cannotTell;
    for (const PrinterTest& test : printers) {
        const PrinterStatus status = printerStatus(test);
        lines << QStringLiteral("  ") + status.word + QStringLiteral("  ") + test.printer.name + QStringLiteral(" (")
                     + printerDetails(test.printer) + QStringLiteral("): ") + status.text;
        if (test.uses.isEmpty())
            lines << QStringLiteral("           Not used for anything yet.");
        else
            lines << textPrefixed(test.uses, QStringLiteral("           Used for "));
    }

    lines << QString() << QStringLiteral("EVERYTHING ON THIS NETWORK, set up in Brelvo or not (full search)");
    // A search that is still going must not be listed: printers that had not answered yet would
    // show up as missing.
    if (running || !scan) {
        lines << QStringLiteral("  ...      Still searching when this was copied.");
    } else {
        lines << QStringLiteral("  Searched ") + scan->rangesText() + QLatin1Char('.');
        lines << QStringLiteral("  ") + plural(scan->found.size(), "thing answered", "things answered")
                     + QLatin1Char(':');
        for (const FoundDevice& device : scan->ordered())
            lines << QStringLiteral("           ") + scan->describe(device);
        const QList<FoundDevice> notSetUp = scan->notSetUp();
        const QList<PrinterDevice> missing = scan->missing();
        for (const FoundDevice& device : notSetUp)
            lines << QStringLiteral("  CHECK    A printer at ") + device.address
                         + QStringLiteral(" is not set up in Brelvo.");
        for (const PrinterDevice& printer : missing)
            lines << QStringLiteral("  CHECK    Nothing answered at ") + printer.name + QStringLiteral("'s address, ")
                         + printer.address.trimmed() + QLatin1Char('.');
        // A printer nobody set up together with a saved one that is silent suggests one printer
        // under a new address. Either of them alone does not, so the hint needs both lists filled.
        if (!notSetUp.isEmpty() && !missing.isEmpty())
            lines << QStringLiteral("           A printer may have moved to a new address: compare them.");
    }

    // Every line gets its line break, the last one included, so the text ends with one.
    QString text;
    for (const QString& line : lines)
        text += line + QLatin1Char('\n');
    return text;
}

}  // namespace brelvo
