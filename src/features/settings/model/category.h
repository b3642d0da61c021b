#pragma once

#include <QString>

#include <optional>

namespace brelvo {

// A product category of the shop, as the site record keeps it.
struct Category {
    QString id;
    QString name;
    std::optional<double> taxRate;   // percentage; none: the country's default applies

    bool operator==(const Category&) const = default;
};

}  // namespace brelvo
