/*
 * Draws a checkable button as a sliding switch straight from the theme's tokens. The base class
 * flips the checked state on a click, so painting only has to read that state.
 */
#include "common_widgets/pos_switch.h"

#include "common_widgets/pos_tokens_context.h"

#include <QPainter>

namespace brelvo {

PosSwitch::PosSwitch(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
}

QSize PosSwitch::sizeHint() const
{
    return {52, 32};
}

void PosSwitch::paintEvent(QPaintEvent*)
{
    const PosTokens& t = PosTokensContext::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.5);
    // The one-pixel inset keeps the outline inside the widget: the track runs from x = 1 to 51 and
    // is 30 high.
    const QRectF track = QRectF(QPointF(0, 0), QSizeF(sizeHint())).translated(0, (height() - 32) / 2.0).adjusted(1, 1, -1, -1);
    painter.setPen(QPen(t.rule, 1));
    painter.setBrush(isChecked() ? t.accent : t.well);
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const double diameter = isChecked() ? 22 : 16;
    // With that track the thumb starts at 51 - 4 - 22 = 25 when on and at 1 + 8 = 9 when off.
    const double x = isChecked() ? track.right() - 4 - diameter : track.left() + 8;
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? t.onAccent : t.surface);
    painter.drawEllipse(QRectF(x, track.center().y() - diameter / 2, diameter, diameter));
}

}  // namespace brelvo
