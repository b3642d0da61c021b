/*
 * Flattens one payment into labelled text lines, appended in the order they are shown. ID, Type,
 * Amount and Date get a line for each payment, while the other fields add one only when they hold
 * a value, so the number of lines varies.
 */
#include "features/settings/services/payment_detail_view.h"

#include "utils/currency_formatter.h"
#include "utils/date_extensions.h"

namespace brelvo {

QString paymentTypeName(const CartPayment& payment)
{
    return payment.type ? dbName(*payment.type) : QStringLiteral("Unknown");
}

PaymentDetailView PaymentDetailView::of(const CartPayment& payment, const QTimeZone& zone,
                                        const CurrencyFormatter& money)
{
    PaymentDetailView view;
    const auto text = [&](const QString& label, const QString& value) { view.lines.append({label, value}); };
    const auto amount = [&](const QString& label, const std::optional<double>& value) {
        if (value)
            text(label, money.format(*value));
    };
    // Only an absent value is skipped; an empty string that is set still gets its line.
    const auto optional = [&](const QString& label, const std::optional<QString>& value) {
        if (value)
            text(label, *value);
    };
    text(QStringLiteral("ID"), payment.id);
    text(QStringLiteral("Type"), paymentTypeName(payment));
    // A missing amount is shown as zero money, unlike the optional amounts below, which are left
    // out.
    text(QStringLiteral("Amount"), money.format(payment.amount.value_or(0)));
    amount(QStringLiteral("Received"), payment.received);
    amount(QStringLiteral("Cashout"), payment.cashout);
    amount(QStringLiteral("Card Fee"), payment.cardFee);
    amount(QStringLiteral("Rounding"), payment.rounding);
    const std::optional<QDateTime> at = DateTimeTz::tryParseToSame(payment.timestamp, zone);
    // A timestamp that does not parse is shown as stored, so the line stays.
    text(QStringLiteral("Date"), at ? formatDate(*at, QStringLiteral("E, dd MMM y, HH:mm")) : payment.timestamp);
    if (payment.orderId)
        view.lines.append({QStringLiteral("Order"), *payment.orderId, true});
    optional(QStringLiteral("Register ID"), payment.registerId);
    optional(QStringLiteral("Account ID"), payment.accountId);
    optional(QStringLiteral("Transaction ID"), payment.transactionId);
    optional(QStringLiteral("Description"), payment.desc);
    return view;
}

}  // namespace brelvo
