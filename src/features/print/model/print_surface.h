#pragma once

// The drawing operations every printed document is written on. A layout never knows whether
// its output goes to a network printer or is recorded for a preview, a PDF or an e-mail.

#include <QImage>
#include <QList>
#include <QString>

namespace brelvo {

enum class PrintAlign { left, center, right };

// Font A is 12 dots a character; the narrower font B (9 dots) only where a line must stay whole.
enum class PrintFont { a, b };

struct PrintStyles {
    bool bold = false;
    bool reverse = false;  // white on black
    bool underline = false;
    PrintAlign align = PrintAlign::left;
    int height = 1;  // character height multiplier, 1 to 8
    int width = 1;   // character width multiplier, 1 to 8
    PrintFont font = PrintFont::a;

    bool operator==(const PrintStyles&) const = default;
};

// One column of a row: `width` twelfths of the line; a row's widths add up to 12.
struct PrintColumn {
    PrintColumn() = default;
    PrintColumn(int width, QString text, PrintStyles styles = {}) : width(width), text(std::move(text)), styles(styles)
    {
    }

    int width = 12;
    QString text;
    PrintStyles styles;

    bool operator==(const PrintColumn&) const = default;
};

enum class PrintPaper { mm80, mm58 };

// 80 mm paper only for a printer set to 80; anything else prints as 58 mm.
inline PrintPaper paperForWidth(int paperWidthMm)
{
    return paperWidthMm == 80 ? PrintPaper::mm80 : PrintPaper::mm58;
}
// Characters of normal width on one line.
inline int maxCharsPerLine(PrintPaper paper)
{
    return paper == PrintPaper::mm80 ? 48 : 32;
}

class PrintSurface {
public:
    virtual ~PrintSurface() = default;

    virtual PrintPaper paper() const = 0;
    int maxCharsPerLine() const { return brelvo::maxCharsPerLine(paper()); }

    virtual void text(const QString& text, const PrintStyles& styles = {}, int linesAfter = 0) = 0;
    virtual void row(const QList<PrintColumn>& columns) = 0;
    // A rule of `ch` over the whole line; `len` is accepted for the layouts and not used.
    virtual void hr(const QString& ch = QStringLiteral("-"), int len = 0, int linesAfter = 0) = 0;
    virtual void feed(int lines) = 0;
    virtual void emptyLines(int lines) = 0;
    virtual void cut() = 0;
    virtual void qrcode(const QString& data, PrintAlign align = PrintAlign::center) = 0;
    virtual void imageRaster(const QImage& image, PrintAlign align = PrintAlign::center) = 0;
};

}  // namespace brelvo
