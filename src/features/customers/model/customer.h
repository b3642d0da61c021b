#pragma once

#include <QString>

#include <optional>

namespace brelvo {

// A customer of the shop. A cart keeps its account customer with only the id and the name.
struct Customer {
    QString id{};
    QString name{};
    std::optional<double> balance{};   // none counts as 0
    bool accountEnabled = false;     // may pay by account
    std::optional<double> limit{};     // the lowest balance an account payment may leave; none counts as 0
    // Known when the record was read in full; they tell a customer apart across channels.
    std::optional<QString> phone{};
    std::optional<QString> email{};

    bool operator==(const Customer&) const = default;
};

}  // namespace brelvo
