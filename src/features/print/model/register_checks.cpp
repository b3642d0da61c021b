/*
 * Explains a print setup in words and works out changes to it without making them. JobGroups sorts
 * a printer's jobs under a comparison key, and each JobGroup then describes what its jobs print
 * and for whom. RegisterChecks runs the setup's routing queries for one register and returns typed
 * warnings, which registerCheckText turns into sentences. receiptsOnlyOn returns edited copies of
 * jobs for the caller to save. Both classes hold only a reference to the setup, which must outlive
 * them.
 */
#include "features/print/model/register_checks.h"

#include "utils/id_gen.h"

#include <QSet>

#include <algorithm>

namespace brelvo {

namespace {

// A text field of the key: an unset field stays apart from an empty one.
QString groupKeyField(const std::optional<QString>& text)
{
    // Unset gives "-", empty gives "=", and the text "-" gives "=-", so the three never meet.
    return text ? QStringLiteral("=") + *text : QStringLiteral("-");
}

// What makes two jobs read the same on one printer. The parts stay apart, so a "/" or "|"
// inside a name or template can never make two different jobs equal.
QStringList jobGroupKey(const PrintJob& job)
{
    // Kind and on-state lead the key, so a paused job never shares a group with a running one.
    QStringList key{QString::number(int(job.kind)), job.on ? QStringLiteral("1") : QStringLiteral("0")};
    if (job.kind == PrintJobKind::receipt) {
        const PrintTemplate wording = job.printTemplate.value_or(PrintTemplate{});
        // A job without a template gets the same key as one whose template leaves all of these
        // fields unset.
        const bool has = job.printTemplate.has_value();
        const std::optional<QString> none;
        key << groupKeyField(has ? wording.title : none) << groupKeyField(has ? wording.header : none)
            << groupKeyField(has ? wording.footer : none) << groupKeyField(has ? wording.qrCode : none)
            << groupKeyField(has ? wording.gstNumber : none) << groupKeyField(has ? wording.logo : none);
    } else {
        QStringList categories = job.categories;
        // Sorted on a copy, so jobs that list the same categories in another order still match
        // while the job keeps its own order.
        categories.sort();
        key << job.name.trimmed().toLower() << categories.join(QLatin1Char(','));
    }
    return key;
}

void appendPrinterOnce(QList<PrinterDevice>& printers, QSet<QString>& seen, const PrinterDevice& printer)
{
    if (seen.contains(printer.id))
        return;
    seen.insert(printer.id);
    printers.append(printer);
}

}  // namespace

// One job with an empty register list makes the whole group serve every register. Ask this before
// registerIds(), which adds nothing for such a job and would show only the others' registers.
bool JobGroup::everyRegister() const
{
    return std::any_of(jobs.cbegin(), jobs.cend(), [](const PrintJob& job) { return job.registerIds.isEmpty(); });
}

QStringList JobGroup::registerIds() const
{
    QStringList ids;
    for (const PrintJob& job : jobs)
        for (const QString& id : job.registerIds)
            if (!ids.contains(id))
                ids.append(id);
    return ids;
}

QString JobGroup::what(const QHash<QString, QString>& categoryNames) const
{
    switch (kind()) {
    case PrintJobKind::label: return QStringLiteral("Labels");
    case PrintJobKind::receipt: return QStringLiteral("Receipts");
    case PrintJobKind::docket: break;
    }
    // The first job can speak for the group: grouped dockets share their categories and, apart
    // from case and outer spaces, their name.
    const PrintJob& first = jobs.first();
    QString text = QStringLiteral("Dockets");
    if (const auto heading = first.headingOn(printer ? &*printer : nullptr))
        text += QStringLiteral(" · ") + *heading;
    text += QStringLiteral(": ");
    if (first.categories.isEmpty())
        return text + QStringLiteral("everything on the order");
    QStringList names;
    for (const QString& id : first.categories)
        names.append(categoryNames.value(id, QStringLiteral("a removed category")));
    return text + names.join(QStringLiteral(", "));
}

QString JobGroup::who(const QList<Register>& registers) const
{
    QStringList names;
    if (everyRegister()) {
        for (const Register& till : registers)
            if (!till.switchedOff)
                names.append(till.name);
    } else {
        // Registers named by id are listed even when switched off, unlike in the branch above.
        // Each id that no given register has adds one "a removed register" at the end: ids {r2,
        // r9} with only r1 and r2 given read as r2's name, then "a removed register".
        const QStringList ids = registerIds();
        QSet<QString> known;
        for (const Register& till : registers) {
            known.insert(till.id);
            if (ids.contains(till.id))
                names.append(till.name);
        }
        for (const QString& id : ids)
            if (!known.contains(id))
                names.append(QStringLiteral("a removed register"));
    }
    return names.isEmpty() ? QStringLiteral("no register") : names.join(QStringLiteral(", "));
}

QList<JobGroup> JobGroups::groupsOn(const QString& printerId) const
{
    QList<QStringList> keys;
    QList<JobGroup> groups;
    for (const PrintJob& job : m_setup.jobs()) {
        if (!job.printerIds.contains(printerId))
            continue;
        const QStringList key = jobGroupKey(job);
        // keys and groups grow together, so a key's position is also its group's position.
        const qsizetype at = keys.indexOf(key);
        if (at >= 0) {
            groups[at].jobs.append(job);
            continue;
        }
        keys.append(key);
        groups.append(JobGroup{{job}, m_setup.printer(printerId)});
    }
    // Sorts by the numeric value of the kind, so the enum's order decides which kind comes first.
    // The sort must be stable to keep the groups of one kind in the order they were met.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const JobGroup& a, const JobGroup& b) { return int(a.kind()) < int(b.kind()); });
    return groups;
}

QString registerCheckText(const RegisterCheck& check)
{
    struct Texts {
        QString operator()(const NoReceiptPrinter&) const
        {
            return QStringLiteral("No receipt printer, so sales here print no receipt and open no cash drawer.");
        }
        QString operator()(const ReceiptOnSeveral& several) const
        {
            QStringList names;
            for (const PrinterDevice& printer : several.printers)
                names.append(printer.name);
            // The count goes in first and the names last, so a "%1" or "%2" inside a printer's
            // name is not taken for a placeholder.
            return QStringLiteral("Every receipt prints %1 times: on %2.")
                .arg(several.printers.size())
                .arg(names.join(QStringLiteral(" and ")));
        }
        QString operator()(const PrinterNotConnected& missing) const
        {
            return missing.printer.name + QStringLiteral(" is not connected yet, so nothing prints on it.");
        }
        QString operator()(const JobWithoutPrinter& idle) const
        {
            return idle.job.label() + QStringLiteral(" has no printer, so it prints nothing.");
        }
        QString operator()(const DocketTakesEverything& greedy) const
        {
            return greedy.job.label()
                   + QStringLiteral(" prints everything on the order, beside the other dockets. Pick its categories?");
        }
    };
    // The visitor needs an overload for each alternative of RegisterCheck; a new kind of check
    // without one does not compile.
    return std::visit(Texts{}, check);
}

QList<RegisterCheck> RegisterChecks::checksFor(const QString& registerId) const
{
    QList<RegisterCheck> checks;
    // Asks for planned printers too, so a register whose one receipt printer has no address is
    // told that it is not connected, not that it has none.
    const QList<PrinterDevice> receiptPrinters = m_setup.receiptPrinters(registerId, true);
    if (receiptPrinters.isEmpty())
        checks.append(NoReceiptPrinter{});
    if (receiptPrinters.size() >= 2)
        checks.append(ReceiptOnSeveral{receiptPrinters});

    const QList<PrintJob> receipts = m_setup.jobsFor(PrintJobKind::receipt, registerId);
    const QList<PrintJob> dockets = m_setup.jobsFor(PrintJobKind::docket, registerId);
    const QList<PrintJob> slipJobs = receipts + dockets;

    // Collected once per printer, so a printer shared by receipts and dockets gives one warning,
    // not one per job.
    QList<PrinterDevice> used;
    QSet<QString> seen;
    for (const PrintJob& job : slipJobs)
        for (const PrinterDevice& printer : m_setup.printersOf(job))
            appendPrinterOnce(used, seen, printer);
    for (const PrinterDevice& printer : used)
        if (printer.address.trimmed().isEmpty())
            checks.append(PrinterNotConnected{printer});

    for (const PrintJob& job : slipJobs)
        if (m_setup.printersOf(job).isEmpty())
            checks.append(JobWithoutPrinter{job});

    // A lone docket job may well take everything; the warning makes sense only beside another.
    // Jobs without a live printer are left out, having been reported just above.
    if (dockets.size() >= 2)
        for (const PrintJob& job : dockets)
            if (job.categories.isEmpty() && !m_setup.printersOf(job).isEmpty())
                checks.append(DocketTakesEverything{job});
    return checks;
}

QList<PrintJob> RegisterChecks::receiptsOnlyOn(const QString& registerId, const std::optional<QString>& printerId,
                                               const QStringList& onRegisterIds, RandomSource& random) const
{
    QList<PrintJob> changed;
    const auto keepIfChanged = [&changed](const PrintJob& before, const PrintJob& after) {
        if (after != before)
            changed.append(after);
    };

    std::optional<PrintJob> own;
    for (const PrintJob& job : m_setup.jobsFor(PrintJobKind::receipt, registerId)) {
        // The first job that serves exactly this register is set aside to be redirected below. A
        // second one goes through the steps that follow and ends up switched off.
        if (!own && job.registerIds == QStringList{registerId}) {
            own = job;
            continue;
        }
        PrintJob copy = job;
        // Taking one register out of an "every register" job means spelling out the rest: with A,
        // B and C on, removing A leaves {B, C}.
        QStringList remaining = job.registerIds.isEmpty() ? onRegisterIds : job.registerIds;
        remaining.removeAll(registerId);
        // An empty list would mean every register again, so a job with nobody left is switched off
        // and keeps its old list.
        if (remaining.isEmpty())
            copy.on = false;
        else
            copy.registerIds = remaining;
        keepIfChanged(job, copy);
    }

    if (own) {
        PrintJob copy = *own;
        if (printerId) {
            copy.printerIds = {*printerId};
            copy.on = true;
        } else {
            copy.on = false;
        }
        // Redirecting to the printer the job already uses changes nothing, and the job is then not
        // returned.
        keepIfChanged(*own, copy);
    } else if (printerId) {
        PrintJob made;
        made.id = idGen8(random);
        made.kind = PrintJobKind::receipt;
        made.name = QStringLiteral("Receipts");
        made.printerIds = {*printerId};
        made.registerIds = {registerId};
        // The new job borrows the wording of the first live receipt job, paused or not, so this
        // register's receipts start out reading like that job's.
        for (const PrintJob& job : m_setup.jobs())
            if (job.kind == PrintJobKind::receipt) {
                made.printTemplate = job.printTemplate;
                break;
            }
        changed.append(made);
    }
    return changed;
}

}  // namespace brelvo
