/*
 * Paints a message bubble and a round send button in colours taken from the theme tokens at each
 * paint.
 */
#include "common_widgets/chat_bubble.h"

#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"

#include <QPainter>

namespace brelvo {

ChatBubble::ChatBubble(bool fromUser, QWidget* parent) : QWidget(parent), m_fromUser(fromUser) {}

void ChatBubble::paintEvent(QPaintEvent*)
{
    const PosTokens& tokens = PosTokensContext::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(m_fromUser ? Qt::NoPen : QPen(tokens.rule, 1));
    painter.setBrush(m_fromUser ? tokens.accent : tokens.surface);
    // The outline is centred on its path, so half a pixel of inset keeps its full width inside the
    // widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
}

void ChatSendButton::paintEvent(QPaintEvent*)
{
    const PosTokens& tokens = PosTokensContext::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isEnabled() ? tokens.accent : tokens.rule);
    // Circle and icon follow the widget's size: 48 by 48 gives a 44 pixel circle and a 24 pixel
    // icon.
    painter.drawEllipse(QRectF(rect()).adjusted(2, 2, -2, -2));
    paintPosIcon(painter, PosIcon::send, QRectF(rect()).adjusted(12, 12, -12, -12),
                 isEnabled() ? tokens.onAccent : tokens.inkMuted);
}

}  // namespace brelvo
