#pragma once

#include <QRect>

namespace brelvo {

// The window's outer rectangle in native pixels for a monitor's DPI: origin and size are
// logical pixels at 96 DPI, each product truncated toward zero.
QRect nativeOuterRect(QPoint origin, QSize size, int dpi);

// The window's outer rectangle kept inside a screen's available area, so its controls and its
// close button stay reachable on a small screen: a side longer than the area's shrinks to it,
// and the origin moves only as far as it takes to bring the whole window on screen.
QRect fitOnScreen(QRect wanted, QRect available);

}  // namespace brelvo
