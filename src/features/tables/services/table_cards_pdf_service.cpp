/*
 * Draws the printable table cards, two across and two down on A4, each with the site's name and
 * logo, a QR code of the card's link and the table's name. `build` reads the logo, splits the
 * cards with `sheets` and hands each one its cell. `drawCard` breaks the texts with `cardLines`
 * before it draws, because the place of the QR code depends on the height of both text blocks.
 * Positions are in points, growing downwards.
 */
#include "features/tables/services/table_cards_pdf_service.h"

#include "core/order_qr_links.h"
#include "exceptions/app_exception.h"
#include "utils/pdf_writer.h"
#include "utils/qr_code.h"

#include <QImage>
#include <QStringList>

namespace brelvo {

namespace {

// Sizes below are written in millimetres and turned into points: 60 mm is about 170.
constexpr double kMm = PdfWriter::pointsPerMm;
// A quarter of the page; the column and row sums in `build` rely on it.
const QSizeF kCell{PdfWriter::a4.width() / 2, PdfWriter::a4.height() / 2};
constexpr double kInset = 14 * kMm;
const QSizeF kLogoBox{50 * kMm, 16 * kMm};
constexpr double kQrSide = 60 * kMm;
const QColor kGuideGrey{0xBD, 0xBD, 0xBD};
const QColor kSiteGrey{0x61, 0x61, 0x61};
constexpr double kCardLineHeight = 1.2;

// The text broken at spaces into at most `maxLines` lines of `width`; a word wider than a line
// is broken where it no longer fits, and what does not fit the last line ends in "...".
QStringList cardLines(const PdfWriter& writer, const QString& text, PdfFont font, double size, double width,
                    int maxLines)
{
    const auto fits = [&](const QString& line) { return writer.textWidth(line, font, size) <= width; };
    QStringList lines;
    QString line;
    // `simplified` turns line breaks and runs of spaces into single spaces, so splitting at spaces
    // is enough.
    for (QString word : text.simplified().split(u' ', Qt::SkipEmptyParts)) {
        const QString joined = line.isEmpty() ? word : line + u' ' + word;
        if (fits(joined)) {
            line = joined;
            continue;
        }
        if (!line.isEmpty())
            lines.append(line);
        // Takes off the longest piece that fits, at least one character a round, so the loop ends
        // even when a single character is too wide. With room for 10 equal letters, a word of 23
        // gives 10 and 10, and the last 3 start a line that the next word may join.
        while (!fits(word) && word.size() > 1) {
            qsizetype cut = word.size() - 1;
            while (cut > 1 && !fits(word.left(cut)))
                --cut;
            lines.append(word.left(cut));
            word = word.mid(cut);
        }
        line = word;
    }
    if (!line.isEmpty())
        lines.append(line);
    if (lines.size() <= maxLines)
        return lines;
    // Everything from the last allowed line on is joined, then shortened until it fits together
    // with the dots.
    QString last = lines.mid(maxLines - 1).join(u' ');
    lines = lines.mid(0, maxLines - 1);
    while (!last.isEmpty() && !fits(last + QStringLiteral("...")))
        last.chop(1);
    lines.append(last.trimmed() + QStringLiteral("..."));
    return lines;
}

// Centred lines from `top`; gives the height they took.
double drawCardLines(PdfWriter& writer, const QStringList& lines, PdfFont font, double size, const QColor& colour,
                 double left, double width, double top)
{
    double y = top;
    for (const QString& line : lines) {
        const double shown = writer.textWidth(line, font, size);
        // Helvetica's caps rise 0.72 of the size: the baseline sits so the line's box is even.
        writer.drawText(QPointF(left + (width - shown) / 2, y + size * 0.95), line, font, size, colour);
        // Lines of 12 points are 14.4 apart. `drawCard` reckons its block heights by the same
        // rule, so the two must change together.
        y += size * kCardLineHeight;
    }
    return y - top;
}

void drawCard(PdfWriter& writer, const TableCard& card, const QRectF& cell, const QString& siteName,
              const std::optional<PdfWriter::ImageId>& logo, const QSizeF& logoSize)
{
    const QRectF inner = cell.adjusted(kInset, kInset, -kInset, -kInset);
    // Measured first, so the QR code sits in the middle of the space the two blocks leave.
    const QString site = siteName.trimmed();
    // No site name gives no lines, and so takes no height.
    const QStringList siteLines =
        site.isEmpty() ? QStringList() : cardLines(writer, site, PdfFont::helvetica, 12, inner.width(), 2);
    const QStringList nameLines = cardLines(writer, card.name, PdfFont::helveticaBold, 26, inner.width(), 2);
    double topHeight = siteLines.size() * 12 * kCardLineHeight;
    // The whole box is reserved whatever the logo's shape, so the site name starts at the same
    // height on each card.
    if (logo)
        topHeight += kLogoBox.height() + 3 * kMm;
    // The name lines, a 2 mm space and the one line at size 14, in the order they are drawn below.
    // With a name of one line that is about 53.7 points.
    const double bottomHeight = nameLines.size() * 26 * kCardLineHeight + 2 * kMm + 14 * kCardLineHeight;

    double y = inner.top();
    if (logo) {
        // Fits the logo inside the box and centres it: 400 by 100 pixels become 50 by 12.5 mm. A
        // small picture is enlarged.
        const QSizeF fitted = logoSize.scaled(kLogoBox, Qt::KeepAspectRatio);
        const QRectF box(inner.left() + (inner.width() - kLogoBox.width()) / 2, y, kLogoBox.width(),
                         kLogoBox.height());
        writer.drawImage(*logo, QRectF(box.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted));
        y += kLogoBox.height() + 3 * kMm;
    }
    drawCardLines(writer, siteLines, PdfFont::helvetica, 12, kSiteGrey, inner.left(), inner.width(), y);

    // The fullest card, with a logo and two lines in both blocks, takes about 29 + 60 + 30 of the
    // 120.5 mm inside the insets. There is hardly room to enlarge any part; once the space is used
    // up the gap stays at 0.
    const double gap = std::max(0.0, (inner.height() - topHeight - kQrSide - bottomHeight) / 2);
    const QRectF qr(inner.left() + (inner.width() - kQrSide) / 2, inner.top() + topHeight + gap, kQrSide, kQrSide);
    writer.drawQrCode(QrCode::encode(card.link.toUtf8()), qr);

    // Set from the lower edge, so the closing line sits at the same height on each card and a
    // second name line grows upwards.
    double bottom = inner.bottom() - bottomHeight;
    bottom += drawCardLines(writer, nameLines, PdfFont::helveticaBold, 26, Qt::black, inner.left(), inner.width(), bottom);
    bottom += 2 * kMm;
    drawCardLines(writer, {QStringLiteral("Scan to order")}, PdfFont::helvetica, 14, Qt::black, inner.left(),
              inner.width(), bottom);
}

}  // namespace

QString TableCardsPdfService::fileName(const QString& siteName)
{
    // Tested after cleaning, as a name may leave nothing usable. `build` also takes the result as
    // the document's title.
    const QString safe = fileSafe(siteName);
    return safe.isEmpty() ? QStringLiteral("Table cards.pdf") : safe + QStringLiteral(" table cards.pdf");
}

QList<QList<TableCard>> TableCardsPdfService::sheets(const QList<TableCard>& cards)
{
    QList<QList<TableCard>> out;
    // `mid` stops at the end of the list, so the last page may hold fewer cards. No cards give no
    // pages.
    for (qsizetype i = 0; i < cards.size(); i += cardsPerPage)
        out.append(cards.mid(i, cardsPerPage));
    return out;
}

QByteArray TableCardsPdfService::build(const QList<TableCard>& cards, const QByteArray& font, const QString& siteName,
                                       const std::optional<QByteArray>& logo)
{
    PdfWriter writer;
    writer.setTitle(fileName(siteName));
    writer.setFallbackFont(font);
    std::optional<PdfWriter::ImageId> logoImage;
    QSizeF logoSize;
    // Read once, before the first page; the cards share the one image by its id.
    if (logo) {
        const QImage image = QImage::fromData(*logo);
        if (image.isNull())
            throw AppException(QStringLiteral("The logo is not a picture"));
        logoImage = writer.addImage(image);
        logoSize = image.size();
    }
    const QList<QList<TableCard>> pages = sheets(cards);
    // Comes after the logo, so with both at fault the logo is the one reported.
    if (pages.isEmpty())
        throw AppException(QStringLiteral("There are no tables to make cards for"));
    for (const QList<TableCard>& page : pages) {
        writer.beginPage(PdfWriter::a4);
        for (qsizetype i = 0; i < page.size(); ++i) {
            // Cards fill the page row by row: index 2 is column 0, row 1, the lower left.
            const int column = int(i % 2);
            const int row = int(i / 2);
            const QRectF cell(QPointF(column * kCell.width(), row * kCell.height()), kCell);
            // Only where cards touch: the middle cross of the page.
            const PdfDash dash{3, 3};
            // Left cards draw the upright line and upper cards the level one, so no shared edge is
            // drawn twice. A single card on a page still gets both of its cutting edges.
            if (column == 0)
                writer.drawLine(cell.topRight(), cell.bottomRight(), 0.5, kGuideGrey, dash);
            if (row == 0)
                writer.drawLine(cell.bottomLeft(), cell.bottomRight(), 0.5, kGuideGrey, dash);
            drawCard(writer, page[i], cell, siteName, logoImage, logoSize);
        }
    }
    return writer.toPdf();
}

}  // namespace brelvo
