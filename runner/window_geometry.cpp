#include "window_geometry.h"

namespace brelvo {

QRect nativeOuterRect(QPoint origin, QSize size, int dpi)
{
    const double scale = dpi / 96.0;
    const auto scaled = [scale](int value) { return static_cast<int>(value * scale); };
    return {scaled(origin.x()), scaled(origin.y()), scaled(size.width()), scaled(size.height())};
}

}  // namespace brelvo
