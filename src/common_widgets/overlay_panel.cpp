#include "common_widgets/overlay_panel.h"

#include "common_widgets/pos_tokens_context.h"
#include "core/theme/swatch.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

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
    hide();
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
}

void OverlayPanel::close()
{
    if (!m_open)
        return;
    m_open = false;
    hide();
    emit closed();
}

void OverlayPanel::place()
{
    const QWidget* host = parentWidget();
    setGeometry(host->rect());
    if (m_edge == Edge::bottom) {
        const int h = std::min(m_panel->sizeHint().height(), host->height() * 9 / 10);
        m_panel->setGeometry(0, height() - h, width(), h);
    } else {
        m_panel->setGeometry(0, 0, std::min(kDrawerWidth, width()), height());
    }
}

bool OverlayPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && m_open)
        place();
    return QWidget::eventFilter(watched, event);
}

void OverlayPanel::paintEvent(QPaintEvent*)
{
    QColor scrim = kOverlayShadow();
    scrim.setAlphaF(0.32f);
    QPainter(this).fillRect(rect(), scrim);
}

void OverlayPanel::mousePressEvent(QMouseEvent* event)
{
    if (!m_panel->geometry().contains(event->position().toPoint()))
        close();
}

}  // namespace brelvo
