/*
 * Zooms and pans the shown part of a span, clamped to stay within it.
 */
#include "common_widgets/chart_zoom.h"

#include <algorithm>

namespace brelvo {

void ChartZoom::zoom(double anchor, double scale)
{
    if (scale <= 0)
        return;
    anchor = std::clamp(anchor, 0.0, 1.0);
    const double next = std::clamp(m_factor / scale, m_deepest, 1.0);
    // Keeps the point under the anchor in place: from the whole span, anchor 0.5 and scale 2 give
    // factor 0.5 and position 0.25.
    m_position = std::clamp(m_position + anchor * m_factor - anchor * next, 0.0, 1.0 - next);
    m_factor = next;
}

void ChartZoom::pan(double fraction)
{
    m_position = std::clamp(m_position + fraction * m_factor, 0.0, 1.0 - m_factor);
}

}  // namespace brelvo
