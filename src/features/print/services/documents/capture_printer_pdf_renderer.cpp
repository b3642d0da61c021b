/*
 * Draws a captured document as one tall PDF page whose text keeps the printer's layout. Wrapping,
 * columns and alignment are worked out in whole printer dots and turned into points only for
 * drawing, while the font size and stretch make each Courier character as wide as its dots.
 * renderNow feeds the commands in order to a PdfReceiptFlow, which adds up the height used, and
 * then sets the page height from it. The two coroutines give back the result as bytes or save it
 * to a file.
 */
#include "features/print/services/documents/capture_printer_pdf_renderer.h"

#include "exceptions/app_exception.h"
#include "features/print/model/paper_fit.h"
#include "utils/pdf_writer.h"
#include "utils/qr_code.h"

#include <QSaveFile>

#include <cmath>

namespace brelvo {

namespace {

// A factor on the font size, unlike the gaps and sizes after it, which are in points.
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

// Gives the offset from the block's own start, in whole dots. The halving drops an odd dot: 121
// dots used of 384 leave 263, so a centred line starts at 131.
int pdfAlignedDots(PrintAlign align, int widthDots, int usedDots)
{
    switch (align) {
    case PrintAlign::left: return 0;
    case PrintAlign::center: return std::max(0, (widthDots - usedDots) / 2);
    case PrintAlign::right: return std::max(0, widthDots - usedDots);
    }
    return 0;
}

// The page as one flow from the top; `y` is where the next thing goes.
class PdfReceiptFlow {
public:
    PdfReceiptFlow(PdfWriter& writer, const PdfPaperMeasures& measures) : m_writer(writer), m_measures(measures) {}

    double y() const { return m_y; }
    void gap(double points) { m_y += points; }

    // Converts dots to points: 210.8 / 576, about 0.366, on 80 mm paper and 148.43 / 384, about
    // 0.387, on 58 mm.
    double pointsPerDot() const { return m_measures.contentWidth / m_measures.dotsAcross; }

    // Lines of text in the dots from `startDots` on, broken and placed as the printer places
    // them; gives the height they take.
    double textBlock(const QString& text, const PrintStyles& styles, int startDots, int widthDots, bool decorate)
    {
        const double dot = pointsPerDot();
        const double size = CapturePrinterPdfRenderer::fontSize(m_measures, styles);
        const double stretch = CapturePrinterPdfRenderer::stretch(styles);
        const double lineHeight = size * kPdfLineSpacing;
        // The line length comes from the printer's dots, not from the PDF font's measures, so
        // lines break by the paper's limits. Change this together with `usedDots` and `stretch`,
        // or the drawn text no longer matches the room reckoned for it.
        const QStringList lines = wrapWords(paperText(text), charsIn(widthDots, styles));
        double top = m_y;
        for (const QString& line : lines) {
            // Capped at the block, so the box and the underline stay inside it even when one
            // character is wider than a narrow column.
            const int usedDots = std::min(widthDots, int(line.size()) * charDots(styles));
            const double x =
                CapturePrinterPdfRenderer::margin + (startDots + pdfAlignedDots(styles.align, widthDots, usedDots)) * dot;
            const double lineWidth = usedDots * dot;
            const double baseline = top + (lineHeight - size) / 2 + (1 - PdfWriter::courierDescent) * size;
            QColor ink = Qt::black;
            // Filled before the text is drawn, or it would cover the text. The underline further
            // down reuses `ink`, so it shows white on the black box.
            if (decorate && styles.reverse && lineWidth > 0) {
                m_writer.fillRect(QRectF(x, top, lineWidth, lineHeight), Qt::black);
                ink = Qt::white;
            }
            m_writer.drawText(QPointF(x, baseline), line, pdfFontFor(styles), size, ink, stretch);
            if (decorate && styles.underline && lineWidth > 0) {
                const double thickness = PdfWriter::courierUnderlineThickness * size;
                m_writer.fillRect(QRectF(x, baseline + PdfWriter::courierUnderlinePosition * size - thickness / 2,
                                         lineWidth, thickness),
                                  ink);
            }
            top += lineHeight;
        }
        // Only the height is given back and `m_y` stays put, so that the columns of one row can
        // share a top.
        return top - m_y;
    }

    void text(const TextCommand& command)
    {
        m_y += textBlock(command.text, command.styles, 0, m_measures.dotsAcross, true);
        m_y += kPdfGapAfterLine * std::max(command.linesAfter, 0);
    }

    void row(const RowCommand& command)
    {
        // The measures don't carry the paper itself, so it is told from the dots: 576 means 80 mm,
        // and other counts are taken as 58 mm.
        const PrintPaper paper = m_measures.dotsAcross == paperDots(PrintPaper::mm80) ? PrintPaper::mm80 : PrintPaper::mm58;
        int before = 0;
        double height = 0;
        for (const PrintColumn& column : command.columns) {
            // Both helpers get the sum of the widths already placed, not a position in points:
            // columns of 5, 3, 2 and 2 are asked for with 0, 5, 8 and 10 before them. The tallest
            // column sets the row's height.
            height = std::max(height, textBlock(column.text, column.styles, columnStartDots(paper, before),
                                                columnDots(paper, before, column.width), false));
            before += column.width;
        }
        m_y += height;
    }

    void hr(const HrCommand& command)
    {
        PrintStyles centred;
        centred.align = PrintAlign::center;
        // Measured with the same style the rule is drawn in, so the cut line fits and does not
        // wrap. A `ch` of several characters may be cut inside its pattern.
        const int fits = charsIn(m_measures.dotsAcross, centred);
        const QString line = paperText(command.ch).repeated(m_measures.ruleChars).left(fits);
        m_y += textBlock(line, centred, 0, m_measures.dotsAcross, false);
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
        // Centred in the content: on 80 mm paper the code starts at 8 + (210.8 - 100) / 2 = 63.4
        // points.
        const double left = CapturePrinterPdfRenderer::margin + (m_measures.contentWidth - kPdfQrSize) / 2;
        m_writer.drawQrCode(QrCode::encode(command.data.toUtf8()), QRectF(left, m_y, kPdfQrSize, kPdfQrSize));
        m_y += kPdfQrSize + kPdfQrSpace;
    }

    void image(const ImageCommand& command)
    {
        // Skipped before `width` is used as a divisor, and without moving the flow.
        if (command.image.isNull() || command.image.width() <= 0)
            return;
        // One pixel is one dot: a picture 192 wide on 58 mm paper takes half of the 148.43 points.
        const double width = m_measures.contentWidth * command.image.width() / m_measures.dotsAcross;
        const double height = width * command.image.height() / command.image.width();
        const double left = CapturePrinterPdfRenderer::margin + (m_measures.contentWidth - width) / 2;
        m_writer.drawImage(command.image, QRectF(left, m_y, width, height));
        m_y += height;
    }

private:
    // Held by reference, so the writer and the measures must outlive the flow.
    PdfWriter& m_writer;
    const PdfPaperMeasures& m_measures;
    double m_y = CapturePrinterPdfRenderer::margin;
};

}  // namespace

PdfPaperMeasures CapturePrinterPdfRenderer::measuresFor(PrintPaper paper)
{
    // The page width is the paper's in points, at 72 to the inch, and the margin comes off both
    // sides: 226.8 leaves 210.8 for content.
    if (paper == PrintPaper::mm80)
        return {226.8, 226.8 - 2 * margin, 48, 576};
    return {164.43, 164.43 - 2 * margin, 32, 384};
}

double CapturePrinterPdfRenderer::fontSize(const PdfPaperMeasures& measures, const PrintStyles& styles)
{
    // Courier advances 0.6 of its size: a font A character of 12 dots, times the height.
    const double fontADots = 12;
    // On 80 mm paper 12 dots are about 4.39 points, and dividing by 0.6 gives a font size of about
    // 7.32. A style of height 2 doubles that to 14.64.
    const double unit = fontADots * measures.contentWidth / measures.dotsAcross / PdfWriter::courierAdvance;
    return unit * std::clamp(styles.height, 1, 8);
}

double CapturePrinterPdfRenderer::stretch(const PrintStyles& styles)
{
    // `upright` has the proportions that fontSize alone produces, so the ratio is the widening or
    // narrowing still needed. A font A style with equal height and width, from 1 to 8, gives
    // exactly 1.
    PrintStyles upright = styles;
    upright.width = std::clamp(styles.height, 1, 8);
    upright.font = PrintFont::a;
    return double(charDots(styles)) / charDots(upright);
}

QByteArray CapturePrinterPdfRenderer::renderNow(const CapturePrinter& printer)
{
    const PdfPaperMeasures measures = measuresFor(printer.paper());
    PdfWriter writer;
    writer.beginPage(QSizeF(measures.pageWidth, 2 * margin));
    PdfReceiptFlow flow(writer, measures);
    for (const PrintCommand& command : printer.commands()) {
        // A command of a kind not tested in this chain draws nothing and takes no height.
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
    // With no commands the flow is still at the top margin, and the page is just the two margins,
    // 16 points high.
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
    // The checks run in order and stop at the first failure. The target is replaced only by a
    // successful commit, so until then a file already at `path` keeps its content.
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size() || !file.commit())
        throw AppException(QStringLiteral("Could not save the PDF to %1: %2").arg(path, file.errorString()));
    co_return QFileInfo(path);
}

}  // namespace brelvo
