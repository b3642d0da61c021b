/*
 * Lays text out with QTextLayout so that a run without spaces still breaks at the edge. The size
 * methods and the painting use the same wrap option, font and line width, so the height reported
 * to the parent's layout matches the lines drawn; a change to one layout loop needs the same
 * change in the other.
 */
#include "common_widgets/wrap_anywhere_label.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <cmath>

namespace brelvo {

namespace {

QTextOption wrapAnywhere(Qt::Alignment alignment)
{
    QTextOption option(alignment);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

}  // namespace

WrapAnywhereLabel::WrapAnywhereLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setWordWrap(true);   // the height-for-width size policy
    setTextFormat(Qt::PlainText);
    auto* copy = new QAction(QStringLiteral("Copy"), this);
    // `this->text()` is read when the action fires, so text set later is what gets copied; a bare
    // `text` would name the constructor's parameter.
    connect(copy, &QAction::triggered, this, [this] { QGuiApplication::clipboard()->setText(this->text()); });
    addAction(copy);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

std::pair<int, int> WrapAnywhereLabel::laidOut(int width) const
{
    QTextLayout layout(text(), font());
    layout.setTextOption(wrapAnywhere(alignment()));
    layout.beginLayout();
    int lines = 0;
    qreal height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A line's width decides where it breaks, so it is set before the height is read or the
        // next line created. The floor of 1 covers margins wider than the label.
        line.setLineWidth(std::max(1, width));
        height += line.height();
        ++lines;
    }
    layout.endLayout();
    // Rounded up so the last line is not clipped: three lines of 15.5 ask for 47 pixels.
    return {lines, static_cast<int>(std::ceil(height))};
}

int WrapAnywhereLabel::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const int inner = width - margins.left() - margins.right();
    return laidOut(inner).second + margins.top() + margins.bottom();
}

QSize WrapAnywhereLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    // As wide as the text on one line, up to a line of forty average characters.
    const int natural = fontMetrics().horizontalAdvance(text()) + 1;
    // With an average character of 7 the cap is 280: text 500 wide gets 280 plus margins and
    // wraps, text 90 wide stays on one line.
    const int width = std::min(natural, fontMetrics().averageCharWidth() * 40) + margins.left() + margins.right();
    return {width, heightForWidth(width)};
}

QSize WrapAnywhereLabel::minimumSizeHint() const
{
    const QMargins margins = contentsMargins();
    return {fontMetrics().averageCharWidth() * 4 + margins.left() + margins.right(),
            fontMetrics().height() + margins.top() + margins.bottom()};
}

int WrapAnywhereLabel::lineCount() const
{
    return laidOut(contentsRect().width()).first;
}

void WrapAnywhereLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Enabled text takes the Active colours even while its window is inactive.
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    const QRect area = contentsRect();
    QTextLayout layout(text(), font());
    layout.setTextOption(wrapAnywhere(alignment()));
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1, area.width()));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    layout.draw(&painter, area.topLeft());
}

}  // namespace brelvo
