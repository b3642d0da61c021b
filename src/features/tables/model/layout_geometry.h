#pragma once

// The pure geometry of floor plans: the fixed world every plan lives in, the grid, the bounds of
// turned elements, fitting a plan into a view, keeping a selection in view, placing a new element
// clear of the others and naming a new table.

#include "features/tables/model/layout.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace brelvo {

// Every plan's world, origin at the top left, in plan units.
inline constexpr QSizeF kLayoutWorldSize{2400, 1800};
inline constexpr double kLayoutGrid = 10;
// What a plan without elements shows: 1200 by 900 about the world's centre.
inline constexpr QRectF kLayoutStartViewport{600, 450, 1200, 900};

// Rounded to the grid, halves away from zero.
double snapValue(double value);
QPointF snapOffset(QPointF offset, bool snap);
// Snapped (only from one grid step up) and held within [min, max].
double snapSize(bool snap, double value, double max, double min);
// The size after a stepper press: `step` is +1 or -1. Sizes above a grid step move to the next
// grid line that way; small ones move by the step itself.
double stepSize(int step, double value, double max, double min);
// The corner that keeps an element of `size` inside the world.
QPointF clampToWorld(QPointF topLeft, QSizeF size);

// The axis-aligned box of `rect` turned by `degrees` about its centre.
QRectF rotatedBounds(const QRectF& rect, double degrees);
QRectF labelBounds(const LayoutLabel& label);
// The turned boxes of every element: the shapes, then the tables, then the labels.
QList<QRectF> layoutElementRects(const Layout& plan);
// None for a plan without elements.
std::optional<QRectF> computeLayoutBounds(const Layout& plan);

// What the plan view shows of a plan: its elements' bounds, or the start viewport without any,
// grown by 40 on every side.
QRectF planContentRect(const Layout& plan);
// The plan view's text factor at `zoom`: below 0.75 names and badges grow in plan units so on
// screen they stay near 0.75 of their size; one decimal.
double planTextScale(double zoom);

// A plan point p shows at (p + offset) * scale in the view.
struct FitTransform {
    double scale = 1;
    QPointF offset{};

    bool operator==(const FitTransform&) const = default;
};

// Fits `content`, with `padding` around it, into a view of `viewport`, the scale held within
// [minScale, maxScale], the content (without its padding) centred.
FitTransform fitTransform(const QRectF& content, const QSizeF& viewport, double maxScale, double minScale,
                          double padding = 48);

// The shift that brings `element` into `visible`: none when it already fits or nothing is visible.
std::optional<QPointF> recentreDelta(const QRectF& element, const QRectF& visible);

// The top-left corner of a new element of `size` near `centre`, stepping down and right until
// it covers no element's centre, snapped and kept in the world.
QPointF placeNewElement(const Layout& plan, QSizeF size, bool snap, QPointF centre);

// "Table " and the smallest number from 1 that no table's name ("7", "Table 7", "table7") takes.
QString nextTableName(const QList<RestaurantTable>& tables);

}  // namespace brelvo
