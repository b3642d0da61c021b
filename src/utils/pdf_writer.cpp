#include "utils/pdf_writer.h"

#include "exceptions/app_exception.h"
#include "utils/pdf_font_metrics.h"
#include "utils/qr_code.h"
#include "utils/string_extensions.h"
#include "utils/windows_1252.h"

#include <QRawFont>
#include <QtEndian>

#include <cmath>

namespace brelvo {

// The embedded TrueType font, read at 1000 pixels to the em so advances come in thousandths.
class PdfFallbackFont {
public:
    explicit PdfFallbackFont(QByteArray file) : data(std::move(file)), raw(data, 1000) {}

    QByteArray data;
    QRawFont raw;
};

namespace {

const char* const kPdfFontNames[4] = {"Courier", "Courier-Bold", "Helvetica", "Helvetica-Bold"};
const char* const kPdfFontKeys[4] = {"F1", "F2", "F3", "F4"};
const char* const kFallbackKey = "F5";

int fontIndex(PdfFont font)
{
    switch (font) {
    case PdfFont::courier:
        return 0;
    case PdfFont::courierBold:
        return 1;
    case PdfFont::helvetica:
        return 2;
    case PdfFont::helveticaBold:
        return 3;
    }
    return 0;
}

double standardAdvance(unsigned char byte, int index)
{
    return index < 2 ? PdfWriter::courierAdvance : helveticaAdvance(byte, index == 3);
}

// A big-endian 16-bit number of a font table, 0 past its end.
int fontShort(const QByteArray& table, int offset)
{
    if (offset + 2 > table.size())
        return 0;
    return qFromBigEndian<qint16>(table.constData() + offset);
}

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

PdfWriter::PdfWriter() = default;
PdfWriter::~PdfWriter() = default;
PdfWriter::PdfWriter(PdfWriter&&) noexcept = default;
PdfWriter& PdfWriter::operator=(PdfWriter&&) noexcept = default;

void PdfWriter::setFallbackFont(const QByteArray& trueType)
{
    auto font = std::make_unique<PdfFallbackFont>(trueType);
    if (!font->raw.isValid() || font->raw.fontTable("head").size() < 54)
        throw AppException(QStringLiteral("The PDF's fallback font cannot be read"));
    m_fallback = std::move(font);
}

QList<PdfWriter::TextRun> PdfWriter::runs(const QString& text) const
{
    const QString shown = withoutControlCharacters(text).normalized(QString::NormalizationForm_C);
    if (!m_fallback)
        return {TextRun{.bytes = toWindows1252(shown)}};
    QList<TextRun> out;
    for (const uint ucs4 : shown.toUcs4()) {
        const auto code = char32_t(ucs4);
        const QString one = QString::fromUcs4(&code, 1);
        const bool onPage = inWindows1252(one) == one;
        quint32 glyph = 0;
        if (!onPage) {
            const QList<quint32> glyphs = m_fallback->raw.glyphIndexesForString(one);
            glyph = glyphs.size() == 1 ? glyphs.first() : 0;
        }
        const bool fallback = glyph != 0;
        if (out.isEmpty() || out.last().fallback != fallback)
            out.append(TextRun{.fallback = fallback});
        if (fallback) {
            out.last().glyphs.append(glyph);
            out.last().texts.append(one);
        } else {
            out.last().bytes += toWindows1252(one);
        }
    }
    return out;
}

double PdfWriter::textWidth(const QString& text, PdfFont font, double size) const
{
    const int index = fontIndex(font);
    double ems = 0;
    for (const TextRun& run : runs(text)) {
        if (run.fallback) {
            for (const QPointF advance : m_fallback->raw.advancesForGlyphIndexes(run.glyphs))
                ems += advance.x() / 1000.0;
        } else {
            for (const char byte : run.bytes)
                ems += standardAdvance(static_cast<unsigned char>(byte), index);
        }
    }
    return ems * size;
}

void PdfWriter::drawText(QPointF baseline, const QString& text, PdfFont font, double size, QColor colour,
                         double stretch)
{
    const QList<TextRun> parts = runs(text);
    QByteArray shown;
    const int index = fontIndex(font);
    for (const TextRun& run : parts) {
        if (run.fallback) {
            shown += '/' + QByteArray(kFallbackKey) + ' ' + pdfNumber(size) + " Tf\n<";
            for (qsizetype i = 0; i < run.glyphs.size(); ++i) {
                shown += QByteArray::number(run.glyphs[i], 16).rightJustified(4, '0').toUpper();
                m_fallbackGlyphs.emplace(run.glyphs[i], run.texts[i]);
            }
            shown += "> Tj\n";
        } else if (!run.bytes.isEmpty()) {
            m_usesFont[index] = true;
            shown += '/' + QByteArray(kPdfFontKeys[index]) + ' ' + pdfNumber(size) + " Tf\n" + pdfLiteral(run.bytes)
                     + " Tj\n";
        }
    }
    if (shown.isEmpty())
        return;
    add([=](QByteArray& content, double pageHeight) {
        content += "BT\n" + pdfColour(colour, "rg");
        if (stretch != 1)
            content += pdfNumber(100 * stretch) + " Tz\n";
        content += pdfPoint(baseline, pageHeight) + " Td\n" + shown + "ET\n";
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

void PdfWriter::drawLine(QPointF from, QPointF to, double lineWidth, QColor colour, PdfDash dash)
{
    add([=](QByteArray& content, double pageHeight) {
        content += "q\n" + pdfNumber(lineWidth) + " w\n" + pdfColour(colour, "RG");
        if (dash.on > 0 && dash.off > 0)
            content += '[' + pdfNumber(dash.on) + ' ' + pdfNumber(dash.off) + "] 0 d\n";
        content += pdfPoint(from, pageHeight) + " m\n" + pdfPoint(to, pageHeight) + " l\nS\nQ\n";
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
    for (int i = 0; i < 4; ++i)
        if (m_usesFont[i])
            fonts += '/' + QByteArray(kPdfFontKeys[i]) + ' '
                     + QByteArray::number(object("<< /Type /Font /Subtype /Type1 /BaseFont /"
                                                 + QByteArray(kPdfFontNames[i]) + " /Encoding /WinAnsiEncoding >>"))
                     + " 0 R ";

    if (!m_fallbackGlyphs.empty()) {
        // A composite font over the whole file, addressed by glyph id, with a map back to the
        // characters so text can be searched and copied.
        const QRawFont& raw = m_fallback->raw;
        const QByteArray head = raw.fontTable("head");
        const double unitsPerEm = double(qFromBigEndian<quint16>(head.constData() + 18));
        const auto fontUnits = [&](int value) { return pdfNumber(std::round(value * 1000.0 / unitsPerEm)); };
        QByteArray name = raw.familyName().toLatin1() + '-' + raw.styleName().toLatin1();
        name.replace(' ', "");
        const int file = object(stream("/Length1 " + QByteArray::number(m_fallback->data.size()), m_fallback->data));
        const int descriptor = object(
            "<< /Type /FontDescriptor /FontName /" + name + " /Flags 32 /FontBBox [" + fontUnits(fontShort(head, 36))
            + ' ' + fontUnits(fontShort(head, 38)) + ' ' + fontUnits(fontShort(head, 40)) + ' '
            + fontUnits(fontShort(head, 42)) + "] /ItalicAngle 0 /Ascent " + pdfNumber(std::round(raw.ascent()))
            + " /Descent " + pdfNumber(-std::round(raw.descent())) + " /CapHeight "
            + pdfNumber(std::round(raw.capHeight())) + " /StemV 80 /FontFile2 " + QByteArray::number(file) + " 0 R >>");
        QList<quint32> glyphs;
        for (const auto& [glyph, text] : m_fallbackGlyphs)
            glyphs.append(glyph);
        const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs);
        QByteArray widths;
        for (qsizetype i = 0; i < glyphs.size(); ++i)
            widths += QByteArray::number(glyphs[i]) + " [" + pdfNumber(std::round(advances[i].x())) + "] ";
        const int cidFont = object("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name
                                   + " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
                                     " /FontDescriptor "
                                   + QByteArray::number(descriptor) + " 0 R /W [" + widths.trimmed()
                                   + "] /CIDToGIDMap /Identity >>");
        QByteArray cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                          "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                          "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                          "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
        // At most 100 entries to a block.
        auto entry = m_fallbackGlyphs.begin();
        while (entry != m_fallbackGlyphs.end()) {
            QByteArray block;
            int count = 0;
            for (; entry != m_fallbackGlyphs.end() && count < 100; ++entry, ++count) {
                QByteArray utf16;
                for (const QChar unit : entry->second)
                    utf16 += QByteArray::number(unit.unicode(), 16).rightJustified(4, '0').toUpper();
                block += '<' + QByteArray::number(entry->first, 16).rightJustified(4, '0').toUpper() + "> <" + utf16
                         + ">\n";
            }
            cmap += QByteArray::number(count) + " beginbfchar\n" + block + "endbfchar\n";
        }
        cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
        const int toUnicode = object(stream(QByteArray(), cmap));
        const int type0 = object("<< /Type /Font /Subtype /Type0 /BaseFont /" + name
                                 + " /Encoding /Identity-H /DescendantFonts [" + QByteArray::number(cidFont)
                                 + " 0 R] /ToUnicode " + QByteArray::number(toUnicode) + " 0 R >>");
        fonts += '/' + QByteArray(kFallbackKey) + ' ' + QByteArray::number(type0) + " 0 R ";
    }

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
