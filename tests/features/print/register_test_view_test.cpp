/*
 * Checks the lines that the dialog shows for a register test, at several stages of the run. A case
 * takes the report from frontTestReport(), changes the fields it is about and gives the full list
 * of lines it expects; registerTestLines() makes the real ones and viewLines() flattens them to
 * strings for the comparison. The reports are filled in by hand, so no clock, socket or container
 * takes part. Notes and rules are left out of the strings, so a change to those goes unnoticed
 * here.
 */
#include "print_setup_records.h"

#include "features/print/services/setup/register_test_view.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>

using namespace brelvo;

namespace {

// A missing tone means that the answer is still awaited, which is not the same as neutral, a
// result that is neither good nor bad.
QString viewTone(const std::optional<StatusTone>& tone)
{
    if (!tone)
        return QStringLiteral("checking");
    switch (*tone) {
    case StatusTone::pass: return QStringLiteral("pass");
    case StatusTone::fail: return QStringLiteral("fail");
    case StatusTone::actionRequired: return QStringLiteral("action");
    case StatusTone::neutral: return QStringLiteral("neutral");
    // A tone not named above shows as "other", so a line that takes one on fails its comparison
    // visibly.
    default: return QStringLiteral("other");
    }
}

// The lines as the dialog shows them, but for the paragraphs: key, tone and words.
QStringList viewLines(const QList<RegisterTestLine>& lines)
{
    using Kind = RegisterTestLine::Kind;
    QStringList out;
    for (const RegisterTestLine& line : lines) {
        // The space is added even when nothing follows: a verdict still being worked out has an
        // empty title and gives "verdict checking " with a space at its end.
        QString text = line.key + QLatin1Char(' ');
        switch (line.kind) {
        case Kind::note:
        // Inside the switch, continue goes on to the next line of the loop and so skips the append
        // below.
        case Kind::rule: continue;
        // A verdict carries its words in title, where the other kinds use text.
        case Kind::verdict: text += viewTone(line.tone) + QLatin1Char(' ') + line.title; break;
        // A question mark straight after the tone marks a line that has question set, as in
        // "neutral?".
        case Kind::status:
            text +=
                viewTone(line.tone) + (line.question ? QStringLiteral("?") : QString()) + QLatin1Char(' ') + line.text;
            if (!line.detail.isEmpty())
                text += QStringLiteral(" | ") + line.detail;
            // The answer has three states: not given yet shows [Yes/No], while a given one shows
            // [Yes] or [No]. Testing the optional alone would not tell a No from a Yes.
            if (line.asksPrinted)
                text += line.printed ? (*line.printed ? QStringLiteral(" [Yes]") : QStringLiteral(" [No]"))
                                     : QStringLiteral(" [Yes/No]");
            break;
        // Headings and other plain lines have no tone in their string, just key and text.
        default: text += line.text;
        }
        out.append(text);
    }
    return out;
}

PrinterDevice viewPrinter(const QString& id, const QString& name, const QString& address)
{
    return test::printerRecord(id, name, address);
}

// The address and open ports are enough for the view to describe a device: port 9100 makes it a
// printer, port 80 something with a web page.
FoundDevice answeredAt(const QString& address, QList<quint16> ports)
{
    FoundDevice device;
    device.address = address;
    device.openPorts = std::move(ports);
    return device;
}

// A register test of Front, run from Front at 192.168.1.20, its Windcave terminal still asked.
RegisterTestReport frontTestReport()
{
    // The fields not set here keep their defaults and make this a run under way: the terminal has
    // no result and the slip no outcome. A case moves the run on by filling them in.
    RegisterTestReport report;
    report.number = "K7PX";
    report.startedAt = QDateTime(QDate(2026, 12, 14), QTime(9, 5), QTimeZone("Pacific/Auckland"));
    report.parts = {RegisterPart{test::registerRecord("r1", "Front"), {}, QStringLiteral("Windcave")}};
    report.thisRegister = test::registerRecord("r1", "Front");
    report.deviceAddresses = {"192.168.1.20"};
    report.printers = {PrinterTest{viewPrinter("p1", "Counter", "192.168.1.30"), {"Receipts"}, true}};
    return report;
}

// The name becomes part of the test's name, so it must be unique and made of letters and digits.
// The report is a function, which builds it afresh inside the test body and not while the cases
// are being registered.
struct ViewCase {
    const char* name;
    std::function<RegisterTestReport()> report;
    QStringList lines;
};

class RegisterTestView : public ::testing::TestWithParam<ViewCase> {};

TEST_P(RegisterTestView, ListsEachLineUnderItsOwnKeyAsTheReportFillsIn)
{
    // Whole lists are compared, so a line that is missing, added or out of order fails the case,
    // as does a changed key.
    EXPECT_EQ(viewLines(registerTestLines(GetParam().report(), QStringLiteral("Front"))), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Reports, RegisterTestView,
    ::testing::Values(
        ViewCase{"WhileTheTerminalIsAskedAndTheSlipIsOut",
                 frontTestReport,
                 {"verdict checking ", "registers What Front uses", "register:r1:setup pass Setup: nothing to fix.",
                  "register:r1:terminal checking Card terminal (Windcave): asking Windcave...", "printers Printers",
                  "printer:p1 checking Counter (192.168.1.30): sending a test slip... | Used for Receipts",
                  "network Everything on this network",
                  "network-search checking Waits for the test slips, then searches."}},
        ViewCase{
            "ASentSlipAsksYesOrNoAndAFailedTerminalShowsItsReply",
            [] {
                RegisterTestReport report = frontTestReport();
                // A problem takes the place of the "nothing to fix" line, and its key ends in its
                // position in the list: the first is register:r1:problem:0.
                report.parts[0].setupProblems = {"No receipt printer."};
                // The third value is the terminal's raw reply, shown after the bar as "Reply:
                // timeout". The failure settles the verdict although the question about the slip
                // is still open.
                report.parts[0].terminal = TerminalSelfTest{false, "offline", QStringLiteral("timeout")};
                // A slip that was sent still needs someone to say whether it printed. With no slip
                // left to send, the search line changes from waiting to searching.
                report.printers[0].outcome = PrinterTestOutcome::sent;
                return report;
            },
            {"verdict fail Problems found", "registers What Front uses",
             "register:r1:problem:0 fail Setup: No receipt printer.",
             "register:r1:terminal fail Card terminal (Windcave): offline | Reply: timeout", "printers Printers",
             "printer:p1 action Counter (192.168.1.30): test slip sent. Did it print? | Used for Receipts [Yes/No]",
             "network Everything on this network", "network-search checking Searching. This can take a minute."}},
        ViewCase{"AnsweredYesTheRegisterWorks",
                 [] {
                     RegisterTestReport report = frontTestReport();
                     report.parts[0].terminal = TerminalSelfTest{true, "ready"};
                     report.printers[0].outcome = PrinterTestOutcome::sent;
                     // The Yes turns the printer line from action to pass. The verdict becomes
                     // Working while the network search is still going on, so it doesn't wait for
                     // the search.
                     report.printers[0].printed = true;
                     return report;
                 },
                 {"verdict pass Working", "registers What Front uses", "register:r1:setup pass Setup: nothing to fix.",
                  "register:r1:terminal pass Card terminal (Windcave): ready", "printers Printers",
                  "printer:p1 pass Counter (192.168.1.30): printed. | Used for Receipts [Yes]",
                  "network Everything on this network", "network-search checking Searching. This can take a minute."}},
        ViewCase{"APrinterOnAnotherNetworkCannotBeTold",
                 [] {
                     RegisterTestReport report = frontTestReport();
                     // Without a terminal name the line is neutral and there is no reply to wait
                     // for, which leaves the printer alone to decide the verdict.
                     report.parts[0].terminalName.reset();
                     report.printers[0].printer.address = "10.0.0.9";
                     // The view words this outcome as a question, not a failure: the printer may
                     // work well from a device in the shop.
                     report.printers[0].outcome = PrinterTestOutcome::otherNetwork;
                     return report;
                 },
                 {"verdict neutral Cannot tell from here", "registers What Front uses",
                  "register:r1:setup pass Setup: nothing to fix.", "register:r1:terminal neutral No card terminal.",
                  "printers Printers",
                  "printers-cannot-tell neutral? Cannot tell from here. This device is on network 192.168.1.x, "
                  "but the printers are on network 10.0.0.x, so it cannot reach them. Run the test on a till in "
                  "the shop.",
                  "printer:p1 neutral? Counter (10.0.0.9): not on this device's network, so not tested. | Used for "
                  "Receipts",
                  "network Everything on this network", "network-search checking Searching. This can take a minute."}},
        ViewCase{"AShopTestSkipsASwitchedOffRegisterAndListsTheSearch",
                 [] {
                     RegisterTestReport report = frontTestReport();
                     // For a whole shop the heading is "Registers", and a register gets a line
                     // with its name above its own results.
                     report.wholeShop = true;
                     report.parts[0].terminalName.reset();
                     // The last value marks Bar as switched off. It gets one line in place of
                     // setup and terminal lines, and doesn't count against the verdict.
                     report.parts.append(RegisterPart{test::registerRecord("r2", "Bar"), {}, {}, {}, true});
                     report.printers[0].outcome = PrinterTestOutcome::notReached;
                     // The run is over, so the search line tells what was found and no longer has
                     // a checking tone.
                     report.running = false;
                     // The four lists are the networks searched, the devices that answered, this
                     // device's own addresses and the printers that stayed silent. The count of 2
                     // covers the second list. The silent printer is listed before the devices
                     // found, since one of those may be the same printer at a new address.
                     report.scan = NetworkScan{{"192.168.1"},
                                               {answeredAt("192.168.1.40", {9100}), answeredAt("192.168.1.50", {80})},
                                               {"192.168.1.20"},
                                               {viewPrinter("p1", "Counter", "192.168.1.30")}};
                     return report;
                 },
                 {"verdict fail Problems found", "registers Registers", "register:r1 Front",
                  "register:r1:setup pass Setup: nothing to fix.", "register:r1:terminal neutral No card terminal.",
                  "register:r2 Bar: switched off, not tested", "printers Printers",
                  "printer:p1 fail Counter (192.168.1.30): this device could not reach it. Check it is on, and on "
                  "the same network as this device. | Used for Receipts",
                  "network Everything on this network",
                  "network-search Searched network 192.168.1.x (this device's). 2 things answered.",
                  "missing:p1 action Nothing answered at Counter's address, 192.168.1.30. It may have moved to a "
                  "printer below that is not set up.",
                  "found:192.168.1.40 action 192.168.1.40: printer, port 9100, NOT SET UP in Brelvo",
                  "found:192.168.1.50 neutral 192.168.1.50: has a web page, port 80",
                  "find Find printers, to add them"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
