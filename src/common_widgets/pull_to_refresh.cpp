#include "common_widgets/pull_to_refresh.h"

#include <QScrollArea>
#include <QScrollEvent>
#include <QScroller>
#include <QScrollerProperties>
#include <QTimer>

namespace brelvo {

PullToRefresh::PullToRefresh(QScrollArea* area, std::function<void()> refresh)
    : QObject(area), m_area(area), m_refresh(std::move(refresh))
{
    QWidget* viewport = area->viewport();
    QScroller::grabGesture(viewport, QScroller::LeftMouseButtonGesture);
    QScroller* scroller = QScroller::scroller(viewport);
    QScrollerProperties properties = scroller->scrollerProperties();
    properties.setScrollMetric(QScrollerProperties::VerticalOvershootPolicy, QScrollerProperties::OvershootAlwaysOn);
    properties.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy, QScrollerProperties::OvershootAlwaysOff);
    // A tap on what the list holds goes through at once; only a drag scrolls.
    properties.setScrollMetric(QScrollerProperties::MousePressEventDelay, 0);
    scroller->setScrollerProperties(properties);
    viewport->installEventFilter(this);
    area->installEventFilter(this);
    connect(scroller, &QScroller::stateChanged, this, [this](QScroller::State state) {
        if (state == QScroller::Dragging || !m_armed)
            return;
        m_armed = false;
        // Not inside the scroller's signal: the refresh may delete the area and its scroller.
        QTimer::singleShot(0, m_area, [refresh = m_refresh] { refresh(); });
    });
}

bool PullToRefresh::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == QEvent::Scroll) {
        const auto* scroll = static_cast<QScrollEvent*>(event);
        QScroller* scroller = QScroller::scroller(m_area->viewport());
        // Pulled down past the top: the overshoot runs the other way to the content.
        if (scroller->state() == QScroller::Dragging && scroll->overshootDistance().y() <= -kPullDistance)
            m_armed = true;
    }
    return false;
}

}  // namespace brelvo
