#pragma once

// What the registers and printers screen's cards show, worked out from one setup snapshot: per
// register its status, card terminal and the lines of what a sale there prints; per printer its
// answer, the groups of jobs it prints and the jobs it may still take. A card whose look reads
// the same keeps its widget, so each look holds everything its card shows and its taps use.

#include "features/print/model/print_job.h"
#include "features/print/model/register_checks.h"
#include "features/print/model/setup_status.h"
#include "features/print/services/setup/setup_watch.h"
#include "features/settings/model/site.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <optional>

namespace brelvo {

// "Counter, Bar", or "no printer".
inline QString printerNames(const QList<PrinterDevice>& printers)
{
    QStringList names;
    for (const PrinterDevice& printer : printers)
        names.append(printer.name);
    return names.isEmpty() ? QStringLiteral("no printer") : names.join(QStringLiteral(", "));
}

// One line of a card's "WHAT IT PRINTS" and what a tap on it opens.
struct SetupLineLook {
    enum class Tap {
        receiptPrinter,  // the register's receipt printer choice
        printSlot,       // the job has no printer yet
        jobDialog,       // the job with the rest of its group
    };
    PrintJobKind kind = PrintJobKind::receipt;
    QString title;
    QStringList details;
    std::optional<SetupStatus> mark;
    bool muted = false;
    Tap tap = Tap::jobDialog;
    std::optional<PrintJob> job;
    QList<PrintJob> siblings;  // the rest of the group `job` heads
    bool operator==(const SetupLineLook&) const = default;
};

struct RegisterCardLook {
    Register till;
    SetupStatus status;
    bool thisDevice = false;
    QString terminalTitle;
    QString terminalNote;  // none: no line under it
    bool terminalNoteWarns = false;
    SetupStatus terminalStatus;
    QList<SetupLineLook> lines;
    QStringList docketFor;  // the registers a new docket of this card serves
    bool operator==(const RegisterCardLook&) const = default;
};

struct PoolPrinterLook {
    PrinterDevice printer;
    SetupStatus status;
    QString subtitle;
    bool subtitleWarns = false;
    bool findIt = false;  // Find it in place of Test
    QList<SetupLineLook> lines;
    bool addReceipts = false;
    bool useForLabels = false;
    bool operator==(const PoolPrinterLook&) const = default;
};

namespace setup_cards_detail {

// The group of the job on its first printer, so a tap edits every job that reads the same.
inline void headGroup(const PrintSetup& setup, SetupLineLook& line)
{
    const QList<PrinterDevice> printers = setup.printersOf(*line.job);
    if (printers.isEmpty())
        return;
    for (const JobGroup& group : JobGroups(setup).groupsOn(printers.first().id)) {
        const bool member = std::any_of(group.jobs.begin(), group.jobs.end(),
                                        [&](const PrintJob& job) { return job.id == line.job->id; });
        if (!member)
            continue;
        line.job = group.jobs.first();
        line.siblings = group.jobs.mid(1);
        return;
    }
}

// The other registers on whose cash sales the job's printers' drawers open too.
inline QStringList sharingDrawer(const SetupSnapshot& now, const QList<PrinterDevice>& printers, const Register& till)
{
    QSet<QString> mine;
    for (const PrinterDevice& printer : printers)
        mine.insert(printer.id);
    QStringList others;
    for (const Register& other : now.registers()) {
        if (other.id == till.id || other.switchedOff)
            continue;
        const QList<PrinterDevice> theirs = now.setup.receiptPrinters(other.id, true);
        if (std::any_of(theirs.begin(), theirs.end(),
                        [&](const PrinterDevice& printer) { return mine.contains(printer.id); }))
            others.append(other.name);
    }
    return others;
}

inline SetupLineLook registerLine(const SetupSnapshot& now, const PrintJob& job, const Register& till)
{
    const QList<PrinterDevice> printers = now.setup.printersOf(job);
    const JobGroup alone{{job}, printers.isEmpty() ? std::nullopt : std::optional<PrinterDevice>(printers.first())};
    SetupLineLook line{.kind = job.kind, .title = alone.what(now.categoryNames()), .mark = now.statusOf(job)};
    if (!job.on)
        line.title += QStringLiteral(" · off");
    line.details.append(printers.isEmpty() ? QStringLiteral("No printer yet. Tap to choose one.")
                                           : QStringLiteral("On ") + printerNames(printers));
    if (job.kind == PrintJobKind::receipt)
        if (const QStringList others = sharingDrawer(now, printers, till); !others.isEmpty())
            line.details.append(QStringLiteral("Its cash drawer also opens for cash sales at ")
                                + others.join(QStringLiteral(", ")) + QStringLiteral("."));
    line.job = job;
    if (printers.isEmpty())
        line.tap = SetupLineLook::Tap::printSlot;
    else
        headGroup(now.setup, line);
    return line;
}

}  // namespace setup_cards_detail

// `terminalNameOf` names a register's card terminal's provider as staff know it.
inline RegisterCardLook registerCardLook(const SetupSnapshot& now, const Register& till,
                                         const std::function<QString(const Register&)>& terminalNameOf)
{
    RegisterCardLook look{.till = till, .status = now.statusOf(till), .thisDevice = now.thisRegister == till.id};
    const bool has = hasTerminal(till);
    look.terminalTitle = has ? QStringLiteral("Card terminal: ") + terminalNameOf(till)
                             : QStringLiteral("No card terminal. Tap to set one up.");
    look.terminalStatus = now.terminalStatusOf(till.id);
    if (has) {
        const QStringList sharing = now.sharingTerminal(till);
        if (look.terminalStatus.tone == StatusTone::fail) {
            look.terminalNote = look.terminalStatus.words;
            look.terminalNoteWarns = true;
        } else if (!sharing.isEmpty()) {
            look.terminalNote = QStringLiteral("Shared with ") + sharing.join(QStringLiteral(", "));
        }
    }
    QList<PrintJob> receipts, dockets;
    for (const PrintJob& job : now.setup.jobs()) {
        if (!job.takes(till.id))
            continue;
        if (job.kind == PrintJobKind::receipt)
            receipts.append(job);
        else if (job.kind == PrintJobKind::docket)
            dockets.append(job);
    }
    if (receipts.isEmpty())
        look.lines.append({.kind = PrintJobKind::receipt,
                           .title = QStringLiteral("No receipts. Tap to choose a printer."),
                           .mark = SetupStatus{StatusTone::neutral, QStringLiteral("None")},
                           .muted = true,
                           .tap = SetupLineLook::Tap::receiptPrinter});
    for (const PrintJob& job : receipts + dockets)
        look.lines.append(setup_cards_detail::registerLine(now, job, till));
    if (now.registers().size() >= 2)
        look.docketFor = {till.id};
    return look;
}

inline QList<RegisterCardLook> registerCardLooks(const SetupSnapshot& now,
                                                 const std::function<QString(const Register&)>& terminalNameOf)
{
    QList<RegisterCardLook> looks;
    for (const Register& till : now.registers())
        looks.append(registerCardLook(now, till, terminalNameOf));
    return looks;
}

inline PoolPrinterLook poolPrinterLook(const SetupSnapshot& now, const PrinterDevice& printer)
{
    PoolPrinterLook look{.printer = printer, .status = now.statusOf(printer)};
    const bool blank = printer.address.trimmed().isEmpty();
    const bool failing = look.status.tone == StatusTone::fail;
    look.subtitle = blank ? QStringLiteral("No address") : printer.address + QStringLiteral(" · ") + look.status.words;
    look.subtitleWarns = failing;
    look.findIt = blank || failing;
    const QList<JobGroup> groups = JobGroups(now.setup).groupsOn(printer.id);
    const QList<Register> registers = now.registers();
    for (const JobGroup& group : groups) {
        SetupLineLook line{.kind = group.kind(), .title = group.what(now.categoryNames())};
        if (!group.jobs.first().on)
            line.title += QStringLiteral(" · off");
        if (group.kind() != PrintJobKind::label && registers.size() >= 2)
            line.details.append(
                (group.kind() == PrintJobKind::receipt ? QStringLiteral("For ") : QStringLiteral("From "))
                + group.who(registers));
        line.job = group.jobs.first();
        line.siblings = group.jobs.mid(1);
        look.lines.append(line);
    }
    look.addReceipts = std::none_of(groups.begin(), groups.end(),
                                    [](const JobGroup& group) { return group.kind() == PrintJobKind::receipt; });
    look.useForLabels = groups.isEmpty();
    return look;
}

inline QList<PoolPrinterLook> printerPoolLooks(const SetupSnapshot& now)
{
    QList<PoolPrinterLook> looks;
    for (const PrinterDevice& printer : now.setup.printers())
        looks.append(poolPrinterLook(now, printer));
    return looks;
}

}  // namespace brelvo
