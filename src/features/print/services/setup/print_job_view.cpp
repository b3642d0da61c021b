/*
 * Works out what the print job dialog can offer and how registers are divided among jobs when one
 * is saved. The functions change copies and store nothing: PrintJobController saves the jobs they
 * return, first those of sharedGroup and then those of receiptsLettingGo. A job with an empty
 * register list serves every register, so a job that loses its last one is removed or switched
 * off, never left with an empty list.
 */
#include "features/print/services/setup/print_job_view.h"

#include "features/print/services/setup/print_job_controller.h"

namespace brelvo {

namespace {

QStringList onRegisterIds(const std::optional<Site>& site)
{
    QStringList ids;
    if (site)
        for (const Register& till : site->registers)
            if (!till.switchedOff)
                ids << till.id;
    return ids;
}

}  // namespace

PrintJobView printJobView(const PrintSetup& setup, const std::optional<Site>& site, PrintJobKind kind,
                          const QStringList& chosenPrinters, const QStringList& chosenRegisters)
{
    PrintJobView view;
    for (const PrinterDevice& printer : setup.printers())
        view.printers.append({printer.id, printer.name, chosenPrinters.contains(printer.id)});
    QList<Register> on;
    if (site) {
        view.siteName = site->name;
        for (const Register& till : site->registers)
            if (!till.switchedOff)
                on.append(till);
    }
    // With fewer than two registers switched on there is nothing to choose, so the list stays
    // empty; labels never offer it.
    view.choosesRegisters = kind != PrintJobKind::label && on.size() >= 2;
    if (view.choosesRegisters)
        for (const Register& till : on)
            view.registers.append({till.id, till.name, chosenRegisters.contains(till.id)});
    // The first chosen printer still found in the setup decides the width; if none is found, the
    // view keeps its default.
    for (const QString& id : chosenPrinters)
        if (const std::optional<PrinterDevice> printer = setup.printer(id)) {
            view.paperWidth = static_cast<int>(printer->paperWidth);
            break;
        }
    return view;
}

// Returns an entry for each job in the group, in the same order, with those no longer needed
// marked removed so that the caller saves that too. Ids and autoPrint stay each job's own.
QList<PrintJob> sharedGroup(const PrintJob& edited, const QList<PrintJob>& group, const QStringList& registers)
{
    QList<PrintJob> jobs;
    for (PrintJob job : group) {
        job.name = edited.name;
        job.printerIds = edited.printerIds;
        job.categories = edited.categories;
        job.on = edited.on;
        job.printTemplate = edited.printTemplate;
        jobs << job;
    }
    if (jobs.isEmpty())
        return jobs;
    // One job with an empty list already covers every register, so the first takes it and the
    // others go.
    if (registers.isEmpty()) {
        jobs[0].registerIds = {};
        for (qsizetype i = 1; i < jobs.size(); ++i)
            jobs[i].removed = true;
        return jobs;
    }
    QList<QStringList> kept;
    QStringList taken;
    for (const PrintJob& job : jobs) {
        QStringList own;
        // For registers A, B, C and jobs holding A and B, D, the jobs keep A and B: D was not
        // chosen, and C is left over for the step below.
        for (const QString& id : job.registerIds.isEmpty() ? registers : job.registerIds)
            if (registers.contains(id) && !own.contains(id))
                own << id;
        kept << own;
        taken << own;
    }
    QStringList leftOver;
    for (const QString& id : registers)
        if (!taken.contains(id))
            leftOver << id;
    // Left-over registers go to the first job without autoPrint, or to the first job when all have
    // it. As `registers` is not empty here, at least one job ends up with a register.
    if (!leftOver.isEmpty()) {
        qsizetype target = 0;
        for (qsizetype i = 0; i < jobs.size(); ++i)
            if (!jobs[i].autoPrint) {
                target = i;
                break;
            }
        kept[target] << leftOver;
    }
    for (qsizetype i = 0; i < jobs.size(); ++i) {
        if (kept[i].isEmpty())
            jobs[i].removed = true;
        else
            jobs[i].registerIds = kept[i];
    }
    return jobs;
}

QList<PrintJob> receiptsLettingGo(const PrintSetup& setup, const std::optional<Site>& site,
                                  const QStringList& registerIds, const QStringList& groupIds)
{
    const QStringList on = onRegisterIds(site);
    // "Every register" is spelled out as those switched on, so single ones can be taken away. If
    // this comes out empty, no job is changed.
    const QStringList chosen = registerIds.isEmpty() ? on : registerIds;
    QList<PrintJob> changed;
    for (PrintJob job : setup.jobs()) {
        // Jobs of the saved group are skipped, or they would give up registers to themselves.
        if (job.kind != PrintJobKind::receipt || !job.on || groupIds.contains(job.id))
            continue;
        const QStringList theirs = job.registerIds.isEmpty() ? on : job.registerIds;
        QStringList left;
        bool meets = false;
        for (const QString& id : theirs) {
            if (chosen.contains(id))
                meets = true;
            else
                left << id;
        }
        if (!meets)
            continue;
        // With A, B, C on and A chosen, a job for every register is narrowed to B, C, while a job
        // for A alone is switched off.
        if (left.isEmpty())
            job.on = false;
        else
            job.registerIds = left;
        changed << job;
    }
    return changed;
}

}  // namespace brelvo
