#pragma once

// What the labels screen offers and shows, as a pure function of the print setup and the
// screen's choices, so it is tested without widgets.

#include "features/labels/model/shelf_ticket.h"
#include "features/print/model/print_setup.h"

#include <QList>
#include <QString>

#include <optional>

namespace brelvo {

// One "Print on" choice.
struct LabelTarget {
    enum class Kind { page, sheet, labelPrinter, receipt };

    Kind kind = Kind::page;
    QString key;    // "page", "sheet:<label>" or "printer:<id>"
    QString label;  // as the drop-down shows it
    std::optional<LabelSheet::Kind> sheet;
    std::optional<PrinterDevice> printer;
};

// A4 page, the two sheets, the label printers, then the receipt printers not already listed.
QList<LabelTarget> labelTargetsOf(const PrintSetup& setup);

// The screen's view of its current choice.
struct LabelsView {
    LabelTarget target;
    LabelLayout layout = LabelLayout::shelfTicket;
    std::optional<TicketSize> size;  // none: a label printer without a label size
    bool sizeFields = false;         // "Length" and "Height" shown
    double dotsPerMm = 12;           // of the previews
    int moduleDots = 4;
    bool tooWide = false;
    QString hint;
    bool hintDanger = false;
    QString printText;
    bool canPrint = false;
};

struct LabelsChoice {
    std::optional<QString> key;         // the user's choice of target
    std::optional<LabelLayout> layout;  // the user's choice of layout
    TicketSize ticketSize;              // the device's shelf-ticket size
    bool busy = false;
};

LabelsView labelsViewOf(const QList<LabelTarget>& targets, const LabelsChoice& choice);

// "A ticket can be 50 to 190 mm long and 20 to 80 mm tall."
QString ticketSizeRangeText();
// "Move it by up to 5 mm either way."
QString nudgeRangeText();
// "Sent 1 label to …" or "Sent <n> labels to …".
QString sentText(int labels, const QString& printerName);

}  // namespace brelvo
