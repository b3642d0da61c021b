#pragma once

// The shop's online card payments settings, as the pay service stored them. Only what the
// till reads so far.

#include <QString>

#include <optional>

namespace brelvo {

enum class PayMode { live, test };

struct PayConfig {
    // The payment processor's dashboard; it ends in "/".
    static constexpr const char* dashboardBase = "https://dashboard.stripe.com/";

    QString acct{};   // the connected account, never empty
    PayMode mode = PayMode::test;

    // The dashboard page of a payment intent ("pi_" and letters and digits only, so the id can
    // never reach another path of the dashboard); none for any other reference.
    std::optional<QString> dashboardUrlFor(const std::optional<QString>& paymentRef) const;

    bool operator==(const PayConfig&) const = default;
};

}  // namespace brelvo
