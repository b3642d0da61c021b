#include "common_widgets/status_icon.h"

#include <QPainter>
#include <QPainterPath>

namespace brelvo {

void paintStatusIcon(QPainter& painter, StatusIcon icon, const QRectF& box, const QColor& colour,
                     const QColor& background)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = std::min(box.width(), box.height());
    const QRectF r(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
    const QRectF circle = r.adjusted(s * 0.08, s * 0.08, -s * 0.08, -s * 0.08);
    const double stroke = std::max(1.2, s * 0.1);
    auto at = [&](double x, double y) { return QPointF(r.left() + x * s, r.top() + y * s); };
    QPen pen(colour, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // Filled shapes show their mark in the colour behind the icon.
    auto markOnFill = [&](auto draw) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(circle);
        pen.setColor(background);
        draw();
    };
    switch (icon) {
    case StatusIcon::checkCircle:
        markOnFill([&] {
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.drawPolyline(QPolygonF{at(0.3, 0.52), at(0.45, 0.66), at(0.71, 0.38)});
        });
        break;
    case StatusIcon::crossCircle:
        markOnFill([&] {
            painter.setPen(pen);
            painter.drawLine(at(0.35, 0.35), at(0.65, 0.65));
            painter.drawLine(at(0.65, 0.35), at(0.35, 0.65));
        });
        break;
    case StatusIcon::warningTriangle: {
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPolygon(QPolygonF{at(0.5, 0.12), at(0.92, 0.86), at(0.08, 0.86)});
        painter.drawLine(at(0.5, 0.4), at(0.5, 0.6));
        painter.drawPoint(at(0.5, 0.74));
        break;
    }
    case StatusIcon::emptyCircle:
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2));
        break;
    case StatusIcon::infoCircle:
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(circle.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2));
        painter.drawLine(at(0.5, 0.46), at(0.5, 0.7));
        painter.drawPoint(at(0.5, 0.32));
        break;
    case StatusIcon::cloudOff: {
        QPainterPath cloud;
        cloud.moveTo(at(0.25, 0.75));
        cloud.arcTo(QRectF(at(0.06, 0.42), at(0.38, 0.75)), 270, -180);
        cloud.arcTo(QRectF(at(0.22, 0.22), at(0.72, 0.62)), 160, -150);
        cloud.arcTo(QRectF(at(0.6, 0.42), at(0.94, 0.75)), 90, -180);
        cloud.closeSubpath();
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(cloud);
        painter.drawLine(at(0.12, 0.12), at(0.88, 0.88));
        break;
    }
    }
    painter.restore();
}

}  // namespace brelvo
