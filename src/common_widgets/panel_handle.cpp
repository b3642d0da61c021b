/*
 * Draws the grip and turns mouse input into signals; it does not resize the panel itself.
 * HorizontalDrag tells a drag from a tap and measures its speed, while hover, press, hint and the
 * owner's State decide targetShape(). Whenever one of these changes, restyle() must run: it starts
 * the ticker, which blends m_shape from m_from towards the target, and paintEvent draws m_shape as
 * it stands.
 */
#include "common_widgets/panel_handle.h"

#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/reduced_motion.h"
#include "core/theme/text_role.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace brelvo {

namespace {

constexpr double dragSlop = 3;                 // a mouse moves this far before a press becomes a drag
constexpr quint64 velocityWindowMs = 100;      // samples older than this say nothing of the release
constexpr quint64 restedMs = 40;               // a pause this long before release means no fling
constexpr double shapeSeconds = 0.12;

QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(float(alpha));
    return colour;
}

// Blends alpha along with the colour channels; t = 0 gives a and t = 1 gives b.
QColor mix(const QColor& a, const QColor& b, double t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

}  // namespace

double releaseVelocity(const std::deque<std::pair<quint64, double>>& samples)
{
    if (samples.size() < 2)
        return 0;
    const auto& last = samples.back();
    const auto& beforeLast = samples[samples.size() - 2];
    if (last.first - beforeLast.first > restedMs)
        return 0;
    // Samples at 0, 50, 120 and 130 ms with x 0, 10, 40 and 50: the first is too old, so 40 pixels
    // over 0.08 s give 500. The loop ends at the last sample at the latest, where the difference
    // is 0. Timestamps must not run backwards, as the subtraction is unsigned.
    auto first = samples.begin();
    while (last.first - first->first > velocityWindowMs)
        ++first;
    const double seconds = double(last.first - first->first) / 1000.0;
    return seconds > 0 ? (last.second - first->second) / seconds : 0;
}

void HorizontalDrag::press(const QMouseEvent& event)
{
    m_pressed = true;
    m_dragging = false;
    // Global positions keep the deltas right even if the handle itself moves during the drag.
    m_pressX = m_lastX = event.globalPosition().x();
    m_samples = {{event.timestamp(), m_pressX}};
}

std::optional<HorizontalDrag::Update> HorizontalDrag::move(const QMouseEvent& event)
{
    if (!m_pressed)
        return std::nullopt;
    const double x = event.globalPosition().x();
    m_samples.emplace_back(event.timestamp(), x);
    // At least two samples stay, however far apart they are in time.
    while (m_samples.size() > 2 && m_samples.back().first - m_samples.front().first > velocityWindowMs)
        m_samples.pop_front();
    bool started = false;
    if (!m_dragging) {
        // Returning before m_lastX moves keeps the small steps: a press at 100, then moves to 102
        // and 104, yield nothing and then a first delta of 4. Once dragging, a return to the start
        // does not make it a tap again.
        if (std::abs(x - m_pressX) < dragSlop)
            return std::nullopt;
        m_dragging = started = true;
        m_lastX = m_pressX;
    }
    const double delta = x - m_lastX;
    m_lastX = x;
    return Update{started, delta};
}

std::optional<double> HorizontalDrag::release(const QMouseEvent& event)
{
    if (!m_pressed)
        return std::nullopt;
    m_pressed = false;
    // The release counts as a sample too, so holding still for more than 40 ms after the last move
    // gives velocity 0.
    m_samples.emplace_back(event.timestamp(), event.globalPosition().x());
    if (!std::exchange(m_dragging, false))
        return std::nullopt;
    return releaseVelocity(m_samples);
}

PanelHandle::PanelHandle(Clock& clock, QWidget* parent)
    : QWidget(parent), m_ticker(clock, [this](double elapsed) {
          const double t = std::min(1.0, elapsed / shapeSeconds);
          const double e = easeOutCubic(t);
          // Read again on each frame, so the blend ends on the current target. Halfway, at 60 ms,
          // the eased value is 0.875: a width going from 4 to 20 is already 18, while the content
          // opacity has covered half its way.
          const Shape to = targetShape();
          const auto lerp = [e](double a, double b) { return a + (b - a) * e; };
          m_shape = {lerp(m_from.width, to.width),
                     lerp(m_from.height, to.height),
                     lerp(m_from.radius, to.radius),
                     lerp(m_from.borderWidth, to.borderWidth),
                     m_from.contentOpacity + (to.contentOpacity - m_from.contentOpacity) * t,   // content fades linearly
                     mix(m_from.fill, to.fill, e),
                     mix(m_from.border, to.border, e)};
          if (t >= 1)
              m_ticker.stop();
          update();
      })
{
    setFixedSize(hitWidth, hitHeight);
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    m_shape = targetShape();
}

void PanelHandle::setState(const State& state)
{
    // Setting an equal state again must not restart a running animation.
    if (state == m_state)
        return;
    m_state = state;
    setCursor(state.cursor);
    restyle();
}

bool PanelHandle::showsInFull() const
{
    return m_state.collapsed || m_hovered || m_pressed || m_hinting || m_state.armed;
}

QSize PanelHandle::boxSize() const
{
    return {qRound(m_shape.width), qRound(m_shape.height)};
}

PanelHandle::Shape PanelHandle::targetShape() const
{
    const PosTokens& t = PosTokensContext::of(this);
    const bool emphasis = m_hovered || m_pressed || m_hinting || m_state.armed;
    // Values follow the field order of Shape. The pill's border is the muted ink at alpha 0, not
    // transparent black, so it does not darken while it fades in.
    if (!showsInFull())
        return {4, 44, 2, 0, 0, withAlpha(t.inkMuted, 0.45), withAlpha(t.inkMuted, 0)};
    if (m_state.collapsed)
        return {24, 88, 10, 1.4, 1, emphasis ? t.accentWash : t.surface, t.accent};
    return {20, 72, 10, 1, 1, emphasis ? t.accentWash : t.surface, emphasis ? t.inkMuted : t.rule};
}

void PanelHandle::restyle()
{
    // Starting from the shape now on screen avoids a jump when a change interrupts an earlier
    // animation.
    m_from = m_shape;
    m_ticker.stop();
    if (ReducedMotion::requested()) {
        m_shape = targetShape();
        update();
        return;
    }
    m_ticker.start();
}

void PanelHandle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(QPointF((width() - m_shape.width) / 2, (height() - m_shape.height) / 2),
                     QSizeF(m_shape.width, m_shape.height));
    const double inset = m_shape.borderWidth / 2;
    painter.setBrush(m_shape.fill);
    // A QPen of width 0 still draws a one-pixel line, so no border needs Qt::NoPen.
    painter.setPen(m_shape.borderWidth > 0 ? QPen(m_shape.border, m_shape.borderWidth) : Qt::NoPen);
    painter.drawRoundedRect(box.adjusted(inset, inset, -inset, -inset), m_shape.radius, m_shape.radius);
    if (m_shape.contentOpacity <= 0)
        return;

    const PosTokens& t = PosTokensContext::of(this);
    painter.setOpacity(m_shape.contentOpacity);
    const QFont labelFont = textFont(TextRole::labelSmall, font(), QFont::Bold);
    const double labelHeight = m_state.label ? labelFont.pixelSize() * 1.1 : 0;
    // Bars 16, gap 4, chevron 14, then a gap of 2 and the label if there is one. Without a label
    // that is 34, so in a box 72 high the content starts 19 below its top.
    const double contentHeight = 16 + 4 + 14 + (m_state.label ? 2 + labelHeight : 0);
    double y = box.center().y() - contentHeight / 2;
    const double cx = box.center().x();
    painter.setPen(Qt::NoPen);
    painter.setBrush(t.ink);
    painter.drawRect(QRectF(cx - 2.5 - 1, y, 2, 16));
    painter.drawRect(QRectF(cx + 2.5 - 1, y, 2, 16));
    y += 16 + 4;
    QPainterPath chevron;
    const double half = 3.5;
    if (m_state.collapsed) {   // points left: the panel comes out that way
        chevron.moveTo(cx + half / 2, y + 7 - half);
        chevron.lineTo(cx - half / 2, y + 7);
        chevron.lineTo(cx + half / 2, y + 7 + half);
    } else {
        chevron.moveTo(cx - half / 2, y + 7 - half);
        chevron.lineTo(cx + half / 2, y + 7);
        chevron.lineTo(cx - half / 2, y + 7 + half);
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(t.ink, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(chevron);
    y += 14 + 2;
    if (m_state.label) {
        painter.setFont(labelFont);
        painter.drawText(QRectF(box.left(), y, box.width(), labelHeight + 2), Qt::AlignHCenter | Qt::AlignTop,
                         *m_state.label);
    }
}

void PanelHandle::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    restyle();
}

void PanelHandle::leaveEvent(QEvent*)
{
    m_hovered = false;
    restyle();
}

void PanelHandle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_drag.press(*event);
    restyle();
}

void PanelHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (const auto update = m_drag.move(*event)) {
        if (update->started)
            emit dragStarted();
        emit dragUpdated(update->delta);
    }
}

void PanelHandle::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_drag.isPressed() || event->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    const std::optional<double> velocity = m_drag.release(*event);
    // Tests whether there is a velocity, not its value: a drag that rested before the release
    // still ends with dragEnded(0).
    if (velocity)
        emit dragEnded(*velocity);
    else
        tap();
    restyle();
}

void PanelHandle::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends the second press as this event instead of mousePressEvent, so no new drag begins
    // and the release that follows stops at the isPressed() check. The first click has already run
    // tap().
    if (event->button() == Qt::LeftButton && m_state.canCollapse) {
        m_pressed = false;
        m_drag.cancel();
        emit collapseRequested();
        restyle();
    }
}
void PanelHandle::tap()
{
    if (m_state.canOpen) {
        emit openRequested();
        return;
    }
    // Sets the flag without restyling; mouseReleaseEvent does that right after tap(), whereas the
    // timer has to do it itself.
    m_hinting = true;
    m_hintTimer = m_ticker.clock().singleShot(hintDuration, [this] {
        m_hinting = false;
        restyle();
    });
}

}  // namespace brelvo
