/*
 * Draws the commands held by a CapturePrinter as a sheet of paper made of stacked widgets. The
 * constructor walks the commands once, in order, and adds one CaptureBlock for each kind it
 * handles. Blocks fix their height when built and leave their width to the sheet, so text is
 * clipped rather than widening it. Measuring and painting share the same font, line height and
 * line splitting helpers; changing only one side would cut lines off or leave gaps. blocks() and
 * shownLines() read the result back from the child widgets.
 */
#include "features/print/ui/previews/capture_printer_preview.h"

#include "common_widgets/qr_on_white.h"
#include "features/print/model/paper_fit.h"

#include <QBoxLayout>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace brelvo {

namespace {

constexpr double kCaptureLineHeight = 1.2;
// Pixels for each unit of linesAfter, so a linesAfter of 3 leaves 12 pixels.
constexpr int kCaptureLineGap = 4;

int captureMultiplier(int size)
{
    // A size outside 1 to 8 counts as 1, so 0 or 9 gives normal text.
    return size >= 1 && size <= 8 ? size : 1;
}

QFont captureFont(const PrintStyles& styles)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    // The size must be set in pixels: captureLineHeight() reads pixelSize(), which is -1 for a
    // font sized in points.
    font.setPixelSize(CapturePrinterPreview::fontSizeFor(styles));
    font.setWeight(styles.bold ? QFont::Bold : QFont::Normal);
    font.setUnderline(styles.underline);
    return font;
}

int captureLineHeight(const QFont& font)
{
    // Rounded up to whole pixels: a 16 pixel font gives 19.2, so lines are 20 apart.
    return int(std::ceil(font.pixelSize() * kCaptureLineHeight));
}

// The two characters backslash and "n" break the line, as a line feed does.
QStringList captureTextLines(const QString& text)
{
    QString broken = text;
    broken.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    // Empty parts are kept, so an empty text is still one line high and a trailing break adds a
    // blank line.
    return broken.split(QLatin1Char('\n'));
}

Qt::Alignment captureAlignment(PrintAlign align)
{
    switch (align) {
    case PrintAlign::center:
        return Qt::AlignHCenter;
    case PrintAlign::right:
        return Qt::AlignRight;
    case PrintAlign::left:
        break;
    }
    return Qt::AlignLeft;
}

// Lines drawn in one style; never wrapped, clipped at the sheet's edge.
class CaptureTextBlock : public CaptureBlock {
public:
    CaptureTextBlock(Kind kind, QStringList lines, const PrintStyles& styles, int linesAfter)
        : CaptureBlock(kind, std::move(lines)), m_styles(styles), m_font(captureFont(styles)),
          m_gapAfter(std::max(0, linesAfter) * kCaptureLineGap)
    {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // Uses this->lines() because the bare name is the parameter, which has already been moved
        // from. Two lines in a 16 pixel font with a linesAfter of 1 come to 2 * 20 + 4 = 44.
        setFixedHeight(int(this->lines().size()) * captureLineHeight(m_font) + m_gapAfter);
    }

    // The width the longest line would need unclipped. The Ignored policy keeps the layout from
    // acting on it.
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(m_font);
        double widest = 0;
        for (const QString& line : lines())
            widest = std::max(widest, metrics.horizontalAdvance(line));
        return QSize(int(std::ceil(widest)), height());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(m_font);
        const QFontMetricsF metrics(m_font);
        const int lineHeight = captureLineHeight(m_font);
        const Qt::Alignment align = captureAlignment(m_styles.align);
        for (qsizetype i = 0; i < lines().size(); ++i) {
            const QString& line = lines()[i];
            const double advance = metrics.horizontalAdvance(line);
            // A line wider than the block gets a negative x unless it is left aligned, so its
            // start is clipped. At width 300 and advance 340, centring gives -20 and right
            // alignment -40.
            double x = 0;
            if (align == Qt::AlignHCenter)
                x = (width() - advance) / 2;
            else if (align == Qt::AlignRight)
                x = width() - advance;
            // Only as wide as the text, so reverse blackens the words and not the whole line. As x
            // already holds the alignment, the text is drawn left aligned inside the box.
            const QRectF box(x, double(i * lineHeight), advance, lineHeight);
            if (m_styles.reverse)
                painter.fillRect(box, Qt::black);
            painter.setPen(m_styles.reverse ? Qt::white : Qt::black);
            painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
        }
    }

private:
    PrintStyles m_styles;
    QFont m_font;
    int m_gapAfter;
};

// Columns side by side on the paper's twelfths, tops aligned; no underline or reverse.
class CaptureRowBlock : public CaptureBlock {
public:
    // The base class is initialised before the members, so rowLines() reads the columns before
    // they are moved into m_columns.
    CaptureRowBlock(PrintPaper paper, QList<PrintColumn> columns)
        : CaptureBlock(Kind::row, rowLines(columns)), m_paper(paper), m_columns(std::move(columns))
    {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // The column with the most height sets the row's: three lines beside one line in the same
        // font make a row three lines high. A row without columns has no height.
        int tallest = 0;
        for (const PrintColumn& column : m_columns) {
            const QFont font = captureFont(plain(column.styles));
            tallest = std::max(tallest, int(captureTextLines(column.text).size()) * captureLineHeight(font));
        }
        setFixedHeight(tallest);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(Qt::black);
        const double across = paperDots(m_paper);
        int before = 0;
        for (const PrintColumn& column : m_columns) {
            // Dot positions on the paper are scaled to the widget's current width. The end is
            // capped at twelve, so a column of 6 after one of 8 stops at 12 and not 14. A column
            // whose right edge would fall before its left gets zero width below.
            const double left = width() * columnStartDots(m_paper, before) / across;
            const double right = width() * columnStartDots(m_paper, std::min(12, before + column.width)) / across;
            before += column.width;
            const QFont font = captureFont(plain(column.styles));
            painter.setFont(font);
            const int lineHeight = captureLineHeight(font);
            const QStringList texts = captureTextLines(column.text);
            for (qsizetype i = 0; i < texts.size(); ++i)
                painter.drawText(QRectF(left, double(i * lineHeight), std::max(0.0, right - left), lineHeight),
                                 captureAlignment(column.styles.align) | Qt::AlignVCenter | Qt::TextSingleLine,
                                 texts[i]);
        }
    }

private:
    static PrintStyles plain(PrintStyles styles)
    {
        styles.underline = false;
        styles.reverse = false;
        return styles;
    }
    // Gives the whole row as one string for shownLines(), so "Total" and "5.00" read back as
    // "Total | 5.00".
    static QStringList rowLines(const QList<PrintColumn>& columns)
    {
        QStringList texts;
        for (const PrintColumn& column : columns)
            texts.append(column.text);
        return {texts.join(QStringLiteral(" | "))};
    }

    PrintPaper m_paper;
    QList<PrintColumn> m_columns;
};

// Blank paper of a fixed height, used for feeds, empty lines and cuts; only a cut paints anything.
class CaptureSpaceBlock : public CaptureBlock {
public:
    CaptureSpaceBlock(Kind kind, int height) : CaptureBlock(kind, {})
    {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setFixedHeight(height);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (kind() != Kind::cut)
            return;
        QPainter painter(this);
        // Two pixels high around the middle: a block 20 high has its line on pixel rows 9 and 10.
        painter.fillRect(QRect(0, height() / 2 - 1, width(), 2), QColor(0x9e, 0x9e, 0x9e));
    }
};

class CaptureQrBlock : public CaptureBlock {
public:
    explicit CaptureQrBlock(const QString& data) : CaptureBlock(Kind::qrCode, {})
    {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->addStretch(1);
        // Its white margin of 8 is the gap above and below.
        row->addWidget(new QrOnWhite(data, 150));
        row->addStretch(1);
        // The 150 of the code plus its margin of 8 above and below, so these numbers must change
        // together.
        setFixedHeight(166);
    }
};

}  // namespace

int CapturePrinterPreview::fontSizeFor(const PrintStyles& styles)
{
    // A font has one size here, so the larger multiplier scales both directions: height 1 with
    // width 2 gives text twice as tall as well as twice as wide.
    return kFontSize * std::max(captureMultiplier(styles.height), captureMultiplier(styles.width));
}

CapturePrinterPreview::CapturePrinterPreview(const CapturePrinter& printer, QWidget* parent)
    : QWidget(parent), m_paper(printer.paper())
{
    setObjectName(QStringLiteral("capture-printer-preview"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    column->setSpacing(0);
    // Used for the rules and for the sheet's width below, which keeps the two in step.
    const int ruleChars = maxCharsPerLine(m_paper);
    for (const PrintCommand& command : printer.commands()) {
        // Stays null for a command that matches no branch, and such a command shows nothing.
        CaptureBlock* block = nullptr;
        if (const auto* text = std::get_if<TextCommand>(&command)) {
            block = new CaptureTextBlock(CaptureBlock::Kind::text, captureTextLines(text->text), text->styles,
                                         text->linesAfter);
        } else if (const auto* row = std::get_if<RowCommand>(&command)) {
            block = new CaptureRowBlock(m_paper, row->columns);
        } else if (const auto* rule = std::get_if<HrCommand>(&command)) {
            block = new CaptureTextBlock(CaptureBlock::Kind::rule, {rule->ch.repeated(ruleChars)}, PrintStyles{},
                                         rule->linesAfter);
        } else if (const auto* qr = std::get_if<QRCodeCommand>(&command)) {
            block = new CaptureQrBlock(qr->data);
        } else if (const auto* feed = std::get_if<FeedCommand>(&command)) {
            // A negative count is treated as 0. Each line fed adds kFontSize pixels, without the
            // line height factor used for text.
            block = new CaptureSpaceBlock(CaptureBlock::Kind::space, std::max(0, feed->lines) * kFontSize);
        } else if (std::holds_alternative<EmptyLinesCommand>(command)) {
            block = new CaptureSpaceBlock(CaptureBlock::Kind::space, 20);
        } else if (std::holds_alternative<CutCommand>(command)) {
            block = new CaptureSpaceBlock(CaptureBlock::Kind::cut, 20);
        }
        // Adding the block to the layout also makes it a child of this widget, which owns it from
        // then on and which blocks() relies on.
        if (block)
            column->addWidget(block);
    }
    // Takes up spare height at the bottom, so the blocks stay together at the top of a taller
    // sheet.
    column->addStretch(1);
    // The paper's width of characters at the normal size, so a rule just fills the sheet.
    const QFontMetricsF metrics(captureFont(PrintStyles{}));
    // The margins are added on both sides because the blocks lie inside them. If the characters
    // measure 460.8, the sheet is 461 plus twice kMargin.
    m_paperWidth = int(std::ceil(metrics.horizontalAdvance(QString(ruleChars, QLatin1Char('-'))))) + 2 * kMargin;
    // No wider than the paper, so rows and rules end where the printer's would.
    setMaximumWidth(m_paperWidth);
}

QSize CapturePrinterPreview::sizeHint() const
{
    // The blocks ignore their width hints, so the layout could not tell the paper's width; only
    // the height comes from it.
    return QSize(m_paperWidth, QWidget::sizeHint().height());
}

QList<CaptureBlock*> CapturePrinterPreview::blocks() const
{
    // Children are listed in the order they were added, which is the order of the commands.
    // Widgets nested inside a block are left out.
    return findChildren<CaptureBlock*>(QString(), Qt::FindDirectChildrenOnly);
}

// Gaps, cuts and QR codes add nothing, as their blocks are built with no lines.
QStringList CapturePrinterPreview::shownLines() const
{
    QStringList lines;
    for (const CaptureBlock* block : blocks())
        lines.append(block->lines());
    return lines;
}

void CapturePrinterPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // The paper's edge, soft on any canvas.
    painter.setPen(QColor(0, 0, 0, 40));
    // An outline drawn with a one pixel pen reaches one pixel past the rectangle's width and
    // height, so it is shrunk by one to keep the right and bottom edges visible.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace brelvo
