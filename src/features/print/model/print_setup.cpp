#include "features/print/model/print_setup.h"

#include <QSet>

namespace brelvo {

PrintSetup::PrintSetup(QList<PrinterDevice> allPrinters, QList<PrintJob> allJobs)
    : m_allPrinters(std::move(allPrinters)), m_allJobs(std::move(allJobs))
{
}

const PrintSetup& PrintSetup::empty()
{
    static const PrintSetup none;
    return none;
}

QList<PrinterDevice> PrintSetup::printers() const
{
    QList<PrinterDevice> live;
    for (const PrinterDevice& printer : m_allPrinters)
        if (!printer.removed)
            live.append(printer);
    return live;
}

QList<PrintJob> PrintSetup::jobs() const
{
    QList<PrintJob> live;
    for (const PrintJob& job : m_allJobs)
        if (!job.removed)
            live.append(job);
    return live;
}

std::optional<PrinterDevice> PrintSetup::printer(const QString& id) const
{
    for (const PrinterDevice& printer : m_allPrinters)
        if (!printer.removed && printer.id == id)
            return printer;
    return std::nullopt;
}

QList<PrinterDevice> PrintSetup::printersOf(const PrintJob& job) const
{
    QList<PrinterDevice> named;
    for (const QString& id : job.printerIds)
        if (const auto found = printer(id))
            named.append(*found);
    return named;
}

QList<PrintJob> PrintSetup::jobsFor(PrintJobKind kind, const std::optional<QString>& registerId) const
{
    QList<PrintJob> found;
    for (const PrintJob& job : m_allJobs)
        if (!job.removed && job.on && job.kind == kind && job.takes(registerId))
            found.append(job);
    return found;
}

QList<PrintTarget> PrintSetup::targets(PrintJobKind kind, const std::optional<QString>& registerId) const
{
    QList<PrintTarget> found;
    for (const PrintJob& job : jobsFor(kind, registerId))
        for (const PrinterDevice& printer : printersOf(job))
            if (!printer.address.trimmed().isEmpty())
                found.append(PrintTarget{job, printer});
    return found;
}

QList<PrinterDevice> PrintSetup::receiptPrinters(const std::optional<QString>& registerId, bool planned) const
{
    QList<PrinterDevice> found;
    QSet<QString> seen;
    for (const PrintJob& job : jobsFor(PrintJobKind::receipt, registerId))
        for (const PrinterDevice& printer : printersOf(job)) {
            if (!planned && printer.address.trimmed().isEmpty())
                continue;
            if (!seen.contains(printer.id)) {
                seen.insert(printer.id);
                found.append(printer);
            }
        }
    return found;
}

bool autoFor(const PrintJob& job, const WhenPaidByRegister& whenPaidByRegister)
{
    for (const auto& [registerId, whenPaid] : whenPaidByRegister) {
        if (!job.takes(registerId))
            continue;
        if (job.kind == PrintJobKind::receipt ? whenPaid.receipts : whenPaid.dockets != DocketTiming::whenTapped)
            return true;
    }
    return false;
}

}  // namespace brelvo
