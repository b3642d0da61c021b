#pragma once

// The takings a register session should show at close, from its payments.

#include "features/pos/model/cart_payment.h"

#include <QList>
#include <QString>

namespace brelvo {

struct PaymentsSummary {
    double cashIn = 0;      // cash and layby payments, each to 0.10
    double cardIn = 0;      // received on card
    double accountDr = 0;   // charged to customer accounts
    double vouchersIn = 0;  // redeemed from gift vouchers
    double cardFee = 0;
    double cashout = 0;
    double rounding = 0;
    double floatAmount = 0;
    double drawer = 0;      // cash taken plus float less cash handed out
    double merch = 0;       // the card terminal's total: the card sum
    double sales = 0;
    QList<CartPayment> payments{};

    // Every rounding sends an exact midpoint down, as the till does: 7.85 cash adds 7.80.
    static PaymentsSummary fromPayments(const QList<CartPayment>& payments, double floatAmount);

    QString toString() const;

    bool operator==(const PaymentsSummary&) const = default;
};

}  // namespace brelvo
