/*
 * Answers which job prints on which printer, from two lists that also hold removed records.
 * Routing builds up in steps: jobsFor picks the live, switched-on jobs that take a register,
 * printersOf turns a job's ids into live printers, and targets pairs the two and drops printers
 * without an address. The when-paid methods lay a register's own flags over the jobs' autoPrint.
 * fromSite builds the same two lists from a site's older printer entries, so the queries work
 * alike on both.
 */
#include "features/print/model/print_setup.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace brelvo {

PrintSetup::PrintSetup(QList<PrinterDevice> allPrinters, QList<PrintJob> allJobs)
    : m_allPrinters(std::move(allPrinters)), m_allJobs(std::move(allJobs))
{
}

// One shared instance, built on the first call and kept until the program ends, so the returned
// reference does not dangle.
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

PrintSetup PrintSetup::fromSite(const Site& site)
{
    // Gathered before the main loop, because whether a register's chosen printer counts depends on
    // the receipt entries of the whole site, not just those read so far.
    QSet<QString> receiptPrinterIds;
    for (const Printer& entry : site.printers)
        if (entry.type == QLatin1String("receipt"))
            receiptPrinterIds.insert(entry.id);
    QList<const Register*> onRegisters;
    for (const Register& till : site.registers)
        if (!till.switchedOff)
            onRegisters.append(&till);

    QList<PrinterDevice> devices;
    QHash<QString, QString> deviceAt;  // trimmed address: the device's id
    QList<PrintJob> jobs;
    for (const Printer& entry : site.printers) {
        const QString address = entry.address.trimmed();
        auto device = deviceAt.constFind(address);
        // The first entry at an address gives the device its id, name and sizes; a later entry
        // with the same trimmed address adds only a job that points to that device.
        if (device == deviceAt.constEnd()) {
            PrinterDevice made = PrinterDevice::ofEntry(entry);
            made.name = placeName(entry.name);
            made.address = address;
            devices.append(made);
            device = deviceAt.insert(address, made.id);
        }

        PrintJob job;
        job.id = entry.id;
        job.kind = printJobKindFromName(entry.type);
        job.name = entry.name;
        job.printerIds = {*device};
        if (job.kind == PrintJobKind::receipt) {
            // A register prints here when it names this printer, or names no receipt printer at all.
            QStringList served;
            for (const Register* till : onRegisters)
                if (!till->receiptPrinterId || *till->receiptPrinterId == entry.id
                    || !receiptPrinterIds.contains(*till->receiptPrinterId))
                    served.append(till->id);
            // An empty registerIds means every register, so a job that serves nobody has to be
            // switched off instead. Example: receipt printers P1 and P2, register A names P1 and B
            // names none. P1 serves A and B, all of them, and its list stays empty; P2 serves only
            // B and gets {B}.
            if (served.isEmpty())
                job.on = false;
            else if (served.size() < onRegisters.size())
                job.registerIds = served;
        }
        if (job.kind != PrintJobKind::label)
            job.categories = entry.categories;
        job.autoPrint = entry.autoPrint;
        job.printTemplate = entry.printTemplate;
        jobs.append(job);
    }
    return PrintSetup(std::move(devices), std::move(jobs));
}

std::optional<PrinterDevice> PrintSetup::printer(const QString& id) const
{
    for (const PrinterDevice& printer : m_allPrinters)
        if (!printer.removed && printer.id == id)
            return printer;
    return std::nullopt;
}

// Follows the order of the job's ids. Ids of removed or unknown printers drop out, so the result
// can be empty although the job names printers.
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

// Lists a printer once even when several receipt jobs name it. With `planned`, printers that have
// no address yet count too.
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

QList<PrintTarget> PrintSetup::printedWhenPaid(PrintJobKind kind, const Register* till) const
{
    const QList<PrintTarget> all = targets(kind, till ? std::optional<QString>(till->id) : std::nullopt);
    std::optional<bool> own;
    if (till && kind == PrintJobKind::docket)
        own = till->docketsWhenPaid;
    else if (till && kind == PrintJobKind::receipt)
        own = till->receiptsWhenPaid;
    // A set flag overrules autoPrint both ways: true returns the targets of jobs without autoPrint
    // as well, false returns nothing.
    if (own)
        return *own ? all : QList<PrintTarget>();
    QList<PrintTarget> automatic;
    for (const PrintTarget& target : all)
        if (target.job.autoPrint)
            automatic.append(target);
    return automatic;
}

namespace {

bool anyAutoJob(const QList<PrintJob>& jobs)
{
    return std::any_of(jobs.begin(), jobs.end(), [](const PrintJob& job) { return job.autoPrint; });
}

}  // namespace

// Looks at the jobs alone, not at their printers, so the answer does not depend on an address
// being filled in.
bool PrintSetup::receiptsPrintWhenPaid(const Register& till) const
{
    return till.receiptsWhenPaid ? *till.receiptsWhenPaid : anyAutoJob(jobsFor(PrintJobKind::receipt, till.id));
}

bool PrintSetup::docketsPrintWhenPaid(const Register& till) const
{
    return till.docketsWhenPaid ? *till.docketsWhenPaid : anyAutoJob(jobsFor(PrintJobKind::docket, till.id));
}

WhenPaid PrintSetup::whenPaid(const Register& till, bool prePrint) const
{
    WhenPaid choice;
    // The payment-start choice matters only once dockets print by themselves; otherwise the timing
    // stays whenTapped, whatever prePrint says.
    if (docketsPrintWhenPaid(till))
        choice.dockets =
            till.docketsAsPaymentStarts.value_or(prePrint) ? DocketTiming::asPaymentStarts : DocketTiming::whenPaid;
    choice.receipts = receiptsPrintWhenPaid(till);
    return choice;
}

// One register that the job takes and that prints this kind by itself is enough; with an empty
// list the answer is false.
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
