#pragma once

// What the payment screen shows for the current cart: the amount due and whether it is a refund,
// the layby it pays, the split strip while the bill is split, which tenders are offered and the
// keep-open tick.

#include "base/di/provider_container.h"
#include "features/pos/model/cart.h"
#include "features/pos/model/split_payment.h"
#include "utils/currency_formatter.h"

#include <QString>

#include <optional>

namespace brelvo {

// The split strip of a bill being split.
struct PaymentSplitLook {
    bool byPeople = false;
    bool peopleOffered = false;  // only a bill still owing splits by people
    int left = 0;                // people still to pay
    bool fewerOffered = false;
    bool moreOffered = false;
    QString count;  // "3 still to pay", "Last to pay"
    QString each;   // "$4.00 each", "Pays what is left"
    bool operator==(const PaymentSplitLook&) const = default;
};

struct PaymentScreenView {
    QString amount;                // the amount due without its sign
    QString title;                 // "Payment" or "Refund"
    std::optional<QString> layby;  // "Layby: " and who, while the cart pays a layby
    std::optional<PaymentSplitLook> split;
    bool accountOffered = false;  // not for a sale of account credit nor a layby's
    bool laybyOffered = false;    // not on a layby's own cart
    bool keepOpen = false;
    bool operator==(const PaymentScreenView&) const = default;
};

PaymentScreenView paymentScreenViewOf(const std::optional<Cart>& cart, double due,
                                      const std::optional<SplitPayment>& split, bool keepOpen,
                                      const CurrencyFormatter& format);
// From the current cart, its balance, the split and the keep-open setting.
PaymentScreenView paymentScreenViewNow(ProviderContainer& container);

// Whether a line ticked for the next share has since been paid, so the ticks are stale.
bool splitTicksAPaidLine(const std::optional<Cart>& cart, const std::optional<SplitPayment>& split);

}  // namespace brelvo
