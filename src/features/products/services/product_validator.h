#pragma once

// The field rules of the product form: each takes the field's text and answers none when it
// passes, else the message shown under the field. A price is a number written with a point: the
// money fields let a comma be typed, but these rules refuse it.

#include "base/di/provider.h"

#include <QString>

#include <optional>

namespace brelvo {

class ProductValidator {
public:
    static constexpr int webNameLimit = 100;

    std::optional<QString> titleValidator(const std::optional<QString>& text) const;
    std::optional<QString> priceValidator(const std::optional<QString>& text) const;
    // Empty passes; anything else must pass the price rule.
    std::optional<QString> optionalPriceValidator(const std::optional<QString>& text) const;
    std::optional<QString> categoryValidator(const std::optional<QString>& text) const;
    std::optional<QString> webNameValidator(const std::optional<QString>& text) const;
};

inline const Provider<ProductValidator> productValidatorProvider{[](Ref&) { return ProductValidator(); }};

// A typed amount as the form stores it: blanks around it ignored, none when empty or not a
// number written with a point.
std::optional<double> parseFormNumber(const QString& text);

}  // namespace brelvo
