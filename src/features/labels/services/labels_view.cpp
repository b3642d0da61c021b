/*
 * Works out where the tickets can be printed and what the screen shows for the chosen place.
 * labelTargetsOf() builds the list; labelsViewOf() picks an entry by key and derives the rest from
 * its kind. The order inside matters: the size decides whether the ticket is too wide, and both
 * decide the hint and whether "Print" is enabled. Nothing is kept between calls.
 */
#include "features/labels/services/labels_view.h"

#include "features/labels/services/label_outputs.h"
#include "features/labels/services/label_pdfs.h"

#include <QSet>

namespace brelvo {

namespace {

const QString kFitToPage = QStringLiteral("\"Fit to page\"");

// The key is made from the printer's id, not its name, so two printers with the same name stay
// separate choices.
LabelTarget printerTarget(LabelTarget::Kind kind, const PrinterDevice& printer)
{
    return {kind, QStringLiteral("printer:") + printer.id, printer.name, std::nullopt, printer};
}

// Expects the target, size and tooWide of the view to be set already, as the texts depend on them.
QString hintFor(const LabelsView& view)
{
    const QString name = view.target.printer ? view.target.printer->name : QString();
    switch (view.target.kind) {
    case LabelTarget::Kind::labelPrinter:
        // Tested first, because the text after it reads the size.
        if (!view.size)
            return QStringLiteral("Set the size of the labels in %1 first, under Sales, Setup, Printers.").arg(name);
        return QStringLiteral("%1 by %2 mm labels, as set for %3.")
            .arg(millimetreText(view.size->widthMm), millimetreText(view.size->heightMm), name);
    case LabelTarget::Kind::receipt:
        if (view.tooWide)
            return QStringLiteral("%1 prints up to %2 mm across. Make the ticket shorter, or print on A4.")
                .arg(name, millimetreText(ShelfTicketReceiptPrinter::printableWidthMm(*view.target.printer)));
        return QStringLiteral("One per cut. Trim any spare paper.");
    case LabelTarget::Kind::sheet:
        return QStringLiteral("Print at 100%, not %1, on %2 sheets. Try a test sheet on plain paper first.")
            .arg(kFitToPage, LabelSheet::of(*view.target.sheet).label);
    case LabelTarget::Kind::page:
        return QStringLiteral("Up to %1 on a page. Print at 100%, not %2, so each one comes out %3 mm tall. Cut "
                              "along the lines.")
            .arg(QString::number(ShelfTicketPdf::perPage(*view.size)), kFitToPage, millimetreText(view.size->heightMm));
    }
    return {};
}

}  // namespace

QList<LabelTarget> labelTargetsOf(const PrintSetup& setup)
{
    QList<LabelTarget> targets{{.kind = LabelTarget::Kind::page, .key = QStringLiteral("page"), .label = QStringLiteral("A4 page")}};
    for (const LabelSheet& sheet : LabelSheet::all()) {
        targets.append({.kind = LabelTarget::Kind::sheet,
                        .key = QStringLiteral("sheet:") + sheet.label,
                        .label = QStringLiteral("%1 (%2 to a sheet)").arg(sheet.label).arg(sheet.slotCount()),
                        .sheet = sheet.kind});
    }
    // Ids of the printers offered so far. They keep a printer that serves several jobs to one
    // entry, and one already listed as a label printer is not offered again for receipts.
    QSet<QString> listed;
    for (const PrintTarget& target : setup.labelTargets()) {
        // A printer without an address is left out and not marked as listed, so a later entry with
        // the same id can still be taken.
        if (target.printer.ip().isEmpty() || listed.contains(target.printer.id))
            continue;
        listed.insert(target.printer.id);
        targets.append(printerTarget(LabelTarget::Kind::labelPrinter, target.printer));
    }
    for (const PrintJob& job : setup.jobs()) {
        if (job.kind != PrintJobKind::receipt)
            continue;
        for (const PrinterDevice& printer : setup.printersOf(job)) {
            if (printer.ip().trimmed().isEmpty() || listed.contains(printer.id))
                continue;
            listed.insert(printer.id);
            targets.append(printerTarget(LabelTarget::Kind::receipt, printer));
        }
    }
    return targets;
}

LabelsView labelsViewOf(const QList<LabelTarget>& targets, const LabelsChoice& choice)
{
    const auto byKey = [&](const QString& key) {
        return std::find_if(targets.begin(), targets.end(), [&](const LabelTarget& t) { return t.key == key; });
    };
    // A key that is not in the list, such as that of a printer since removed, counts as no choice.
    // The first label printer is then taken, or the A4 page if there is none.
    auto selected = choice.key ? byKey(*choice.key) : targets.end();
    if (selected == targets.end()) {
        selected = std::find_if(targets.begin(), targets.end(),
                                [](const LabelTarget& t) { return t.kind == LabelTarget::Kind::labelPrinter; });
    }
    if (selected == targets.end())
        selected = byKey(QStringLiteral("page"));

    LabelsView view;
    // An empty list gives a default target of kind page, which needs neither sheet nor printer
    // below.
    view.target = selected != targets.end() ? *selected : LabelTarget{};
    const bool onPaper = view.target.kind == LabelTarget::Kind::page || view.target.kind == LabelTarget::Kind::sheet;
    const bool defaultsToTicket =
        view.target.kind == LabelTarget::Kind::page || view.target.kind == LabelTarget::Kind::receipt;
    // A layout the user chose wins for every target. Otherwise pages and receipts start with the
    // shelf ticket, sheets and label printers with the sticker.
    view.layout = choice.layout.value_or(defaultsToTicket ? LabelLayout::shelfTicket : LabelLayout::sticker);
    // Only these two kinds use the device's ticket size; sheets and label printers bring their
    // own, so there is nothing to type.
    view.sizeFields = defaultsToTicket;
    view.dotsPerMm = onPaper ? labelOutput::pdfDotsPerMm : labelOutput::printerDotsPerMm;
    view.moduleDots = onPaper ? labelOutput::pdfModuleDots : labelOutput::printerModuleDots;
    switch (view.target.kind) {
    case LabelTarget::Kind::page:
    case LabelTarget::Kind::receipt: view.size = choice.ticketSize; break;
    case LabelTarget::Kind::sheet: view.size = LabelSheet::of(*view.target.sheet).size(); break;
    case LabelTarget::Kind::labelPrinter: view.size = LabelPrinterOutput::sizeOf(*view.target.printer); break;
    }
    // A ticket exactly as wide as the printer can print still fits: with 72 mm printable, 72
    // passes and 73 is too wide.
    view.tooWide = view.target.kind == LabelTarget::Kind::receipt && view.size
                   && view.size->widthMm > ShelfTicketReceiptPrinter::printableWidthMm(*view.target.printer);
    // Comes after size and tooWide, which the hint reads.
    view.hint = hintFor(view);
    // The two states that the user has to fix mark the hint as a warning. A running print also
    // disables "Print", but without a warning.
    view.hintDanger = view.tooWide || !view.size;
    view.printText = view.target.printer ? QStringLiteral("Print on ") + view.target.printer->name
                                         : QStringLiteral("Share or print");
    view.canPrint = !choice.busy && !view.tooWide && view.size.has_value();
    return view;
}

QString ticketSizeRangeText()
{
    // The numbers come from the limits themselves, so the notice changes along with them.
    return QStringLiteral("A ticket can be %1 to %2 mm long and %3 to %4 mm tall.")
        .arg(millimetreText(TicketSize::minWidthMm), millimetreText(TicketSize::maxWidthMm),
             millimetreText(TicketSize::minHeightMm), millimetreText(TicketSize::maxHeightMm));
}

QString nudgeRangeText()
{
    return QStringLiteral("Move it by up to %1 mm either way.").arg(millimetreText(LabelNudge::limitMm));
}

QString sentText(int labels, const QString& printerName)
{
    // Only 1 takes the singular; 0 reads "Sent 0 labels".
    if (labels == 1)
        return QStringLiteral("Sent 1 label to ") + printerName;
    // The name goes in last, so a "%1" inside a printer's name is not taken for a place to fill.
    return QStringLiteral("Sent %1 labels to %2").arg(labels).arg(printerName);
}

}  // namespace brelvo
