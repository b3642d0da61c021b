#pragma once

#include <QString>

#include <optional>

namespace brelvo {

// A gift voucher: what a receipt prints of one sold in the sale, and its id.
struct Voucher {
    QString code{};                          // as printed: four characters, "-", three
    double originalValue = 0;                // value at issue
    std::optional<QString> expiresAt{};      // ISO-8601; none never expires
    std::optional<QString> customerName{};   // the buyer
    QString id{};

    bool operator==(const Voucher&) const = default;
};

}  // namespace brelvo
