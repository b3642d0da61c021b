#pragma once

#include "features/pos/model/cart_enums.h"
#include "features/pos/model/cart_payment.h"

#include <QString>

#include <optional>

namespace brelvo {

// What a payment about to be added will do: shown to the operator, and the payment to add when
// they confirm.
struct PaymentInfo {
    QString txtHeader{};
    QString txtLine1{};
    QString txtLine2{};
    QString btnText{};
    QString debug{};
    double amountDue = 0;
    double amountEntered = 0;
    CartPayment payment{};

    // `entered` is always positive; `due` is negative for a refund. `orderBalance` none: the
    // payment's own balance is what remains. `existingCashout` is the order's cash-out and
    // `cashoutHanded` what of it its earlier tenders handed over (`Cart::cashoutHanded`).
    static PaymentInfo fromPos(PaymentType type, double entered, double due, double cardFeePercent,
                               std::optional<double> existingCashout, std::optional<double> orderBalance,
                               double cashoutHanded = 0, const Clock& clock = Clock::system());
    QString toString() const;
};

}  // namespace brelvo
