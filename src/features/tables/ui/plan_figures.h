#pragma once

// How the elements of a floor plan are painted, the same wherever a plan is shown: a table, a
// room shape and a label, each in its own box in plan units. The caller places the painter at
// the element's corner, turned by its rotation about the box centre; the view's zoom scales it.

#include "features/tables/model/layout.h"

#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

class QPainter;

namespace brelvo {

// What every selected figure is outlined in.
inline constexpr QRgb kPlanSelectionBlue = 0xFF2563EB;

struct CornerRadii {
    double x = 0;
    double y = 0;

    bool operator==(const CornerRadii&) const = default;
};

// A circle table is the ellipse inscribed in its box; a rectangle's corners min(0.18 × its
// shorter side, 12).
CornerRadii tableRadius(TableShape shape, double width, double height);
CornerRadii shapeRadius(const LayoutObject& object);
// The base text size of a table's name: 0.24 × its shorter side, within 11 to 22.
double tableTextSize(double width, double height);

// The theme's colours a figure takes.
struct FigureInk {
    QColor surface;
    QColor ink;
};

struct TableFigure {
    RestaurantTable table;
    bool selected = false;
    std::optional<QString> badgeText{};
    std::optional<QColor> badgeColor{};
    double textScale = 1;   // the plan view's zoom-dependent factor; 1 in the editor

    // The seats row and the badge pill need room: 52 and 48 units of height.
    bool showsSeats() const { return table.seats > 0 && table.height >= 52; }
    bool showsBadgePill() const { return badgeText && table.height >= 48; }
};

void paintTable(QPainter& painter, const TableFigure& figure, const FigureInk& ink);
void paintShape(QPainter& painter, const LayoutObject& object, bool selected);

// The label's text, "Label" when it has none.
QString labelText(const LayoutLabel& label);
// The padded box the label paints in.
QSizeF labelFigureSize(const LayoutLabel& label);
void paintLabel(QPainter& painter, const LayoutLabel& label, bool selected, const FigureInk& ink);

// How a plan's card pictures it: k plan units to one screen unit, U the box of its shapes and
// tables (labels left out). None for a plan without them: the card shows a placeholder.
struct ThumbnailFit {
    double scale = 1;
    QRectF shown{};

    bool operator==(const ThumbnailFit&) const = default;
};
std::optional<ThumbnailFit> thumbnailFit(const Layout& plan, const QSizeF& box);
// The small picture of a plan in a `box` at the painter's origin: shapes and tables as filled
// rounded boxes, on the surface colour; an empty plan as an outline in `outline`.
void paintThumbnail(QPainter& painter, const Layout& plan, const QSizeF& box, const QColor& surface,
                    const QColor& outline);

}  // namespace brelvo
