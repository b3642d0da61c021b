#pragma once

// Read-only questions of a print setup for the people who set printing up: what is wrong or
// doubtful at one register, and which jobs a printer carries, gathered into groups that read
// the same.

#include "base/random_source.h"
#include "features/print/model/print_setup.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace brelvo {

// Jobs that read the same on one printer.
struct JobGroup {
    QList<PrintJob> jobs;  // never empty
    std::optional<PrinterDevice> printer;

    PrintJobKind kind() const { return jobs.first().kind; }
    bool everyRegister() const;
    // The union of the jobs' register ids, in first-seen order.
    QStringList registerIds() const;
    // "Receipts", "Labels", or "Dockets · Bar: Drinks, Coffee".
    QString what(const QHash<QString, QString>& categoryNames) const;
    // The names of the given registers the group serves, in their order; "no register" for none.
    QString who(const QList<Register>& registers) const;
};

class JobGroups {
public:
    explicit JobGroups(const PrintSetup& setup) : m_setup(setup) {}

    // The live jobs naming the printer, paused ones included: receipts, then dockets, then
    // labels, each kind in the order its groups were first met.
    QList<JobGroup> groupsOn(const QString& printerId) const;

private:
    const PrintSetup& m_setup;
};

struct NoReceiptPrinter {
    bool operator==(const NoReceiptPrinter&) const = default;
};
struct ReceiptOnSeveral {
    QList<PrinterDevice> printers;
    bool operator==(const ReceiptOnSeveral&) const = default;
};
struct PrinterNotConnected {
    PrinterDevice printer;
    bool operator==(const PrinterNotConnected&) const = default;
};
struct JobWithoutPrinter {
    PrintJob job;
    bool operator==(const JobWithoutPrinter&) const = default;
};
struct DocketTakesEverything {
    PrintJob job;
    bool operator==(const DocketTakesEverything&) const = default;
};

// A setup warning of one register.
using RegisterCheck =
    std::variant<NoReceiptPrinter, ReceiptOnSeveral, PrinterNotConnected, JobWithoutPrinter, DocketTakesEverything>;

QString registerCheckText(const RegisterCheck& check);

class RegisterChecks {
public:
    explicit RegisterChecks(const PrintSetup& setup) : m_setup(setup) {}

    QList<RegisterCheck> checksFor(const QString& registerId) const;

    // The receipt jobs to save so that the register's receipts print on that one printer, or
    // nowhere without one. Only changed and new jobs; a job whose id the setup does not hold is
    // new. `onRegisterIds`: the site's registers that are not switched off.
    QList<PrintJob> receiptsOnlyOn(const QString& registerId, const std::optional<QString>& printerId,
                                   const QStringList& onRegisterIds,
                                   RandomSource& random = RandomSource::secure()) const;

private:
    const PrintSetup& m_setup;
};

}  // namespace brelvo
