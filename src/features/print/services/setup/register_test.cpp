/*
 * Tests one register or the whole shop and fills a shared report as the answers come in. start
 * builds the report from the current setup and hands it out while a background task goes on: it
 * collects the device's network facts, checks terminals and printers side by side, then scans the
 * network. The task and its checks share one Run, and each check writes only to its own entry of
 * the report. onChanged follows each step that adds results, and onDone comes once, after the
 * scan. A cancelled run stops after its current wait and leaves the report and the callbacks
 * alone.
 */
#include "features/print/services/setup/register_test.h"

#include "base/clock_provider.h"
#include "core/build_stamp.h"
#include "core/session/current_session.h"
#include "core/session/loaded_site.h"
#include "features/print/model/register_checks.h"
#include "features/print/services/printers/esc_pos_printer.h"
#include "features/print/services/setup/print_setup_providers.h"
#include "features/print/services/printers/printer_reach.h"
#include "utils/error_handlers.h"
#include "utils/network_tools_provider.h"

#include <QHostInfo>
#include <QSet>
#include <QSysInfo>

#include <algorithm>
#include <chrono>
#include <vector>

namespace brelvo {

using namespace std::chrono_literals;

namespace {

// 32 characters: no I, O, 0 or 1, which staff would misread over the phone.
constexpr char kTestNumberAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
constexpr std::chrono::milliseconds kSlipLeaves{500};

// Four draws from 32 characters give 1,048,576 possible numbers, so a number can repeat and is no
// unique key. The bound passed to nextInt must stay equal to the alphabet's length.
QString testNumber(RandomSource& random)
{
    QString number;
    for (int i = 0; i < 4; ++i)
        number += QLatin1Char(kTestNumberAlphabet[random.nextInt(32)]);
    return number;
}

// Empty without a site; where two categories share an id, the later name stays.
QHash<QString, QString> categoryNamesOf(const std::optional<Site>& site)
{
    QHash<QString, QString> names;
    if (site)
        for (const Category& category : site->categories)
            names.insert(category.id, category.name);
    return names;
}

// Works in two ways. With a register id it gives the bare wording of each receipt or docket group
// in which one job is both on and takes that register. Without one it describes every group on the
// printer, labels and switched-off groups included, and says whom each serves.
QStringList usesOn(const PrintSetup& setup, const PrinterDevice& printer, const QHash<QString, QString>& categoryNames,
                   const std::optional<QString>& registerId, const QList<Register>& registers)
{
    QStringList uses;
    for (const JobGroup& group : JobGroups(setup).groupsOn(printer.id)) {
        if (registerId) {
            const bool takesIt =
                std::any_of(group.jobs.cbegin(), group.jobs.cend(),
                            [&registerId](const PrintJob& job) { return job.on && job.takes(registerId); });
            if (group.kind() != PrintJobKind::label && takesIt)
                uses.append(group.what(categoryNames));
            continue;
        }
        // If what gives "Receipts" and who gives "Till 1", a switched-off group becomes "Receipts,
        // for Till 1, switched off". writeSetupSlip splits this text again, so the separator must
        // stay a comma and a space.
        QStringList parts{group.what(categoryNames)};
        if (group.kind() == PrintJobKind::receipt)
            parts.append(QStringLiteral("for ") + group.who(registers));
        else if (group.kind() == PrintJobKind::docket)
            parts.append(QStringLiteral("from ") + group.who(registers));
        // The first job speaks for the whole group, and first() needs a non-empty list, so this
        // relies on JobGroups giving no empty group.
        if (!group.jobs.first().on)
            parts.append(QStringLiteral("switched off"));
        uses.append(parts.join(QStringLiteral(", ")));
    }
    return uses;
}

// Looks at the jobs of the whole setup, not just the tested register's, and does not ask whether a
// job is on. A printer named only by label jobs, or by none, gets no slip and is only tried for a
// connection.
bool printsSlips(const PrintSetup& setup, const PrinterDevice& printer)
{
    const QList<PrintJob> jobs = setup.jobs();
    return std::any_of(jobs.cbegin(), jobs.cend(), [&printer](const PrintJob& job) {
        return job.kind != PrintJobKind::label && job.printerIds.contains(printer.id);
    });
}

// Every live printer for the shop; a register's receipt printers, then its docket printers.
QList<PrinterDevice> printersToTest(const PrintSetup& setup, const std::optional<Register>& till)
{
    if (!till)
        return setup.printers();
    // A printer that serves both kinds appears once, at its receipt place: receipts on A and
    // dockets on B and A give A, B.
    QList<PrinterDevice> printers;
    QSet<QString> seen;
    for (const PrintJobKind kind : {PrintJobKind::receipt, PrintJobKind::docket})
        for (const PrintJob& job : setup.jobsFor(kind, till->id))
            for (const PrinterDevice& printer : setup.printersOf(job))
                if (!seen.contains(printer.id)) {
                    seen.insert(printer.id);
                    printers.append(printer);
                }
    return printers;
}

QString systemPlatform()
{
#if defined(Q_OS_WIN)
    const QString name = QStringLiteral("windows");
#elif defined(Q_OS_MACOS)
    const QString name = QStringLiteral("macos");
#elif defined(Q_OS_LINUX)
    const QString name = QStringLiteral("linux");
#else
    const QString name = QSysInfo::kernelType();
#endif
    // This is the kernel's version, so on macOS it is Darwin's number and not the macOS release.
    const QString version = QSysInfo::kernelVersion();
    if (name.isEmpty() || version.isEmpty())
        return QStringLiteral("unknown");
    return name + QLatin1Char(' ') + version;
}

// Connects, writes the slip, lets it leave and disconnects. `answeredMs` gets the time the
// connection took.
QCoro::Task<bool> sendSetupSlip(Clock& clock, PrinterDevice printer, QStringList lines,
                                std::optional<QString> fromRegister, QStringList uses, bool setUp,
                                std::optional<qint64>* answeredMs)
{
    // Whatever is thrown on the way becomes false, so the caller has a single failure to handle
    // and the checks running beside this one go on.
    try {
        const qint64 started = clock.nowMicros();
        EscPosPrinter surface(paperForWidth(printer.paperWidth), clock);
        const QString ip = printer.ip();
        QCoro::Task<PrintConnectResult> connecting = surface.connect(ip, printer.port());
        const PrintConnectResult connected = co_await std::move(connecting);
        if (!connected.success)
            co_return false;
        // Set as soon as the connection stands, so a slip that fails later still leaves its time
        // behind. The division drops the rest: 12,345 microseconds give 12 ms.
        if (answeredMs)
            *answeredMs = (clock.nowMicros() - started) / 1000;
        writeSetupSlip(surface, lines, printer, fromRegister, uses, setUp);
        // Without this pause the connection would be closed right after the last bytes were
        // written.
        co_await clock.sleep(kSlipLeaves);
        // The slip counts as sent only if disconnect reports success; a connection that was made
        // is not enough.
        const bool whole = co_await surface.disconnect();
        co_return whole;
    } catch (...) {
        co_return false;
    }
}

}  // namespace

RegisterTestMachine RegisterTestMachine::system()
{
    RegisterTestMachine machine;
    machine.hostName = []() -> std::optional<QString> {
        const QString name = QHostInfo::localHostName();
        return name.isEmpty() ? std::nullopt : std::optional<QString>(name);
    };
    machine.scan = [](NetworkTools& tools, QStringList ranges) { return tools.scanNetwork(std::move(ranges)); };
    // The empty deleter keeps the shared pointer from destroying a source it does not own.
    machine.random = std::shared_ptr<RandomSource>(&RandomSource::secure(), [](RandomSource*) {});
    machine.appVersion = BuildStamp::appVersion();
    machine.platform = systemPlatform();
    return machine;
}

// The provider's key serves as its name, and the self-test answers with a failed result instead of
// throwing, so it shows up in the report like any other answer. The coroutine lambda captures
// nothing, so its body does not depend on the lambda object staying alive.
RegisterTerminalCheck RegisterTerminalCheck::defaults()
{
    return RegisterTerminalCheck{
        .name = [](const QString& provider) { return provider; },
        .selfTest = [](QString, CancellationToken) -> QCoro::Task<TerminalSelfTest> {
            co_return TerminalSelfTest{false, QStringLiteral("Card terminals cannot be checked on this till.")};
        },
    };
}

// What one test needs after start has returned. The background task and each check hold it by
// shared pointer, and setup is a copy, so later edits do not change a test under way. clock and
// tools are plain pointers to objects read from the container, which must outlive the run.
struct RegisterTestRunner::Run {
    // The same object the caller of start receives, so what is written here shows there.
    std::shared_ptr<RegisterTestReport> report;
    PrintSetup setup;
    std::optional<QString> fromRegister;  // none for the whole shop
    // The total printed on each slip; it must be final before the first check starts.
    int slipCount = 0;
    std::function<void()> onChanged;
    std::function<void()> onDone;
    Clock* clock = nullptr;
    NetworkTools* tools = nullptr;
    RegisterTestMachine machine;
    RegisterTerminalCheck terminals;
    CancellationToken token;

    void changed() const
    {
        if (onChanged)
            onChanged();
    }
};

// A failure that escapes a background task ends up in the interface error report, as nobody awaits
// the task.
RegisterTestRunner::RegisterTestRunner(ProviderContainer& container)
    : m_container(container), m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "RegisterTest"); })
{
}

std::shared_ptr<RegisterTestReport> RegisterTestRunner::start(const std::optional<Register>& till,
                                                              std::function<void()> onChanged,
                                                              std::function<void()> onDone)
{
    const std::optional<Site> site =
        siteAsLastLoaded(m_container.read(currentSiteProvider), m_container.read(currentSiteIdProvider));
    auto run = std::make_shared<Run>();
    run->setup = m_container.read(printSetupNowProvider);
    run->clock = &m_container.read(clockProvider);
    run->tools = &m_container.read(networkToolsProvider);
    run->machine = m_container.read(registerTestMachineProvider);
    run->terminals = m_container.read(registerTerminalCheckProvider);
    run->onChanged = std::move(onChanged);
    run->onDone = std::move(onDone);
    run->token = m_tasks.token();

    auto report = std::make_shared<RegisterTestReport>();
    run->report = report;
    report->wholeShop = !till;
    report->siteName = site ? site->name : QString();
    report->appVersion = run->machine.appVersion;
    report->platform = run->machine.platform;
    const std::optional<QString> thisRegisterId = m_container.read(currentRegisterIdProvider);
    const QList<Register> siteRegisters = site ? site->registers : QList<Register>();
    for (const Register& candidate : siteRegisters)
        if (thisRegisterId && candidate.id == *thisRegisterId)
            report->thisRegister = candidate;
    const QHash<QString, QString> categoryNames = categoryNamesOf(site);

    // Without a site a shop test has no register parts, but its printers come from the setup and
    // are still tested.
    const QList<Register> tested = till ? QList<Register>{*till} : siteRegisters;
    report->number = testNumber(*run->machine.random);

    const RegisterChecks checks(run->setup);
    for (const Register& register_ : tested) {
        RegisterPart part;
        part.till = register_;
        // Marked only in a shop test, where the mark skips the terminal check. A register tested
        // by itself has its terminal checked even when it is switched off.
        part.switchedOff = !till && register_.switchedOff;
        // Printers are reported with the printers.
        for (const RegisterCheck& check : checks.checksFor(register_.id))
            if (!std::holds_alternative<PrinterNotConnected>(check))
                part.setupProblems.append(registerCheckText(check));
        // Having a name here is what later makes runInBackground check the part's terminal.
        if (register_.paymentApi && !register_.paymentApi->providerName().isEmpty())
            part.terminalName = run->terminals.name(register_.paymentApi->providerName());
        report->parts.append(part);
    }

    const std::optional<QString> testedId = till ? std::optional<QString>(till->id) : std::nullopt;
    for (const PrinterDevice& printer : printersToTest(run->setup, till)) {
        PrinterTest test;
        test.printer = printer;
        test.uses = usesOn(run->setup, printer, categoryNames, testedId, siteRegisters);
        test.printsSlips = printsSlips(run->setup, printer);
        // An outcome set here makes checkPrinter return at once. Such a printer still takes a slip
        // number: if the second of three has no address, the slips read 1 of 3 and 3 of 3.
        if (printer.address.trimmed().isEmpty())
            test.outcome = PrinterTestOutcome::noAddress;
        if (test.printsSlips)
            ++run->slipCount;
        report->printers.append(test);
    }
    report->startedAt = run->clock->now();
    report->running = true;
    if (till)
        run->fromRegister = till->name;

    // QCoro tasks begin running when called, so this goes on to its first real wait before start
    // returns. The report and the run must be complete by now, and onChanged can be called before
    // the caller has the returned report.
    m_tasks.start(runInBackground(run));
    return report;
}

QCoro::Task<void> RegisterTestRunner::runInBackground(std::shared_ptr<Run> run)
{
    RegisterTestReport& report = *run->report;
    // Each of these facts is read in its own try block, so a failure empties that one field and
    // the test goes on.
    try {
        report.deviceAddresses = deviceAddresses(*run->tools);
    } catch (...) {
        report.deviceAddresses.clear();
    }
    try {
        for (const NetInterface& interface : run->tools->getIPv4Interfaces())
            if (!interface.address.startsWith(QLatin1String("127.")))
                report.networks.append(interface.name + QLatin1Char(' ') + interface.address);
    } catch (...) {
        report.networks.clear();
    }
    try {
        report.hostName = run->machine.hostName ? run->machine.hostName() : std::nullopt;
    } catch (...) {
        report.hostName.reset();
    }
    run->changed();

    // Each check begins when it is called, so they all run side by side, and the loop that awaits
    // them takes about as long as the slowest one. They hold indexes into the report, so its lists
    // must not grow, shrink or be reordered meanwhile.
    std::vector<QCoro::Task<void>> checks;
    for (qsizetype i = 0; i < report.parts.size(); ++i)
        if (!report.parts[i].switchedOff && report.parts[i].terminalName)
            checks.push_back(checkTerminal(run, i));
    int slip = 0;
    for (qsizetype i = 0; i < report.printers.size(); ++i) {
        const int number = report.printers[i].printsSlips ? ++slip : 0;
        checks.push_back(checkPrinter(run, i, number));
    }
    for (auto& check : checks)
        co_await std::move(check);
    if (run->token.isCancelled())
        co_return;

    // One saved printer per host: a later one takes the earlier one's place.
    QList<PrinterDevice> saved;
    // Taken from the whole setup even when one register is tested, so the scan result carries
    // every saved printer that has an address.
    for (const PrinterDevice& printer : run->setup.printers()) {
        if (printer.address.trimmed().isEmpty())
            continue;
        const QString host = printer.ip().trimmed();
        const auto same = std::find_if(saved.begin(), saved.end(), [&host](const PrinterDevice& earlier) {
            return earlier.ip().trimmed() == host;
        });
        // Assigning in place keeps the earlier position: A, B, C with A and C on one host become
        // C, B.
        if (same != saved.end())
            *same = printer;
        else
            saved.append(printer);
    }
    QStringList savedHosts;
    for (const PrinterDevice& printer : saved)
        savedHosts.append(printer.ip().trimmed());

    NetworkScan scan;
    QStringList networks;
    // If the networks to search cannot be read, the device's own addresses found earlier stand in
    // for them.
    try {
        networks = run->tools->searchNetworks();
    } catch (...) {
        networks = report.deviceAddresses;
    }
    scan.ranges = NetworkTools::rangesToSearch(networks, savedHosts);
    scan.deviceAddresses = report.deviceAddresses;
    scan.saved = saved;
    // A scan that fails, or a machine without a scan function, leaves the list of found devices
    // empty; the report is finished all the same.
    try {
        if (run->machine.scan) {
            QCoro::Task<QList<FoundDevice>> scanning = run->machine.scan(*run->tools, scan.ranges);
            scan.found = co_await std::move(scanning);
        }
    } catch (...) {
        scan.found.clear();
    }
    if (run->token.isCancelled())
        co_return;
    report.scan = scan;
    // Cleared before the last onChanged, so that whoever redraws on it already sees a finished
    // report.
    report.running = false;
    run->changed();
    if (run->onDone)
        run->onDone();
}

QCoro::Task<void> RegisterTestRunner::checkTerminal(std::shared_ptr<Run> run, qsizetype part)
{
    const QString registerId = run->report->parts[part].till.id;
    QCoro::Task<TerminalSelfTest> testing = run->terminals.selfTest(registerId, run->token);
    const TerminalSelfTest result = co_await std::move(testing);
    // The self-test gets the token as well, but may still return after a cancel; its answer is
    // then dropped.
    if (run->token.isCancelled())
        co_return;
    run->report->parts[part].terminal = result;
    run->changed();
}

// `slip` is the printer's place among those that get one, counted from 1, or 0 for a printer that
// is only tried for a connection.
QCoro::Task<void> RegisterTestRunner::checkPrinter(std::shared_ptr<Run> run, qsizetype index, int slip)
{
    RegisterTestReport& report = *run->report;
    if (report.printers[index].outcome)
        co_return;
    const PrinterDevice printer = report.printers[index].printer;
    std::optional<qint64> answeredMs;
    // Stays as it is unless the printer answers, so the branches below need no failure path of
    // their own.
    PrinterTestOutcome outcome = PrinterTestOutcome::notReached;
    if (report.printers[index].printsSlips) {
        // The first line reads, for example, "Test 7KQM · printer 2 of 3", which ties the paper to
        // the report with that number.
        QStringList lines{QStringLiteral("Test %1 · printer %2 of %3").arg(report.number).arg(slip).arg(run->slipCount),
                          QStringLiteral("Testing ")
                              + (report.wholeShop ? QStringLiteral("the whole shop")
                                                  : run->fromRegister.value_or(QString())),
                          QStringLiteral("Run from ") + report.runFromText()};
        if (!report.deviceAddresses.isEmpty())
            lines.append(QStringLiteral("Device ") + report.deviceAddresses.join(QStringLiteral(", ")));
        lines << report.when() << report.siteName;
        const QStringList uses = report.printers[index].uses;
        QCoro::Task<bool> sending =
            sendSetupSlip(*run->clock, printer, lines, run->fromRegister, uses, true, &answeredMs);
        const bool sent = co_await std::move(sending);
        outcome = sent ? PrinterTestOutcome::sent : PrinterTestOutcome::notReached;
    } else {
        const qint64 started = run->clock->nowMicros();
        QCoro::Task<bool> reaching = canReach(*run->tools, printer.ip(), printer.port());
        const bool reached = co_await std::move(reaching);
        if (reached) {
            answeredMs = (run->clock->nowMicros() - started) / 1000;
            outcome = PrinterTestOutcome::answered;
        }
    }
    if (run->token.isCancelled())
        co_return;
    // Only an address that names a network can lie on another one: a host name or a loopback
    // address that did not answer is simply not reached.
    const QString ip = printer.ip().trimmed();
    // All conditions must hold: no success, known device addresses, an address that yields a range
    // to search, and no device network that contains it. With no device addresses known the
    // outcome stays notReached, since there is nothing to compare with.
    if (outcome == PrinterTestOutcome::notReached && !report.deviceAddresses.isEmpty()
        && !NetworkTools::rangesToSearch({ip}).isEmpty() && !onNetworkOf(ip, report.deviceAddresses))
        outcome = PrinterTestOutcome::otherNetwork;
    report.printers[index].outcome = outcome;
    report.printers[index].answeredMs = answeredMs;
    run->changed();
}

std::shared_ptr<RegisterTestReport> startRegisterTest(ProviderContainer& container, const std::optional<Register>& till,
                                                      std::function<void()> onChanged, std::function<void()> onDone)
{
    return container.read(registerTestRunnerProvider).start(till, std::move(onChanged), std::move(onDone));
}

// Describes the uses as a shop test does; without a site the category names and the registers are
// empty.
QStringList printerUses(const PrintSetup& setup, const PrinterDevice& printer, const std::optional<Site>& site)
{
    return usesOn(setup, printer, categoryNamesOf(site), std::nullopt, site ? site->registers : QList<Register>());
}

// Applies the same choice of printers and the same two conditions as a test run, so it lists the
// ones that would be sent a slip.
QList<PrinterDevice> testSlipPrinters(const PrintSetup& setup, const std::optional<Register>& till)
{
    QList<PrinterDevice> printers;
    for (const PrinterDevice& printer : printersToTest(setup, till))
        if (!printer.address.trimmed().isEmpty() && printsSlips(setup, printer))
            printers.append(printer);
    return printers;
}

// Sends a slip outside a test run: no register is named under the uses, the connection time is not
// asked for, and any failure comes back as false.
QCoro::Task<bool> printSetupSlip(Clock& clock, PrinterDevice printer, QStringList lines, QStringList uses, bool setUp)
{
    QCoro::Task<bool> sending =
        sendSetupSlip(clock, std::move(printer), std::move(lines), std::nullopt, std::move(uses), setUp, nullptr);
    const bool printed = co_await std::move(sending);
    co_return printed;
}

// Only writes to the surface; connecting before and disconnecting after are up to the caller.
void writeSetupSlip(PrintSurface& surface, const QStringList& lines, const PrinterDevice& printer,
                    const std::optional<QString>& fromRegister, const QStringList& uses, bool setUp)
{
    const PrintStyles centred{.align = PrintAlign::center};
    surface.text(printer.name, PrintStyles{.bold = true, .align = PrintAlign::center, .height = 2, .width = 2});
    surface.text(printer.address, centred, 1);
    surface.hr();
    if (!setUp)
        surface.text(QStringLiteral("Not set up in Brelvo yet"), centred, 1);
    else if (uses.isEmpty())
        surface.text(QStringLiteral("Prints nothing yet"), centred, 1);
    for (const QString& use : uses) {
        // A colon is looked for first, then a comma; both separators are two characters long,
        // hence the step of 2. "Dockets: Drinks, from Till 1" gives the heading "DOCKETS" and the
        // line "Drinks, from Till 1", while "Receipts, for Till 1" gives "RECEIPTS" and "for Till
        // 1". Without either, the whole text is the heading.
        qsizetype split = use.indexOf(QStringLiteral(": "));
        if (split < 0)
            split = use.indexOf(QStringLiteral(", "));
        const QString head = split < 0 ? use : use.left(split);
        const QString tail = split < 0 ? QString() : use.mid(split + 2);
        surface.text(head.toUpper(), PrintStyles{.bold = true, .height = 2, .width = 1});
        if (!tail.isEmpty())
            surface.text(tail);
        // Repeated under each use, so every block names the register being tested.
        if (fromRegister)
            surface.text(QStringLiteral("from ") + *fromRegister, PrintStyles{.bold = true});
        surface.feed(1);
    }
    surface.hr();
    for (const QString& line : lines)
        surface.text(line, centred);
    // Moves the last line past the cutter before the paper is cut.
    surface.feed(2);
    surface.cut();
}

}  // namespace brelvo
