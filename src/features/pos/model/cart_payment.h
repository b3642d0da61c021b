#pragma once

#include <optional>

namespace brelvo {

// The kind of a payment. `pending` is a card payment whose terminal result is not final yet.
enum class PaymentType { cash, pending, card, account, giftVoucher, online, laybyDeposit, laybyPayment, unknown };

// One payment line of a sale, as far as the register's session reads it.
struct CartPayment {
    std::optional<PaymentType> type;   // none when the stored text names no kind
    std::optional<double> amount;      // negative for a refund
    std::optional<double> received;
    std::optional<double> cardFee;
    std::optional<double> cashout;
    std::optional<double> rounding;

    bool operator==(const CartPayment&) const = default;
};

}  // namespace brelvo
