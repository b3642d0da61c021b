/*
 * Builds the older printers page from the site and the moved flag, as plain values with no state
 * of its own. The card about the new screen is filled in even before the site is read; everything
 * else waits for it. Each row then combines the printer with its type, its address and a line on
 * what it prints.
 */
#include "features/print/services/printers/older_printers_view.h"

#include "features/print/services/printers/printers_controller.h"

namespace brelvo {

namespace {

// An empty category list means the printer takes all categories, not none. A label printer shows
// its size only when both sides are given and above zero; 50 by 30 gives "Labels: 50 x 30 mm", and
// a missing or zero side gives "size not set".
QString printsText(const Printer& printer, const std::optional<Site>& site)
{
    if (!printer.isLabel())
        return QStringLiteral("Prints: ")
               + (printer.categories.isEmpty() ? QStringLiteral("all categories")
                                               : printerCategoryNames(printer, site).join(QStringLiteral(", ")));
    const bool sized =
        printer.labelWidthMm && printer.labelHeightMm && *printer.labelWidthMm > 0 && *printer.labelHeightMm > 0;
    return QStringLiteral("Labels: ")
           + (sized ? labelMillimetres(printer.labelWidthMm) + QStringLiteral(" x ")
                          + labelMillimetres(printer.labelHeightMm) + QStringLiteral(" mm")
                    : QStringLiteral("size not set"));
}

}  // namespace

// The rest is lowered as well, so "RECEIPT" also becomes "Receipt".
QString printerTypeWord(const QString& type)
{
    return type.isEmpty() ? type : type.left(1).toUpper() + type.mid(1).toLower();
}

QString labelMillimetres(const std::optional<double>& mm)
{
    // This format drops trailing zeros: 50.0 reads "50" and 62.5 stays "62.5".
    return mm ? QString::number(*mm, 'g', 12) : QString();
}

OlderPrintersView olderPrintersView(const std::optional<Site>& site, bool moved)
{
    OlderPrintersView view;
    view.moved = moved;
    view.movedTitle = moved ? QStringLiteral("Printing now follows Registers and printers")
                            : QStringLiteral("Try Registers and printers");
    view.movedNote = moved
                         ? QStringLiteral("This list is kept to look back on. Changes here do not change what prints.")
                         : QStringLiteral("What each register prints, and where, on one page");
    // Without a site the view goes back with `prePrint` unset and no rows, and `empty` stays
    // false, so loading is not mistaken for an empty list.
    view.loading = !site;
    if (!site)
        return view;
    // A copy is sorted, so the site's own list keeps its order.
    QList<Printer> printers = site->printers;
    PrintersController::sortForDisplay(printers);
    view.empty = printers.isEmpty();
    view.prePrint = site->settings.docketsPrePrint;
    view.prePrintNote = *view.prePrint
                            ? QStringLiteral("Kitchen dockets print immediately when order is placed, before "
                                             "payment completes. Speeds up kitchen prep during card payment entry.")
                            : QStringLiteral("Kitchen dockets only print after successful payment confirmation.");
    for (const Printer& printer : printers)
        view.rows.append({.printer = printer,
                          .kind = printerTypeWord(printer.type) + QStringLiteral(", ") + printer.address,
                          .prints = printsText(printer, site)});
    return view;
}

}  // namespace brelvo
