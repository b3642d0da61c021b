/*
 * Paints the card in the current theme's colours and runs its action on a left-button release
 * inside it.
 */
#include "common_widgets/surface_card.h"

#include "common_widgets/pos_tokens_context.h"

#include <QMouseEvent>
#include <QPainter>

namespace brelvo {

SurfaceCard::SurfaceCard(std::function<void()> onTap, QWidget* parent) : QWidget(parent), m_onTap(std::move(onTap))
{
    // Tests the member, as the parameter has already been moved from.
    if (m_onTap)
        setCursor(Qt::PointingHandCursor);
}

void SurfaceCard::paintEvent(QPaintEvent*)
{
    const PosTokens& tokens = PosTokensContext::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(tokens.rule, 1));
    painter.setBrush(tokens.surface);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

void SurfaceCard::mouseReleaseEvent(QMouseEvent* event)
{
    // Sliding off the card before letting go cancels the tap. Other releases go to the base class,
    // which ignores them so that a parent can take them.
    if (m_onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_onTap();
    else
        QWidget::mouseReleaseEvent(event);
}

}  // namespace brelvo
