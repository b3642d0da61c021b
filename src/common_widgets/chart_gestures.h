#pragma once

// What the zooming charts read from their viewport's events: a touchpad zoom or a pinch, and a
// drag along the time axis told apart from a tap.

#include <optional>

class QEvent;
class QMouseEvent;
class QWidget;

namespace brelvo {

struct ChartZoomRequest {
    double x = 0;       // where, in viewport pixels
    double scale = 1;   // above 1 zooms in
};

// A touchpad zoom or a pinch on `viewport` (the pinch accepted); none for any other event.
std::optional<ChartZoomRequest> chartZoomGesture(QEvent* event, QWidget* viewport);

// A left-button drag: once past the desktop's drag distance, each move gives the pixels moved
// since the last one.
class ChartDrag {
public:
    void press(const QMouseEvent* event);
    bool pressed() const { return m_pressX.has_value(); }
    // None while still within the drag distance.
    std::optional<double> move(const QMouseEvent* event);
    // True when the press turned into a drag, which is no tap.
    bool release();

private:
    std::optional<double> m_pressX;
    bool m_dragging = false;
};

}  // namespace brelvo
