#pragma once

// Reads ESC/POS bytes as a receipt printer does and gives what lands on the paper: each printed
// line as runs of text with the dot each starts at and the font and size in force, so a test can
// measure every line against the paper without knowing how the layout was made.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace brelvo::test {

struct PaperRun {
    int x = 0;           // the first dot
    int charDots = 12;   // one character across, in dots: font (A 12, B 9) times the width
    int width = 1;
    int height = 1;
    bool fontB = false;
    bool bold = false;
    QString text;

    int endDots() const { return x + int(text.size()) * charDots; }
};

struct PaperLine {
    QList<PaperRun> runs;

    // The last dot any character reaches, blanks included; 0 for an empty line.
    int endDots() const;
    // The line as it reads: runs in order, a blank between runs that do not touch, so two
    // runs printed edge to edge read as one word.
    QString text() const;
    QStringList words() const { return text().split(QLatin1Char(' '), Qt::SkipEmptyParts); }
};

struct EscPosPaper {
    QList<PaperLine> lines;
    // Absolute positions (ESC $) given before any motion unit (GS P) was set.
    int positionsWithoutUnit = 0;
    int positions = 0;
    // Bytes this reader does not know, as hex, in the order met.
    QStringList unknown;

    // The lines with text, as they read.
    QStringList texts() const;
};

// `paperDots`: 576 for 80 mm paper, 384 for 58 mm. Centred and right-justified lines are placed
// as the printer places them.
EscPosPaper readEscPos(const QByteArray& bytes, int paperDots);

}  // namespace brelvo::test
