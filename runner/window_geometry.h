#pragma once

#include <QRect>

namespace brelvo {

// The window's outer rectangle in native pixels for a monitor's DPI: origin and size are
// logical pixels at 96 DPI, each product truncated toward zero.
QRect nativeOuterRect(QPoint origin, QSize size, int dpi);

}  // namespace brelvo
