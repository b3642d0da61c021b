/*
 * Animates an arc with a repeating timer that exists only between a show and a hide event. Each
 * tick advances the angle and requests a repaint, which draws three quarters of a circle from that
 * angle.
 */
#include "common_widgets/progress_spinner.h"

#include "common_widgets/pos_tokens_context.h"

#include <QPainter>

namespace brelvo {

ProgressSpinner::ProgressSpinner(int diameter, Clock& clock, QWidget* parent)
    : QWidget(parent), m_diameter(diameter), m_clock(clock)
{
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ProgressSpinner::setTone(TextTone tone)
{
    m_tone = tone;
    update();
}

void ProgressSpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 36-pixel spinner gets a stroke of 4; below 18 pixels the minimum of 2 applies.
    const qreal stroke = std::max(2.0, m_diameter / 9.0);
    QPen pen(colourOf(m_tone == TextTone::inherit ? TextTone::accent : m_tone, PosTokensContext::of(this)), stroke, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(pen);
    const QRectF box = QRectF(rect()).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);
    // Qt counts sixteenths of a degree, counter-clockwise; the arc turns clockwise.
    painter.drawArc(box, -m_angle * 16, 270 * 16);
}

void ProgressSpinner::showEvent(QShowEvent*)
{
    m_frames = m_clock.repeating(std::chrono::milliseconds(16), [this] {
        // Six degrees every 16 ms makes a full turn in 60 ticks, about 0.96 seconds.
        m_angle = (m_angle + 6) % 360;
        update();
    });
}

void ProgressSpinner::hideEvent(QHideEvent*)
{
    m_frames.cancel();
}

}  // namespace brelvo
