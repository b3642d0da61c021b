/*
 * Draws a captured print document onto a single PDF page, from the top down. renderNow walks the
 * captured commands in order and hands each to a PdfReceiptFlow, which draws through the shared
 * PdfWriter and moves its vertical position on by the height used. The page height is known only
 * when the last command has been drawn, so the page opens with a provisional size and gets its
 * real one at the end. The two coroutines wrap renderNow, one giving back the bytes and the other
 * writing them to disk.
 */
#include "features/print/services/capture_printer_pdf_renderer.h"

#include "exceptions/app_exception.h"
#include "utils/pdf_writer.h"
#include "utils/qr_code.h"

#include <QSaveFile>

#include <cmath>

namespace brelvo {

namespace {

// The line spacing is a multiple of the font size, so text of size 10 takes lines of 12 points.
// The other values are points.
constexpr double kPdfLineSpacing = 1.2;
constexpr double kPdfGapAfterLine = 3;
constexpr double kPdfFeedGap = 8;
constexpr double kPdfEmptyLineGap = 14;
constexpr double kPdfCutSpace = 6;
constexpr double kPdfQrSize = 100;
constexpr double kPdfQrSpace = 6;

PdfFont pdfFontFor(const PrintStyles& styles)
{
    return styles.bold ? PdfFont::courierBold : PdfFont::courier;
}

// Lines that fit `chars` characters, broken at the last blank that fits where there is one;
// line feeds always break.
QStringList pdfWrapped(const QString& text, int chars)
{
    // At least one character per line: with zero, the hard break below would take nothing off
    // `rest` and the loop would not end.
    chars = std::max(chars, 1);
    QStringList lines;
    for (QString rest : text.split(QLatin1Char('\n'))) {
        while (rest.size() > chars) {
            // The search begins at index `chars`, one past the last character that fits, so a word
            // ending exactly at the edge stays whole. "total due now" at 9 characters finds the
            // blank at index 9 and gives "total due" and "now". A blank at index 0 does not count,
            // as breaking there would give an empty line.
            const qsizetype blank = rest.lastIndexOf(QLatin1Char(' '), chars);
            if (blank > 0) {
                lines.append(rest.left(blank));
                rest = rest.mid(blank + 1);
            } else {
                lines.append(rest.left(chars));
                rest = rest.mid(chars);
            }
        }
        // Added even when empty, so a blank line in the text, or an empty text, still takes up one
        // line of height.
        lines.append(rest);
    }
    return lines;
}

double pdfAlignedX(PrintAlign align, double left, double width, double textWidth)
{
    switch (align) {
    case PrintAlign::left: return left;
    case PrintAlign::center: return left + (width - textWidth) / 2;
    case PrintAlign::right: return left + width - textWidth;
    }
    return left;
}

// The page as one flow from the top; `y` is where the next thing goes.
class PdfReceiptFlow {
public:
    PdfReceiptFlow(PdfWriter& writer, const PdfPaperMeasures& measures) : m_writer(writer), m_measures(measures) {}

    double y() const { return m_y; }
    void gap(double points) { m_y += points; }

    // Lines of text in one column; gives the height they take.
    double textBlock(const QString& text, const PrintStyles& styles, double left, double width, bool decorate)
    {
        const double size = CapturePrinterPdfRenderer::fontSize(styles);
        const double lineHeight = size * kPdfLineSpacing;
        // Courier's characters are all equally wide, so one division gives the characters per
        // line. The tiny addition keeps a quotient that should be whole, but came out a hair below
        // it, from losing a character to the rounding down.
        const QStringList lines = pdfWrapped(text, int(std::floor(width / (PdfWriter::courierAdvance * size) + 1e-9)));
        double top = m_y;
        for (const QString& line : lines) {
            const double lineWidth = PdfWriter::textWidth(line, size);
            const double x = pdfAlignedX(styles.align, left, width, lineWidth);
            // Half of the extra line spacing goes above the text, and the baseline then lies one
            // font size, less the descent, further down. At size 10 the line is 12 high, with 1
            // point above.
            const double baseline = top + (lineHeight - size) / 2 + (1 - PdfWriter::courierDescent) * size;
            QColor ink = Qt::black;
            // The black box goes down before the text, since later drawing covers earlier. Empty
            // lines get no box, and an underline on reversed text is drawn in the same white ink.
            if (decorate && styles.reverse && lineWidth > 0) {
                m_writer.fillRect(QRectF(x, top, lineWidth, lineHeight), Qt::black);
                ink = Qt::white;
            }
            m_writer.drawText(QPointF(x, baseline), line, pdfFontFor(styles), size, ink);
            if (decorate && styles.underline && lineWidth > 0) {
                const double thickness = PdfWriter::courierUnderlineThickness * size;
                m_writer.fillRect(QRectF(x, baseline + PdfWriter::courierUnderlinePosition * size - thickness / 2,
                                         lineWidth, thickness),
                                  ink);
            }
            top += lineHeight;
        }
        // Gives the height without moving `m_y`: a row calls this once per column and needs each
        // to start at the same top.
        return top - m_y;
    }

    void text(const TextCommand& command)
    {
        m_y +=
            textBlock(command.text, command.styles, CapturePrinterPdfRenderer::margin, m_measures.contentWidth, true);
        m_y += kPdfGapAfterLine * std::max(command.linesAfter, 0);
    }

    void row(const RowCommand& command)
    {
        double left = CapturePrinterPdfRenderer::margin;
        double height = 0;
        for (const PrintColumn& column : command.columns) {
            // Column widths are twelfths of the content width: a column of 3 on 200 points gets
            // 50. The row is as high as its tallest column, and `false` leaves out reverse and
            // underline.
            const double width = m_measures.contentWidth * column.width / 12.0;
            height = std::max(height, textBlock(column.text, column.styles, left, width, false));
            left += width;
        }
        m_y += height;
    }

    void hr(const HrCommand& command)
    {
        const PrintStyles rule;
        const double size = CapturePrinterPdfRenderer::fontSize(rule);
        const int fits = int(std::floor(m_measures.contentWidth / (PdfWriter::courierAdvance * size)));
        // Cut to what fits on one line, as a longer rule would wrap onto a second. With 200 points
        // at 6 per character, 33 of 48 characters remain.
        const QString line = command.ch.repeated(m_measures.ruleChars).left(fits);
        PrintStyles centred;
        centred.align = PrintAlign::center;
        m_y += textBlock(line, centred, CapturePrinterPdfRenderer::margin, m_measures.contentWidth, false);
        m_y += kPdfGapAfterLine * std::max(command.linesAfter, 0);
    }

    void cut()
    {
        m_y += kPdfCutSpace;
        m_writer.fillRect(QRectF(CapturePrinterPdfRenderer::margin, m_y, m_measures.contentWidth, 1), Qt::black);
        m_y += 1 + kPdfCutSpace;
    }

    void qrCode(const QRCodeCommand& command)
    {
        m_y += kPdfQrSpace;
        const double left = CapturePrinterPdfRenderer::margin + (m_measures.contentWidth - kPdfQrSize) / 2;
        m_writer.drawQrCode(QrCode::encode(command.data.toUtf8()), QRectF(left, m_y, kPdfQrSize, kPdfQrSize));
        m_y += kPdfQrSize + kPdfQrSpace;
    }

    void image(const ImageCommand& command)
    {
        // An image without width is passed over before the division by its width below, and takes
        // no height.
        if (command.image.isNull() || command.image.width() <= 0)
            return;
        // Image pixels count as printer dots, so a picture of half the paper's dots takes half the
        // content width. The height follows in proportion.
        const double width = m_measures.contentWidth * command.image.width() / m_measures.dotsAcross;
        const double height = width * command.image.height() / command.image.width();
        const double left = CapturePrinterPdfRenderer::margin + (m_measures.contentWidth - width) / 2;
        m_writer.drawImage(command.image, QRectF(left, m_y, width, height));
        m_y += height;
    }

private:
    // Both references are kept for the flow's lifetime, so renderNow declares the writer and the
    // measures before the flow.
    PdfWriter& m_writer;
    const PdfPaperMeasures& m_measures;
    double m_y = CapturePrinterPdfRenderer::margin;
};

}  // namespace

PdfPaperMeasures CapturePrinterPdfRenderer::measuresFor(PrintPaper paper)
{
    if (paper == PrintPaper::mm80)
        return {226.8, 226.8 - 2 * margin, 48, 576};
    return {164.43, 164.43 - 2 * margin, 32, 384};
}

double CapturePrinterPdfRenderer::fontSize(const PrintStyles& styles)
{
    // The larger of height and width picks the multiplier, so height 1 with width 2 gives 16
    // points in both directions. Sizes outside 1 to 8 fall back to 10 points and don't index the
    // table.
    static constexpr double multipliers[8] = {1, 1.6, 2.2, 2.8, 3.4, 4, 4.6, 5.2};
    const int larger = std::max(styles.height, styles.width);
    return 10 * (larger >= 1 && larger <= 8 ? multipliers[larger - 1] : 1);
}

QByteArray CapturePrinterPdfRenderer::renderNow(const CapturePrinter& printer)
{
    const PdfPaperMeasures measures = measuresFor(printer.paper());
    PdfWriter writer;
    writer.beginPage(QSizeF(measures.pageWidth, 2 * margin));
    PdfReceiptFlow flow(writer, measures);
    for (const PrintCommand& command : printer.commands()) {
        if (const auto* text = std::get_if<TextCommand>(&command))
            flow.text(*text);
        else if (const auto* row = std::get_if<RowCommand>(&command))
            flow.row(*row);
        else if (const auto* hr = std::get_if<HrCommand>(&command))
            flow.hr(*hr);
        else if (const auto* feed = std::get_if<FeedCommand>(&command))
            flow.gap(kPdfFeedGap * std::max(feed->lines, 0));
        else if (const auto* empty = std::get_if<EmptyLinesCommand>(&command))
            flow.gap(kPdfEmptyLineGap * std::max(empty->lines, 0));
        else if (std::holds_alternative<CutCommand>(command))
            flow.cut();
        else if (const auto* qr = std::get_if<QRCodeCommand>(&command))
            flow.qrCode(*qr);
        else if (const auto* image = std::get_if<ImageCommand>(&command))
            flow.image(*image);
    }
    // The flow ends where the next thing would go, so one more margin closes the page at the
    // bottom.
    writer.setPageSize(QSizeF(measures.pageWidth, flow.y() + margin));
    return writer.toPdf();
}

QCoro::Task<QByteArray> CapturePrinterPdfRenderer::render(const CapturePrinter& printer) const
{
    QByteArray pdf = renderNow(printer);
    co_return pdf;
}

QCoro::Task<QFileInfo> CapturePrinterPdfRenderer::saveToFile(const CapturePrinter& printer, QString path) const
{
    const QByteArray pdf = renderNow(printer);
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed or
    // short write leaves an existing file at `path` as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size() || !file.commit())
        throw AppException(QStringLiteral("Could not save the PDF to %1: %2").arg(path, file.errorString()));
    co_return QFileInfo(path);
}

}  // namespace brelvo
