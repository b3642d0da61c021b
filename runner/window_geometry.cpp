/*
 * Window rectangle arithmetic with no state and no calls to a screen.
 */
#include "window_geometry.h"

#include <algorithm>

namespace brelvo {

QRect nativeOuterRect(QPoint origin, QSize size, int dpi)
{
    const double scale = dpi / 96.0;
    // At 144 DPI the scale is 1.5, so 15 becomes 22.
    const auto scaled = [scale](int value) { return static_cast<int>(value * scale); };
    return {scaled(origin.x()), scaled(origin.y()), scaled(size.width()), scaled(size.height())};
}

QRect fitOnScreen(QRect wanted, QRect available)
{
    if (available.isEmpty())
        return wanted;
    const int width = std::min(wanted.width(), available.width());
    const int height = std::min(wanted.height(), available.height());
    // The size is cut first so the bounds cannot cross: 1280 wide on a 1024 area at 0 becomes
    // 1024, leaving x only 0. QRect::right() would be one short here.
    const int x = std::clamp(wanted.x(), available.left(), available.left() + available.width() - width);
    const int y = std::clamp(wanted.y(), available.top(), available.top() + available.height() - height);
    return {x, y, width, height};
}

}  // namespace brelvo
