/*
 * Paints two soft colour pools behind a foreground widget and runs their arrival animation once.
 * The first show starts m_controller; each step asks for a repaint, and paintEvent reads both
 * pools at the current progress. While the animation runs, an application-wide event filter
 * watches for a press inside this widget, which jumps to the end. When reduced motion is
 * requested, the end state appears at once.
 */
#include "common_widgets/backdrop.h"

#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/reduced_motion.h"
#include "base/random_source.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QVBoxLayout>

namespace brelvo {

Backdrop::Backdrop(Oklch tint, RandomSource& random, Builder builder, QWidget* parent)
    : QWidget(parent), m_tint(tint), m_random(random)
{
    m_controller.setStartValue(0.0);
    m_controller.setEndValue(1.0);
    m_controller.setDuration(BackdropPools::kArrivalMs);
    m_controller.setEasingCurve(QEasingCurve::Linear);   // each pool eases for itself
    connect(&m_controller, &QVariantAnimation::valueChanged, this, [this] { update(); });
    connect(&m_controller, &QVariantAnimation::finished, this, [this] { qApp->removeEventFilter(this); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (builder) {
        if (QWidget* foreground = builder(this, &m_controller))
            layout->addWidget(foreground);
    }
}

Arrival Backdrop::arrival()
{
    // Drawn once and kept, so both pools and all later frames follow the same arrival.
    if (!m_arrival)
        m_arrival = Arrival(m_random.nextInt(4));
    return *m_arrival;
}

double Backdrop::progress() const
{
    return m_started ? m_controller.currentValue().toDouble() : 0.0;
}

PoolState Backdrop::pool(int index)
{
    const PoolTarget& target = BackdropPools::kTargets[size_t(index)];
    return BackdropPools::poolAt(arrival(), index, target.centre, progress(), target.radius);
}

void Backdrop::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    start();
}

void Backdrop::start()
{
    // Hiding and showing the widget again does not replay the arrival.
    if (m_started)
        return;
    m_started = true;
    arrival();
    if (ReducedMotion::requested()) {
        finish();
        return;
    }
    qApp->installEventFilter(this);
    m_controller.start();
}

void Backdrop::finish()
{
    m_controller.stop();
    // Stopping leaves the value where it was, so the time is moved to the end to bring progress to
    // 1. An early stop does not emit finished, hence the filter is removed here too.
    m_controller.setCurrentTime(m_controller.duration());
    qApp->removeEventFilter(this);
    update();
}

bool Backdrop::eventFilter(QObject* watched, QEvent* event)
{
    // A press anywhere on the backdrop, foreground included, ends the arrival at once.
    if (event->type() == QEvent::MouseButtonPress && m_controller.state() == QAbstractAnimation::Running) {
        // The filter also sees presses sent to window objects, which are not widgets, and to
        // widgets elsewhere in the application.
        if (auto* widget = qobject_cast<QWidget*>(watched); widget && (widget == this || isAncestorOf(widget)))
            finish();
    }
    return QWidget::eventFilter(watched, event);
}

void Backdrop::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        m_colours.reset();
    QWidget::changeEvent(event);
}

void Backdrop::paintEvent(QPaintEvent*)
{
    const PosTokens& tokens = PosTokensContext::of(this);
    if (!m_colours)
        m_colours = poolsFor(tokens, m_tint);
    QPainter painter(this);
    painter.fillRect(rect(), tokens.canvas);
    const double side = std::min(width(), height());
    for (int i = 0; i < 2; ++i) {
        const PoolState state = pool(i);
        if (state.opacity <= 0 || state.radius <= 0)
            continue;
        // Centres run from -1 to 1 across the widget: at 800 wide, x of -1, 0 and 1 gives 0, 400
        // and 800.
        const QPointF centre(width() / 2.0 * (1 + state.centre.x()), height() / 2.0 * (1 + state.centre.y()));
        QColor inner = i == 0 ? m_colours->first : m_colours->second;
        QColor outer = inner;
        inner.setAlphaF(float(state.opacity));
        outer.setAlphaF(0);
        QRadialGradient gradient(centre, state.radius * side);
        gradient.setColorAt(0, inner);
        // Past its radius the gradient repeats this clear last stop, so filling the whole
        // rectangle leaves the rest of the canvas as it was.
        gradient.setColorAt(1, outer);
        painter.fillRect(rect(), gradient);
    }
}

}  // namespace brelvo
