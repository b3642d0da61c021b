#pragma once

// Tickets on A4: a page of tickets in a grid with cut lines, and a sheet of self-adhesive labels
// with its test sheet. Positions are millimetres from the page's top-left corner.

#include "features/labels/services/label_outputs.h"

#include <QRectF>

namespace brelvo {

// Where one listed ticket goes.
struct PdfTicketBox {
    int page = 0;
    QRectF boxMm;
    QString ticketId;

    bool operator==(const PdfTicketBox&) const = default;
};

class ShelfTicketPdf {
public:
    // Inside the 10 mm margins of an A4 page: 190 × 277 mm.
    static constexpr double contentWidthMm = 190;
    static constexpr double contentHeightMm = 277;

    static int columns(TicketSize size);
    static int rows(TicketSize size);
    static int perPage(TicketSize size) { return columns(size) * rows(size); }
    // Left to right, then down, without gaps, page after page.
    static QList<PdfTicketBox> layOut(TicketSize size, const QList<ShelfTicket>& listed);
    // The document "Labels": each ticket `copies` times, in a grey-bordered box of its size.
    static QCoro::Task<QByteArray> build(int copies, LabelLayout layout, PriceFormatter priceFormatter, TicketSize size,
                                         QList<ShelfTicket> tickets);
};

class LabelSheetPdf {
public:
    // From slot `startAt` (counted from 1, clamped to the sheet), pages added as needed, each
    // box moved by the nudge.
    static QList<PdfTicketBox> layOut(const LabelSheet& sheet, LabelNudge nudge, int startAt,
                                      const QList<ShelfTicket>& listed);
    // The document "Labels" on pages without margins, no borders.
    static QCoro::Task<QByteArray> build(int copies, LabelLayout layout, LabelNudge nudge,
                                         PriceFormatter priceFormatter, LabelSheet sheet, int startAt,
                                         QList<ShelfTicket> tickets);
    // Every slot outlined and numbered from 1, to try the nudge on plain paper.
    static QCoro::Task<QByteArray> testSheet(LabelNudge nudge, LabelSheet sheet);
};

// Each distinct ticket painted once for a PDF, at 12 dots per millimetre, by ticket id.
QHash<QString, QImage> pdfPictures(LabelLayout layout, const PriceFormatter& priceFormatter, TicketSize size,
                                   const QList<ShelfTicket>& tickets);

}  // namespace brelvo
