/*
 * Turns floor-plan elements into axis-aligned boxes and derives the view fit, the placement of new
 * elements and the bounds from them. Every path that needs boxes goes through layoutElementRects,
 * so a change to how a turned shape or a label is measured reaches both the bounds and placement.
 * The functions work on their arguments alone and keep no state between calls beyond one constant
 * pattern.
 */
#include "features/tables/model/layout_geometry.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace brelvo {

double snapValue(double value)
{
    return std::round(value / kLayoutGrid) * kLayoutGrid;
}

QPointF snapOffset(QPointF offset, bool snap)
{
    return snap ? QPointF(snapValue(offset.x()), snapValue(offset.y())) : offset;
}

double snapSize(bool snap, double value, double max, double min)
{
    // Below one grid step the value stays as it is, since 4 would otherwise round to 0. The clamp
    // comes last, so a limit off the grid wins over the snapped value; min must not exceed max.
    const double snapped = snap && value >= kLayoutGrid ? snapValue(value) : value;
    return std::clamp(snapped, min, max);
}

double stepSize(int step, double value, double max, double min)
{
    double next = value + step;
    // The tolerances let a size a hair off 10 count as 10. From 10, +1 gives 20 but -1 gives 9;
    // from 23, +1 gives 30 and -1 gives 20. Ceil going down and floor going up make a size already
    // on a line move a whole step.
    if (value > 10.001 || (step > 0 && value >= 9.999))
        next = step < 1 ? (std::ceil(value / kLayoutGrid) - 1) * kLayoutGrid
                        : (std::floor(value / kLayoutGrid) + 1) * kLayoutGrid;
    return std::clamp(next, min, max);
}

QPointF clampToWorld(QPointF topLeft, QSizeF size)
{
    // The inner max keeps the upper limit from dropping below 0, which std::clamp does not allow;
    // an element wider than the world lands at 0.
    return {std::clamp(topLeft.x(), 0.0, std::max(0.0, kLayoutWorldSize.width() - size.width())),
            std::clamp(topLeft.y(), 0.0, std::max(0.0, kLayoutWorldSize.height() - size.height()))};
}

QRectF rotatedBounds(const QRectF& rect, double degrees)
{
    // Whole turns return the rectangle untouched, free of trigonometric rounding.
    if (std::fmod(degrees, 360.0) == 0)
        return rect;
    const double theta = degrees * std::numbers::pi / 180;
    const double c = std::abs(std::cos(theta));
    const double s = std::abs(std::sin(theta));
    // Each side adds its projection on the axis: 100 by 50 turned by 90 degrees becomes 50 by 100
    // about the same centre.
    const double width = rect.width() * c + rect.height() * s;
    const double height = rect.width() * s + rect.height() * c;
    const QPointF centre = rect.center();
    return {centre.x() - width / 2, centre.y() - height / 2, width, height};
}

QRectF labelBounds(const LayoutLabel& label)
{
    // The width is estimated from the text length, not measured with a font: ten characters at
    // size 20 give 124. Empty or one-character text still gets a box one font size wide.
    const double width = std::max(label.fontSize, 0.62 * label.fontSize * label.text.size());
    return rotatedBounds(QRectF(label.x, label.y, width, 1.35 * label.fontSize), label.rotation);
}

QList<QRectF> layoutElementRects(const Layout& plan)
{
    QList<QRectF> rects;
    for (const LayoutObject& object : plan.objects)
        rects.append(rotatedBounds(QRectF(object.x, object.y, object.width, object.height), object.rotation));
    for (const RestaurantTable& table : plan.tables)
        rects.append(rotatedBounds(QRectF(table.x, table.y, table.width, table.height), table.rotation));
    for (const LayoutLabel& label : plan.labels)
        rects.append(labelBounds(label));
    return rects;
}

std::optional<QRectF> computeLayoutBounds(const Layout& plan)
{
    const QList<QRectF> rects = layoutElementRects(plan);
    if (rects.isEmpty())
        return std::nullopt;
    // Starting from the first box, not from zeros, keeps the world's origin out of the result.
    double left = rects.first().left(), top = rects.first().top();
    double right = rects.first().right(), bottom = rects.first().bottom();
    for (const QRectF& rect : rects) {
        left = std::min(left, rect.left());
        top = std::min(top, rect.top());
        right = std::max(right, rect.right());
        bottom = std::max(bottom, rect.bottom());
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

QRectF planContentRect(const Layout& plan)
{
    constexpr double margin = 40;
    return computeLayoutBounds(plan).value_or(kLayoutStartViewport).adjusted(-margin, -margin, margin, margin);
}

double planTextScale(double zoom)
{
    // A zoom of 0.5 gives 1.5; zero or negative zoom gives 1 instead of a division by zero.
    const double scale = zoom > 0 ? std::max(1.0, 0.75 / zoom) : 1.0;
    return std::round(scale * 10) / 10;
}

FitTransform fitTransform(const QRectF& content, const QSizeF& viewport, double maxScale, double minScale,
                          double padding)
{
    const double width = std::max(content.width() + 2 * padding, 1.0);
    const double height = std::max(content.height() + 2 * padding, 1.0);
    const double scale =
        std::clamp(std::min(viewport.width() / width, viewport.height() / height), minScale, maxScale);
    // The offset is applied before scaling, so the viewport is first converted to plan units.
    // Content 904 wide with padding 48 in a 500 wide view gives scale 0.5 and, from left 0, offset
    // 48. minScale must be above 0, as an empty viewport falls back to it.
    return {scale, QPointF((viewport.width() / scale - content.width()) / 2 - content.left(),
                           (viewport.height() / scale - content.height()) / 2 - content.top())};
}

std::optional<QPointF> recentreDelta(const QRectF& element, const QRectF& visible)
{
    if (!(visible.left() < visible.right()) || !(visible.top() < visible.bottom()))
        return std::nullopt;
    const bool fitsAcross = visible.left() <= element.left() && element.right() <= visible.right();
    const bool fitsDown = visible.top() <= element.top() && element.bottom() <= visible.bottom();
    if (fitsAcross && fitsDown)
        return std::nullopt;
    // Each axis moves only if the element sticks out on it. One too large to fit always gets a
    // shift, which is zero once it is centred.
    return QPointF(fitsAcross ? 0 : element.center().x() - visible.center().x(),
                   fitsDown ? 0 : element.center().y() - visible.center().y());
}

QPointF placeNewElement(const Layout& plan, QSizeF size, bool snap, QPointF centre)
{
    QList<QPointF> taken;
    for (const QRectF& rect : layoutElementRects(plan))
        taken.append(rect.center());
    constexpr int candidates = 60;
    constexpr double step = 28;
    constexpr double clearance = 24;
    const QPointF half(size.width() / 2, size.height() / 2);
    // This corner stands if all 60 candidates are taken.
    QPointF corner = centre - half;
    for (int i = 0; i < candidates; ++i) {
        const QPointF shift(step * i, step * i);
        const QPointF candidate = centre + shift;
        const bool clear = std::all_of(taken.begin(), taken.end(), [&candidate](const QPointF& other) {
            return std::hypot(candidate.x() - other.x(), candidate.y() - other.y()) >= clearance;
        });
        if (clear) {
            corner = centre - half + shift;
            break;
        }
    }
    // Clamping follows snapping so that the corner ends inside the world even where that leaves
    // the grid.
    return clampToWorld(snapOffset(corner, snap), size);
}

QString nextTableName(const QList<RestaurantTable>& tables)
{
    static const QRegularExpression numbered(QStringLiteral(R"(^\s*(?:table\s*)?(\d+)\s*$)"),
                                             QRegularExpression::CaseInsensitiveOption);
    QSet<qint64> taken;
    for (const RestaurantTable& table : tables) {
        const QRegularExpressionMatch match = numbered.match(table.name);
        if (!match.hasMatch())
            continue;
        bool fits = false;
        const qint64 number = match.captured(1).toLongLong(&fits);
        // A run of digits past 64 bits takes no number.
        if (fits)
            taken.insert(number);
    }
    qint64 next = 1;
    // Gaps are filled first: with 1, 2 and 4 taken the name is "Table 3".
    while (taken.contains(next))
        ++next;
    return QStringLiteral("Table ") + QString::number(next);
}

}  // namespace brelvo
