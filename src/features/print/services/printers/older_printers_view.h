#pragma once

// What the older printers page shows, from the site and whether it moved over to the print
// setup: the card that points to the new screen, a ring until the site is read, the empty
// state, the docket setting and a row per printer of the site's older list, by name.

#include "features/settings/model/site.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace brelvo {

// What a printer's row is drawn from; a row whose look is unchanged keeps its status answer.
struct PrinterRowLook {
    Printer printer;
    QString kind;    // "Receipt, 192.168.1.50"
    QString prints;  // "Prints: all categories", "Labels: 50 x 30 mm"

    bool operator==(const PrinterRowLook&) const = default;
};

struct OlderPrintersView {
    QString movedTitle;
    QString movedNote;
    bool moved = false;
    bool loading = true;  // the site is not read yet
    bool empty = false;
    std::optional<bool> prePrint;  // once the site is read
    QString prePrintNote;
    QList<PrinterRowLook> rows;

    bool operator==(const OlderPrintersView&) const = default;
};

// "Receipt" for "receipt": a printer type as the page names it.
QString printerTypeWord(const QString& type);
// A label size as typed and shown, none for none.
QString labelMillimetres(const std::optional<double>& mm);

OlderPrintersView olderPrintersView(const std::optional<Site>& site, bool moved);

}  // namespace brelvo
