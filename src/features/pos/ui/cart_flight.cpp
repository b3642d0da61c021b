/*
 * Flies a small labelled card along an arc between two window rectangles, shrinking and fading it
 * on the way. The launcher creates a chip widget that owns its ticker; a tick turns elapsed time
 * into linear progress, eases it, computes a frame from the result and moves the widget there.
 * Painting reads that stored frame, so position and drawing agree. The chip deletes itself at the
 * end, and the launcher keeps no pointer to it.
 */
#include "features/pos/ui/cart_flight.h"

#include "common_widgets/reduced_motion.h"
#include "core/theme/text_role.h"

#include <QEasingCurve>
#include <QLinearGradient>
#include <QPainter>

#include <cmath>
#include <numbers>

namespace brelvo {

namespace {

constexpr double kRadius = 7;
constexpr double kBorder = 2;
constexpr double kShadowRoom = 6;   // around the card, for its shadow
constexpr double kLabelInset = 4;
constexpr int kLabelLines = 2;

QFont labelFont()
{
    return textFont(TextRole::dialogBody, QFont(QStringLiteral("Roboto")), static_cast<QFont::Weight>(550));
}

}  // namespace

double CartFlight::eased(double progress)
{
    static const QEasingCurve curve = [] {
        QEasingCurve easeIn(QEasingCurve::BezierSpline);
        easeIn.addCubicBezierSegment(QPointF(0.55, 0.055), QPointF(0.675, 0.19), QPointF(1, 1));
        return easeIn;
    }();
    return curve.valueForProgress(std::clamp(progress, 0.0, 1.0));
}

CartFlightFrame CartFlight::frameAt(const QRectF& origin, const QRectF& target, double t)
{
    const QPointF from = origin.center();
    const QPointF to = target.center();
    const QPointF straight = from + (to - from) * t;
    return CartFlightFrame{
        .centre = straight - QPointF(0, std::sin(std::numbers::pi * t) * arcHeight),
        .size = origin.size() * (1 - 0.55 * t),
        .opacity = t < 0.75 ? 1.0 : std::max(0.0, 1 - (t - 0.75) / 0.25),
    };
}

void CartFlight::launch(QWidget* context, Clock& clock, const CartFlightLaunch& flight)
{
    if (ReducedMotion::requested() || !context || !context->window())
        return;
    // The window is the parent and owns the chip, so destroying the window mid-flight deletes the
    // chip too.
    new CartFlightChip(clock, flight, context->window());
}

CartFlightChip::CartFlightChip(Clock& clock, CartFlightLaunch flight, QWidget* window)
    : QWidget(window), m_flight(std::move(flight)), m_ticker(clock, [this](double elapsed) { step(elapsed); })
{
    setObjectName(QStringLiteral("cart-flight-chip"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // Gives the chip its frame and place before show(), so it does not appear at a default
    // position first.
    step(0);
    show();
    raise();
    m_ticker.start();
}

void CartFlightChip::step(double elapsedSeconds)
{
    // A tick after 0.18 s gives 0.5; the cap makes a late tick land exactly on the target.
    m_progress = std::min(1.0, elapsedSeconds * 1000.0 / CartFlight::durationMs);
    m_frame = CartFlight::frameAt(m_flight.origin, m_flight.target, CartFlight::eased(m_progress));
    const QSizeF box = m_frame.size + QSizeF(2 * kShadowRoom, 2 * kShadowRoom);
    setGeometry(QRectF(m_frame.centre - QPointF(box.width() / 2, box.height() / 2), box).toAlignedRect());
    raise();
    update();
    if (m_progress >= 1) {
        m_ticker.stop();
        hide();
        // This runs inside the ticker's own callback, and the ticker is a member, so deletion must
        // wait for the event loop.
        deleteLater();
    }
}

void CartFlightChip::paintEvent(QPaintEvent*)
{
    if (m_frame.size.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_frame.opacity);
    // toAlignedRect() rounds the widget outwards to whole pixels, so the card is centred from the
    // real width and height.
    const QRectF card(QPointF((width() - m_frame.size.width()) / 2, (height() - m_frame.size.height()) / 2),
                      m_frame.size);

    // A raised card: a soft shadow in the accent, below it.
    QColor shadow = m_flight.colours.edge;
    // Widest ring first, at alpha 0.125, then about 0.17 and 0.25, so the overlap darkens towards
    // the card.
    for (int ring = 3; ring >= 1; --ring) {
        shadow.setAlphaF(0.5f / (ring + 1));
        painter.setPen(Qt::NoPen);
        painter.setBrush(shadow);
        painter.drawRoundedRect(card.translated(0, 2).adjusted(-ring, -ring + 1, ring, ring), kRadius + ring,
                                kRadius + ring);
    }
    painter.setBrush(m_flight.colours.fill);
    painter.setPen(QPen(m_flight.colours.edge, kBorder));
    painter.drawRoundedRect(card.adjusted(kBorder / 2, kBorder / 2, -kBorder / 2, -kBorder / 2), kRadius, kRadius);

    // The label wraps onto at most two lines; what does not fit fades out at the bottom.
    const QRectF inner = card.adjusted(kLabelInset, kBorder, -kLabelInset, -kBorder);
    if (inner.width() <= 0 || inner.height() <= 0)
        return;
    const QFont font = labelFont();
    const QFontMetricsF metrics(font);
    const double lines = std::min<double>(kLabelLines, std::max(1.0, std::floor(inner.height() / metrics.lineSpacing())));
    const QRectF room(inner.left(), inner.center().y() - lines * metrics.lineSpacing() / 2, inner.width(),
                      lines * metrics.lineSpacing());
    const QRectF needed = metrics.boundingRect(QRectF(0, 0, room.width(), 1e6), Qt::TextWordWrap | Qt::AlignHCenter,
                                               m_flight.label);
    // The text gets its own image because the fade below scales the alpha of everything already
    // painted; on the widget it would erase the card too.
    QImage text(room.size().toSize() * devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    text.setDevicePixelRatio(devicePixelRatioF());
    text.fill(Qt::transparent);
    {
        QPainter ink(&text);
        ink.setRenderHint(QPainter::TextAntialiasing);
        ink.setFont(font);
        ink.setPen(m_flight.colours.ink);
        const int vertical = needed.height() > room.height() ? Qt::AlignTop : Qt::AlignVCenter;
        ink.drawText(QRectF(QPointF(0, 0), room.size()), Qt::TextWordWrap | Qt::AlignHCenter | vertical, m_flight.label);
        if (needed.height() > room.height() || needed.width() > room.width()) {
            QLinearGradient fade(0, room.height() - metrics.lineSpacing(), 0, room.height());
            fade.setColorAt(0, Qt::black);
            fade.setColorAt(1, Qt::transparent);
            ink.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            ink.fillRect(QRectF(QPointF(0, 0), room.size()), fade);
        }
    }
    painter.drawImage(room.topLeft(), text);
}

}  // namespace brelvo
