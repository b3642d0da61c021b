#include "utils/pdf_writer.h"

#include "exceptions/app_exception.h"
#include "utils/qr_code.h"
#include "utils/string_extensions.h"
#include "utils/windows_1252.h"

#include <cmath>

namespace brelvo {

namespace {

const char* const kPdfFontNames[2] = {"Courier", "Courier-Bold"};
const char* const kPdfFontKeys[2] = {"F1", "F2"};

// Up to four decimals without trailing zeros: 226.8 stays 226.8, whole points have no point.
QByteArray pdfNumber(double value)
{
    QByteArray text = QByteArray::number(value, 'f', 4);
    while (text.endsWith('0'))
        text.chop(1);
    if (text.endsWith('.'))
        text.chop(1);
    if (text == "-0" || text.isEmpty())
        text = "0";
    return text;
}

QByteArray pdfColour(const QColor& colour, const char* op)
{
    return pdfNumber(colour.redF()) + ' ' + pdfNumber(colour.greenF()) + ' ' + pdfNumber(colour.blueF()) + ' ' + op
           + '\n';
}

// A rectangle from top-left page coordinates to the PDF's bottom-left ones, as "x y w h".
QByteArray pdfRect(const QRectF& rect, double pageHeight)
{
    return pdfNumber(rect.x()) + ' ' + pdfNumber(pageHeight - rect.bottom()) + ' ' + pdfNumber(rect.width()) + ' '
           + pdfNumber(rect.height());
}

QByteArray pdfPoint(QPointF point, double pageHeight)
{
    return pdfNumber(point.x()) + ' ' + pdfNumber(pageHeight - point.y());
}

// A literal string: the delimiters escaped, anything outside printable ASCII as an octal escape.
QByteArray pdfLiteral(const QByteArray& bytes)
{
    QByteArray out = "(";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '(' || c == ')' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte >= 0x7F) {
            out += '\\';
            out += QByteArray::number(byte, 8).rightJustified(3, '0');
        } else {
            out += c;
        }
    }
    return out + ')';
}

// A text string of the document information: UTF-16BE with its byte-order mark, in hex.
QByteArray pdfTextString(const QString& text)
{
    QByteArray out = "<FEFF";
    for (const QChar ch : text)
        out += QByteArray::number(ch.unicode(), 16).rightJustified(4, '0').toUpper();
    return out + '>';
}

QByteArray pdfPrintable(const QString& text)
{
    return toWindows1252(withoutControlCharacters(text));
}

// zlib's stream, which is what FlateDecode reads: qCompress puts the length in front of it.
QByteArray pdfFlate(const QByteArray& data)
{
    return qCompress(data, 9).mid(4);
}

}  // namespace

PdfWriter::Page& PdfWriter::currentPage()
{
    if (m_pages.empty())
        throw AppException(QStringLiteral("The PDF has no page to draw on"));
    return m_pages.back();
}

void PdfWriter::add(Operation operation)
{
    currentPage().operations.push_back(std::move(operation));
}

void PdfWriter::beginPage(QSizeF size)
{
    m_pages.push_back(Page{size, {}});
}

void PdfWriter::setPageSize(QSizeF size)
{
    currentPage().size = size;
}

QSizeF PdfWriter::pageSize() const
{
    return m_pages.empty() ? QSizeF() : m_pages.back().size;
}

double PdfWriter::textWidth(const QString& text, double size)
{
    return double(pdfPrintable(text).size()) * courierAdvance * size;
}

void PdfWriter::drawText(QPointF baseline, const QString& text, PdfFont font, double size, QColor colour,
                         double stretch)
{
    const QByteArray bytes = pdfPrintable(text);
    if (bytes.isEmpty())
        return;
    const int index = font == PdfFont::courierBold ? 1 : 0;
    m_usesFont[index] = true;
    add([=](QByteArray& content, double pageHeight) {
        content += "BT\n" + pdfColour(colour, "rg") + '/' + kPdfFontKeys[index] + ' ' + pdfNumber(size) + " Tf\n";
        if (stretch != 1)
            content += pdfNumber(100 * stretch) + " Tz\n";
        content += pdfPoint(baseline, pageHeight) + " Td\n" + pdfLiteral(bytes) + " Tj\nET\n";
        // The scale is graphics state, kept past ET: later text is drawn unstretched again.
        if (stretch != 1)
            content += "100 Tz\n";
    });
}

void PdfWriter::fillRect(const QRectF& rect, QColor colour)
{
    fillRects({rect}, colour);
}

void PdfWriter::fillRects(const QList<QRectF>& rects, QColor colour)
{
    if (rects.isEmpty())
        return;
    add([=](QByteArray& content, double pageHeight) {
        content += pdfColour(colour, "rg");
        for (const QRectF& rect : rects)
            content += pdfRect(rect, pageHeight) + " re\n";
        content += "f\n";
    });
}

void PdfWriter::strokeRect(const QRectF& rect, double lineWidth, QColor colour)
{
    add([=](QByteArray& content, double pageHeight) {
        content +=
            "q\n" + pdfNumber(lineWidth) + " w\n" + pdfColour(colour, "RG") + pdfRect(rect, pageHeight) + " re\nS\nQ\n";
    });
}

void PdfWriter::drawLine(QPointF from, QPointF to, double lineWidth, QColor colour)
{
    add([=](QByteArray& content, double pageHeight) {
        content += "q\n" + pdfNumber(lineWidth) + " w\n" + pdfColour(colour, "RG") + pdfPoint(from, pageHeight) + " m\n"
                   + pdfPoint(to, pageHeight) + " l\nS\nQ\n";
    });
}

PdfWriter::ImageId PdfWriter::addImage(const QImage& image)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        throw AppException(QStringLiteral("The PDF cannot take an empty picture"));
    Image stored;
    stored.width = image.width();
    stored.height = image.height();
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    stored.gray = argb.allGray();
    bool opaque = true;
    stored.pixels.reserve(qsizetype(stored.width) * stored.height * (stored.gray ? 1 : 3));
    QByteArray alpha;
    alpha.reserve(qsizetype(stored.width) * stored.height);
    for (int y = 0; y < stored.height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < stored.width; ++x) {
            const QRgb pixel = line[x];
            if (stored.gray) {
                stored.pixels += char(qRed(pixel));
            } else {
                stored.pixels += char(qRed(pixel));
                stored.pixels += char(qGreen(pixel));
                stored.pixels += char(qBlue(pixel));
            }
            alpha += char(qAlpha(pixel));
            opaque = opaque && qAlpha(pixel) == 255;
        }
    }
    if (!opaque)
        stored.alpha = alpha;
    m_images.push_back(std::move(stored));
    return ImageId(m_images.size() - 1);
}

void PdfWriter::drawImage(ImageId image, const QRectF& target)
{
    if (image < 0 || image >= ImageId(m_images.size()))
        throw AppException(QStringLiteral("The PDF has no such picture"));
    add([=](QByteArray& content, double pageHeight) {
        content += "q\n" + pdfNumber(target.width()) + " 0 0 " + pdfNumber(target.height()) + ' '
                   + pdfPoint(target.bottomLeft(), pageHeight) + " cm\n/Im" + QByteArray::number(image + 1)
                   + " Do\nQ\n";
    });
}

void PdfWriter::drawQrCode(const QrCode& code, const QRectF& target, QColor colour)
{
    QList<QRectF> rects;
    rects.reserve(code.modules().size());
    for (const QRectF& module : code.modules())
        rects.append(QRectF(target.x() + module.x() * target.width(), target.y() + module.y() * target.height(),
                            module.width() * target.width(), module.height() * target.height()));
    fillRects(rects, colour);
}

QByteArray PdfWriter::toPdf() const
{
    if (m_pages.empty())
        throw AppException(QStringLiteral("The PDF has no pages"));

    QByteArray out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    QList<qsizetype> offsets;  // of object n at n - 1
    const auto object = [&](const QByteArray& body) {
        offsets.append(out.size());
        out += QByteArray::number(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
        return int(offsets.size());
    };
    const auto stream = [](QByteArray dictionary, const QByteArray& data) {
        const QByteArray packed = pdfFlate(data);
        return "<< " + dictionary + " /Filter /FlateDecode /Length " + QByteArray::number(packed.size())
               + " >>\nstream\n" + packed + "\nendstream";
    };

    // Object numbers are fixed in writing order: catalog 1, page tree 2, then fonts, pictures,
    // each page with its content after it, and the information last.
    object("<< /Type /Catalog /Pages 2 0 R >>");
    offsets.append(-1);  // the page tree, written once its kids are known

    QByteArray fonts;
    for (int i = 0; i < 2; ++i)
        if (m_usesFont[i])
            fonts += '/' + QByteArray(kPdfFontKeys[i]) + ' '
                     + QByteArray::number(object("<< /Type /Font /Subtype /Type1 /BaseFont /"
                                                 + QByteArray(kPdfFontNames[i]) + " /Encoding /WinAnsiEncoding >>"))
                     + " 0 R ";

    QByteArray images;
    for (std::size_t i = 0; i < m_images.size(); ++i) {
        const Image& image = m_images[i];
        const QByteArray size = "/Width " + QByteArray::number(image.width) + " /Height "
                                + QByteArray::number(image.height) + " /BitsPerComponent 8";
        QByteArray mask;
        if (!image.alpha.isEmpty())
            mask = " /SMask "
                   + QByteArray::number(object(
                       stream("/Type /XObject /Subtype /Image " + size + " /ColorSpace /DeviceGray", image.alpha)))
                   + " 0 R";
        const int number = object(stream("/Type /XObject /Subtype /Image " + size + " /ColorSpace "
                                             + (image.gray ? "/DeviceGray" : "/DeviceRGB") + mask,
                                         image.pixels));
        images += "/Im" + QByteArray::number(qsizetype(i) + 1) + ' ' + QByteArray::number(number) + " 0 R ";
    }

    QByteArray resources = "<< /ProcSet [/PDF /Text /ImageB /ImageC]";
    if (!fonts.isEmpty())
        resources += " /Font << " + fonts + ">>";
    if (!images.isEmpty())
        resources += " /XObject << " + images + ">>";
    resources += " >>";

    QByteArray kids;
    for (const Page& page : m_pages) {
        QByteArray content;
        for (const Operation& operation : page.operations)
            operation(content, page.size.height());
        const int contentNumber = object(stream(QByteArray(), content));
        const int pageNumber = object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + pdfNumber(page.size.width())
                                      + ' ' + pdfNumber(page.size.height()) + "] /Resources " + resources
                                      + " /Contents " + QByteArray::number(contentNumber) + " 0 R >>");
        kids += QByteArray::number(pageNumber) + " 0 R ";
    }

    QByteArray information = "<< /Producer " + pdfTextString(QStringLiteral("Brelvo"));
    if (!m_title.isEmpty())
        information += " /Title " + pdfTextString(m_title);
    const int informationNumber = object(information + " >>");

    offsets[1] = out.size();
    out += "2 0 obj\n<< /Type /Pages /Kids [" + kids.trimmed() + "] /Count " + QByteArray::number(m_pages.size())
           + " >>\nendobj\n";

    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(offsets.size() + 1) + " /Root 1 0 R /Info "
           + QByteArray::number(informationNumber) + " 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

}  // namespace brelvo
