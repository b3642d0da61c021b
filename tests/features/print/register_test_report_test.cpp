/*
 * Checks the plain-text report of a register or shop test: its verdict, its head, and the lines
 * for registers, printers and the network search. Most tests start from finishedReport, change a
 * few fields, and compare the lines found under a heading of toText. Smaller parts are checked on
 * their own as well: PrinterTest decides what counts as a problem, networksText names networks,
 * and NetworkScan describes the devices that answered. The wording is compared exactly, down to
 * the spaces that line up the status words.
 */
#include "print_setup_records.h"

#include "features/print/model/register_test_report.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

// The id is the name in lower case, so printers in one report need different names to have
// different ids.
PrinterDevice reportPrinter(const QString& name, const QString& address, int paperWidth = 80)
{
    return test::printerRecord(name.toLower(), name, address, paperWidth);
}

FoundDevice foundAt(const QString& address, QList<quint16> ports, std::optional<QString> hostName = std::nullopt)
{
    FoundDevice device;
    device.address = address;
    device.openPorts = std::move(ports);
    device.hostName = std::move(hostName);
    return device;
}

// A finished test of the register Front from Front, at 192.168.1.20, with the given printers.
RegisterTestReport finishedReport(QList<PrinterTest> printers)
{
    RegisterTestReport report;
    report.number = "K7PX";
    // The moment carries its own time zone, and the head of the report is expected to show it as
    // 9:05 AM there, whatever zone the machine running the test is in.
    report.startedAt = QDateTime(QDate(2026, 12, 14), QTime(9, 5), QTimeZone("Pacific/Auckland"));
    report.siteName = "Harbour Café";
    report.parts = {RegisterPart{test::registerRecord("r1", "Front"), {}, std::nullopt, std::nullopt, false}};
    report.thisRegister = test::registerRecord("r1", "Front");
    report.deviceAddresses = {"192.168.1.20"};
    report.printers = std::move(printers);
    report.running = false;
    // The fields are the ranges searched, the devices found, this device's own addresses and the
    // saved printers. A scan that is present but found nothing means a finished search; an unset
    // one means it has not finished.
    report.scan = NetworkScan{{"192.168.1"}, {}, {"192.168.1.20"}, {}};
    return report;
}

// The report's lines, without their line feeds.
QStringList reportLines(const RegisterTestReport& report)
{
    QString text = report.toText();
    // toText ends with a line feed. Taking off exactly that one keeps split from adding an empty
    // last entry, which the checks on lines.last() depend on.
    EXPECT_TRUE(text.endsWith('\n'));
    text.chop(1);
    return text.split('\n');
}

// The heading must equal a whole line. If it is missing, indexOf gives -1 and the lines returned
// start at the top of the report, so the EXPECT_GE message is the one to read first. Near the end
// of the report, mid returns fewer lines than asked for.
QStringList linesAfter(const QStringList& lines, const QString& heading, int count)
{
    const qsizetype at = lines.indexOf(heading);
    EXPECT_GE(at, 0) << heading.toStdString();
    return lines.mid(at + 1, count);
}

const QString kPrintersHeading = QStringLiteral("PRINTERS, each checked from this device");
const QString kNetworkHeading = QStringLiteral("EVERYTHING ON THIS NETWORK, set up in Brelvo or not (full search)");

}  // namespace

// One printer result with its expected line, without the two-space indent that the test adds. An
// unset outcome means the printer is still being tested, an unset printed means nobody has said
// whether the slip came out, and an unset answeredMs leaves the time out of the text.
struct PrinterLineCase {
    const char* name;
    std::optional<PrinterTestOutcome> outcome;
    bool used;
    std::optional<bool> printed;
    std::optional<qint64> answeredMs;
    const char* line;
    bool problem;
};
class ReportPrinterLine : public ::testing::TestWithParam<PrinterLineCase> {};

TEST_P(ReportPrinterLine, StatusWordAndTextFollowTheOutcome)
{
    const PrinterLineCase& c = GetParam();
    PrinterTest test{reportPrinter("Bar", " 10.0.0.6:9101 ", 58),
                     c.used ? QStringList{"Labels"} : QStringList{},
                     true,
                     c.outcome,
                     c.answeredMs,
                     c.printed};
    EXPECT_EQ(test.problem(), c.problem);
    const QStringList lines = linesAfter(reportLines(finishedReport({test})), kPrintersHeading, 2);
    EXPECT_EQ(lines[0], QStringLiteral("  ") + QString::fromUtf8(c.line));
    // Eleven spaces put this line under the printer's name: two of indent and nine for the status
    // word column.
    EXPECT_EQ(lines[1], c.used ? "           Used for Labels" : "           Not used for anything yet.");
}

using PTO = PrinterTestOutcome;
// The same outcome weighs differently by use. A printer that cannot be reached or has no address
// is a PROBLEM when something prints on it and only a CHECK when nothing does. A slip that was
// sent is a problem only after someone says it did not print; without an answer it stays SENT. A
// printer that answered without getting a slip is OK, and the text gives the reason no slip was
// sent.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, ReportPrinterLine,
    ::testing::Values(
        PrinterLineCase{"StillTesting", std::nullopt, true, std::nullopt, std::nullopt,
                        "...      Bar (10.0.0.6:9101, 58 mm paper): still testing.", false},
        PrinterLineCase{"SlipPrinted", PTO::sent, true, true, 12,
                        "OK       Bar (10.0.0.6:9101, 58 mm paper): test slip printed (answered in 12 ms).", false},
        PrinterLineCase{"SlipDidNotPrint", PTO::sent, true, false, std::nullopt,
                        "PROBLEM  Bar (10.0.0.6:9101, 58 mm paper): test slip sent, but did not print.", true},
        PrinterLineCase{
            "SlipNotAnswered", PTO::sent, true, std::nullopt, 3,
            "SENT     Bar (10.0.0.6:9101, 58 mm paper): test slip sent (answered in 3 ms). Not yet checked it printed.",
            false},
        PrinterLineCase{"LabelPrinterAnswered", PTO::answered, true, std::nullopt, 40,
                        "OK       Bar (10.0.0.6:9101, 58 mm paper): answered in 40 ms. No slip sent: it prints labels.",
                        false},
        PrinterLineCase{"UnusedAnswered", PTO::answered, false, std::nullopt, std::nullopt,
                        "OK       Bar (10.0.0.6:9101, 58 mm paper): answered. No slip sent: nothing prints on it.",
                        false},
        PrinterLineCase{"UsedNotReached", PTO::notReached, true, std::nullopt, std::nullopt,
                        "PROBLEM  Bar (10.0.0.6:9101, 58 mm paper): this device could not reach it.", true},
        PrinterLineCase{"UnusedNotReached", PTO::notReached, false, std::nullopt, std::nullopt,
                        "CHECK    Bar (10.0.0.6:9101, 58 mm paper): this device could not reach it.", false},
        PrinterLineCase{"UsedNoAddress", PTO::noAddress, true, std::nullopt, std::nullopt,
                        "PROBLEM  Bar (10.0.0.6:9101, 58 mm paper): has no address, so nothing prints on it.", true},
        PrinterLineCase{"UnusedNoAddress", PTO::noAddress, false, std::nullopt, std::nullopt,
                        "CHECK    Bar (10.0.0.6:9101, 58 mm paper): has no address, so nothing prints on it.", false}),
    [](const auto& info) { return std::string(info.param.name); });

// An address of blanks is treated as none, so the brackets hold just the paper width.
TEST(RegisterTestReport, APrinterWithoutAddressShowsOnlyItsPaper)
{
    const PrinterTest test{reportPrinter("Pass", "  "), {}, false, PTO::noAddress};
    EXPECT_EQ(linesAfter(reportLines(finishedReport({test})), kPrintersHeading, 1).first(),
              "  CHECK    Pass (80 mm paper): has no address, so nothing prints on it.");
}

TEST(RegisterTestReport, VerdictWeighsProblemsThenCheckingThenOtherNetworksThenUnansweredSlips)
{
    // The slip was sent but printed is unset, so the report has to ask before it can call anything
    // working.
    RegisterTestReport report =
        finishedReport({PrinterTest{reportPrinter("Front", "192.168.1.30"), {"Receipts"}, true, PTO::sent}});
    EXPECT_EQ(report.verdict(), TestVerdict::askPrinted);
    EXPECT_EQ(report.verdictText(), "Nothing wrong so far. Say below whether each test slip printed.");
    report.printers[0].printed = true;
    EXPECT_EQ(report.verdictText(), "Everything Front uses is working.");
    report.wholeShop = true;
    EXPECT_EQ(report.verdictText(), "Everything in the shop is working.");
    report.wholeShop = false;

    // Front has printed, yet one printer on a network this device is not on is enough to make the
    // whole verdict uncertain.
    report.printers.append(
        PrinterTest{reportPrinter("Bar", "10.1.2.50"), {"Dockets: everything on the order"}, true, PTO::otherNetwork});
    EXPECT_EQ(report.verdict(), TestVerdict::cannotTell);
    EXPECT_EQ(report.verdictText(),
              "Cannot tell from here. This device is on network 192.168.1.x, but Bar is on network 10.1.2.x, so it "
              "cannot reach them. Run the test on a till in the shop.");
    // The explanation stands above the printer lines, as the first line under the heading.
    EXPECT_EQ(linesAfter(reportLines(report), kPrintersHeading, 1).first(),
              "  UNKNOWN  This device is on network 192.168.1.x, but Bar is on network 10.1.2.x, so it cannot reach "
              "them. Run the test on a till in the shop.");

    // A terminal name without a terminal result means the terminal is still being checked. That
    // outranks the uncertainty about Bar, so the verdict changes although Bar is still on another
    // network.
    report.parts[0].terminalName = "Windcave";
    EXPECT_EQ(report.verdictText(), "Checking what Front uses.");
    report.parts[0].terminal = TerminalSelfTest{false, "Its settings are empty. Set it up again."};
    report.printers[0].printed = false;
    // One problem is the terminal that failed, the other is Front's slip that did not print.
    // Problems outrank everything else, so Bar no longer shapes the verdict.
    EXPECT_EQ(report.problems(), 2);
    EXPECT_EQ(report.verdictText(), "2 problems found. Copy this and send it to Brelvo support if you need help.");

    // A switched-off register adds nothing, whatever it holds.
    report.parts[0].switchedOff = true;
    // The terminal's failure stops counting once the register is off, and this new setup problem
    // is not added. Front's slip is the one problem left, which also brings the singular wording.
    report.parts[0].setupProblems = {"No receipt printer, so sales here print no receipt and open no cash drawer."};
    EXPECT_EQ(report.verdictText(), "1 problem found. Copy this and send it to Brelvo support if you need help.");
}

// The sentence says "the printers" when all of them are on other networks, and names them when at
// least one is not, so that the reader does not take Front to be out of reach too. Networks are
// listed one by one, and the port in Deck's address plays no part.
TEST(RegisterTestReport, OtherNetworkSubjectNamesThePrintersOrAllOfThem)
{
    const PrinterTest bar{reportPrinter("Bar", "10.1.2.50"), {}, true, PTO::otherNetwork};
    const PrinterTest deck{reportPrinter("Deck", "10.1.3.7:9100"), {}, true, PTO::otherNetwork};
    const PrinterTest front{reportPrinter("Front", "192.168.1.30"), {}, true, PTO::sent};
    // With no printer on another network there is no text at all, not an empty one.
    EXPECT_FALSE(finishedReport({front}).printersCannotTellText().has_value());
    EXPECT_EQ(*finishedReport({bar, deck}).printersCannotTellText(),
              "This device is on network 192.168.1.x, but the printers are on network 10.1.2.x, 10.1.3.x, so it cannot "
              "reach them. Run the test on a till in the shop.");
    EXPECT_TRUE(
        finishedReport({bar, deck, front}).printersCannotTellText()->contains(", but Bar, Deck are on network "));
}

TEST(RegisterTestReport, HeadOfAWholeShopReportCopiedWhileTheSearchRuns)
{
    // The printer has no outcome yet, running is set and the scan is unset, which together stand
    // for a report copied halfway.
    RegisterTestReport report = finishedReport({PrinterTest{reportPrinter("Front", "192.168.1.30"), {}, true}});
    report.wholeShop = true;
    report.running = true;
    report.scan.reset();
    report.networks = {"wlan0 192.168.1.20"};
    report.appVersion = "1.5.0+91";
    report.platform = "unknown";
    // Back is switched off, so the head counts one register, while the register list still shows
    // it with a note.
    report.parts.append(RegisterPart{test::registerRecord("r2", "Back"), {}, std::nullopt, std::nullopt, true});
    const QStringList lines = reportLines(report);
    EXPECT_EQ(lines.mid(0, 13),
              (QStringList{"Shop test K7PX", "Shop: Harbour Café", "Tested: the whole shop (1 register on, 1 printer)",
                           "Run from: Front", "Device: name not known", "This device: on network 192.168.1.x",
                           "Connections: wlan0 192.168.1.20", "Brelvo: 1.5.0+91 on unknown",
                           "When: 14 Dec 2026, 9:05 AM", "", "RESULT: Checking the shop.", "", "REGISTERS"}));
    EXPECT_EQ(linesAfter(lines, "REGISTERS", 4),
              (QStringList{"  Front", "    OK       Setup: nothing to fix.", "    --       No card terminal.",
                           "  Back (switched off, not tested)"}));
    // Without a scan the network part holds this one line under its heading, so the two are the
    // last lines of the report.
    EXPECT_EQ(lines.last(), "  ...      Still searching when this was copied.");
    EXPECT_EQ(lines[lines.size() - 2], kNetworkHeading);
}

TEST(RegisterTestReport, RunFromAndConnectionsFallBack)
{
    RegisterTestReport report = finishedReport({});
    // The device's register is compared with the register under test: both are r1 here, which adds
    // "(this register)". With r2 the name stands alone.
    EXPECT_EQ(report.runFromText(), "Front (this register)");
    report.thisRegister = test::registerRecord("r2", "Back");
    EXPECT_EQ(report.runFromText(), "Back");
    report.thisRegister.reset();
    EXPECT_EQ(report.runFromText(), "a device with no register");

    // No networks were set, so the line falls back to the device's bare addresses, and to "none
    // found" once those are gone as well.
    EXPECT_TRUE(reportLines(report).contains("Connections: 192.168.1.20"));
    report.deviceAddresses.clear();
    const QStringList lines = reportLines(report);
    EXPECT_TRUE(lines.contains("Connections: none found"));
    EXPECT_TRUE(lines.contains("This device: network not known"));
    EXPECT_EQ(linesAfter(lines, kPrintersHeading, 1).first(), "  --       No printers for this register.");
}

TEST(RegisterTestReport, TerminalLinesWhileCheckingAndWithAReply)
{
    RegisterTestReport report = finishedReport({});
    report.parts[0].terminalName = "Smartpay";
    report.parts[0].setupProblems = {"No receipt printer, so sales here print no receipt and open no cash drawer."};
    // A report on one register uses the heading REGISTER, while a whole-shop report uses
    // REGISTERS; linesAfter matches whole lines, so the two cannot be mixed up.
    EXPECT_EQ(
        linesAfter(reportLines(report), "REGISTER", 3),
        (QStringList{"  Front",
                     "    PROBLEM  Setup: No receipt printer, so sales here print no receipt and open no cash drawer.",
                     "    ...      Card terminal (Smartpay): still checking."}));
    report.parts[0].terminal = TerminalSelfTest{true, "Smartpay can reach this terminal.", "{\"status\":\"ok\"}"};
    // The first two lines, the name and the setup problem, are the same as before and are skipped.
    // The terminal's raw reply gets a line of its own, lined up under the text.
    EXPECT_EQ(linesAfter(reportLines(report), "REGISTER", 4).mid(2),
              (QStringList{"    OK       Card terminal (Smartpay): Smartpay can reach this terminal.",
                           "             Reply: {\"status\":\"ok\"}"}));
}

TEST(NetworksText, NamesTheWideNetworkOnceAndEachOtherInOrder)
{
    EXPECT_EQ(networksText({"192.168.70.14"}), "192.168.68.x to 192.168.71.x");
    EXPECT_EQ(networksText({"192.168.1.20", "10.0.0.5"}), "192.168.1.x, 10.0.0.x");
    // The wide network is named first although its address comes second, and the loopback address
    // names no network.
    EXPECT_EQ(networksText({"10.0.0.5", "192.168.69.2", "127.0.0.1"}), "192.168.68.x to 192.168.71.x, 10.0.0.x");
    // The third numbers, 71 and 68, differ but lie in the same wide network, and the port is
    // ignored.
    EXPECT_TRUE(onNetworkOf("192.168.71.9:9100", {"192.168.68.4"}));
    EXPECT_FALSE(onNetworkOf("10.1.2.50", {"192.168.1.20"}));
    // Loopback addresses do not count as being on a network, even when both sides start with
    // 127.0.0.
    EXPECT_FALSE(onNetworkOf("127.0.0.1", {"127.0.0.5"}));
}

struct DescribeCase {
    const char* name;
    FoundDevice device;
    const char* text;
};
class ScanDescribe : public ::testing::TestWithParam<DescribeCase> {};

// The saved printer's address has a port, while found devices carry a bare address, so matching
// Bar has to leave the port aside.
const NetworkScan kDescribedScan{{"192.168.1"}, {}, {"192.168.1.20"}, {reportPrinter("Bar", "192.168.1.40:9100")}};

TEST_P(ScanDescribe, SaysWhatAnsweredItsNamePortsAndSetup)
{
    EXPECT_EQ(kDescribedScan.describe(GetParam().device), QString::fromUtf8(GetParam().text));
}

// The first case has a web port open yet reads as this device, so that description wins over the
// web page. Likewise, port 9100 makes the saved device a printer although port 80 is open too.
// Ports are listed in the order they were found, and a device that refused all of them is still
// listed, as it did answer.
INSTANTIATE_TEST_SUITE_P(
    Devices, ScanDescribe,
    ::testing::Values(
        DescribeCase{"ThisDevice", foundAt("192.168.1.20", {80, 443}), "192.168.1.20: this device, ports 80, 443"},
        DescribeCase{"PrinterNobodySetUp", foundAt("192.168.1.41", {9100}, "EPSON1A2B"),
                     "192.168.1.41: printer \"EPSON1A2B\", port 9100, NOT SET UP in Brelvo"},
        DescribeCase{"SavedPrinter", foundAt("192.168.1.40", {9100, 80}),
                     "192.168.1.40: printer, ports 9100, 80, set up as Bar"},
        DescribeCase{"WebPage", foundAt("192.168.1.1", {80}), "192.168.1.1: has a web page, port 80"},
        DescribeCase{"RefusedEverything", foundAt("192.168.1.9", {}), "192.168.1.9: a device, answers, no ports open"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NetworkScan, ListsUnknownPrintersFirstAndWarnsOfAPrinterThatMayHaveMoved)
{
    RegisterTestReport report = finishedReport({});
    // Each saved printer plays a different part: nothing answers at Bar's address, Deck answers on
    // a second network, and Loop has a loopback address, which must bring no warning that nothing
    // answered there.
    report.scan->saved = {reportPrinter("Bar", "192.168.1.40:9100"), reportPrinter("Deck", "10.1.2.50"),
                          reportPrinter("Loop", "127.0.0.1:9100")};
    report.scan->ranges = {"192.168.1", "10.1.2"};
    // The order here is mixed on purpose of the sorting check: the report puts printers not set up
    // first, then printers that are, then this device, then the rest.
    report.scan->found = {foundAt("192.168.1.1", {80}), foundAt("192.168.1.20", {22}), foundAt("192.168.1.77", {9100}),
                          foundAt("10.1.2.50", {515})};
    EXPECT_EQ(
        linesAfter(reportLines(report), kNetworkHeading, 9),
        (QStringList{"  Searched network 192.168.1.x (this device's), and network 10.1.2.x (where Deck is set up).",
                     "  4 things answered:", "           192.168.1.77: printer, port 9100, NOT SET UP in Brelvo",
                     "           10.1.2.50: printer, port 515, set up as Deck",
                     "           192.168.1.20: this device, port 22", "           192.168.1.1: has a web page, port 80",
                     "  CHECK    A printer at 192.168.1.77 is not set up in Brelvo.",
                     "  CHECK    Nothing answered at Bar's address, 192.168.1.40:9100.",
                     "           A printer may have moved to a new address: compare them."}));

    // Now Deck does not answer either, but no unknown printer was found that it could have moved
    // to, so the report gives no warning. The check on the last line proves that nothing follows
    // the list.
    report.scan->found = {foundAt("192.168.1.40", {9100})};
    const QStringList lines = reportLines(report);
    EXPECT_EQ(linesAfter(lines, kNetworkHeading, 3).mid(1),
              (QStringList{"  1 thing answered:", "           192.168.1.40: printer, port 9100, set up as Bar"}));
    EXPECT_EQ(lines.last(), "           192.168.1.40: printer, port 9100, set up as Bar");
}
