#pragma once

// The live result of a register or whole-shop test: each register's setup warnings and card
// terminal, each printer's check, this device's networks and what the network search found.
// The test fills it in place while it runs; `toText` is the copy staff send to support.

#include "features/payments/model/payment_api_result.h"
#include "features/print/model/printer_device.h"
#include "features/settings/model/site.h"
#include "utils/network_tools.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace brelvo {

enum class PrinterTestOutcome {
    sent,      // a test slip was written to it
    answered,  // it took a connection; it prints no slips, so none was sent
    notReached,
    otherNetwork,  // not reached, and its address is on none of this device's networks
    noAddress,
};

// In order of weight.
enum class TestVerdict { problems, checking, cannotTell, askPrinted, ok };

struct RegisterPart {
    Register till;
    QStringList setupProblems;
    std::optional<QString> terminalName{};       // none: no card terminal
    std::optional<TerminalSelfTest> terminal{};  // none while checking
    bool switchedOff = false;                    // in a whole-shop test: not tested
};

struct PrinterTest {
    PrinterDevice printer;
    QStringList uses;
    bool printsSlips = false;
    std::optional<PrinterTestOutcome> outcome{};  // none while testing
    std::optional<qint64> answeredMs{};
    std::optional<bool> printed{};  // the user's answer about the test slip

    bool problem() const;
};

// The network search and the views of it the report lists.
struct NetworkScan {
    QStringList ranges;
    QList<FoundDevice> found;
    QStringList deviceAddresses;
    QList<PrinterDevice> saved;  // set-up printers with an address, one per host (`ip()`)

    QString describe(const FoundDevice& device) const;
    QList<FoundDevice> ordered() const;
    QList<FoundDevice> notSetUp() const;
    QList<PrinterDevice> missing() const;
    QString rangesText() const;

private:
    const PrinterDevice* savedAt(const QString& address) const;
};

struct RegisterTestReport {
    QString number;  // four characters naming this test
    QDateTime startedAt;
    QString siteName;
    QList<RegisterPart> parts;
    bool wholeShop = false;
    std::optional<Register> thisRegister;  // the register this device sells on
    QStringList deviceAddresses;
    QStringList networks;  // "name address" per interface
    std::optional<QString> hostName;
    bool closed = false;
    QList<PrinterTest> printers;
    std::optional<NetworkScan> scan;
    bool running = true;
    // The application and the machine it runs on, as the report names them.
    QString appVersion;
    QString platform;

    // The first part's register.
    const Register* till() const { return parts.isEmpty() ? nullptr : &parts.first().till; }
    QString when() const;
    QString runFromText() const;
    bool checked() const;
    int problems() const;
    TestVerdict verdict() const;
    QString verdictText() const;
    std::optional<QString> printersCannotTellText() const;

    QString toText() const;
};

// Whether the address lies on one of the networks the given addresses span.
bool onNetworkOf(const QString& address, const QStringList& addresses);
// "192.168.1.x, 10.0.0.x"; the four networks 192.168.68 to 71 read as one entry.
QString networksText(const QStringList& addresses);

}  // namespace brelvo
