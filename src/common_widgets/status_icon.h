#pragma once

#include "core/theme/status_tone.h"

#include <QColor>
#include <QRectF>

class QPainter;

namespace brelvo {

// Drawn rather than loaded, so the icons take the theme's solved colours exactly.
// `background` is what the icon sits on; filled icons draw their mark in it.
void paintStatusIcon(QPainter& painter, StatusIcon icon, const QRectF& box, const QColor& colour,
                     const QColor& background);

}  // namespace brelvo
