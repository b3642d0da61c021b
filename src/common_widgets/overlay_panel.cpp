#include "common_widgets/overlay_panel.h"

#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/reduced_motion.h"
#include "core/theme/swatch.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace brelvo {

namespace {

constexpr int kDrawerWidth = 304;
constexpr int kRadius = 16;

// The panel itself: a plain surface, rounded on the side that faces the page.
class PanelSurface : public QWidget {
public:
    PanelSurface(OverlayPanel::Edge edge, QWidget* parent) : QWidget(parent), m_edge(edge) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(PosTokensContext::of(this).surface);
        const QRectF r(rect());
        QPainterPath path;
        if (m_edge == OverlayPanel::Edge::bottom)
            path.addRoundedRect(r.adjusted(0, 0, 0, kRadius), kRadius, kRadius);
        else
            path.addRoundedRect(r.adjusted(-kRadius, 0, 0, 0), kRadius, kRadius);
        painter.setClipRect(r);
        painter.drawPath(path);
    }

private:
    OverlayPanel::Edge m_edge;
};

}  // namespace

OverlayPanel::OverlayPanel(Edge edge, QWidget* parent)
    : QWidget(parent), m_edge(edge), m_panel(new PanelSurface(edge, this)), m_layout(new QVBoxLayout(m_panel))
{
    m_layout->setContentsMargins(16, 16, 16, 16);
    parent->installEventFilter(this);
    m_slide.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_shown = value.toDouble();
        place();
        update();
    });
    connect(&m_slide, &QVariantAnimation::finished, this, [this] {
        if (!m_open)
            hide();
    });
    hide();
}

OverlayPanel::~OverlayPanel()
{
    watchKeys(false);
}

// Escape closes an open drawer or sheet, as Back does; it is listened for only while one is open.
void OverlayPanel::watchKeys(bool watch)
{
    if (watch == m_watchingKeys)
        return;
    m_watchingKeys = watch;
    if (watch)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

void OverlayPanel::slideTo(double target)
{
    m_slide.stop();
    setAttribute(Qt::WA_TransparentForMouseEvents, !m_open);   // the page is live while it leaves
    const int ms = m_edge == Edge::start ? kDrawerSlideMs : target > 0 ? kSheetEnterMs : kSheetExitMs;
    if (ReducedMotion::requested()) {
        m_shown = target;
        place();
        update();
        if (!m_open)
            hide();
        return;
    }
    const double from = m_shown;   // setting the values moves the stopped animation's value
    m_slide.setDuration(int(ms * std::abs(target - from)));
    m_slide.setStartValue(from);
    m_slide.setEndValue(target);
    m_slide.start();
}

void OverlayPanel::setContent(QWidget* content)
{
    while (QLayoutItem* item = m_layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_layout->addWidget(content);
}

void OverlayPanel::open()
{
    m_open = true;
    place();
    raise();
    show();
    watchKeys(!m_modeless);
    slideTo(1);
}

void OverlayPanel::close()
{
    if (!m_open)
        return;
    m_open = false;
    watchKeys(false);
    slideTo(0);
    emit closed();
}

void OverlayPanel::setModeless(bool modeless, int maxHeight)
{
    m_modeless = modeless;
    m_maxHeight = maxHeight;
    if (isVisible())
        place();
}

void OverlayPanel::place()
{
    const QWidget* host = parentWidget();
    if (m_modeless && m_edge == Edge::bottom) {
        const int limit = m_maxHeight > 0 ? std::min(m_maxHeight, host->height()) : host->height() * 9 / 10;
        const int h = std::min(m_panel->sizeHint().height(), limit);
        setGeometry(0, host->height() - int(std::lround(h * m_shown)), host->width(), h);
        m_panel->setGeometry(0, 0, width(), h);
        return;
    }
    setGeometry(host->rect());
    if (m_edge == Edge::bottom) {
        const int h = std::min(m_panel->sizeHint().height(), host->height() * 9 / 10);
        m_panel->setGeometry(0, height() - int(std::lround(h * m_shown)), width(), h);
    } else {
        const int w = std::min(kDrawerWidth, width());
        m_panel->setGeometry(int(std::lround(w * (m_shown - 1))), 0, w, height());
    }
}

bool OverlayPanel::eventFilter(QObject* watched, QEvent* event)
{
    QWidget* host = parentWidget();
    // Also while hidden: a drawer opened on a page not yet laid out (a till the app goes back to)
    // would otherwise keep the size of the page before, a white patch by the menu button whose
    // scrim takes the first tap meant for the page.
    if (watched == host && event->type() == QEvent::Resize) {
        place();
        return false;
    }
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    auto* target = qobject_cast<QWidget*>(watched);
    // Only keys meant for the drawer's page or the bare window: a dialog over it has its own Escape.
    const bool ours = target && (target == host || host->isAncestorOf(target) || target == host->window());
    if (!m_open || !ours || key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier || !isVisible())
        return false;
    event->accept();
    if (event->type() == QEvent::KeyPress)
        close();
    return true;
}

void OverlayPanel::paintEvent(QPaintEvent*)
{
    if (m_modeless)
        return;
    QColor scrim = kOverlayShadow();
    scrim.setAlphaF(float(0.32 * m_shown));
    QPainter(this).fillRect(rect(), scrim);
}

void OverlayPanel::mousePressEvent(QMouseEvent* event)
{
    if (m_open && !m_panel->geometry().contains(event->position().toPoint()))
        close();
}

}  // namespace brelvo
