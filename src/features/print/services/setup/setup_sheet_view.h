/*
 * Turns a setup snapshot, the sheet's own check and the device's addresses into plain values that
 * describe a printer's, a job's or a card terminal's sheet. `printerSheetView` and
 * `terminalSheetView` are the ways in; the first hands over to `jobSheet` when a job is given, and
 * both return a default view, with `shown` false, when the record is gone. The builders keep no
 * state: `SetupSheetController` changes the `SheetCheck`, and the sheet is then built again from
 * it. A button travels back as a `SheetAction`, which the controller runs on the records carried
 * in the same view, so a builder that offers a button must also fill the record it works on.
 */
#pragma once

// What the printer setup's detail sheets show, worked out from one setup snapshot: a printer's
// sheet (can this device reach it, why not, what it prints), a job's sheet on its printer, and a
// register's card terminal sheet. Every section, line and button has a key of its own, so a
// sheet brought up to date keeps the widgets of what is still there.

#include "features/print/model/print_setup.h"
#include "features/print/model/register_test_report.h"
#include "features/print/model/setup_status.h"
#include "features/print/services/setup/setup_watch.h"
#include "features/settings/model/site.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace brelvo {

// Why this device can or cannot reach the printer, in plain words.
inline QString printerDiagnosis(const PrinterDevice& printer, const SetupStatus& status,
                                const QStringList& deviceAddresses)
{
    const QString address = printer.address;
    // Asked before the status, so a printer without an address gets advice on giving it one
    // whatever its status says. Trimming is for this test alone; the sentences below show the
    // address as stored.
    if (address.trimmed().isEmpty())
        return QStringLiteral(
            "It has no address yet, so nothing prints on it. Find it on the network, or type its address.");
    // No tone means the answer is still awaited. This has to come before the network cases below,
    // or a printer still being checked would read as one that did not answer.
    if (!status.tone)
        return QStringLiteral("Checking whether this device reaches it.");
    if (status.tone == StatusTone::pass)
        return QStringLiteral("This device reaches it at ") + address + QStringLiteral(".");
    // From here on there is an answer and it is not a pass. The empty list goes first because both
    // sentences below name this device's networks.
    if (deviceAddresses.isEmpty())
        return QStringLiteral(
            "This device is not on a network, so it cannot reach any printer. Check its Wi-Fi or cable.");
    // On a shared network the printer itself is the suspect, so the advice is power, plug or a new
    // address. On different networks the last sentence points at where this device is instead.
    if (onNetworkOf(printer.ip(), deviceAddresses))
        return QStringLiteral("This device is on the same network (") + networksText(deviceAddresses)
               + QStringLiteral("), but the printer did not answer at ") + address
               + QStringLiteral(". Check it is on and plugged in. If it has a new address, find it on the network.");
    return QStringLiteral("It is set up on network ") + networksText({printer.ip()})
           + QStringLiteral(", but this device is on network ") + networksText(deviceAddresses)
           + QStringLiteral(
               ", so it cannot reach it. Check from a till in the shop. If the printer has moved, find it on the network.");
}

// A button of a sheet and what a press on it does.
struct SheetAction {
    // `SetupSheetController::act` has a case for each value and reads optionals there without
    // testing them: the view's `printer` to find, test, edit or remove a printer, its `job` to
    // change or move a job, its `till` for the terminal buttons. A new value needs a case there
    // and a builder that fills what it reads.
    enum class Does {
        findOnNetwork,
        checkAgain,
        testPrint,
        editPrinter,
        useForReceipts,  // at `till`
        useForDockets,
        useForLabels,
        changeJob,
        otherPrinter,
        terminalSettings,
        testRegister,
        removePrinter,
        removeTerminal,
    };
    Does does = Does::checkAgain;
    QString key;  // the button's name
    QString text;
    // A printer's section sets this on at most one button: finding it when it is blank or failing,
    // the test print when it passes, and none while an address is being checked.
    bool filled = false;
    bool enabled = true;
    // Set on the receipts offers, where one sheet holds a button per register in use and the
    // view's own `till` could not tell them apart.
    std::optional<Register> till{};
    bool operator==(const SheetAction&) const = default;
};

// A job on the printer, in its sheet's "What it prints"; a tap opens the job.
struct SheetJobRow {
    PrintJob job;
    QString title;
    QString reach;  // empty for labels
    bool operator==(const SheetJobRow&) const = default;
};

// The printer a job prints on, as a tile that opens the printer's own sheet.
struct SheetPrinterLink {
    PrinterDevice printer;
    SetupStatus status;
    QString under;  // its address and its answer
    bool operator==(const SheetPrinterLink&) const = default;
};

// One block of a sheet. The same shape carries a printer's or terminal's answer, a job's notes, a
// list of jobs or a link to a printer; a builder fills what it needs, and an empty field means
// there is nothing of that sort to show.
struct SheetSection {
    enum class Icon { none, print, creditCard };
    QString key;
    QString heading;
    QString title;
    QString subtitle;
    Icon icon = Icon::none;
    std::optional<SetupStatus> status;  // none: no pill; a status without a tone is still checking
    QString sentence;
    QStringList notes;
    QList<SheetJobRow> jobs;
    std::optional<SheetPrinterLink> link;
    QList<SheetAction> actions;
    // Compares the records carried in rows, links and actions as well as the words, so a job
    // changed in a way its title does not show can still make the section differ.
    bool operator==(const SheetSection&) const = default;
};

// Which records are set depends on the sheet: a printer's has `printer`; a job's has `printer`,
// `job` and perhaps the `till` it was opened from; a terminal's has `till` and `sharing`.
struct SetupSheetView {
    enum class Glyph { print, receipt, docket, label, creditCard };
    bool shown = false;  // false: its record went, and the sheet shows nothing
    QString kind;        // "Printer", "Receipt", "Docket", "Labels", "Card terminal"
    QString title;
    Glyph glyph = Glyph::print;
    QList<SheetSection> sections;
    std::optional<SheetAction> remove;
    std::optional<PrinterDevice> printer;  // what the buttons work on
    std::optional<PrintJob> job;
    std::optional<Register> till;
    QStringList sharing;  // the other registers on the terminal

    // The action of `key` now, if the sheet still offers it.
    std::optional<SheetAction> action(const QString& key) const
    {
        // The remove button is kept outside the sections, so the loop below would miss it.
        if (remove && remove->key == key)
            return remove;
        for (const SheetSection& section : sections)
            for (const SheetAction& offered : section.actions)
                if (offered.key == key)
                    return offered;
        // A button can go between two builds: "sheet-check-again", for example, is no longer
        // offered once the printer passes.
        return std::nullopt;
    }
};

// A sheet's own check again: whether one runs and what the last one found.
struct SheetCheck {
    bool checking = false;
    // The controller clears this as a check starts and sets it as the check ends, so an old result
    // does not stand beside "Checking...".
    std::optional<QString> message;
};

namespace setup_sheet_detail {

inline QString kindName(PrintJobKind kind)
{
    switch (kind) {
    case PrintJobKind::receipt: return QStringLiteral("Receipt");
    case PrintJobKind::docket: return QStringLiteral("Docket");
    case PrintJobKind::label: return QStringLiteral("Labels");
    }
    // Reached for a value outside the enumerators. The switch has no default, which lets a
    // compiler warn when a new kind lacks its case.
    return QStringLiteral("Docket");
}

inline SetupSheetView::Glyph glyphOf(PrintJobKind kind)
{
    switch (kind) {
    case PrintJobKind::receipt: return SetupSheetView::Glyph::receipt;
    case PrintJobKind::docket: return SetupSheetView::Glyph::docket;
    case PrintJobKind::label: return SetupSheetView::Glyph::label;
    }
    return SetupSheetView::Glyph::print;
}

inline QString reachOf(const SetupSnapshot& now, const PrintJob& job)
{
    // An empty list means every register, not none.
    if (job.registerIds.isEmpty())
        return QStringLiteral("for sales at every register");
    QStringList names;
    // A register that is gone still takes a place in the list: a job for Front and a deleted one
    // reads "for sales at Front, a removed register", so its reach does not look narrower than
    // what is stored.
    for (const QString& id : job.registerIds) {
        const std::optional<Register> till = now.registerById(id);
        names.append(till ? till->name : QStringLiteral("a removed register"));
    }
    return QStringLiteral("for sales at ") + names.join(QStringLiteral(", "));
}

// Hides the snapshot's status while the sheet's own check runs. The missing tone then steers the
// rest: the diagnosis says it is checking, and buttons that depend on a pass or a failure follow.
inline SetupStatus checkingOr(const SheetCheck& check, const SetupStatus& status)
{
    return check.checking ? SetupStatus{std::nullopt, QStringLiteral("Checking")} : status;
}

// Joins two sources: the sentence comes from the current snapshot, the message from the sheet's
// last finished check.
inline QString withMessage(QString sentence, const SheetCheck& check)
{
    if (check.message)
        sentence += QLatin1Char(' ') + *check.message;
    return sentence;
}

inline SheetAction checkAgain(const SheetCheck& check, bool filled)
{
    // The key stays the same while the text changes, so it is one button throughout. It is not
    // enabled during a check because the controller starts a new one for each press it is given.
    return {.does = SheetAction::Does::checkAgain,
            .key = QStringLiteral("sheet-check-again"),
            .text = check.checking ? QStringLiteral("Checking...") : QStringLiteral("Check again"),
            .filled = filled,
            .enabled = !check.checking};
}

// The printer's own section: its answer, why, and what to do about it; `offers` go last.
inline SheetSection printerSection(const SetupSnapshot& now, const PrinterDevice& printer, QList<SheetAction> offers,
                                   const SheetCheck& check, const QStringList& deviceAddresses)
{
    const bool blank = printer.address.trimmed().isEmpty();
    const SetupStatus status = checkingOr(check, now.statusOf(printer));
    SheetSection section{.key = QStringLiteral("printer"),
                         .title = printer.name,
                         .subtitle = blank ? QStringLiteral("No address yet") : printer.address,
                         .icon = SheetSection::Icon::print,
                         .status = status,
                         .sentence = withMessage(printerDiagnosis(printer, status, deviceAddresses), check)};
    using Does = SheetAction::Does;
    // The test for a tone matters: an empty tone also differs from pass, so without it the find
    // button would appear during a check. Buttons by state, before the offers: blank gives find
    // and edit; checking gives check again, test print and edit; pass gives test print and edit;
    // fail gives find, check again, test print and edit.
    if (blank || (status.tone && status.tone != StatusTone::pass))
        section.actions.append({.does = Does::findOnNetwork,
                                .key = QStringLiteral("sheet-find"),
                                .text = QStringLiteral("Find it on the network"),
                                .filled = true});
    if (!blank) {
        // Here an empty tone is meant to count as not passing, so the button stays to show
        // "Checking..." while its own check runs.
        if (status.tone != StatusTone::pass)
            section.actions.append(checkAgain(check, false));
        section.actions.append({.does = Does::testPrint,
                                .key = QStringLiteral("sheet-test-print"),
                                .text = QStringLiteral("Test print"),
                                .filled = status.tone == StatusTone::pass});
    }
    section.actions.append(
        {.does = Does::editPrinter,
         .key = QStringLiteral("sheet-edit-printer"),
         .text = blank ? QStringLiteral("Type its address") : QStringLiteral("Change printer name or address")});
    section.actions.append(offers);
    return section;
}

inline SheetPrinterLink printerLink(const SetupSnapshot& now, const PrinterDevice& printer)
{
    SheetPrinterLink link{.printer = printer, .status = now.statusOf(printer)};
    QStringList under;
    // A blank address is left out rather than joined, so the line reads as the status words alone,
    // without a leading dot.
    if (!printer.address.trimmed().isEmpty())
        under.append(printer.address);
    under.append(link.status.words);
    link.under = under.join(QStringLiteral(" · "));
    return link;
}

inline SetupSheetView jobSheet(const SetupSnapshot& now, const PrinterDevice& printer, const PrintJob& job)
{
    QStringList notes;
    if (job.kind == PrintJobKind::docket) {
        // No categories means the docket takes the whole order, so the note says so instead of
        // staying empty.
        if (job.categories.isEmpty()) {
            notes.append(QStringLiteral("Everything on the order"));
        } else {
            const QHash<QString, QString> categories = now.categoryNames();
            QStringList names;
            for (const QString& id : job.categories)
                names.append(categories.value(id, QStringLiteral("a removed category")));
            notes.append(names.join(QStringLiteral(", ")));
        }
    }
    if (job.kind != PrintJobKind::label) {
        QString reach = reachOf(now, job);
        // Needs a text that is not empty, which `reachOf` ensures by starting each result with
        // "for sales at". The capital is for a note standing alone; the rows of a printer's sheet
        // keep the lower case.
        reach[0] = reach[0].toUpper();
        notes.append(reach);
    }
    if (!job.on)
        notes.append(QStringLiteral("Switched off: it does not print."));
    using Does = SheetAction::Does;
    const QString change = job.kind == PrintJobKind::receipt  ? QStringLiteral("Change the receipt")
                           : job.kind == PrintJobKind::docket ? QStringLiteral("Change what it prints")
                                                              : QStringLiteral("Change the labels");
    const QString heading = job.kind == PrintJobKind::receipt  ? QStringLiteral("The receipt")
                            : job.kind == PrintJobKind::docket ? QStringLiteral("The docket: what it prints")
                                                               : QStringLiteral("The labels");
    // `printer` is the one whose sheet this is, which need not be the job's first. `till` is left
    // for the caller to set, and there is no remove button.
    SetupSheetView view{.shown = true,
                        .kind = kindName(job.kind),
                        .title = job.label(),
                        .glyph = glyphOf(job.kind),
                        .printer = printer,
                        .job = job};
    view.sections.append(
        {.key = QStringLiteral("job"),
         .heading = heading,
         .notes = notes,
         .actions = {{.does = Does::changeJob, .key = QStringLiteral("sheet-change-job"), .text = change},
                     {.does = Does::otherPrinter,
                      .key = QStringLiteral("sheet-other-printer"),
                      .text = QStringLiteral("Print it on another printer")}}});
    view.sections.append({.key = QStringLiteral("on-printer"),
                          .heading = QStringLiteral("The printer it prints on"),
                          .link = printerLink(now, printer)});
    return view;
}

}  // namespace setup_sheet_detail

// The sheet of the printer, or of `job` on it when given (read again from the setup); `till` is
// the register the job's sheet was opened from.
inline SetupSheetView printerSheetView(const SetupSnapshot& now, const QString& printerId,
                                       const std::optional<PrintJob>& given, const std::optional<Register>& till,
                                       const SheetCheck& check, const QStringList& deviceAddresses)
{
    using namespace setup_sheet_detail;
    using Does = SheetAction::Does;
    const std::optional<PrinterDevice> printer = now.setup.printer(printerId);
    // A printer can still be found in the setup while marked removed, so both cases end in the
    // empty view.
    if (!printer || printer->removed)
        return {};
    // The given job may be older than the snapshot, so the stored one with the same id replaces
    // it. When none matches, the given copy is shown as it is.
    std::optional<PrintJob> job = given;
    if (given)
        for (const PrintJob& stored : now.setup.allJobs())
            if (stored.id == given->id)
                job = stored;
    if (job) {
        SetupSheetView view = jobSheet(now, *printer, *job);
        // Passed on to `choosePrinter` when the job is moved to another printer; it may be none.
        view.till = till;
        return view;
    }

    SetupSheetView view{.shown = true,
                        .kind = QStringLiteral("Printer"),
                        .title = printer->name,
                        .glyph = SetupSheetView::Glyph::print,
                        .printer = printer};
    QList<SheetJobRow> onIt;
    for (const PrintJob& each : now.setup.jobs()) {
        // A job may name several printers, and it is listed on the sheet of each.
        if (!each.printerIds.contains(printer->id))
            continue;
        SheetJobRow row{.job = each, .title = kindName(each.kind)};
        if (const auto heading = each.headingOn(&*printer))
            row.title += QStringLiteral(": ") + *heading;
        if (each.kind != PrintJobKind::label)
            row.reach = reachOf(now, each);
        onIt.append(row);
    }
    QList<SheetAction> offers;
    // Offered just while no listed job names this printer. With Front and Bar in use that makes
    // four buttons: receipts at Front, receipts at Bar, dockets and labels. The register's id in
    // the key keeps the receipts buttons apart, since `action` returns the first match.
    if (onIt.isEmpty()) {
        for (const Register& inUse : now.registersInUse())
            offers.append({.does = Does::useForReceipts,
                           .key = QStringLiteral("sheet-offer-receipts-") + inUse.id,
                           .text = QStringLiteral("Use it for receipts at ") + inUse.name,
                           .till = inUse});
        offers.append({.does = Does::useForDockets,
                       .key = QStringLiteral("sheet-offer-dockets"),
                       .text = QStringLiteral("Use it for dockets")});
        offers.append({.does = Does::useForLabels,
                       .key = QStringLiteral("sheet-offer-labels"),
                       .text = QStringLiteral("Use it for labels")});
    }
    view.sections.append(printerSection(now, *printer, offers, check, deviceAddresses));
    // The section stays when there are no jobs, with a note in place of the rows, so either the
    // notes or the jobs are filled and not both.
    view.sections.append({.key = QStringLiteral("prints"),
                          .heading = QStringLiteral("What it prints"),
                          .notes = onIt.isEmpty() ? QStringList{QStringLiteral("Nothing yet.")} : QStringList(),
                          .jobs = onIt});
    view.remove = SheetAction{.does = Does::removePrinter,
                              .key = QStringLiteral("sheet-remove"),
                              .text = QStringLiteral("Remove this printer")};
    return view;
}

// The register's card terminal sheet; `provider` names the terminal's provider as staff know it.
inline SetupSheetView terminalSheetView(const SetupSnapshot& now, const QString& registerId, const SheetCheck& check,
                                        const QString& provider)
{
    using namespace setup_sheet_detail;
    using Does = SheetAction::Does;
    const std::optional<Register> till = now.registerById(registerId);
    if (!till)
        return {};
    const SetupStatus status = checkingOr(check, now.terminalStatusOf(till->id));
    // Used for the title here, and carried in the view so the question before removal can name the
    // registers that keep the terminal.
    const QStringList sharing = now.sharingTerminal(*till);
    // Three cases in order: no tone is still asking, a pass gets its own sentence, and any other
    // tone shows the status's words, which hold the reason.
    const QString sentence = !status.tone ? QStringLiteral("Asking ") + provider + QStringLiteral(".")
                             : status.tone == StatusTone::pass
                                 ? provider + QStringLiteral(" says it can take a payment.")
                                 : status.words;
    // With Bar and Kiosk sharing Front's terminal, the title reads "Shared by Front and Bar,
    // Kiosk".
    SheetSection section{.key = QStringLiteral("terminal"),
                         .title = sharing.isEmpty()
                                      ? QStringLiteral("Used by ") + till->name
                                      : QStringLiteral("Shared by ") + till->name + QStringLiteral(" and ")
                                            + sharing.join(QStringLiteral(", ")),
                         .icon = SheetSection::Icon::creditCard,
                         .status = status,
                         .sentence = withMessage(sentence, check)};
    // Goes once the terminal passes, while the last check's message stays in the sentence. It is
    // filled here, as there is no find button to put first.
    if (status.tone != StatusTone::pass)
        section.actions.append(checkAgain(check, true));
    section.actions.append({.does = Does::terminalSettings,
                            .key = QStringLiteral("sheet-terminal-settings"),
                            .text = QStringLiteral("Change its settings")});
    section.actions.append({.does = Does::testRegister,
                            .key = QStringLiteral("sheet-test-register"),
                            .text = QStringLiteral("Test ") + till->name});
    // `printer` has to stay unset: the controller's check again asks the printer when there is
    // one, and the till's terminal otherwise.
    return {.shown = true,
            .kind = QStringLiteral("Card terminal"),
            .title = provider,
            .glyph = SetupSheetView::Glyph::creditCard,
            .sections = {section},
            .remove = SheetAction{.does = Does::removeTerminal,
                                  .key = QStringLiteral("sheet-remove"),
                                  .text = QStringLiteral("Remove this card terminal from ") + till->name},
            .till = till,
            .sharing = sharing};
}

}  // namespace brelvo
