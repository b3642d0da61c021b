#pragma once

// How text lands on the paper: characters of 12 dots in font A (9 in font B) times the width
// multiplier, across 576 dots on 80 mm paper or 384 on 58 mm, rows in twelfths of that. The
// layouts fit what they write with these; the encoder and the PDF copy place it by the same
// numbers, so the paper, the preview and the copies break their lines alike.

#include "features/print/model/print_surface.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace brelvo {

int paperDots(PrintPaper paper);
// One character of the style across, in dots.
int charDots(const PrintStyles& styles);
// The first dot of a column after `before` twelfths, and the dots of its `twelfths`.
int columnStartDots(PrintPaper paper, int before);
int columnDots(PrintPaper paper, int before, int twelfths);
// Whole characters of the style in `dots`; at least one.
int charsIn(int dots, const PrintStyles& styles);
// The fewest twelfths that hold `chars` characters of the style; 13 when a line cannot.
int twelfthsToHold(PrintPaper paper, int chars, const PrintStyles& styles);

// The text as the printer prints it: no control character but the line feed, composed, in the
// printer's code page (one character, one cell).
QString paperText(const QString& text);

// Lines of at most `chars` characters broken at blanks; a line feed always breaks; a word is
// split only when it is longer than a line, and a blank never starts a line.
QStringList wrapWords(const QString& text, int chars);
// The length of the longest word, between blanks and line feeds.
int longestWord(const QString& text);

// A text wrapped at words to the line in its style: one text command a printed line, then
// `linesAfter` empty lines.
void writeText(PrintSurface& surface, const QString& text, const PrintStyles& styles = {}, int linesAfter = 0);

struct RowFit {
    // The column that gives up twelfths so the others hold their text whole; none keeps the
    // widths as given.
    int flex = -1;
    // A row that takes more than a line in font A is tried in font B.
    bool oneLine = false;
};

// A row as printed lines: each column's text wrapped at words in its column, one row command a
// line. A column holding a word that its column cannot but a whole line can puts each column on
// lines of its own, in order, rather than split the word.
void writeRow(PrintSurface& surface, QList<PrintColumn> columns, RowFit fit = {});

}  // namespace brelvo
