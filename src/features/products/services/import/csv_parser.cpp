/*
 * Turns a file's bytes into text, and text into rows of trimmed cells. Decoding tries the
 * byte-order marks first, then unmarked UTF-16, UTF-8 and at last Windows-1252, and throws when
 * the bytes fit none. Parsing picks the delimiter from the first non-blank lines, then walks the
 * text once, a character at a time, with one flag for being inside quotes. The functions keep no
 * state between calls.
 */
#include "features/products/services/import/csv_parser.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <optional>

namespace brelvo {

namespace {

constexpr QChar kCsvBom(0xFEFF);
constexpr QChar kCsvQuote(u'"');
constexpr QChar kCsvCandidates[] = {u',', u';', u'\t', u'|'};
constexpr int kCsvSampleLines = 5;

// Windows-1252's 0x80 to 0x9F; 0 where it defines no character. The rest is Latin-1.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

const QString kNotUtf8 = QStringLiteral("This file is not UTF-8: save it as CSV UTF-8");

// A UTF-16 text without its mark shows as a zero byte beside nearly every ASCII letter: which side
// of each pair holds the zeros tells the byte order. None for anything else.
std::optional<QStringConverter::Encoding> unmarkedUtf16(const QByteArray& bytes)
{
    const qsizetype pairs = std::min<qsizetype>(bytes.size(), 4096) / 2;
    // Fewer than two pairs are too little evidence to tell a byte order.
    if (pairs < 2)
        return std::nullopt;
    qsizetype evenZeros = 0;
    qsizetype oddZeros = 0;
    for (qsizetype i = 0; i < pairs; ++i) {
        evenZeros += bytes[2 * i] == 0 ? 1 : 0;
        oddZeros += bytes[2 * i + 1] == 0 ? 1 : 0;
    }
    // At least 60% of the pairs need a zero on one side and under 10% on the other. "Name" in
    // little-endian order has 4 pairs with 4 odd zeros and no even ones: 40 >= 24 and 0 < 4.
    if (oddZeros * 10 >= pairs * 6 && evenZeros * 10 < pairs)
        return QStringConverter::Utf16LE;
    if (evenZeros * 10 >= pairs * 6 && oddZeros * 10 < pairs)
        return QStringConverter::Utf16BE;
    return std::nullopt;
}

QString windows1252(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        // A plain char may be signed, and a byte from 0x80 up would then be negative and miss the
        // range check below.
        const auto code = static_cast<unsigned char>(byte);
        if (code >= 0x80 && code < 0xA0) {
            if (kWindows1252High[code - 0x80] == 0)
                throw ImportEncodingException(kNotUtf8);
            text += QChar(kWindows1252High[code - 0x80]);
        } else {
            text += QChar(code);
        }
    }
    return text;
}

QString decodedAs(QStringConverter::Encoding encoding, const QByteArray& bytes)
{
    // Stateless makes a sequence cut off at the end of the bytes an error, instead of keeping it
    // for a next call.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    // The conversion to QString is what runs the decoder, so hasError() means something only after
    // this line.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw ImportEncodingException(kNotUtf8);
    return text;
}

}  // namespace

QString decodeImportText(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return decodedAs(QStringConverter::Utf8, bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE"))
        return decodedAs(QStringConverter::Utf16LE, bytes.mid(2));
    if (bytes.startsWith("\xFE\xFF"))
        return decodedAs(QStringConverter::Utf16BE, bytes.mid(2));
    // Comes before the UTF-8 try: ASCII text in UTF-16 is also valid UTF-8, with a zero character
    // beside each letter.
    if (const std::optional<QStringConverter::Encoding> utf16 = unmarkedUtf16(bytes))
        return decodedAs(*utf16, bytes);
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError() && !text.contains(QChar(0)))
        return text;
    // Not UTF-8: an older spreadsheet's "CSV", in the Western code page.
    if (bytes.contains('\0'))
        throw ImportEncodingException(kNotUtf8);
    return windows1252(bytes);
}

QString stripBom(const QString& text)
{
    return text.startsWith(kCsvBom) ? text.mid(1) : text;
}

int countOutsideQuotes(const QString& line, QChar delimiter)
{
    bool quoted = false;
    int count = 0;
    for (const QChar c : line) {
        // A doubled quote inside a quoted cell flips the flag twice and so leaves it as it was.
        if (c == kCsvQuote)
            quoted = !quoted;
        else if (c == delimiter && !quoted)
            ++count;
    }
    return count;
}

QChar detectDelimiter(const QString& text)
{
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList sample;
    for (const QString& line : stripBom(text).split(lineEnd)) {
        if (line.trimmed().isEmpty())
            continue;
        sample.append(line);
        if (sample.size() == kCsvSampleLines)
            break;
    }
    QChar best(u',');
    if (sample.isEmpty())
        return best;
    // Starting at 1 means a candidate has to split the lines into at least two fields to replace
    // the comma.
    int bestFields = 1;
    for (const QChar candidate : kCsvCandidates) {
        const int fields = countOutsideQuotes(sample.first(), candidate) + 1;
        bool same = true;
        for (const QString& line : sample)
            same = same && countOutsideQuotes(line, candidate) + 1 == fields;
        // The strict comparison keeps the earlier candidate on a tie. For the single line
        // "a;b,c;d" the comma gives 2 fields and the semicolon 3, so the semicolon wins.
        if (same && fields > bestFields) {
            best = candidate;
            bestFields = fields;
        }
    }
    return best;
}

QList<QStringList> parseCsv(const QString& input)
{
    const QString text = stripBom(input);
    if (text.trimmed().isEmpty())
        return {};
    const QChar delimiter = detectDelimiter(text);
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == kCsvQuote) {
                // Two quotes in a row stand for one: "5"" pipe" in quotes reads as 5" pipe. A lone
                // quote closes the quoted part.
                if (i + 1 < size && text[i + 1] == kCsvQuote) {
                    cell.append(kCsvQuote);
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell.append(c);
            }
        } else if (c == kCsvQuote) {
            // A quote opens a quoted part only at the start of a cell, so 12" pipe keeps its inch
            // mark.
            if (cell.isEmpty())
                quoted = true;
            else
                cell.append(c);
        } else if (c == delimiter) {
            row.append(cell);
            cell.clear();
        } else if (c == u'\n' || c == u'\r') {
            // A CR with its LF is one line end; taken apart, they would add a blank row.
            if (c == u'\r' && i + 1 < size && text[i + 1] == u'\n')
                ++i;
            row.append(cell);
            cell.clear();
            rows.append(row);
            row.clear();
        } else {
            cell.append(c);
        }
    }
    // The last row may lack a line end. Testing the row as well keeps the empty last cell of "a,";
    // a text that ends in a line end adds nothing here.
    if (!cell.isEmpty() || !row.isEmpty()) {
        row.append(cell);
        rows.append(row);
    }
    QList<QStringList> kept;
    kept.reserve(rows.size());
    // Trimming waits until here, so spaces inside quotes go as well, and a row like ",," proves
    // blank.
    for (QStringList& each : rows) {
        bool blank = true;
        for (QString& value : each) {
            value = value.trimmed();
            blank = blank && value.isEmpty();
        }
        if (!blank)
            kept.append(std::move(each));
    }
    return kept;
}

}  // namespace brelvo
