/*
 * Builds PDFs of tickets on plain A4 pages or on label sheets, and a numbered test page for a
 * sheet. Each build paints one picture per distinct ticket, has layOut turn the repeated list into
 * boxes in millimetres, and hands both to placed, which alone converts to points and writes pages.
 * Boxes and pictures are matched by ticket id.
 */
#include "features/labels/services/label_pdfs.h"

#include "utils/pdf_writer.h"

#include <cmath>

namespace brelvo {

namespace {

constexpr double kA4MarginMm = 10;
constexpr double kCutLinePoints = 0.25;
constexpr double kTestBorderPoints = 0.5;
const QColor kCutLineGrey = QColor(158, 158, 158);

QRectF inPoints(const QRectF& mm)
{
    const double k = PdfWriter::pointsPerMm;
    return {mm.x() * k, mm.y() * k, mm.width() * k, mm.height() * k};
}

// The picture as large as fits in the box, centred.
QRectF fitted(const QImage& picture, const QRectF& box)
{
    // A picture without any size has no proportions to keep, so the box itself is returned.
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
        return box;
    QSizeF size(picture.width(), picture.height());
    // The side that fills up first sets the scale. A picture of 100 by 50 in a box of 200 by 200
    // becomes 200 by 100 and is moved down by 50.
    size.scale(box.size(), Qt::KeepAspectRatio);
    return {box.x() + (box.width() - size.width()) / 2, box.y() + (box.height() - size.height()) / 2, size.width(),
            size.height()};
}

// Places the pictures in their boxes, a page begun for each page a box needs.
QByteArray placed(const QList<PdfTicketBox>& boxes, const QHash<QString, QImage>& pictures, bool borders)
{
    PdfWriter pdf;
    pdf.setTitle(QStringLiteral("Labels"));
    // Each picture is added to the document once, and every box with that ticket id draws it
    // through the same image id.
    QHash<QString, PdfWriter::ImageId> images;
    for (auto it = pictures.constBegin(); it != pictures.constEnd(); ++it)
        images.insert(it.key(), pdf.addImage(it.value()));
    int pages = 0;
    for (const PdfTicketBox& box : boxes) {
        // Page numbers count from 0 and drawing goes to the page begun last, so the boxes must
        // come in ascending page order. A skipped number leaves a blank page.
        while (pages <= box.page) {
            pdf.beginPage(PdfWriter::a4);
            ++pages;
        }
        const QRectF target = inPoints(box.boxMm);
        pdf.drawImage(images.value(box.ticketId), fitted(pictures.value(box.ticketId), target));
        if (borders)
            pdf.strokeRect(target, kCutLinePoints, kCutLineGrey);
    }
    // With no boxes the document still gets one empty page.
    if (pages == 0)
        pdf.beginPage(PdfWriter::a4);
    return pdf.toPdf();
}

}  // namespace

QHash<QString, QImage> pdfPictures(LabelLayout layout, const PriceFormatter& priceFormatter, TicketSize size,
                                   const QList<ShelfTicket>& tickets)
{
    QHash<QString, QImage> pictures;
    // A repeated id is painted once, from the first ticket that carries it.
    for (const ShelfTicket& ticket : labelOutput::distinct(tickets)) {
        const QString price = priceFormatter ? priceFormatter(ticket.price) : QString();
        pictures.insert(ticket.id, ShelfTicketPainter(ticket, layout, price, size, labelOutput::pdfDotsPerMm,
                                                      labelOutput::pdfModuleDots)
                                       .toImage());
    }
    return pictures;
}

int ShelfTicketPdf::columns(TicketSize size)
{
    // Only whole tickets count: room for 2.7 widths gives 2 columns, and a ticket wider than the
    // content area gives 0.
    return int(std::floor(contentWidthMm / size.widthMm));
}
int ShelfTicketPdf::rows(TicketSize size)
{
    return int(std::floor(contentHeightMm / size.heightMm));
}

QList<PdfTicketBox> ShelfTicketPdf::layOut(TicketSize size, const QList<ShelfTicket>& listed)
{
    // Both divisors are raised to at least 1, since a ticket too large for the page would
    // otherwise cause a division by zero below.
    const int across = std::max(columns(size), 1);
    const int page = std::max(perPage(size), 1);
    QList<PdfTicketBox> boxes;
    for (qsizetype i = 0; i < listed.size(); ++i) {
        // With 2 across and 14 to a page, ticket 17 is number 3 on page 1, which puts it in column
        // 1 of row 1, all counted from 0.
        const int onPage = int(i % page);
        const QRectF box(kA4MarginMm + (onPage % across) * size.widthMm,
                         kA4MarginMm + (onPage / across) * size.heightMm, size.widthMm, size.heightMm);
        boxes.append({int(i / page), box, listed[i].id});
    }
    return boxes;
}

QList<PdfTicketBox> LabelSheetPdf::layOut(const LabelSheet& sheet, LabelNudge nudge, int startAt,
                                          const QList<ShelfTicket>& listed)
{
    const int n = sheet.slotCount();
    // The caller counts labels from 1. Values outside the sheet are clamped, so on a sheet of 65 a
    // start of 0 gives slot 0 and 99 gives slot 64.
    const int first = std::clamp(startAt - 1, 0, n - 1);
    QList<PdfTicketBox> boxes;
    for (qsizetype i = 0; i < listed.size(); ++i) {
        // The slot number runs on across sheets: position wraps it for the corner and the division
        // gives the page. Starting at label 64 of 65, the third ticket has slot 65, the first
        // label of page 1.
        const int slot = first + int(i);
        const QPointF corner = sheet.position(slot) + QPointF(nudge.rightMm, nudge.downMm);
        boxes.append({slot / n, QRectF(corner, QSizeF(sheet.widthMm, sheet.heightMm)), listed[i].id});
    }
    return boxes;
}

QCoro::Task<QByteArray> ShelfTicketPdf::build(int copies, LabelLayout layout, PriceFormatter priceFormatter,
                                              TicketSize size, QList<ShelfTicket> tickets)
{
    const QHash<QString, QImage> pictures = pdfPictures(layout, priceFormatter, size, tickets);
    // Plain paper has to be cut apart, so each box gets a grey outline; the label sheets are built
    // without one.
    co_return placed(layOut(size, labelOutput::copiesOf(tickets, copies)), pictures, true);
}

QCoro::Task<QByteArray> LabelSheetPdf::build(int copies, LabelLayout layout, LabelNudge nudge,
                                             PriceFormatter priceFormatter, LabelSheet sheet, int startAt,
                                             QList<ShelfTicket> tickets)
{
    // The pictures take the sheet's label size, so they have the proportions of the boxes they are
    // placed in.
    const QHash<QString, QImage> pictures = pdfPictures(layout, priceFormatter, sheet.size(), tickets);
    co_return placed(layOut(sheet, nudge, startAt, labelOutput::copiesOf(tickets, copies)), pictures, false);
}

QCoro::Task<QByteArray> LabelSheetPdf::testSheet(LabelNudge nudge, LabelSheet sheet)
{
    PdfWriter pdf;
    pdf.setTitle(sheet.label + QStringLiteral(" test sheet"));
    pdf.beginPage(PdfWriter::a4);
    const double fontSize = 12;
    for (int slot = 0; slot < sheet.slotCount(); ++slot) {
        // The corner is computed as in layOut, so the outlines show where labels printed with the
        // same nudge will land.
        const QPointF corner = sheet.position(slot) + QPointF(nudge.rightMm, nudge.downMm);
        const QRectF box = inPoints(QRectF(corner, QSizeF(sheet.widthMm, sheet.heightMm)));
        pdf.strokeRect(box, kTestBorderPoints);
        // Numbers start at 1, matching the starting label that layOut expects.
        const QString number = QString::number(slot + 1);
        const double textHeight = (PdfWriter::courierAscent - PdfWriter::courierDescent) * fontSize;
        pdf.drawText(QPointF(box.center().x() - PdfWriter::textWidth(number, fontSize) / 2,
                             box.center().y() + textHeight / 2),
                     number, PdfFont::courier, fontSize);
    }
    co_return pdf.toPdf();
}

}  // namespace brelvo
