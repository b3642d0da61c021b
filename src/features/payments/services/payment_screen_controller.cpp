/*
 * Computes keypad and tender rules from their arguments alone, and records payments by two routes.
 * Cash, manual card and account payments go straight to the cart, after any cashout has been set
 * on it. A terminal payment is first stored as pending under its transaction id, may have its
 * stored answer updated, and reaches the cart only when recordAutoCardComplete gets a success.
 * That step takes the order id and cashout from the record recordAutoCardPending saved, so the
 * pending record must exist first. The class holds no state of its own.
 */
#include "payment_screen_controller.h"

#include "base/clock_provider.h"
#include "core/audit/audit_service.h"
#include "features/pos/data/local_payments_repository.h"
#include "features/pos/services/cart_service.h"
#include "features/pos/services/payment_cart.h"
#include "features/settings/services/register_providers.h"
#include "utils/double_extensions.h"

#include <QJsonObject>
#include <QLocale>

#include <cmath>

namespace brelvo {

// Works on the digits alone, so the point and grouping commas of the shown text drop out and are
// rebuilt. "1.23" with "4" becomes 1234 and gives "12.34"; "1.23" with "<" becomes 12, is padded
// to 012 and gives "0.12".
QString PaymentScreenController::handleCalcButtonInput(const QString& text, const QString& key)
{
    const QString trimmed = text.trimmed();
    QString digits;
    for (const QChar c : trimmed) {
        if (c >= u'0' && c <= u'9')
            digits.append(c);
    }
    if (key == QStringLiteral("<"))
        digits.chop(1);
    else
        digits.append(key);
    // Three digits leave at least one before the point, so "<" on an empty text still gives
    // "0.00".
    while (digits.size() < 3)
        digits.prepend(u'0');
    digits.insert(digits.size() - 2, u'.');
    // The sign fell out with the other non-digits, so it is put back: "-12.50" with "<" gives
    // "-1.25".
    if (trimmed.startsWith(u'-'))
        digits.prepend(u'-');
    return dblToCurrency(digits.toDouble());
}

QString PaymentScreenController::dblToCurrency(double amount)
{
    double cents = toTwoDecimals(amount);
    if (cents == 0)
        cents = 0;  // no "-0.00"
    // The locale is fixed, so the device's language cannot change the point or the commas: 1234.5
    // gives "1,234.50".
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(cents, 'f', 2);
}

std::optional<QStringList> PaymentScreenController::splitPaidItemIds(const QStringList& ids,
                                                                     std::optional<double> amount, double total)
{
    if (ids.isEmpty() || !amount)
        return std::nullopt;
    // The cent of tolerance absorbs rounding between the tendered amount and the sum of the lines.
    // 20.00 against 20.00 returns the ids; 20.00 against 19.50 returns none, so no line is marked
    // as paid by this payment.
    const double difference = *amount - total;
    if (difference == 0 || std::abs(difference) <= 0.01)
        return ids;
    return std::nullopt;
}

bool PaymentScreenController::cashOverShareIsUnclear(double amount, double balance, double share)
{
    // With nothing owing beyond the share, extra cash can only be change. With a balance of 60 and
    // a share of 20, a tendered 50 is unclear and a tendered 20 is not.
    if (share <= 0 || balance <= share)
        return false;
    // Both sides get the same rounding, so the comparison does not turn on floating-point residue.
    return roundToPrecision10(amount) > roundToPrecision10(share);
}

namespace {

// Gives the shortest text that reads back as the same double, so 12.50 is logged as "12.5" and not
// padded to cents.
QString auditNumberText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// Its id and time from the app's clock, which may be corrected from the device's.
CartPayment paymentFromInfo(ProviderContainer& container, const PaymentInfo& info, PaymentType type)
{
    // A missing amount is recorded as 0. Card fee, register and paid lines are left for the
    // callers to fill in.
    CartPayment payment = CartPayment::make(info.payment.amount.value_or(0), type, container.read(clockProvider));
    payment.received = info.payment.received;
    payment.cashout = info.payment.cashout;
    payment.rounding = info.payment.rounding;
    return payment;
}

}  // namespace

QCoro::Task<void> PaymentScreenController::maybeUpdateCartCashout(ProviderContainer& container,
                                                                  std::optional<double> cashout) const
{
    // None and zero both leave the cart's cashout as it is, so this cannot be used to clear one.
    if (!cashout || *cashout == 0)
        co_return;
    CartService& carts = container.read(cartServiceProvider);
    co_await carts.setCashout(cashout);
}

QCoro::Task<CartPayment> PaymentScreenController::recordManualCashOrCard(ProviderContainer& container,
                                                                         std::optional<double> cardFee,
                                                                         std::optional<QStringList> paidItemIds,
                                                                         PaymentInfo info) const
{
    // The cashout goes on the cart before the payment is added; if setting it throws, no payment
    // is recorded.
    co_await maybeUpdateCartCashout(container, info.payment.cashout);
    CartPayment payment = paymentFromInfo(container, info, info.payment.type.value_or(PaymentType::cash));
    // Cash above only stands in where a type is needed to make the payment. The given type is
    // restored here even when it is none, and such a payment gets no cash audit entry.
    payment.type = info.payment.type;
    payment.cardFee = cardFee;
    payment.registerId = container.read(currentRegisterProvider).id;
    payment.paidItemIds = paidItemIds;
    CartService& carts = container.read(cartServiceProvider);
    // A default target names no order, unlike the one in recordAutoCardComplete.
    const PaymentTarget target;
    co_await carts.addPayment(payment, target);
    const std::optional<Cart> cart = currentCartNow(container);
    // Only cash is audited, and only after the payment has been added, so a failed add leaves no
    // entry. The entry carries the cart's id.
    if (cart && payment.type == PaymentType::cash) {
        const QJsonObject details{{"paymentId", payment.id},
                                  {"amount", auditNumberText(payment.amount.value_or(0))},
                                  {"received", auditNumberText(payment.received.value_or(0))},
                                  {"cashout", auditNumberText(payment.cashout.value_or(0))}};
        AuditService& audit = container.read(auditServiceProvider);
        const std::optional<QString> entity = QStringLiteral("ORDER");
        const std::optional<QString> cartId = cart->id;
        co_await audit.logEvent(AuditAction::cashPaymentReceived, details, entity, cartId);
    }
    co_return payment;
}

QCoro::Task<CartPayment> PaymentScreenController::recordAccountPayment(ProviderContainer& container, QString accountId,
                                                                       std::optional<double> cardFee,
                                                                       std::optional<QStringList> paidItemIds,
                                                                       PaymentInfo info) const
{
    // Same order as for cash: cashout first, then the payment. No audit event is logged here.
    co_await maybeUpdateCartCashout(container, info.payment.cashout);
    CartPayment payment = paymentFromInfo(container, info, PaymentType::account);
    payment.accountId = accountId;
    payment.cardFee = cardFee;
    payment.registerId = container.read(currentRegisterProvider).id;
    payment.paidItemIds = paidItemIds;
    CartService& carts = container.read(cartServiceProvider);
    const PaymentTarget target;
    co_await carts.addPayment(payment, target);
    co_return payment;
}

QCoro::Task<CartPayment> PaymentScreenController::recordAutoCardPending(ProviderContainer& container,
                                                                        std::optional<QStringList> paidItemIds,
                                                                        PaymentInfo info, PaymentApiResult result) const
{
    // The cart's id is saved as the payment's order id, which is how completion finds the right
    // order even if another cart is current by then.
    const std::optional<Cart> cart = currentCartNow(container);
    if (!cart)
        throw std::logic_error("A terminal payment needs a current cart");
    // The transaction id is the key of the stored record, so without one the payment could not be
    // found again.
    if (!result.pendingTxnId || result.pendingTxnId->isEmpty())
        throw std::logic_error("A terminal payment needs its transaction id");
    CartPayment payment = paymentFromInfo(container, info, PaymentType::pending);
    payment.apiData = result.apiResponseJson;
    payment.orderId = cart->id;
    payment.cardFee = result.surchargeAmount;
    payment.registerId = container.read(currentRegisterProvider).id;
    payment.transactionId = result.pendingTxnId;
    payment.paidItemIds = paidItemIds;
    LocalPaymentsRepository& store = container.read(localPaymentsRepositoryProvider);
    const std::optional<QString> key = co_await store.insertPayment(*result.pendingTxnId, payment);
    Q_UNUSED(key);
    co_return payment;
}

QCoro::Task<void> PaymentScreenController::updateAutoCardPending(ProviderContainer& container,
                                                                PaymentApiResult result) const
{
    // Needs both the key and a new answer; with either missing, the stored record keeps what it
    // has.
    if (!result.pendingTxnId || !result.apiResponseJson)
        co_return;
    LocalPaymentsRepository& store = container.read(localPaymentsRepositoryProvider);
    const bool updated = co_await store.updateApiData(*result.pendingTxnId, *result.apiResponseJson);
    Q_UNUSED(updated);
}

QCoro::Task<std::optional<CartPayment>> PaymentScreenController::recordAutoCardComplete(
    ProviderContainer& container, PaymentApiResult result, std::optional<QString> knownPendingTxnId) const
{
    // The id in the result wins; the caller's known id is used when the result has none or an
    // empty one.
    const std::optional<QString> transactionId =
        result.pendingTxnId && !result.pendingTxnId->isEmpty() ? result.pendingTxnId : knownPendingTxnId;
    // Must come before the success test, which would otherwise take an undecided answer for a
    // failure and delete the record.
    if (result.isUnknown())
        co_return std::nullopt;
    LocalPaymentsRepository& store = container.read(localPaymentsRepositoryProvider);
    if (!result.isSuccess()) {
        // A failure without an id has no record to remove and still returns none.
        if (transactionId && !transactionId->isEmpty()) {
            const std::optional<QString> removed = co_await store.deletePayment(*transactionId);
            Q_UNUSED(removed);
        }
        co_return std::nullopt;
    }
    if (!transactionId || transactionId->isEmpty())
        throw AppException(QStringLiteral("Null transaction reference"));
    const CartPayment pending = co_await store.fetchPayment(*transactionId);
    // Guards against a record that does not carry the requested id, which would put the wrong
    // payment on an order.
    if (pending.transactionId != transactionId)
        throw AppException(QStringLiteral("No pending payment for ") + *transactionId);
    // Only type, fee and terminal answer change; the amount, register and paid lines stay as they
    // were when the payment started.
    const CartPayment card = pending.copyWith({.type = PaymentType::card,
                                               .cardFee = result.surchargeAmount,
                                               .apiData = result.apiResponseJson});
    CartService& carts = container.read(cartServiceProvider);
    const PaymentTarget target{.toCartId = pending.orderId, .cashout = pending.cashout};
    // The add comes before the delete: if it throws, the pending record is still there for another
    // check.
    co_await carts.addPayment(card, target);
    const std::optional<QString> removed = co_await store.deletePayment(*transactionId);
    Q_UNUSED(removed);
    co_return card;
}

}  // namespace brelvo
