#include "common_widgets/pos_chip.h"

#include "common_widgets/pos_tokens_context.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace brelvo {

namespace {
constexpr int kPadding = 12;
constexpr int kTick = 18;
constexpr int kChipTarget = 48;   // what a thumb hits; the drawn chip sits centred in it
constexpr int kBody = 36;
}  // namespace

PosChip::PosChip(const QString& label, QWidget* parent) : QAbstractButton(parent)
{
    setText(label);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
}

QSize PosChip::sizeHint() const
{
    // A leading mark (an icon set on the chip) takes the tick's room.
    const bool marked = m_showsTick || !icon().isNull();
    return {std::max(kChipTarget, fontMetrics().horizontalAdvance(text()) + 2 * kPadding + (marked ? kTick + 4 : 0)),
            kChipTarget};
}

void PosChip::paintEvent(QPaintEvent*)
{
    const PosTokens& t = PosTokensContext::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.5);
    const double body = std::min<double>(height(), kBody);
    const QRectF box = QRectF(0, (height() - body) / 2, width(), body).adjusted(0.5, 0.5, -0.5, -0.5);
    // The selected chip carries the accent's outline as well as its wash, so it reads in every theme.
    painter.setPen(isChecked() ? QPen(t.accent, 2) : QPen(t.rule, 1));
    painter.setBrush(isChecked() ? t.accentWash : t.well);
    painter.drawRoundedRect(box, 8, 8);
    QRectF label = box.adjusted(kPadding, 0, -kPadding, 0);
    if (isChecked() && m_showsTick) {
        const QRectF tick(label.left(), box.center().y() - kTick / 2.0, kTick, kTick);
        QPainterPath mark;
        mark.moveTo(tick.left() + 3, tick.center().y());
        mark.lineTo(tick.left() + 7, tick.bottom() - 4);
        mark.lineTo(tick.right() - 3, tick.top() + 4);
        painter.setPen(QPen(t.ink, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(mark);
        label.setLeft(tick.right() + 4);
    } else if (!icon().isNull()) {
        const QRectF mark(label.left(), box.center().y() - kTick / 2.0, kTick, kTick);
        icon().paint(&painter, mark.toRect());
        label.setLeft(mark.right() + 4);
    }
    painter.setPen(t.ink);
    painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeft, text());
}

}  // namespace brelvo
