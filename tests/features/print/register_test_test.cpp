/*
 * Runs the register test from start to finish against loopback sockets and a clock moved by hand,
 * then compares the report and the bytes the printers received with what is expected. The fixture
 * holds the shop, its printers and the fake network. A test changes those members first, then
 * calls open(), which puts them into a provider container, and then runTest(), which moves the
 * clock on until the done callback has fired. The tests after the fixture's need no container:
 * they call the functions for printer uses and setup slips directly.
 */
#include "fake_clock.h"
#include "fake_network_platform.h"
#include "print_setup_records.h"
#include "print_transcript.h"
#include "run_task.h"
#include "tcp_listener.h"

#include "base/clock_provider.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "features/payments/model/payment_api_config.h"
#include "features/payments/payments_module.h"
#include "features/payments/services/register_payment_config.h"
#include "features/print/model/capture_printer.h"
#include "features/print/services/setup/print_setup_providers.h"
#include "features/print/services/setup/register_test.h"
#include "utils/network_tools_provider.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace brelvo;
using namespace std::chrono_literals;

// Every printer here is a loopback listener or a closed loopback port, and the network search
// probes only those: this device's stated network is never searched.

namespace {

// An empty terminal skips the payment entry and leaves paymentApi as registerRecord made it, for
// tests in which card terminals play no part.
Register shopRegister(const QString& id, const QString& name, const QString& terminal, bool switchedOff = false)
{
    Register till = test::registerRecord(id, name, switchedOff);
    if (!terminal.isEmpty())
        till.paymentApi = StoredPaymentApi{{{QStringLiteral("apiType"), terminal}}};
    return till;
}

Category shopCategory(const QString& id, const QString& name)
{
    Category category;
    category.id = id;
    category.name = name;
    return category;
}

// The shop Harbour Café: four registers, one switched off, each with another terminal story,
// and five printers: a receipt printer and a label printer that listen, a kitchen printer and
// a spare one that refuse, and one not connected yet.
class RegisterTestRun : public ::testing::Test {
protected:
    // In December Auckland is 13 hours ahead of UTC, so this moment is 20:05 UTC on 13 December.
    // The slip must read "14 Dec 2026, 9:05 AM"; formatted in another zone, even the date could be
    // wrong.
    RegisterTestRun() : clock(QDateTime(QDate(2026, 12, 14), QTime(9, 5), QTimeZone("Pacific/Auckland")))
    {
        clock.setTimeZone(QTimeZone("Pacific/Auckland"));
        site.id = "s1";
        site.name = "Harbour Café";
        site.categories = {shopCategory("c1", "Mains"), shopCategory("c2", "Desserts"), shopCategory("c3", "Drinks")};
        // Patio is the register switched off. It has the same terminal as Front, but a test of the
        // whole shop must name Front, Back and Bar alone.
        site.registers = {shopRegister("r1", "Front", "windcave"), shopRegister("r2", "Back", "virtual-terminal"),
                          shopRegister("r3", "Bar", "smartpay"), shopRegister("r4", "Patio", "windcave", true)};
        // The listeners are members, so they already have their ports when the constructor body
        // fills in these addresses.
        const QString loopback = QStringLiteral("127.0.0.1:%1");
        // Kitchen and Spare share the one closed port, but no job names Spare. Pass has an empty
        // address, which makes it the printer not connected yet. Counter work is split so that the
        // registers differ: job j2 prints from r1 and r3 and so leaves out Back, and j4 is
        // switched off.
        setup = PrintSetup({test::printerRecord("p1", "Front", loopback.arg(front.port())),
                            test::printerRecord("p2", "Kitchen", loopback.arg(closedPort)),
                            test::printerRecord("p3", "Pass", "", 58),
                            test::printerRecord("p4", "Labels", loopback.arg(labels.port())),
                            test::printerRecord("p5", "Spare", loopback.arg(closedPort))},
                           {test::jobRecord("j1", PrintJobKind::receipt, "Receipts", {"p1"}),
                            test::jobRecord("j2", PrintJobKind::docket, "Kitchen", {"p2"}, {"r1", "r3"}, {"c1", "c2"}),
                            test::jobRecord("j3", PrintJobKind::docket, "Pass", {"p3"}),
                            test::jobRecord("j4", PrintJobKind::docket, "Drinks", {"p1"}, {"r3"}, {"c3"}, false),
                            test::jobRecord("j5", PrintJobKind::label, "Shelf labels", {"p4"})});
        // Two interfaces are listed, but the run should ask for the network of wlan0 alone,
        // 192.168.1, and leave the loopback one out.
        platform.machine = {{"lo", {QHostAddress("127.0.0.1")}}, {"wlan0", {QHostAddress("192.168.1.20")}}};
        platform.names.insert("127.0.0.1", "printer-hub");
    }

    // Builds the device's side of the run from the fixture's present state. open() calls this, so
    // a test that replaces hostName has to do so beforehand.
    RegisterTestMachine machine()
    {
        RegisterTestMachine made;
        made.hostName = hostName;
        const QList<quint16> ports{front.port(), labels.port(), closedPort};
        made.scan = [this, ports](NetworkTools& tools, QStringList ranges) {
            askedRanges = ranges;
            ScanSettings settings;
            settings.ports = ports;
            return tools.scanHosts({QStringLiteral("127.0.0.1")}, settings);
        };
        // The fixed seed, version and platform keep the report text the same from run to run,
        // which the golden files depend on.
        made.random = std::make_shared<SeededRandomSource>(7);
        made.appVersion = "1.5.0+91";
        made.platform = "linux 6.1.0";
        return made;
    }

    // Call this once the fixture's members are as the test wants them, and before runTest(). It
    // returns void because ASSERT_TRUE can't be used in a function that returns a value.
    void open()
    {
        // The clock and the network platform are members of the fixture, so their shared pointers
        // get deleters that do nothing. With the default deleter the container would try to delete
        // objects that were not allocated on their own.
        std::vector<Override> overrides{
            clockProvider.overrideWithValue(std::shared_ptr<Clock>(&clock, [](Clock*) {})),
            networkPlatformProvider.overrideWithValue(
                std::shared_ptr<NetworkPlatform>(&platform, [](NetworkPlatform*) {})),
            registerTestMachineProvider.overrideWithValue(machine()),
            currentSiteProvider.overrideWithValue(std::optional<Site>(site)),
            printSetupNowProvider.overrideWithValue(setup),
            registerPaymentConfigProvider.overrideWith(
                [](Ref&, const QString& id) -> QCoro::Task<std::optional<PaymentApiConfig>> {
                    // Back gets a practice configuration, Bar an exception, which the coroutine
                    // carries to whoever awaits it, and the other registers, Front among them, no
                    // configuration. One shop test thus goes through three different answers.
                    if (id == "r2")
                        co_return PaymentApiConfig::flexible(QStringLiteral("virtual-terminal"), {});
                    if (id == "r3")
                        throw PaymentConfigException(QStringLiteral("the service said no"));
                    co_return std::nullopt;
                })};
        // The terminals are checked as the payments module has the test check them.
        paymentsModule.addOverrides(overrides);
        // The list is moved from here, so further overrides have to be added above this line.
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("s1"));
        container->read(currentRegisterIdProvider.notifier()).set(QStringLiteral("r1"));
        // The subscription is stored in a member so that it lasts beyond open() and through the
        // run.
        kept = container->listen(currentSiteProvider, [](const auto&) {});
        // Waits until the site has its value, so that a run can't start while it is still loading.
        ASSERT_TRUE(test::waitUntil([&] { return container->read(currentSiteProvider).hasValue(); }));
    }

    // Starts the test and runs it to its end. The fake clock moves on to its next timer only
    // once the loopback sockets have had time to answer, so every connection takes 0 ms.
    std::shared_ptr<RegisterTestReport> runTest(const std::optional<Register>& till)
    {
        // A fixture may run more than one test; without this an earlier "done" would end the loop
        // below at once.
        events.clear();
        auto report = startRegisterTest(
            *container, till, [this] { events.append("changed"); }, [this] { events.append("done"); });
        // The call returns with the work still to do. The same report object is then filled in
        // while the loop below runs.
        EXPECT_TRUE(report->running);
        const auto finished = [this] { return events.contains("done"); };
        // The bound ends a run that hangs: 100 steps of up to 200 ms are about 20 seconds of real
        // waiting. When no timer is due the clock stays put and the step merely waits again.
        for (int step = 0; step < 100 && !finished(); ++step) {
            test::waitUntil(finished, 200ms);
            if (!finished())
                if (const auto due = clock.nextDueIn())
                    clock.advance(*due);
        }
        EXPECT_TRUE(finished());
        EXPECT_EQ(events.count("done"), 1);
        // The last change must be announced before the end, so that a listener has seen the final
        // report when "done" arrives.
        EXPECT_EQ(events.mid(events.size() - 2), (QStringList{"changed", "done"}));
        EXPECT_FALSE(report->running);
        return report;
    }

    // Listener ports change from run to run; the golden files name them.
    QString withPortNames(QString text) const
    {
        const std::pair<quint16, const char*> names[] = {{front.port(), "{front}"},
                                                         {labels.port(), "{labels}"},
                                                         {closedPort, "{closed}"}};
        for (const auto& [port, name] : names)
            text.replace(QRegularExpression(QStringLiteral("\\b%1\\b").arg(port)), QString::fromLatin1(name));
        return text;
    }

    // Members are destroyed in reverse order, so kept and container go before the clock, the
    // platform and the listeners. The container points to the first two without owning them, so
    // keep it declared below them.
    test::FakeClock clock;
    test::FakeNetworkPlatform platform;
    std::function<std::optional<QString>()> hostName = [] { return std::optional<QString>("till-front"); };
    test::RecordingTcpListener front;
    test::RecordingTcpListener labels;
    // Initialised after both listeners, which already hold their ports by then, so neither can be
    // given this number later.
    const quint16 closedPort = test::closedLoopbackPort();
    Site site;
    PrintSetup setup;
    QStringList askedRanges;
    QStringList events;
    std::unique_ptr<ProviderContainer> container;
    ProviderSubscription kept;
};

}  // namespace

TEST_F(RegisterTestRun, ARegisterTestReportsItsSetupTerminalPrintersAndNetwork)
{
    open();
    const auto report = runTest(site.registers.first());
    test::expectGolden("features/print/golden/register_test_front.txt", withPortNames(report->toText()));
    // Only this device's network is asked for; the scanner given here never searches it.
    EXPECT_EQ(askedRanges, QStringList{"192.168.1"});

    ASSERT_TRUE(front.waitForBytes(1));
    // The slip may arrive in several pieces, and the run can end before the listener has read
    // them. The cut closes the slip, so the copy below is taken once it is in.
    ASSERT_TRUE(test::waitUntil([&] { return front.received().contains("\x1d\x56"); }));  // the cut
    const QByteArray slip = front.received();
    EXPECT_TRUE(slip.contains("RECEIPTS")) << slip.toStdString();
    EXPECT_TRUE(slip.contains("from Front"));
    EXPECT_TRUE(slip.contains("printer 1 of 3"));
    EXPECT_TRUE(slip.contains("Testing Front"));
    EXPECT_TRUE(slip.contains("Run from Front (this register)"));
    EXPECT_TRUE(slip.contains("Device 192.168.1.20"));
    EXPECT_TRUE(slip.contains("14 Dec 2026, 9:05 AM"));
    EXPECT_TRUE(labels.received().isEmpty());
}

TEST_F(RegisterTestRun, AShopTestChecksEveryRegisterOnAndEveryPrinter)
{
    open();
    const auto report = runTest(std::nullopt);
    test::expectGolden("features/print/golden/register_test_shop.txt", withPortNames(report->toText()));
    // Waits for the cut, as above, so that the checks below see a complete slip.
    ASSERT_TRUE(test::waitUntil([&] { return front.received().contains("\x1d\x56"); }));
    EXPECT_TRUE(front.received().contains("for Front, Back, Bar"));
    EXPECT_TRUE(front.received().contains("Testing the whole shop"));
    // The label printer is only reached: no slip, nothing written.
    EXPECT_GE(labels.connectionCount(), 1);
    EXPECT_TRUE(labels.received().isEmpty());
}

TEST_F(RegisterTestRun, WithoutInterfacesOrHostNameTheReportSaysSoAndOnlySlipPrintersGetSlips)
{
    // Both changes come before open(), which hands them to the run. The host name function throws
    // rather than returning nothing, so the run has to turn an exception into "name not known".
    platform.unlistable = true;
    hostName = []() -> std::optional<QString> { throw std::runtime_error("no name"); };
    open();
    // For the whole shop the list is Front and Kitchen: Pass has no address, Labels is a label
    // printer and Spare has no job. Kitchen stays in although its port is closed, since choosing
    // the printers doesn't connect to them.
    EXPECT_EQ(testSlipPrinters(setup, std::nullopt), (QList<PrinterDevice>{setup.printers()[0], setup.printers()[1]}));
    // Back is left with the receipt printer, because the Kitchen job prints from r1 and r3.
    EXPECT_EQ(testSlipPrinters(setup, site.registers[1]), QList<PrinterDevice>{setup.printers()[0]});

    const auto report = runTest(site.registers[1]);
    EXPECT_TRUE(report->deviceAddresses.isEmpty());
    EXPECT_TRUE(report->networks.isEmpty());
    const QString text = report->toText();
    EXPECT_TRUE(text.contains("\nDevice: name not known\nThis device: network not known\nConnections: none found\n"));
    EXPECT_TRUE(text.contains(
        "\n    OK       Card terminal (Practice terminal): Practice terminal: no real card terminal or money is used.\n"))
        << text.toStdString();
    // With no interfaces listed there is no network to name, so no range reaches the scan
    // function.
    EXPECT_TRUE(askedRanges.isEmpty());
}

// The jobs are given as docket, receipt, label, but the uses come out as receipts, dockets,
// labels. The receipt job names no registers and so covers those switched on, here Front till
// without Back. A job with an empty name shows its kind alone.
TEST(PrinterUses, NameWhatPrintsForAndFromWhichRegistersAndWhatIsPaused)
{
    Site site;
    site.categories = {shopCategory("c1", "Drinks")};
    site.registers = {shopRegister("r1", "Front till", ""), shopRegister("r2", "Back", "", true)};
    const PrintSetup setup({test::printerRecord("p1", "Counter", "10.0.0.5")},
                           {test::jobRecord("a", PrintJobKind::docket, "Bar", {"p1"}, {"r1"}, {"c1"}),
                            test::jobRecord("b", PrintJobKind::receipt, "", {"p1"}, {}, {}, false),
                            test::jobRecord("c", PrintJobKind::label, "", {"p1"})});
    EXPECT_EQ(printerUses(setup, setup.printers().first(), site),
              (QStringList{"Receipts, for Front till, switched off", "Dockets · Bar: Drinks, from Front till",
                           "Labels"}));
    // A printer without jobs gives an empty list, and the missing site does no harm.
    EXPECT_EQ(printerUses(PrintSetup({test::printerRecord("p9", "Spare", "")}, {}),
                          test::printerRecord("p9", "Spare", ""), std::nullopt),
              QStringList{});
}

TEST(SetupSlip, HeadsEachUseInTallCapitalsAboveItsDetailAndEndsWithTheLines)
{
    // The three slips cover a printer with several uses on 80 mm paper, one without uses on 58 mm
    // paper, and one with neither heading lines nor uses. Their transcripts share one golden file,
    // so their order matters there.
    CapturePrinter used(PrintPaper::mm80);
    writeSetupSlip(used, {"Test K7PX · printer 1 of 2", "Harbour Café"},
                   test::printerRecord("p1", "Kitchen", "10.0.0.7:9100"), QStringLiteral("Front"),
                   {"Dockets · Kitchen: Mains, Desserts, from Front", "Receipts, for Front, Back", "Labels"});
    CapturePrinter found(PrintPaper::mm58);
    writeSetupSlip(found, {"Test print"}, test::printerRecord("x", "Printer", "10.0.0.9:9100", 58), std::nullopt, {},
                   false);
    CapturePrinter idle(PrintPaper::mm80);
    writeSetupSlip(idle, {}, test::printerRecord("p9", "Spare", "10.0.0.8"), std::nullopt, {});
    test::expectGolden("features/print/golden/setup_slips.txt",
                       test::printTranscript(used.commands()) + QStringLiteral("====\n")
                           + test::printTranscript(found.commands()) + QStringLiteral("====\n")
                           + test::printTranscript(idle.commands()));
}

// Uses the system clock, so nothing has to move time on by hand.
TEST(SetupSlip, PrintsOnAListenerAndIsFalseForAClosedPort)
{
    test::RecordingTcpListener listener;
    const QStringList lines{"Test print"};
    EXPECT_TRUE(test::runTask(
        printSetupSlip(Clock::system(),
                       test::printerRecord("p", "Bar", QStringLiteral("127.0.0.1:%1").arg(listener.port())), lines,
                       {"Labels"})));
    // The task can finish before the listener has read the bytes, hence the wait.
    EXPECT_TRUE(test::waitUntil([&] { return listener.received().contains("Test print"); }));
    // A refused connection must come back as false, not as an exception.
    EXPECT_FALSE(test::runTask(
        printSetupSlip(Clock::system(),
                       test::printerRecord("p", "Bar", QStringLiteral("127.0.0.1:%1").arg(test::closedLoopbackPort())),
                       lines, {})));
}
