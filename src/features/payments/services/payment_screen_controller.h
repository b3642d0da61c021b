#pragma once

// The payment screens' small rules (keypad arithmetic, amount text, split settlement, cash over a
// share) and the recording of every kind of payment into the current cart or the pending store.

#include "base/di/provider.h"
#include "base/di/provider_container.h"
#include "features/payments/model/payment_api_result.h"
#include "features/pos/model/cart_payment.h"
#include "features/pos/model/payment_info.h"

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

class PaymentScreenController {
public:
    // Cash-register entry: digits come in from the right and the last two are cents; "00" adds
    // two zeros, "<" takes the last digit off.
    static QString handleCalcButtonInput(const QString& text, const QString& key);
    // 1,234.56 and -12.50: grouped, two decimals, no currency symbol.
    static QString dblToCurrency(double amount);
    // The ticked lines when the payment settles exactly them (within a cent), else none.
    static std::optional<QStringList> splitPaidItemIds(const QStringList& ids, std::optional<double> amount,
                                                       double total);
    // Whether cash tendered beyond the share due now could be change or more of the bill.
    static bool cashOverShareIsUnclear(double amount, double balance, double share);

    QCoro::Task<void> maybeUpdateCartCashout(ProviderContainer& container, std::optional<double> cashout) const;
    QCoro::Task<CartPayment> recordManualCashOrCard(ProviderContainer& container, std::optional<double> cardFee,
                                                    std::optional<QStringList> paidItemIds, PaymentInfo info) const;
    QCoro::Task<CartPayment> recordAccountPayment(ProviderContainer& container, QString accountId,
                                                  std::optional<double> cardFee, std::optional<QStringList> paidItemIds,
                                                  PaymentInfo info) const;
    // Stores the terminal payment as pending under its transaction id; the cart is not changed.
    QCoro::Task<CartPayment> recordAutoCardPending(ProviderContainer& container, std::optional<QStringList> paidItemIds,
                                                   PaymentInfo info, PaymentApiResult result) const;
    // The terminal's answer to the start, kept in the pending record for a later check.
    QCoro::Task<void> updateAutoCardPending(ProviderContainer& container, PaymentApiResult result) const;
    // A success becomes the card payment of the order that started it, then the pending record
    // goes; a definite failure drops the record; an undecided answer keeps it. The write is always
    // waited for, so a failure reaches the caller and a success is never shown before it is kept.
    QCoro::Task<std::optional<CartPayment>> recordAutoCardComplete(ProviderContainer& container,
                                                                   PaymentApiResult result,
                                                                   std::optional<QString> knownPendingTxnId = {}) const;
};

inline const Provider<PaymentScreenController> paymentScreenControllerProvider{
    AutoDispose, [](Ref&) { return PaymentScreenController(); }};

}  // namespace brelvo
