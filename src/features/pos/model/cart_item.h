#pragma once

#include <QString>

#include <optional>

namespace brelvo {

// A line of the cart; the rest of it comes with the cart itself.
struct CartItem {
    std::optional<double> quantity;

    // "" without a quantity, "3" for a whole number, else three decimals: "2.500".
    QString quantityAsString() const;
};

}  // namespace brelvo
