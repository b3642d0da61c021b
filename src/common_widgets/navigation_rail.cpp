/*
 * Draws a column of equal rows and turns a pointer release into a change of the selected row.
 * Painting and hit testing both go through destinationRect(), so what is seen and what reacts stay
 * in step. A release calls setCurrentIndex(), which repaints and emits currentChanged only on a
 * real change.
 */
#include "common_widgets/navigation_rail.h"

#include "common_widgets/pos_tokens_context.h"
#include "core/theme/text_role.h"

#include <QMouseEvent>
#include <QPainter>

namespace brelvo {

namespace {
constexpr int kWidth = 80;
constexpr int kItemHeight = 64;
constexpr int kTop = 8;
}  // namespace

NavigationRail::NavigationRail(QWidget* parent) : QWidget(parent)
{
    // The width is held at that of sizeHint(); the height may grow, and the rows stay at the top.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

int NavigationRail::addDestination(const QIcon& icon, const QString& label)
{
    m_items.push_back({icon, label});
    // The first destination becomes current without currentChanged being emitted, so a listener
    // has to read currentIndex() for the starting state.
    if (m_current < 0)
        m_current = 0;
    updateGeometry();
    update();
    return count() - 1;
}

void NavigationRail::setCurrentIndex(int index)
{
    if (index < 0 || index >= count() || index == m_current)
        return;
    m_current = index;
    update();
    emit currentChanged(index);
}

QRect NavigationRail::destinationRect(int index) const
{
    // Does not check the index: row 2 starts at 8 + 2 * 64 = 136.
    return {0, kTop + index * kItemHeight, width(), kItemHeight};
}

QSize NavigationRail::sizeHint() const
{
    return {kWidth, kTop + count() * kItemHeight};
}

void NavigationRail::paintEvent(QPaintEvent*)
{
    const PosTokens& t = PosTokensContext::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), t.surface);
    painter.setFont(textFont(TextRole::bodySmall, font()));
    for (int i = 0; i < count(); ++i) {
        const QRect item = destinationRect(i);
        const bool selected = i == m_current;
        // A pill of 56 by 32; trimmed by 16 and 4 on each side below, it leaves a 24 by 24 square
        // for the icon.
        const QRectF indicator(item.center().x() - 28, item.top() + 6, 56, 32);
        if (selected) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(t.accentWash);
            painter.drawRoundedRect(indicator, 16, 16);
        }
        const QColor colour = selected ? t.accent : t.inkMuted;
        const QRect iconRect = indicator.toRect().adjusted(16, 4, -16, -4);
        if (!m_items[size_t(i)].icon.isNull()) {
            // Icons are drawn as masks so they take the rail's colours, not their own.
            QPixmap mask = m_items[size_t(i)].icon.pixmap(iconRect.size());
            QPainter tint(&mask);
            // SourceIn keeps the alpha of the icon and replaces its colour. The tint painter must
            // end before the pixmap is drawn.
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(mask.rect(), colour);
            tint.end();
            painter.drawPixmap(iconRect, mask);
        }
        painter.setPen(colour);
        painter.drawText(QRect(item.left(), int(indicator.bottom()) + 2, item.width(), 18), Qt::AlignCenter,
                         m_items[size_t(i)].label);
    }
}

void NavigationRail::mouseReleaseEvent(QMouseEvent* event)
{
    for (int i = 0; i < count(); ++i) {
        // Rows do not overlap, so at most one matches; the top margin and the space below the last
        // row match none.
        if (destinationRect(i).contains(event->position().toPoint()))
            setCurrentIndex(i);
    }
}

}  // namespace brelvo
