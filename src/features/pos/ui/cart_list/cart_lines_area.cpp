/*
 * Shows the cart as a scrolling column of tiles, stacked with a label that takes over when there
 * are no lines. Each call of setLines matches the new looks against the tiles kept by line id,
 * then puts the column in cart order. The scroll to the end runs on a frame ticker. Mouse presses
 * that reach the area itself become a tap on the list.
 */
#include "features/pos/ui/cart_list/cart_lines_area.h"

#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "core/theme/text_role.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace brelvo {

CartLinesArea::CartLinesArea(Clock& clock, CartLineTile::Actions actions, std::function<void()> onListTap,
                             QWidget* parent)
    : QWidget(parent),
      m_clock(clock),
      m_actions(std::move(actions)),
      m_onListTap(std::move(onListTap)),
      m_stack(new QStackedLayout(this)),
      m_noItems(new QLabel(QStringLiteral("No items"))),
      m_list(new QScrollArea),
      m_column(new QVBoxLayout),
      m_scroll(clock, [this](double elapsed) {
          // A duration of zero or less gives t = 1, so the first frame jumps to the end. The
          // maximum is read again on each frame, so a list that grows during the scroll still ends
          // at its bottom.
          const double t = m_scrollSeconds > 0 ? std::min(1.0, elapsed / m_scrollSeconds) : 1.0;
          QScrollBar* bar = m_list->verticalScrollBar();
          bar->setValue(int(std::lround(m_scrollFrom + (bar->maximum() - m_scrollFrom) * easeOutCubic(t))));
          if (t >= 1)
              m_scroll.stop();
      })
{
    setObjectName(QStringLiteral("cart-lines"));
    setMinimumHeight(minimumHeight);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_noItems->setObjectName(QStringLiteral("cart-no-items"));
    m_noItems->setAlignment(Qt::AlignCenter);
    setTextRole(m_noItems, TextRole::bodyMedium, TextTone::ink);
    m_stack->addWidget(m_noItems);

    m_list->setProperty("clear", true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setWidgetResizable(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    content->setLayout(m_column);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(spacing);
    // Takes up the spare height of a short list, so the tiles stay packed at the top.
    m_column->addStretch(1);
    m_list->setWidget(content);
    m_stack->addWidget(m_list);
}

void CartLinesArea::setLines(const QList<CartLineTileLook>& looks, const QSet<QString>& hidden, bool readOnly)
{
    m_readOnly = readOnly;
    QHash<QString, CartLineTile*> kept;
    QList<QString> order;
    for (const CartLineTileLook& look : looks) {
        const QString id = look.line.id.value_or(QString());
        if (kept.contains(id))
            continue;   // the first line of an id is the one removed by it
        // Taking a tile out of m_tiles leaves there just those whose line is gone: with tiles A,
        // B, C and looks A, C, the loop below deletes B.
        CartLineTile* tile = m_tiles.take(id);
        if (!tile)
            tile = new CartLineTile(m_clock, m_actions);
        tile->setLook(look);
        kept.insert(id, tile);
        order.append(id);
    }
    for (CartLineTile* gone : std::as_const(m_tiles))
        delete gone;
    m_tiles = kept;
    m_order = order;
    // Re-insert in cart order before the closing stretch; a tile already in place stays.
    for (int i = 0; i < m_order.size(); ++i) {
        CartLineTile* tile = m_tiles.value(m_order[i]);
        // Positions before i are already right. With A, B, C in the column and C, A, B wanted, C
        // moves to 0, and A and B are then found in place. Hidden tiles keep their position too,
        // so i matches the column.
        if (m_column->indexOf(tile) != i) {
            m_column->removeWidget(tile);
            m_column->insertWidget(i, tile);
        }
        const bool shown = !hidden.contains(m_order[i]);
        // A line that returns after being swiped away comes back to rest. This must read isHidden
        // before setVisible changes it; a visible tile in the middle of a swipe is left alone.
        if (shown && tile->swipeOffset() != 0 && tile->isHidden())
            tile->springBack();
        tile->setVisible(shown);
    }
    // Hidden lines count here, so a cart whose only line is hidden still shows the list.
    m_stack->setCurrentWidget(m_order.isEmpty() ? static_cast<QWidget*>(m_noItems) : m_list);
    update();
}

QList<CartLineTile*> CartLinesArea::tiles() const
{
    QList<CartLineTile*> shown;
    for (const QString& id : m_order) {
        CartLineTile* tile = m_tiles.value(id);
        // Asks for the tile's own hidden flag, so the answer holds while the whole area is off
        // screen.
        if (!tile->isHidden())
            shown.append(tile);
    }
    return shown;
}

bool CartLinesArea::showsNoItems() const
{
    return m_stack->currentWidget() == m_noItems;
}

void CartLinesArea::scrollToEnd(double seconds)
{
    // After the next layout pass, when the list knows its new height.
    QTimer::singleShot(0, this, [this, seconds] {
        if (!isVisible())
            return;
        m_scrollFrom = m_list->verticalScrollBar()->value();
        m_scrollSeconds = seconds;
        m_scroll.stop();
        m_scroll.start();
    });
}

void CartLinesArea::paintEvent(QPaintEvent*)
{
    if (!showsLockMark())
        return;
    QPainter painter(this);
    QColor ink = PosTokensContext::of(this).inkMuted;
    ink.setAlphaF(0.3f);
    const QRectF mark((width() - 150) / 2.0, (height() - 150) / 2.0, 150, 150);
    paintPosIcon(painter, PosIcon::lock, mark, ink);
}

void CartLinesArea::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void CartLinesArea::mouseReleaseEvent(QMouseEvent* event)
{
    // The press is cleared wherever the release lands, and a release outside the area is no tap.
    if (std::exchange(m_pressed, false) && rect().contains(mapFromGlobal(event->globalPosition().toPoint()))
        && m_onListTap)
        m_onListTap();
}

}  // namespace brelvo
