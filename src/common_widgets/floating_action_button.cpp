/*
 * Sizes and paints the button in three forms: text alone, icon alone, or an icon followed by text.
 * sizeHint and paintEvent share the same paddings and must change together.
 */
#include "common_widgets/floating_action_button.h"

#include "common_widgets/pos_tokens_context.h"
#include "core/theme/swatch.h"

#include <QPainter>

namespace brelvo {

namespace {
constexpr int kLift = 2;   // elevation: room for the shadow below the button
}

FloatingActionButton::FloatingActionButton(const QString& text, QWidget* parent) : QAbstractButton(parent)
{
    setText(text);
    setCursor(Qt::PointingHandCursor);
}

QSize FloatingActionButton::sizeHint() const
{
    // Text 40 wide needs 72 with its padding and 104 with an icon (24 plus a gap of 8), so the
    // hint is 108 by 60 with the lift; an icon alone gives 60 by 60.
    int textWidth = text().isEmpty() ? 0 : fontMetrics().horizontalAdvance(text()) + 32;
    if (textWidth > 0 && !icon().isNull())
        textWidth += 32;   // an extended button: the icon before the text
    return {std::max(56, textWidth) + 2 * kLift, 56 + 2 * kLift};
}

void FloatingActionButton::paintEvent(QPaintEvent*)
{
    const PosTokens& t = PosTokensContext::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF body = QRectF(rect()).adjusted(kLift, 0, -kLift, -2 * kLift);
    QColor shadow = kOverlayShadow();
    // Each pass lies lower, reaches wider and is fainter: alpha 0.12, then 0.06. The body is
    // painted last to cover their middle.
    for (int i = 1; i <= kLift; ++i) {
        shadow.setAlphaF(0.12f / float(i));
        painter.setPen(Qt::NoPen);
        painter.setBrush(shadow);
        painter.drawRoundedRect(body.translated(0, i).adjusted(-i / 2.0, 0, i / 2.0, i / 2.0), 16, 16);
    }
    // The pen is still Qt::NoPen from the shadow loop, so the body gets no outline.
    painter.setBrush(isEnabled() ? t.accent : t.well);
    painter.drawRoundedRect(body, 16, 16);
    painter.setPen(isEnabled() ? t.onAccent : t.inkMuted);
    if (!icon().isNull() && !text().isEmpty()) {
        icon().paint(&painter, QRect(int(body.left()) + 16, int(body.center().y()) - 12, 24, 24));
        painter.drawText(body.adjusted(48, 0, -16, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
    } else if (!icon().isNull()) {
        icon().paint(&painter, body.toRect().adjusted(16, 16, -16, -16));
    } else {
        painter.drawText(body, Qt::AlignCenter, text());
    }
}

}  // namespace brelvo
