/*
 * Turns viewport events into zoom requests and drag distances. chartZoomGesture keeps no state,
 * while ChartDrag expects press, move and release in that order and holds the last x between them.
 */
#include "common_widgets/chart_gestures.h"

#include <QApplication>
#include <QGestureEvent>
#include <QMouseEvent>
#include <QPinchGesture>
#include <QWidget>

#include <cmath>

namespace brelvo {

std::optional<ChartZoomRequest> chartZoomGesture(QEvent* event, QWidget* viewport)
{
    if (event->type() == QEvent::NativeGesture) {
        // A touchpad pinch: the value is the change of scale since the last event.
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            event->accept();
            // A value of 0.05 becomes scale 1.05, and 0 leaves the zoom unchanged.
            return ChartZoomRequest{gesture->position().x(), 1 + gesture->value()};
        }
    }
    if (event->type() == QEvent::Gesture) {
        auto* gestures = static_cast<QGestureEvent*>(event);
        if (auto* pinch = static_cast<QPinchGesture*>(gestures->gesture(Qt::PinchGesture))) {
            gestures->accept(pinch);
            if (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged)
                return ChartZoomRequest{viewport->mapFromGlobal(pinch->centerPoint()).x(), pinch->scaleFactor()};
            // A pinch with no new scale is still reported, with scale 1, so the caller can tell it
            // from other events.
            return ChartZoomRequest{viewport->mapFromGlobal(pinch->centerPoint()).x(), 1};
        }
    }
    return std::nullopt;
}

void ChartDrag::press(const QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressX = event->position().x();
    m_dragging = false;
}

std::optional<double> ChartDrag::move(const QMouseEvent* event)
{
    if (!m_pressX)
        return std::nullopt;
    const double moved = event->position().x() - *m_pressX;
    if (!m_dragging && std::abs(moved) < QApplication::startDragDistance())
        return std::nullopt;
    m_dragging = true;
    // Each step starts from the last one. With a drag distance of 10, a press at 100 gives nothing
    // at 105, 12 at 112 and 3 at 115.
    m_pressX = event->position().x();
    return moved;
}

bool ChartDrag::release()
{
    const bool dragged = m_dragging;
    m_pressX.reset();
    m_dragging = false;
    return dragged;
}

}  // namespace brelvo
