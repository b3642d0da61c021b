#pragma once

// What the dialog that takes one tender shows: the pane the tender takes (a confirm button, a
// card keyed by hand, the terminal, the customer's account) and its state lines, failure and
// Cancel for the cart's balance as it is now.

#include "features/pos/model/cart_enums.h"
#include "features/pos/model/payment_info.h"

#include <QString>

#include <optional>

namespace brelvo {

enum class FinalisePane { none, confirm, manualCard, terminal, account };

// A card for nothing is confirmed; a refund goes to the terminal only where it refunds.
FinalisePane finalisePaneOf(PaymentType tender, bool manualCard, double entered, bool refundsOnTerminal);

// The account tender's summary for the cart's balance as it is now: a balance below the amount
// due, as after another payment, takes at most what is left.
PaymentInfo accountInfoForLiveBalance(const PaymentInfo& info, double balance);

struct FinalisePaymentLook {
    QString header;
    std::optional<QString> line1;  // none when blank
    std::optional<QString> line2;
    std::optional<QString> error;  // as the dialog shows it
    bool cancelEnabled = true;     // not while the terminal runs
    bool cancelShown = true;       // once the card is taken the panel's own button goes on
    bool practiceShown = false;    // a practice terminal is named only where the terminal takes the money
    bool operator==(const FinalisePaymentLook&) const = default;
};

struct FinalisePaymentState {
    PaymentInfo info;
    PaymentType tender = PaymentType::cash;
    double balance = 0;  // the cart's, read now
    std::optional<QString> error;
    bool terminalRunning = false;
    bool cardApproved = false;
    FinalisePane pane = FinalisePane::none;
};
FinalisePaymentLook finalisePaymentLookOf(const FinalisePaymentState& state);

}  // namespace brelvo
