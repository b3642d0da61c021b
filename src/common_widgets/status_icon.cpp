/*
 * Turns a status icon into a glyph of the icon set and paints it in the caller's box and colour.
 */
#include "common_widgets/status_icon.h"

#include "common_widgets/pos_icon.h"

namespace brelvo {

namespace {

PosIcon glyphFor(StatusIcon icon)
{
    switch (icon) {
    case StatusIcon::checkCircle: return PosIcon::checkCircle;
    case StatusIcon::warningTriangle: return PosIcon::warning;
    case StatusIcon::crossCircle: return PosIcon::cancel;
    case StatusIcon::emptyCircle: return PosIcon::emptyCircle;
    case StatusIcon::infoCircle: return PosIcon::infoOutline;
    case StatusIcon::cloudOff: return PosIcon::cloudOff;
    }
    // Reached only by a value outside the cases above, which then still paints as the info glyph.
    return PosIcon::infoOutline;
}

}  // namespace

void paintStatusIcon(QPainter& painter, StatusIcon icon, const QRectF& box, const QColor& colour)
{
    paintPosIcon(painter, glyphFor(icon), box, colour);
}

}  // namespace brelvo
