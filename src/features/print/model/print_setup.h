#pragma once

// A site's print setup: its network printers and the jobs that route each kind of print to
// them. Every routing query reads live records only; removed ones are kept but never used.

#include "features/print/model/print_job.h"
#include "features/print/model/printer_device.h"

#include <QList>

#include <functional>
#include <optional>
#include <utility>

namespace brelvo {

// One place to print: a job on one of its printers.
struct PrintTarget {
    PrintJob job;
    PrinterDevice printer;

    QString ip() const { return printer.ip(); }
    int port() const { return printer.port(); }

    // The items this target prints: all of them when the job has no categories.
    template <typename Item>
    QList<Item> itemsFor(const QList<Item>& items, const std::function<QString(const Item&)>& categoryOf) const
    {
        if (job.categories.isEmpty())
            return items;
        QList<Item> taken;
        for (const Item& item : items)
            if (job.categories.contains(categoryOf(item)))
                taken.append(item);
        return taken;
    }

    bool operator==(const PrintTarget&) const = default;
};

// What prints by itself once a sale is paid.
enum class DocketTiming { whenTapped, whenPaid, asPaymentStarts };

struct WhenPaid {
    DocketTiming dockets = DocketTiming::whenTapped;
    bool receipts = false;
    bool operator==(const WhenPaid&) const = default;
};

// Per register id, in the site's order of registers.
using WhenPaidByRegister = QList<std::pair<QString, WhenPaid>>;

class PrintSetup {
public:
    PrintSetup() = default;
    PrintSetup(QList<PrinterDevice> allPrinters, QList<PrintJob> allJobs);

    static const PrintSetup& empty();
    // The site record's older printer list: one device per distinct address, one job per entry.
    static PrintSetup fromSite(const Site& site);

    const QList<PrinterDevice>& allPrinters() const { return m_allPrinters; }
    const QList<PrintJob>& allJobs() const { return m_allJobs; }
    QList<PrinterDevice> printers() const;
    QList<PrintJob> jobs() const;
    // Tombstones count: a setup that only removed records is not empty.
    bool isEmpty() const { return m_allPrinters.isEmpty() && m_allJobs.isEmpty(); }

    std::optional<PrinterDevice> printer(const QString& id) const;
    QList<PrinterDevice> printersOf(const PrintJob& job) const;
    // Without a register only the jobs for every register.
    QList<PrintJob> jobsFor(PrintJobKind kind, const std::optional<QString>& registerId) const;
    QList<PrintTarget> targets(PrintJobKind kind, const std::optional<QString>& registerId) const;
    QList<PrinterDevice> receiptPrinters(const std::optional<QString>& registerId, bool planned = false) const;
    QList<PrintTarget> labelTargets() const { return targets(PrintJobKind::label, std::nullopt); }

    // What prints by itself once a sale is paid: the register's own flag when set, else the
    // jobs' `autoPrint`. Labels, or no register, go by the jobs.
    QList<PrintTarget> printedWhenPaid(PrintJobKind kind, const Register* till) const;
    bool receiptsPrintWhenPaid(const Register& till) const;
    bool docketsPrintWhenPaid(const Register& till) const;
    // `prePrint`: the site's choice for registers that leave their own unset.
    WhenPaid whenPaid(const Register& till, bool prePrint) const;

    bool operator==(const PrintSetup&) const = default;

private:
    QList<PrinterDevice> m_allPrinters;
    QList<PrintJob> m_allJobs;
};

// Whether the job should print by itself for the registers' when-paid choices.
bool autoFor(const PrintJob& job, const WhenPaidByRegister& whenPaidByRegister);

}  // namespace brelvo
