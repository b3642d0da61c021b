/*
 * Builds ESC/POS commands as byte arrays and sends nothing itself; the paper width is its only
 * state. The bytes of initialize() must reach the printer first, since text relies on its code
 * table and columns on its motion unit. text() and row() set the styles they need and end by
 * restoring the defaults, while QR codes and images return to left alignment, so operations can
 * follow one another in any order.
 */
#include "features/print/services/printers/esc_pos_encoder.h"

#include "features/print/model/paper_fit.h"
#include "utils/windows_1252.h"

#include <algorithm>

namespace brelvo {

namespace {

constexpr char kEscByte = 0x1B;
constexpr char kGsByte = 0x1D;
constexpr char kLfByte = 0x0A;
constexpr int kDotsPerInch = 203;

// Each value is cut to one byte, so callers split larger numbers into low and high byte first.
QByteArray escBytes(std::initializer_list<int> values)
{
    QByteArray out;
    out.reserve(static_cast<qsizetype>(values.size()));
    for (int value : values)
        out.append(static_cast<char>(value));
    return out;
}

// The enumerator's number is the command's argument, so PrintAlign must keep the values ESC a
// expects: 0 left, 1 centre, 2 right.
QByteArray escAlign(PrintAlign align)
{
    return escBytes({kEscByte, 'a', static_cast<int>(align)});
}

// GS ! can enlarge a character 1 to 8 times; a size outside that would spill into other bits of
// its argument.
int clampCharSize(int size)
{
    return std::clamp(size, 1, 8);
}

// The text's printed lines, each in the code page, wrapped at words to `fit` characters.
QList<QByteArray> escWrappedLines(const QString& text, int fit)
{
    QList<QByteArray> lines;
    for (const QString& line : wrapWords(paperText(text), fit))
        lines.append(toWindows1252(line));
    return lines;
}

// Counted from the start of the line, low byte first: 300 dots go out as 44 and 1.
QByteArray escAbsolutePosition(int dots)
{
    return escBytes({kEscByte, '$', dots & 0xFF, (dots >> 8) & 0xFF});
}

}  // namespace

QByteArray EscPosEncoder::encode(const QString& text)
{
    return toWindows1252(paperText(text));
}

// Writes every attribute, the ones switched off too, so nothing carries over from earlier text.
QByteArray EscPosEncoder::styles(const PrintStyles& styles)
{
    QByteArray out;
    out += escBytes({kEscByte, 'E', styles.bold ? 1 : 0});
    out += escBytes({kEscByte, '-', styles.underline ? 1 : 0});
    out += escBytes({kGsByte, 'B', styles.reverse ? 1 : 0});
    out += escAlign(styles.align);
    // Width goes in the high four bits and height in the low four, each less one: width 2 and
    // height 3 give 0x12.
    out += escBytes({kGsByte, '!', ((clampCharSize(styles.width) - 1) << 4) | (clampCharSize(styles.height) - 1)});
    out += escBytes({kEscByte, 'M', styles.font == PrintFont::b ? 1 : 0});
    return out;
}

// ESC @ resets the printer, so it has to come before the settings. Code table 16 is WPC1252, the
// one toWindows1252() writes for.
QByteArray EscPosEncoder::initialize() const
{
    // Positions are computed in dots: the motion unit is set to one dot of a 203 dpi head, as
    // printers differ in the unit they start with.
    return escBytes({kEscByte, '@', kEscByte, 't', 16, kEscByte, 'M', 0, kGsByte, 'P', kDotsPerInch, kDotsPerInch});
}

QByteArray EscPosEncoder::text(const QString& text, const PrintStyles& style, int linesAfter) const
{
    QByteArray out = styles(style);
    for (const QByteArray& line : escWrappedLines(text, charsIn(lineDots(), style)))
        out += line + kLfByte;
    // Restored before the blank lines, so these are fed in the default styles.
    out += styles({});
    out += emptyLines(linesAfter);
    return out;
}

// Wraps each column by itself, then prints line by line across the columns. The widths are checked
// before any byte is built, so a bad row prints nothing.
QByteArray EscPosEncoder::row(const QList<PrintColumn>& columns) const
{
    int total = 0;
    for (const PrintColumn& column : columns) {
        // The sum alone would let 14 and -2 pass as 12.
        if (column.width < 1 || column.width > 12)
            throw PrintRowException(QStringLiteral("Total columns width must be equal to 12"));
        total += column.width;
    }
    if (total != 12)
        throw PrintRowException(QStringLiteral("Total columns width must be equal to 12"));

    struct Placed {
        int startDots;
        int widthDots;
        int charWidth;
        PrintStyles styles;
        QList<QByteArray> lines;
    };
    QList<Placed> placed;
    // The widths of the columns already placed: for 6, 3 and 3 the starts are 0, 6 and 9.
    int twelfths = 0;
    qsizetype height = 0;
    for (const PrintColumn& column : columns) {
        const int start = columnStartDots(m_paper, twelfths);
        const int width = columnDots(m_paper, twelfths, column.width);
        twelfths += column.width;
        // A character wider than its column still prints, one to a line.
        placed.append({start, width, brelvo::charDots(column.styles), column.styles,
                       escWrappedLines(column.text, charsIn(width, column.styles))});
        height = std::max(height, placed.last().lines.size());
    }

    // Justification would shift the whole printed line, so it is left before any column is
    // positioned.
    QByteArray out = escAlign(PrintAlign::left);
    for (qsizetype line = 0; line < height; ++line) {
        for (const Placed& column : placed) {
            // A column that has run out of lines needs no blanks, as the next one has its own
            // absolute position.
            if (line >= column.lines.size() || column.lines[line].isEmpty())
                continue;
            const QByteArray& piece = column.lines[line];
            // The code page has one byte a character, so size() counts characters. In a column of
            // 144 dots, 5 characters of 12 use 60: centred they start 42 dots in, right-aligned
            // 84. The limit keeps the offset from going negative when a character is wider than
            // its column.
            const int used = std::min(column.widthDots, static_cast<int>(piece.size()) * column.charWidth);
            int offset = 0;
            if (column.styles.align == PrintAlign::center)
                offset = (column.widthDots - used) / 2;
            else if (column.styles.align == PrintAlign::right)
                offset = column.widthDots - used;
            PrintStyles style = column.styles;
            style.align = PrintAlign::left;  // placed by position, not by justification
            out += escAbsolutePosition(column.startDots + offset);
            out += styles(style);
            out += piece;
        }
        // One line feed prints the pieces of all columns together.
        out += kLfByte;
    }
    out += styles({});
    return out;
}

QByteArray EscPosEncoder::hr(const QString& ch, int linesAfter) const
{
    return text(ch.repeated(brelvo::maxCharsPerLine(m_paper)), {}, linesAfter);
}

// The count is a single byte: 256 would go out as 0, so a number outside 0 to 255 gives no bytes
// at all.
QByteArray EscPosEncoder::feed(int lines) const
{
    if (lines < 0 || lines > 255)
        return {};
    return escBytes({kEscByte, 'd', lines});
}

QByteArray EscPosEncoder::emptyLines(int lines) const
{
    return QByteArray(std::max(0, lines), kLfByte);
}

// The blade sits past the print head, so the paper is fed five lines first; otherwise the cut
// would go through the last lines.
QByteArray EscPosEncoder::cut() const
{
    return emptyLines(5) + escBytes({kGsByte, 'V', 0});
}

QByteArray EscPosEncoder::qrcode(const QString& data) const
{
    const QByteArray payload = data.toUtf8();
    // The length also counts the three bytes 49, 80 and 48 ahead of the data: a payload of 300
    // bytes gives 303, sent as 47 and 1.
    const int stored = static_cast<int>(payload.size()) + 3;
    QByteArray out = escAlign(PrintAlign::center);
    out += escBytes({kGsByte, '(', 'k', 4, 0, 49, 65, 50, 0});  // model 2
    out += escBytes({kGsByte, '(', 'k', 3, 0, 49, 67, 4});      // module size 4
    out += escBytes({kGsByte, '(', 'k', 3, 0, 49, 69, 48});     // error correction L
    out += escBytes({kGsByte, '(', 'k', stored & 0xFF, (stored >> 8) & 0xFF, 49, 80, 48});
    out += payload;
    out += escBytes({kGsByte, '(', 'k', 3, 0, 49, 81, 48});  // print
    out += escAlign(PrintAlign::left);
    return out;
}

QByteArray EscPosEncoder::imageRaster(const QImage& image, PrintAlign align) const
{
    if (image.isNull())
        return {};
    const QImage picture = image.convertToFormat(QImage::Format_ARGB32);
    // Rounded up to whole bytes: 100 pixels take 13, and the last 4 bits stay 0, which prints as
    // paper.
    const int rowBytes = (picture.width() + 7) / 8;
    QByteArray out = escAlign(align);
    // The width is given in bytes but the height in dots, both low byte first.
    out += escBytes({kGsByte, 'v', '0', 0, rowBytes & 0xFF, (rowBytes >> 8) & 0xFF, picture.height() & 0xFF,
                     (picture.height() >> 8) & 0xFF});
    for (int y = 0; y < picture.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        QByteArray packed(rowBytes, '\0');
        // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
        for (int x = 0; x < picture.width(); ++x) {
            // Dark, opaque pixels burn; transparent ones are paper.
            if (qAlpha(line[x]) >= 128 && qGray(line[x]) < 128)
                packed[x / 8] = static_cast<char>(packed[x / 8] | (0x80 >> (x % 8)));
        }
        out += packed;
    }
    out += escAlign(PrintAlign::left);
    return out;
}

// The pulse bytes are characters, not numbers: "3" is 51 and "0" is 48, in units of 2 ms, so 102
// ms on and 96 ms off.
QByteArray EscPosEncoder::drawer() const
{
    return escBytes({kEscByte, 'p', '0', '3', '0'});  // pin 2 ("0"), pulse bytes "3" and "0"
}

}  // namespace brelvo
