/*
 * Paints one ticket in black on white, in one of three layouts, with positions and font sizes
 * counted in printer dots. paint() clears the ticket's area and calls one layout method, which
 * places the name first and then fits price and barcode into what is left. Text is laid out and
 * measured before it is drawn, so that fit() and fitPrice() can try sizes. Barcode modules are
 * whole numbers of dots, and a barcode that does not fit is left out, not squeezed.
 */
#include "features/labels/services/shelf_ticket_painter.h"

#include "features/labels/model/barcode_bars.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace brelvo {

namespace {

// Height of a line as a multiple of its font size. fitPrice() divides by it to turn a height back
// into a font size.
constexpr double kLineHeight = 1.1;

// Text is measured on a device of 72 dots per inch, where a point is one dot, so a font size
// in printer dots is its point size on every canvas the painter draws on.
const QImage& metricDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        // 72 dots per inch in dots per metre: 72 / 0.0254 is about 2835.
        image.setDotsPerMeterX(2835);
        image.setDotsPerMeterY(2835);
        return image;
    }();
    return device;
}

QFont ticketFont(double size, bool bold)
{
    QFont font(QStringLiteral("Roboto"));
    // Qt takes only point sizes above zero, so a size of zero or less, from a ticket with no room
    // left, becomes 0.1.
    font.setPointSizeF(std::max(size, 0.1));
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    // Without hinting, widths grow evenly with the font size, which fitPrice() counts on when it
    // scales.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

}  // namespace

// A text laid out in lines, at most a line limit of them, the last ending in "…" when cut.
class ShelfTicketPainter::Text {
public:
    // A width limit of 0 or less turns wrapping off: the text is split only at its own line
    // breaks, and the line limit has no effect.
    Text(const QString& text, double size, bool bold, int lineLimit, double widthLimit)
        : m_font(ticketFont(size, bold)), m_lineHeight(size * kLineHeight)
    {
        const QFontMetricsF metrics(m_font, const_cast<QImage*>(&metricDevice()));
        m_ascent = metrics.ascent();
        m_fontHeight = metrics.ascent() + metrics.descent();
        if (widthLimit <= 0) {
            m_lines = text.split(u'\n');
        } else {
            QTextLayout layout(text, m_font, const_cast<QImage*>(&metricDevice()));
            QTextOption option;
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
            layout.beginLayout();
            qsizetype lastStart = 0;
            while (true) {
                QTextLine line = layout.createLine();
                if (!line.isValid())
                    break;
                line.setLineWidth(widthLimit);
                // One line past the limit is created just to learn that text is left over. With a
                // limit of 2, a third line sets m_exceeded and is not kept.
                if (lineLimit > 0 && m_lines.size() == lineLimit) {
                    m_exceeded = true;
                    break;
                }
                lastStart = line.textStart();
                m_lines.append(text.mid(line.textStart(), line.textLength()));
            }
            layout.endLayout();
            // The last line takes the rest of the text, cut to the width with an ellipsis.
            if (m_exceeded && !m_lines.isEmpty()) {
                // Starts at the last kept line and joins everything after it, line breaks turned
                // into spaces, into one line to cut.
                const QString rest = text.mid(lastStart).simplified();
                const QString cut = metrics.elidedText(rest, Qt::ElideRight, widthLimit);
                // elidedText() adds no ellipsis when the joined text fits, so one is added here to
                // show the cut.
                m_lines.back() = cut.endsWith(u'\u2026') ? cut : cut + u'\u2026';
            }
        }
        for (QString& line : m_lines) {
            // Drops the space left over at a wrap, which would otherwise count in the width and
            // shift centred text.
            line = line.trimmed();
            m_width = std::max(m_width, metrics.horizontalAdvance(line));
        }
    }

    double width() const { return m_width; }
    double height() const { return m_lines.size() * m_lineHeight; }
    bool exceeded() const { return m_exceeded; }

    void draw(QPainter& painter, double x, double y) const
    {
        painter.setFont(m_font);
        painter.setPen(Qt::black);
        // Shares the difference between line height and font height equally above and below.
        // drawText() wants the baseline, hence the ascent added to it.
        const double lead = (m_lineHeight - m_fontHeight) / 2;
        for (qsizetype i = 0; i < m_lines.size(); ++i)
            painter.drawText(QPointF(x, y + double(i) * m_lineHeight + lead + m_ascent), m_lines[i]);
    }

private:
    QFont m_font;
    QStringList m_lines;
    double m_lineHeight;
    double m_ascent = 0;
    double m_fontHeight = 0;
    double m_width = 0;
    bool m_exceeded = false;
};

ShelfTicketPainter::ShelfTicketPainter(ShelfTicket ticket, LabelLayout layout, QString priceText, TicketSize size,
                                       double dotsPerMm, int maxModuleDots)
    : m_ticket(std::move(ticket)),
      m_layout(layout),
      m_priceText(std::move(priceText)),
      m_size(size),
      m_dotsPerMm(dotsPerMm),
      m_maxModuleDots(maxModuleDots)
{
}

// At 12 dots per millimetre, 70 mm gives 840 dots.
int ShelfTicketPainter::widthDots() const
{
    return int(std::lround(m_size.widthMm * m_dotsPerMm));
}
int ShelfTicketPainter::heightDots() const
{
    return int(std::lround(m_size.heightMm * m_dotsPerMm));
}

QImage ShelfTicketPainter::toImage() const
{
    // At least one dot each way, as an image of size zero is null and cannot be painted on.
    QImage image(std::max(widthDots(), 1), std::max(heightDots(), 1), QImage::Format_RGB32);
    // The same resolution as metricDevice(), so text comes out at the size it was measured.
    image.setDotsPerMeterX(2835);
    image.setDotsPerMeterY(2835);
    image.fill(Qt::white);
    QPainter painter(&image);
    paint(painter);
    return image;
}

void ShelfTicketPainter::paint(QPainter& painter) const
{
    // Restored at the end, so the caller's pen, font and hints stay as they were.
    painter.save();
    painter.fillRect(QRectF(0, 0, widthDots(), heightDots()), Qt::white);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    switch (m_layout) {
    case LabelLayout::shelfTicket: paintShelfTicket(painter); break;
    case LabelLayout::sticker: paintSticker(painter); break;
    case LabelLayout::barcodeOnly: paintBarcodeOnly(painter); break;
    }
    painter.restore();
}

ShelfTicketPainter::Text ShelfTicketPainter::text(const QString& text, double size, bool bold, int lineLimit,
                                                  double widthLimit) const
{
    return Text(text, size, bold, lineLimit, widthLimit);
}

// Tries font sizes from startMm downwards in steps of 0.2 mm and takes the first that needs no
// cut. At minMm the text is taken as it comes, with an ellipsis if needed. From 2.7 to 2.0 it
// tries 2.7, 2.5, 2.3, 2.1 and then 2.0.
ShelfTicketPainter::Text ShelfTicketPainter::fit(const QString& value, int lines, double width, double minMm,
                                                 double startMm, bool bold) const
{
    double sizeMm = startMm;
    while (true) {
        // Repeated subtraction leaves small rounding errors; the margin makes a step that should
        // land on minMm count as having reached it.
        if (sizeMm <= minMm + 1e-9)
            return text(value, mm(minMm), bold, lines, width);
        Text laid = text(value, mm(sizeMm), bold, lines, width);
        if (!laid.exceeded())
            return laid;
        sizeMm -= 0.2;
    }
}

// Starts with the font that fills the height and shrinks it in proportion if it is too wide. A
// room of 110 dots gives size 100; if that comes out 400 wide in a room of 300, the size becomes
// 75.
ShelfTicketPainter::Text ShelfTicketPainter::fitPrice(double roomHeight, double roomWidth) const
{
    const double size = roomHeight / kLineHeight;
    Text laid = text(m_priceText, size, true);
    // The second test keeps the division from meeting a width of 0.
    if (laid.width() > roomWidth && laid.width() > 0)
        return text(m_priceText, size * roomWidth / laid.width(), true);
    return laid;
}

bool ShelfTicketPainter::hasSizeLine() const
{
    return m_ticket.variant && !m_ticket.variant->isEmpty();
}

// Returns the y just below the last line, where the layouts go on. With a variant the name gets a
// single line, whatever `lines` says.
double ShelfTicketPainter::nameLines(QPainter& painter, double x, double y, double width, double minMm, double startMm,
                                     int lines) const
{
    const bool sizeLine = hasSizeLine();
    const Text name = fit(m_ticket.name, sizeLine ? 1 : lines, width, minMm, startMm, true);
    name.draw(painter, x, y);
    double below = y + name.height();
    if (sizeLine) {
        const Text variant = fit(*m_ticket.variant, 1, width, minMm, startMm * 0.9, false);
        variant.draw(painter, x, below);
        below += variant.height();
    }
    return below;
}

// Gives the widest whole module that fits, but does not go below 2, so callers must still compare
// the symbol with their room. For 113 modules in 300 dots, 4 and 3 need 452 and 339, so 2 is taken
// with 226; in 200 dots the answer is 2 as well, and does not fit.
int ShelfTicketPainter::moduleFor(int maxModuleDots, int totalModules, double allowed)
{
    int module = maxModuleDots;
    while (module * totalModules > allowed && module > 2)
        --module;
    return module;
}

void ShelfTicketPainter::drawBars(QPainter& painter, const BarcodeBars& bars, int module, double x, double top,
                                  double bottom) const
{
    painter.save();
    // Smoothed edges would turn grey and blur the widths of bars and gaps that a scanner reads.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The quiet zone on the left is part of the symbol's width and stays white.
    double at = x + module * bars.quietLeft();
    const double floorTop = std::floor(top);
    const double floorBottom = std::floor(bottom);
    for (qsizetype i = 0; i < bars.runs().size(); ++i) {
        const double width = double(module) * bars.runs()[i];
        // Runs alternate, beginning with a bar: even ones are filled, odd ones only move the
        // position on.
        if (i % 2 == 0)
            painter.fillRect(QRectF(at, floorTop, width, floorBottom - floorTop), Qt::black);
        at += width;
    }
    painter.restore();
}

// Draws the bars with their digits below, or nothing at all when there are no bars, the symbol is
// too wide, or less than 4 mm of height would remain for the bars.
void ShelfTicketPainter::centredBarcode(QPainter& painter, double left, double right, double top, double bottom) const
{
    const std::optional<BarcodeBars> bars = BarcodeBars::of(m_ticket.barcode);
    if (!bars)
        return;
    const double allowed = right - left;
    const int module = moduleFor(m_maxModuleDots, bars->totalModules(), allowed);
    const double symbolWidth = double(module) * bars->totalModules();
    if (symbolWidth > allowed)
        return;
    const Text digits = text(m_ticket.barcode->trimmed(), mm(2), false);
    // The digits are measured first, since the bars end where the digits begin.
    const double digitsTop = bottom - digits.height();
    if (digitsTop - top < mm(4))
        return;
    // A whole dot to start from, together with whole modules, keeps all bar edges on the dot grid.
    const double x = std::floor(left + (allowed - symbolWidth) / 2);
    drawBars(painter, *bars, module, x, std::floor(top), digitsTop);
    digits.draw(painter, x + (symbolWidth - digits.width()) / 2, digitsTop);
}

void ShelfTicketPainter::paintSticker(QPainter& painter) const
{
    const double W = widthDots();
    const double H = heightDots();
    const double m = mm(1);
    double y = nameLines(painter, m, m, W - 2 * m, 2.0, 3.0, 1);
    if (!m_priceText.isEmpty()) {
        // At most 5 mm, and at most half of the height left, so that the barcode keeps the other
        // half. At 8 dots per millimetre with 132 dots left, half is 66, so the price gets 40.
        const double room = std::min(mm(5), (H - y - m) / 2);
        const Text price = fitPrice(room, W - 2 * m);
        price.draw(painter, m, y);
        y += price.height();
    }
    centredBarcode(painter, m, W - m, y + mm(0.5), H - m);
}

void ShelfTicketPainter::paintBarcodeOnly(QPainter& painter) const
{
    const double W = widthDots();
    const double H = heightDots();
    const double m = mm(1);
    // Name and variant share one line here, which leaves more height for the bars.
    const QString line = hasSizeLine() ? m_ticket.name + QStringLiteral(" \u00B7 ") + *m_ticket.variant : m_ticket.name;
    const Text laid = fit(line, 1, W - 2 * m, 1.8, 2.4, false);
    laid.draw(painter, m, m);
    centredBarcode(painter, m, W - m, m + laid.height() + mm(0.5), H - m);
}

void ShelfTicketPainter::paintShelfTicket(QPainter& painter) const
{
    const double W = widthDots();
    const double H = heightDots();
    const double m = mm(1.5);
    const double c = W - 2 * m;
    const double below = nameLines(painter, m, m, c, 2.6, 3.6, 2);
    // The band for price and barcode starts 0.8 mm below the name, but not above 38% of the
    // height. On a ticket 300 dots tall a short name gives 114.
    const double bandTop = std::max(below + mm(0.8), 0.38 * H);

    double priceRight = W - m;
    if (const std::optional<BarcodeBars> bars = BarcodeBars::of(m_ticket.barcode)) {
        // Aims to leave a third of the width for the price. This guides only the module: a symbol
        // wider than two thirds at the smallest module is still drawn if it fits the full width.
        const int module = moduleFor(m_maxModuleDots, bars->totalModules(), c - c / 3);
        const double symbolWidth = double(module) * bars->totalModules();
        if (symbolWidth <= c) {
            const Text digits = text(m_ticket.barcode->trimmed(), mm(2.2), false);
            const double x = std::floor(W - m - symbolWidth);
            const double digitsTop = H - m - digits.height();
            drawBars(painter, *bars, module, x, std::floor(bandTop), digitsTop);
            digits.draw(painter, x + (symbolWidth - digits.width()) / 2, digitsTop);
            // The price ends 1 mm before the barcode; with no barcode drawn it may use the full
            // width.
            priceRight = x - mm(1);
        }
    }
    if (!m_priceText.isEmpty()) {
        const Text price = fitPrice((H - m) - bandTop, priceRight - m);
        // Placed from the bottom margin upwards, so a price shrunk for its width still stands at
        // the bottom.
        price.draw(painter, m, H - m - price.height());
    }
}

}  // namespace brelvo
