#pragma once

#include <QString>

#include <optional>

namespace brelvo {

// One state report of one terminal transaction. "SUCCESS" means paid; the unknown states
// ("PROCESSING", "PENDING", "UNKNOWN", "ERROR", "TIMEOUT") keep the pending payment for a later
// check; every other state means no money moved.
struct PaymentApiResult {
    QString src;
    QString result;
    QString message;
    std::optional<double> surchargeAmount{};
    std::optional<QString> pendingTxnId{};
    std::optional<QString> apiResponseJson{};  // a JSON object that begins with "src"

    bool isSuccess() const;
    bool isUnknown() const;
    QString toString() const;

    bool operator==(const PaymentApiResult&) const = default;
};

// The answer of a terminal check: whether the vendor reached the terminal or took its
// credentials, a sentence for staff, and the vendor's raw answer for support.
struct TerminalSelfTest {
    bool ok = false;
    QString message;
    std::optional<QString> detail{};

    bool operator==(const TerminalSelfTest&) const = default;
};

}  // namespace brelvo
