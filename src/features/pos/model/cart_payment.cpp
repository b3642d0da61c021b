/*
 * Creates payments, copies them with changes, and answers what was taken, how old a payment is and
 * how much cash was paid out over a list. Time comes from the clock passed in, so the stamp set by
 * make and the age read from it later should use clocks that agree.
 */
#include "features/pos/model/cart_payment.h"

#include "utils/date_extensions.h"
#include "utils/id_gen.h"
#include "utils/record_copy.h"

#include <QHash>

#include <algorithm>

namespace brelvo {

CartPayment CartPayment::make(std::optional<double> amount, std::optional<PaymentType> type, const Clock& clock,
                              RandomSource& random)
{
    CartPayment payment;
    payment.id = timeOrderedId(clock, random);
    payment.timestamp = toIso8601WithTz(clock.now());
    payment.type = type;
    payment.amount = amount;
    return payment;
}

CartPayment CartPayment::copyWith(const Changes& changes) const
{
    // The id, timestamp and amount cannot be changed through here.
    CartPayment copy = *this;
    assignGiven(copy.type, changes.type);
    assignGiven(copy.accountId, changes.accountId);
    assignGiven(copy.cardFee, changes.cardFee);
    assignGiven(copy.apiData, changes.apiData);
    return copy;
}

std::optional<double> CartPayment::amountTaken() const
{
    if (!type)
        return std::nullopt;
    switch (*type) {
    case PaymentType::card:
    // These count by what was received, so the result is none while that is unset, even when an
    // amount is set.
    case PaymentType::online: return received;
    case PaymentType::cash:
    case PaymentType::account:
    case PaymentType::laybyDeposit:
    case PaymentType::laybyPayment: return amount;
    default: return std::nullopt;
    }
}

qint64 CartPayment::ageInSeconds(const Clock& clock) const
{
    // Negative when the timestamp lies ahead of the clock.
    return DateTimeTz::parseToLocal(timestamp, clock.timeZone()).secsTo(clock.now());
}

QString CartPayment::toString() const
{
    return QStringLiteral("CartPayment(id: %1, type: %2, amount: %3, received: %4, cashout: %5, cardFee: %6, "
                          "rounding: %7, timestamp: %8)")
        .arg(id, type ? dbName(*type) : QStringLiteral("null"), numberOrNull(amount), numberOrNull(received),
             numberOrNull(cashout), numberOrNull(cardFee), numberOrNull(rounding), timestamp);
}

double cashoutOfOrders(const QList<CartPayment>& payments)
{
    QHash<QString, double> byOrder;
    for (const CartPayment& payment : payments) {
        if (payment.type == PaymentType::pending)
            continue;
        // Payments of one order share a key and count their largest cashout once; a payment
        // without an order gets a key of its own. Two of 20 on one order and a lone 10 give 30.
        const QString order = payment.orderId.value_or(QStringLiteral("payment:") + payment.id);
        byOrder[order] = std::max(byOrder.value(order), payment.cashout.value_or(0));
    }
    double sum = 0;
    for (const double cashout : std::as_const(byOrder))
        sum += cashout;
    return sum;
}

}  // namespace brelvo
