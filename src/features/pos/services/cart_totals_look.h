#pragma once

// What the cart panel's footer states, as data: the total rows, each payment's row, and the
// labels and states of the Pay and Send buttons.

#include "base/clock.h"
#include "features/online/model/pay_config.h"
#include "features/pos/model/cart.h"
#include "features/settings/model/site.h"
#include "utils/currency_formatter.h"

#include <QList>
#include <QString>

#include <optional>

namespace brelvo {

struct CartTotalRow {
    enum class Kind { discount, code, reward, adjustment, tax, cashout, total };
    Kind kind;
    QString label;
    QString value;   // empty: no value shown

    bool operator==(const CartTotalRow&) const = default;
};

// Top to bottom, between the note and the payments. `total` is the cart's total due.
QList<CartTotalRow> cartTotalRows(const Cart& cart, double total, const CurrencyFormatter& money);

// "Discount 10.0%", "Discount ($5.00 off)".
QString cartDiscountLabel(const Cart& cart, const CurrencyFormatter& money);
// The code row's label: what the code takes off, or why it takes nothing yet.
QString cartCodeLabel(const Cart& cart, const CartOffer& offer, const CurrencyFormatter& money);

struct CartPaymentRowLook {
    QString label;        // "CARD Payment", "CASH Refund"
    QString amount;
    bool pending = false;   // waiting at the terminal: offers Retry, the amount muted
    bool late = false;      // pending 15 s or more: the label in the danger colour
    std::optional<QString> dashboardUrl{};

    bool operator==(const CartPaymentRowLook&) const = default;
};

inline constexpr qint64 kLatePendingSeconds = 15;

// `payConfig` is the site's online payments settings, none while unknown.
CartPaymentRowLook cartPaymentRowLook(const CartPayment& payment, const Clock& clock, const CurrencyFormatter& money,
                                      const std::optional<PayConfig>& payConfig);

// "Pay $12.00", or "Refund $3.00" for an amount below zero.
QString payButtonLabel(double amount, const CurrencyFormatter& money);
// A sale that totals zero can still be finished while nothing is paid.
bool payButtonEnabled(const Cart& cart, double amount);
// Send to the kitchen is offered for a sale with something to take, not a layby, that is at a
// table or rung up on a register that prints dockets before payment.
bool offersSend(const Cart& cart, double amount, const std::optional<Register>& till);

}  // namespace brelvo
