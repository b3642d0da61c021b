/*
 * Boils a list of payments down to the rounded totals of a register session and prints them as a
 * fixed-width table. fromPayments makes one pass that adds raw doubles, asks cashoutOfOrders for
 * the cash handed out, and rounds the sums when it builds the result. toString works from the
 * stored fields alone, so it shows the rounded figures.
 */
#include "features/settings/model/payments_summary.h"

#include "utils/double_extensions.h"

#include <QStringList>

namespace brelvo {

PaymentsSummary PaymentsSummary::fromPayments(const QList<CartPayment>& payments, double floatAmount)
{
    double cash = 0, card = 0, account = 0, vouchers = 0, cardFee = 0, cashout = 0, rounding = 0, sales = 0;
    for (const CartPayment& payment : payments) {
        const double amount = payment.amount.value_or(0);
        sales += amount;
        switch (payment.type.value_or(PaymentType::unknown)) {
        case PaymentType::cash:
        case PaymentType::laybyDeposit:
        // Cash is rounded per payment, before adding: two payments of 7.85 give 15.60 here, while
        // sales takes the raw 15.70.
        case PaymentType::laybyPayment: cash += roundToPrecision10(amount); break;
        // Card counts what was received, not the amount: a card payment without a received value
        // still adds to sales but nothing here.
        case PaymentType::card: card += payment.received.value_or(0); break;
        case PaymentType::account: account += amount; break;
        case PaymentType::giftVoucher: vouchers += amount; break;
        // Other types, and a missing type read as unknown, still reach sales, cardFee and
        // rounding, so sales can exceed the four tender sums together.
        default: break;
        }
        cardFee += payment.cardFee.value_or(0);
        rounding += payment.rounding.value_or(0);
    }
    // Once per order, however many of its tenders carry it.
    cashout = cashoutOfOrders(payments);
    // Designated initialisers must follow the order in which the struct declares its fields. The
    // drawer is worked out from the unrounded sums and rounded once: 15.60 cash, 200 float and 20
    // cashout leave 195.60.
    return PaymentsSummary{.cashIn = roundToPrecision01(cash),
                           .cardIn = roundToPrecision01(card),
                           .accountDr = roundToPrecision01(account),
                           .vouchersIn = roundToPrecision01(vouchers),
                           .cardFee = roundToPrecision01(cardFee),
                           .cashout = roundToPrecision01(cashout),
                           .rounding = roundToPrecision01(rounding),
                           .floatAmount = roundToPrecision01(floatAmount),
                           .drawer = roundToPrecision01(cash + floatAmount - cashout),
                           .merch = roundToPrecision01(card),
                           .sales = roundToPrecision01(sales),
                           .payments = payments};
}

QString PaymentsSummary::toString() const
{
    const QPair<const char*, double> lines[] = {{"Cash in", cashIn},          {"Card in", cardIn},
                                                {"Account debit", accountDr}, {"Vouchers", vouchersIn},
                                                {"Card fees", cardFee},       {"Cash out", cashout},
                                                {"Rounding", rounding},       {"Float", floatAmount},
                                                {"Cash drwr", drawer},        {"Merchant", merch},
                                                {"Sales total", sales}};
    QStringList rows;
    // A label is padded to 15 characters and an amount to 8. Longer text is not cut, so 100000.00
    // pushes its row one place wider.
    for (const auto& [label, amount] : lines)
        rows.append(QStringLiteral("  ") + QString::fromLatin1(label).leftJustified(15) +
                    QString::number(amount, 'f', 2).rightJustified(8));
    return QStringLiteral("Summary (%1 payments): \n").arg(payments.size()) + rows.join(QLatin1Char('\n'));
}

}  // namespace brelvo
