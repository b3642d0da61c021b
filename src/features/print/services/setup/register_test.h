#pragma once

// The register and shop test: from the device it runs on, checks that one register (or every
// register of the shop) is set up and reaches its card terminal and printers, prints a test
// slip on each slip printer, then searches the network. The report fills in as checks end.
// The setup slip it prints is also the one the printer setup screens send to one printer.

#include "base/async/task_scope.h"
#include "base/clock.h"
#include "base/di/provider.h"
#include "base/di/provider_container.h"
#include "base/random_source.h"
#include "features/print/model/print_setup.h"
#include "features/print/model/print_surface.h"
#include "features/print/model/register_test_report.h"
#include "utils/network_tools.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace brelvo {

// What the test reads of the machine beside its network tools and clock. The application's
// reads the system; tests give their own, so nothing they run searches a real network.
struct RegisterTestMachine {
    std::function<std::optional<QString>()> hostName;
    std::function<QCoro::Task<QList<FoundDevice>>(NetworkTools& tools, QStringList ranges)> scan;
    std::shared_ptr<RandomSource> random;
    QString appVersion;
    QString platform;  // "linux 6.1.0", or "unknown"

    static RegisterTestMachine system();
};

inline const Provider<RegisterTestMachine> registerTestMachineProvider{
    [](Ref&) { return RegisterTestMachine::system(); }};

// How the test reaches a register's card terminal. Only the payments feature knows the
// terminals, so its module gives these; without them a terminal is named by its provider marker
// and reported as not checked.
struct RegisterTerminalCheck {
    std::function<QString(const QString& provider)> name;  // "Windcave", "Practice terminal"
    // The terminal's self-test from the register's settings; never fails, and may give up early
    // once `token` is cancelled (the result is then not read).
    std::function<QCoro::Task<TerminalSelfTest>(QString registerId, CancellationToken token)> selfTest;

    static RegisterTerminalCheck defaults();
};

inline const Provider<RegisterTerminalCheck> registerTerminalCheckProvider{
    [](Ref&) { return RegisterTerminalCheck::defaults(); }};

// Owns the running tests, so none outlives the container it reads.
class RegisterTestRunner {
public:
    explicit RegisterTestRunner(ProviderContainer& container);

    std::shared_ptr<RegisterTestReport> start(const std::optional<Register>& till, std::function<void()> onChanged,
                                              std::function<void()> onDone);

private:
    struct Run;
    QCoro::Task<void> runInBackground(std::shared_ptr<Run> run);
    QCoro::Task<void> checkTerminal(std::shared_ptr<Run> run, qsizetype part);
    QCoro::Task<void> checkPrinter(std::shared_ptr<Run> run, qsizetype printer, int slip);

    ProviderContainer& m_container;
    TaskScope m_tasks;  // last: goes first
};

inline const Provider<RegisterTestRunner> registerTestRunnerProvider{
    [](Ref& ref) { return std::make_unique<RegisterTestRunner>(ref.container()); }};

// A test of `till`, or of the whole shop without one. The report comes back at once; the
// checks go on in the background, `onChanged` after every change and `onDone` once at the end.
std::shared_ptr<RegisterTestReport> startRegisterTest(ProviderContainer& container, const std::optional<Register>& till,
                                                      std::function<void()> onChanged, std::function<void()> onDone);

// What a printer is used for, one text per group of jobs that read the same on it.
QStringList printerUses(const PrintSetup& setup, const PrinterDevice& printer, const std::optional<Site>& site);

// The printers that get a test slip: connected ones that print receipts or dockets.
QList<PrinterDevice> testSlipPrinters(const PrintSetup& setup, const std::optional<Register>& till);

// Connects, prints the setup slip and disconnects; false when the printer could not be reached.
QCoro::Task<bool> printSetupSlip(Clock& clock, PrinterDevice printer, QStringList lines, QStringList uses,
                                 bool setUp = true);
void writeSetupSlip(PrintSurface& surface, const QStringList& lines, const PrinterDevice& printer,
                    const std::optional<QString>& fromRegister, const QStringList& uses, bool setUp = true);

}  // namespace brelvo
