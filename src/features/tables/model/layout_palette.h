#pragma once

// The colours of floor-plan drawings: eight named swatches, each a light fill, a middle stroke
// and a dark ink, and how a room shape is painted from its swatch.

#include "features/tables/model/layout.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace brelvo {

struct LayoutSwatch {
    QString key;
    QString label;   // for pickers
    QColor fill;
    QColor stroke;
    QColor ink;

    // Slate, blue, teal, green, amber, orange, rose, violet.
    static const QList<LayoutSwatch>& palette();
    // The swatch with that key; slate for none or an unknown key. (The theme's own `swatchFor`
    // names the category colours, which are another palette.)
    static const LayoutSwatch& swatchFor(const std::optional<QString>& key);

    bool operator==(const LayoutSwatch&) const = default;
};

// How a room shape is painted: walls (lines) are solid bars without border or name.
struct ShapeStyle {
    QColor fill;
    QColor border;   // transparent when there is none
    double borderWidth = 0;
    QColor textColor;
    bool showsName = false;

    static ShapeStyle of(const LayoutObject& object);

    bool operator==(const ShapeStyle&) const = default;
};

}  // namespace brelvo
