/*
 * Measures text in printer dots and breaks it into lines before it reaches a surface. writeText
 * cleans a text, wraps it to the full line and writes one command a line. writeRow cleans, sizes
 * and wraps the columns, then prints them side by side or, when that would split a word, one below
 * the other. Both rest on the same dot widths, so a change to charDots or paperDots moves each
 * line break. Nothing is kept between calls.
 */
#include "features/print/model/paper_fit.h"

#include "utils/string_extensions.h"
#include "utils/windows_1252.h"

#include <algorithm>

namespace brelvo {

namespace {

constexpr int kFontADots = 12;
constexpr int kFontBDots = 9;

// A multiplier of zero or less counts as 1, which keeps charDots above zero for the division in
// charsIn.
int clampedWidth(int width)
{
    return std::clamp(width, 1, 8);
}

// lines[i] holds the wrapped text of columns[i]. When stacked is set, writeRow leaves these lines
// aside and wraps each text again to the full width.
struct FittedRow {
    QList<PrintColumn> columns;
    QList<QStringList> lines;
    bool stacked = false;

    qsizetype height() const
    {
        qsizetype most = 0;
        for (const QStringList& column : lines)
            most = std::max(most, column.size());
        return most;
    }
};

// Widens each column but the flexible one to hold its text whole, with the blank that keeps it
// off its neighbour, taking the twelfths from the flexible column.
void sizeColumns(PrintPaper paper, QList<PrintColumn>& columns, int flex)
{
    // Without a flexible column, or with no second column, there is nothing to take twelfths from.
    if (flex < 0 || flex >= columns.size() || columns.size() < 2)
        return;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (i == flex)
            continue;
        PrintColumn& column = columns[i];
        int chars = 0;
        for (const QString& piece : column.text.split(QLatin1Char('\n')))
            chars = std::max(chars, int(piece.size()));
        if (chars == 0)
            continue;
        // The extra character is the blank before the neighbour. On 80 mm paper a twelfth is 48
        // dots, so 7 characters in font A need 8 * 12 = 96 dots, two twelfths.
        const int wanted = std::min(twelfthsToHold(paper, chars + 1, column.styles), 12);
        const int room = column.width + columns[flex].width - 1;
        // A column is widened but not narrowed, and leaves the flexible one a twelfth. The inner
        // max matters when the flexible column has no width: room then falls below column.width,
        // and std::clamp needs its low bound not above its high one.
        const int width = std::clamp(wanted, column.width, std::max(column.width, room));
        columns[flex].width -= width - column.width;
        column.width = width;
    }
}

FittedRow fitRow(PrintPaper paper, QList<PrintColumn> columns, int flex)
{
    for (PrintColumn& column : columns)
        column.text = paperText(column.text);
    sizeColumns(paper, columns, flex);
    FittedRow fitted{columns, {}, false};
    int before = 0;
    for (const PrintColumn& column : columns) {
        const int chars = charsIn(columnDots(paper, before, column.width), column.styles);
        before += column.width;
        const int word = longestWord(column.text);
        if (word > chars && word <= charsIn(paperDots(paper), column.styles))
            fitted.stacked = true;
        fitted.lines.append(wrapWords(column.text, chars));
    }
    return fitted;
}

}  // namespace

int paperDots(PrintPaper paper)
{
    return paper == PrintPaper::mm80 ? 576 : 384;
}

int charDots(const PrintStyles& styles)
{
    return (styles.font == PrintFont::b ? kFontBDots : kFontADots) * clampedWidth(styles.width);
}

int columnStartDots(PrintPaper paper, int before)
{
    return paperDots(paper) * std::clamp(before, 0, 12) / 12;
}

int columnDots(PrintPaper paper, int before, int twelfths)
{
    return columnStartDots(paper, before + twelfths) - columnStartDots(paper, before);
}

int charsIn(int dots, const PrintStyles& styles)
{
    return std::max(1, dots / charDots(styles));
}

int twelfthsToHold(PrintPaper paper, int chars, const PrintStyles& styles)
{
    for (int twelfths = 1; twelfths <= 12; ++twelfths) {
        if (columnDots(paper, 0, twelfths) >= chars * charDots(styles))
            return twelfths;
    }
    return 13;
}

QString paperText(const QString& text)
{
    // C0 but the line feed, DEL and C1: inside a name they would be printer commands.
    return inWindows1252(withoutControlCharacters(text, true));
}

// Fills each line greedily: "ab cd efghijk" at 5 characters gives "ab cd", "efghi" and "jk". An
// empty piece gives one empty line, so two line feeds in a row leave a blank line.
QStringList wrapWords(const QString& text, int chars)
{
    chars = std::max(chars, 1);
    QStringList lines;
    for (const QString& piece : text.split(QLatin1Char('\n'))) {
        QStringList made;
        for (QString word : piece.split(QLatin1Char(' '))) {
            if (!made.isEmpty() && made.last().size() + 1 + word.size() <= chars) {
                made.last() += QLatin1Char(' ') + word;
                continue;
            }
            // A doubled blank yields an empty word. It is kept as a blank while the line has room
            // and dropped where the line breaks.
            if (word.isEmpty() && !made.isEmpty())
                continue;
            while (word.size() > chars) {
                made.append(word.left(chars));
                word = word.mid(chars);
            }
            made.append(word);
        }
        lines += made;
    }
    return lines;
}

int longestWord(const QString& text)
{
    int longest = 0;
    int run = 0;
    for (const QChar ch : text) {
        run = (ch == QLatin1Char(' ') || ch == QLatin1Char('\n')) ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    return longest;
}

void writeText(PrintSurface& surface, const QString& text, const PrintStyles& styles, int linesAfter)
{
    const QStringList lines = wrapWords(paperText(text), charsIn(paperDots(surface.paper()), styles));
    for (qsizetype i = 0; i < lines.size(); ++i)
        surface.text(lines[i], styles, i + 1 == lines.size() ? linesAfter : 0);
}

void writeRow(PrintSurface& surface, QList<PrintColumn> columns, RowFit fit)
{
    const PrintPaper paper = surface.paper();
    FittedRow fitted = fitRow(paper, columns, fit.flex);
    if (fit.oneLine && (fitted.stacked || fitted.height() > 1)) {
        // The second try starts from the widths as given, not the widened ones, since font B needs
        // fewer twelfths. A full 80 mm line then takes 64 characters instead of 48. If the row
        // still needs more than a line, the font A fit stands.
        for (PrintColumn& column : columns)
            column.styles.font = PrintFont::b;
        FittedRow narrow = fitRow(paper, columns, fit.flex);
        if (!narrow.stacked && narrow.height() <= 1)
            fitted = std::move(narrow);
    }
    if (fitted.stacked) {
        for (const PrintColumn& column : fitted.columns) {
            if (column.text.isEmpty())
                continue;
            for (const QString& line : wrapWords(column.text, charsIn(paperDots(paper), column.styles)))
                surface.row({PrintColumn(12, line, column.styles)});
        }
        return;
    }
    for (qsizetype line = 0; line < fitted.height(); ++line) {
        QList<PrintColumn> printed = fitted.columns;
        // A column that has run out of lines stays in the row with empty text, so the columns
        // after it keep their place.
        for (qsizetype i = 0; i < printed.size(); ++i)
            printed[i].text = line < fitted.lines[i].size() ? fitted.lines[i][line] : QString();
        surface.row(printed);
    }
}

}  // namespace brelvo
