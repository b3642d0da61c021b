/*
 * Decides what the tender dialog shows, as plain functions of the values passed in, with no state
 * kept between calls. The pane is chosen first by finalisePaneOf and handed back in the state,
 * from which finalisePaymentLookOf derives the texts and buttons.
 */
#include "features/payments/services/finalise_payment_view.h"

#include <algorithm>

namespace brelvo {

FinalisePane finalisePaneOf(PaymentType tender, bool manualCard, double entered, bool refundsOnTerminal)
{
    switch (tender) {
    case PaymentType::cash: return FinalisePane::confirm;
    case PaymentType::account: return FinalisePane::account;
    case PaymentType::card:
        // Tested before the amount, so a card keyed by hand keeps its pane for payments, refunds
        // and zero alike.
        if (manualCard)
            return FinalisePane::manualCard;
        if (entered > 0)
            return FinalisePane::terminal;
        if (entered == 0)
            return FinalisePane::confirm;
        return refundsOnTerminal ? FinalisePane::terminal : FinalisePane::confirm;
    default: return FinalisePane::none;
    }
}

PaymentInfo accountInfoForLiveBalance(const PaymentInfo& info, double balance)
{
    // A negative balance, or one that still covers the amount due, leaves the summary alone. With
    // 50 entered and due, a balance of 30 makes both 30; with 20 entered, 20 stays and only the
    // amount due drops to 30.
    if (balance < 0 || balance >= info.amountDue)
        return info;
    return PaymentInfo::fromPos(PaymentType::account, std::min(info.amountEntered, balance), balance, 0, std::nullopt,
                                std::nullopt);
}

FinalisePaymentLook finalisePaymentLookOf(const FinalisePaymentState& state)
{
    const PaymentInfo& info = state.info;
    const auto unlessBlank = [](const QString& text) {
        return text.trimmed().isEmpty() ? std::nullopt : std::optional(text);
    };
    return {
        .header = state.tender == PaymentType::account ? accountInfoForLiveBalance(info, state.balance).txtHeader
                                                       : info.txtHeader,
        .line1 = unlessBlank(info.txtLine1),
        .line2 = unlessBlank(info.txtLine2),
        .error = state.error ? std::optional(QStringLiteral("\nERROR: ") + *state.error) : std::nullopt,
        .cancelEnabled = !state.terminalRunning,
        .cancelShown = !state.cardApproved,
        // Cash and a card keyed by hand move real money whatever the register's terminal.
        .practiceShown = state.pane == FinalisePane::terminal,
    };
}

}  // namespace brelvo
