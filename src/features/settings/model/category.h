#pragma once

#include "core/theme/swatch.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace brelvo {

// A product category of the shop, as the site record keeps it.
struct Category {
    QString id;
    QString name;
    std::optional<double> taxRate;   // percentage; none: the country's default applies
    std::optional<QString> color;    // ARGB hex, "#" optional; six digits are opaque
    std::optional<qint64> sort;      // position at the till
    std::optional<qint64> sortWeb;   // position on the online storefront
    std::optional<QString> imgKey;   // object-storage key of the cover image
    std::optional<QString> swatch;
    std::optional<SwatchTone> tone;
    std::optional<QString> sched;    // service-hours schedule that limits when it is offered

    // The named swatch, else the one nearest the stored colour, else stone.
    const Swatch& resolvedSwatch() const;
    // "id", "name", "color" and "sort" always (null when unset), the rest only when set.
    QJsonObject toMap() const;

    bool operator==(const Category&) const = default;
};

}  // namespace brelvo
