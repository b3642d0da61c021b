#include "features/products/services/import/csv_parser.h"

#include <QRegularExpression>

namespace brelvo {

namespace {

constexpr QChar kCsvBom(0xFEFF);
constexpr QChar kCsvQuote(u'"');
constexpr QChar kCsvCandidates[] = {u',', u';', u'\t', u'|'};
constexpr int kCsvSampleLines = 5;

}  // namespace

QString stripBom(const QString& text)
{
    return text.startsWith(kCsvBom) ? text.mid(1) : text;
}

int countOutsideQuotes(const QString& line, QChar delimiter)
{
    bool quoted = false;
    int count = 0;
    for (const QChar c : line) {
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
    int bestFields = 1;
    for (const QChar candidate : kCsvCandidates) {
        const int fields = countOutsideQuotes(sample.first(), candidate) + 1;
        bool same = true;
        for (const QString& line : sample)
            same = same && countOutsideQuotes(line, candidate) + 1 == fields;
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
            if (cell.isEmpty())
                quoted = true;
            else
                cell.append(c);
        } else if (c == delimiter) {
            row.append(cell);
            cell.clear();
        } else if (c == u'\n' || c == u'\r') {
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
    if (!cell.isEmpty() || !row.isEmpty()) {
        row.append(cell);
        rows.append(row);
    }
    QList<QStringList> kept;
    kept.reserve(rows.size());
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
