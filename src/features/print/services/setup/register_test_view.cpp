/*
 * Turns a test report into the flat list of lines a screen can show, without changing the report
 * or keeping anything between calls. The list runs in a fixed order: where the test ran from, the
 * verdict, the registers, the printers, then the network search. Each section helper appends to
 * the same list, so the order of the calls is the order on screen. Results still to come show up
 * as absent optionals in the report and become waiting lines, so the list can be built at any
 * moment of a run and built again after a change.
 */
#include "features/print/services/setup/register_test_view.h"

#include <algorithm>

namespace brelvo {

namespace {

using Kind = RegisterTestLine::Kind;

QString printerName(const PrinterDevice& printer)
{
    return printer.address.trimmed().isEmpty()
               ? printer.name
               : printer.name + QStringLiteral(" (") + printer.address + QStringLiteral(")");
}

// A missing tone marks a check that has no result yet, as in the "sending", "asking" and
// "Searching" lines; a neutral tone is a finished result that is neither good nor bad.
RegisterTestLine status(QString key, std::optional<StatusTone> tone, QString text, QString detail = {})
{
    // Designated initialisers must follow the order in which the members of RegisterTestLine are
    // declared, so reordering that struct breaks this and the other initialisers here.
    return {.kind = Kind::status,
            .key = std::move(key),
            .text = std::move(text),
            .detail = std::move(detail),
            .tone = tone};
}

RegisterTestLine line(Kind kind, QString key, QString text)
{
    return {.kind = kind, .key = std::move(key), .text = std::move(text)};
}

// Builds the text and tone of one printer from its outcome; addPrinters then adds the uses and the
// question about the slip. Whether the printer has any uses changes how serious a result is: an
// unreachable printer is a failure if something prints on it, but a call for action if nothing
// does.
RegisterTestLine printerLine(const PrinterTest& test)
{
    const QString key = QStringLiteral("printer:") + test.printer.id;
    const QString p = printerName(test.printer);
    const bool used = !test.uses.isEmpty();
    // Must come before the switch, which dereferences the outcome.
    if (!test.outcome)
        return status(key, std::nullopt, p + QStringLiteral(": sending a test slip..."));
    switch (*test.outcome) {
    case PrinterTestOutcome::sent:
        // A sent slip has three states: confirmed as printed, confirmed as not printed, or not
        // answered yet. The comparisons with true and false keep the unanswered state apart, so it
        // falls through to the question instead of counting as a failure.
        if (test.printed == true)
            return status(key, StatusTone::pass, p + QStringLiteral(": printed."));
        if (test.printed == false)
            return status(key, StatusTone::fail, p + QStringLiteral(": sent, but did not print."));
        return status(key, StatusTone::actionRequired, p + QStringLiteral(": test slip sent. Did it print?"));
    // Reached without a slip being sent. Slips go to printers of receipts or dockets, so one that
    // has uses and still got none is taken to print labels.
    case PrinterTestOutcome::answered:
        return status(key, StatusTone::pass,
                      p + QStringLiteral(": answered. No slip sent: ")
                          + (used ? QStringLiteral("it prints labels") : QStringLiteral("nothing prints on it yet"))
                          + QStringLiteral("."));
    case PrinterTestOutcome::notReached:
        if (!used)
            return status(key, StatusTone::actionRequired,
                          p + QStringLiteral(": this device could not reach it. Nothing prints on it yet."));
        return status(key, StatusTone::fail,
                      p
                          + QStringLiteral(": this device could not reach it. Check it is on, and on the same "
                                           "network as this device."));
    // Being on another network says nothing about whether the printer works, so this is neutral
    // even for a printer in use, unlike notReached.
    case PrinterTestOutcome::otherNetwork: {
        RegisterTestLine other =
            status(key, StatusTone::neutral, p + QStringLiteral(": not on this device's network, so not tested."));
        other.question = true;
        return other;
    }
    case PrinterTestOutcome::noAddress:
        if (!used)
            return status(key, StatusTone::neutral, p + QStringLiteral(": has no address yet. Nothing prints on it."));
        return status(key, StatusTone::fail, p + QStringLiteral(": has no address, so nothing prints on it."));
    }
    // The switch has no default, which lets a compiler warn when an outcome is added without a
    // case. This return covers a value outside the enumerators and shows the bare name.
    return status(key, std::nullopt, p);
}

RegisterTestLine verdictLine(const RegisterTestReport& report)
{
    const TestVerdict verdict = report.verdict();
    // While checks are running the line has no tone and no title. Returning here keeps the
    // "Working" defaults below from showing before the result is known.
    if (verdict == TestVerdict::checking)
        return {.kind = Kind::verdict, .key = QStringLiteral("verdict"), .text = report.verdictText()};
    // Starts as the ok verdict; the switch overrides what differs for the others.
    RegisterTestLine banner{.kind = Kind::verdict,
                            .key = QStringLiteral("verdict"),
                            .text = report.verdictText(),
                            .tone = StatusTone::pass,
                            .title = QStringLiteral("Working")};
    switch (verdict) {
    case TestVerdict::problems:
        banner.tone = StatusTone::fail;
        banner.title = QStringLiteral("Problems found");
        break;
    case TestVerdict::askPrinted:
        banner.tone = StatusTone::actionRequired;
        banner.title = QStringLiteral("Did the slips print?");
        break;
    case TestVerdict::cannotTell:
        banner.tone = StatusTone::neutral;
        banner.title = QStringLiteral("Cannot tell from here");
        // Replaces the general verdict text with the reason the printers could not be judged, or
        // with an empty text if the report gives none.
        banner.text = report.printersCannotTellText().value_or(QString());
        banner.question = true;
        break;
    case TestVerdict::ok:
    // Already returned above; listed so that the switch names this verdict too.
    case TestVerdict::checking: break;
    }
    return banner;
}

void addRegisters(QList<RegisterTestLine>& lines, const RegisterTestReport& report, const QString& tillName)
{
    lines.append(line(Kind::title, QStringLiteral("registers"),
                      report.wholeShop ? QStringLiteral("Registers")
                                       : QStringLiteral("What ") + tillName + QStringLiteral(" uses")));
    lines.append(line(Kind::note, QStringLiteral("registers-note"),
                      report.wholeShop ? QStringLiteral("Each register's setup and card terminal.")
                                       : QStringLiteral("Its setup, card terminal and printers, each checked from "
                                                        "this device. Each printer is sent a test slip.")));
    for (const RegisterPart& part : report.parts) {
        // Base for the keys of this register's lines, which keeps them apart when several
        // registers are listed. Register "7" gives "register:7:setup", "register:7:problem:0" and
        // "register:7:terminal".
        const QString key = QStringLiteral("register:") + part.till.id;
        if (report.wholeShop) {
            lines.append(
                line(Kind::label, key,
                     part.till.name + (part.switchedOff ? QStringLiteral(": switched off, not tested") : QString())));
            // Skipping applies to the whole shop alone. A test of one register shows its setup and
            // terminal lines even if it is switched off.
            if (part.switchedOff)
                continue;
        }
        if (part.setupProblems.isEmpty())
            lines.append(
                status(key + QStringLiteral(":setup"), StatusTone::pass, QStringLiteral("Setup: nothing to fix.")));
        for (qsizetype index = 0; index < part.setupProblems.size(); ++index)
            lines.append(status(key + QStringLiteral(":problem:") + QString::number(index), StatusTone::fail,
                                QStringLiteral("Setup: ") + part.setupProblems[index]));
        const QString terminal = key + QStringLiteral(":terminal");
        // The name tells whether there is a terminal at all, and the result whether it has
        // replied. The order matters: the later branches dereference the name, and the last one
        // the result as well.
        if (!part.terminalName) {
            lines.append(status(terminal, StatusTone::neutral, QStringLiteral("No card terminal.")));
        } else if (!part.terminal) {
            lines.append(status(terminal, std::nullopt,
                                QStringLiteral("Card terminal (") + *part.terminalName + QStringLiteral("): asking ")
                                    + *part.terminalName + QStringLiteral("...")));
        } else {
            lines.append(
                status(terminal, part.terminal->ok ? StatusTone::pass : StatusTone::fail,
                       QStringLiteral("Card terminal (") + *part.terminalName + QStringLiteral("): ")
                           + part.terminal->message,
                       part.terminal->detail ? QStringLiteral("Reply: ") + *part.terminal->detail : QString()));
        }
    }
}

void addPrinters(QList<RegisterTestLine>& lines, const RegisterTestReport& report)
{
    lines.append(
        line(report.wholeShop ? Kind::title : Kind::label, QStringLiteral("printers"), QStringLiteral("Printers")));
    if (report.wholeShop)
        lines.append(line(Kind::note, QStringLiteral("printers-note"),
                          QStringLiteral("Each printer once, from this device. Those that print receipts or dockets "
                                         "are sent a test slip.")));
    if (report.printers.isEmpty())
        lines.append(status(QStringLiteral("printers-none"), StatusTone::neutral,
                            report.wholeShop ? QStringLiteral("No printers set up.")
                                             : QStringLiteral("No printers for this register.")));
    // Depends on the text being there, not on the verdict, and comes before the printers so that
    // the reason is read first.
    if (const std::optional<QString> cannotTell = report.printersCannotTellText()) {
        RegisterTestLine unsure = status(QStringLiteral("printers-cannot-tell"), StatusTone::neutral,
                                         QStringLiteral("Cannot tell from here. ") + *cannotTell);
        unsure.question = true;
        lines.append(unsure);
    }
    // Counts by index because asksPrinted stores the position in report.printers, which differs
    // from the position in the list of lines.
    for (qsizetype index = 0; index < report.printers.size(); ++index) {
        const PrinterTest& test = report.printers[index];
        RegisterTestLine printer = printerLine(test);
        QStringList uses;
        for (const QString& use : test.uses)
            uses << QStringLiteral("Used for ") + use;
        // One use per line: "receipts" and "dockets" give "Used for receipts" above "Used for
        // dockets". No uses gives an empty detail.
        printer.detail = uses.join(QLatin1Char('\n'));
        // Set for every sent slip, answered or not, so the line carries the current answer along
        // with the question.
        if (test.outcome == PrinterTestOutcome::sent) {
            printer.asksPrinted = index;
            printer.printerId = test.printer.id;
            printer.printed = test.printed;
        }
        lines.append(printer);
    }
}

void addNetwork(QList<RegisterTestLine>& lines, const RegisterTestReport& report)
{
    lines.append(line(Kind::rule, QStringLiteral("rule"), QString()));
    lines.append(line(Kind::title, QStringLiteral("network"), QStringLiteral("Everything on this network")));
    lines.append(line(Kind::note, QStringLiteral("network-note"),
                      QStringLiteral("A full search of this device's network for anything that answers, set up in "
                                     "Brelvo or not. It finds a printer that has moved, or one that was never added. "
                                     "It can take a minute; the result above does not wait for it.")));
    // A scan is shown once the run has ended, so the check on running holds back a result that is
    // already there. The waiting line and the finished one share the key "network-search", as they
    // stand for the same step.
    if (report.running || !report.scan) {
        lines.append(status(QStringLiteral("network-search"), std::nullopt,
                            report.checked() ? QStringLiteral("Searching. This can take a minute.")
                                             : QStringLiteral("Waits for the test slips, then searches.")));
        return;
    }
    const NetworkScan& scan = *report.scan;
    const qsizetype answered = scan.found.size();
    lines.append(line(Kind::searched, QStringLiteral("network-search"),
                      QStringLiteral("Searched ") + scan.rangesText() + QStringLiteral(". ") + QString::number(answered)
                          + QStringLiteral(" ")
                          + (answered == 1 ? QStringLiteral("thing answered") : QStringLiteral("things answered"))
                          + QStringLiteral(".")));
    const QList<FoundDevice> notSetUp = scan.notSetUp();
    // Printers that are set up but silent come before the devices found. The hint about a move is
    // added when there is at least one device that is not set up, since otherwise no line below
    // could be the moved printer.
    for (const PrinterDevice& missing : scan.missing())
        lines.append(status(QStringLiteral("missing:") + missing.id, StatusTone::actionRequired,
                            QStringLiteral("Nothing answered at ") + missing.name + QStringLiteral("'s address, ")
                                + missing.address + QStringLiteral(".")
                                + (notSetUp.isEmpty() ? QString()
                                                      : QStringLiteral(" It may have moved to a printer below "
                                                                       "that is not set up."))));
    for (const FoundDevice& device : scan.ordered()) {
        // Devices are matched by address, the same value that forms the line's key.
        const bool unknown = std::any_of(notSetUp.begin(), notSetUp.end(), [&device](const FoundDevice& other) {
            return other.address == device.address;
        });
        // Not being set up outranks being a printer: an unknown printer asks for action, a known
        // printer passes, and any other known device is neutral.
        const StatusTone tone =
            unknown ? StatusTone::actionRequired : (device.printer() ? StatusTone::pass : StatusTone::neutral);
        lines.append(status(QStringLiteral("found:") + device.address, tone, scan.describe(device)));
    }
    // Offered when the search found something to add; with everything set up the list ends at the
    // last device.
    if (!notSetUp.isEmpty())
        lines.append(line(Kind::find, QStringLiteral("find"), QStringLiteral("Find printers, to add them")));
}

}  // namespace

// Builds a fresh list on each call, so lines from an earlier call do not follow later changes to
// the report. The register's name is used in the heading and note of a single register's test; for
// the whole shop it has no effect.
QList<RegisterTestLine> registerTestLines(const RegisterTestReport& report, const QString& tillName)
{
    QString runFrom =
        QStringLiteral("Run from ") + report.runFromText() + QStringLiteral(", ") + report.when() + QStringLiteral(".");
    if (!report.deviceAddresses.isEmpty())
        runFrom +=
            QStringLiteral(" This device is on network ") + networksText(report.deviceAddresses) + QStringLiteral(".");
    QList<RegisterTestLine> lines{line(Kind::note, QStringLiteral("run-from"), runFrom), verdictLine(report)};
    addRegisters(lines, report, tillName);
    addPrinters(lines, report);
    addNetwork(lines, report);
    return lines;
}

}  // namespace brelvo
