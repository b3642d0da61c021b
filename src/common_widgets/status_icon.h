#pragma once

#include "core/theme/status_tone.h"

#include <QColor>
#include <QRectF>

class QPainter;

namespace brelvo {

// The tone's icon from the app's icon set, in the solved colour; filled icons leave their mark
// open, so it shows what the icon sits on.
void paintStatusIcon(QPainter& painter, StatusIcon icon, const QRectF& box, const QColor& colour);

}  // namespace brelvo
