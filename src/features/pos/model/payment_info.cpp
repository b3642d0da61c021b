/*
 * Works out what a tender would do to an order before it is confirmed. fromPos gives the entered
 * sum the sign of the due, splits it by payment type into amount, change, rounding and fee,
 * settles which tender hands over the cash-out, and then writes the operator's texts and the
 * payment. It stores nothing in a cart: the caller adds `payment` on confirmation.
 */
#include "features/pos/model/payment_info.h"

#include "utils/double_extensions.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace brelvo {

namespace {

double r10(double value) { return roundToPrecision10(value); }
double r01(double value) { return roundToPrecision01(value); }
double r01up(double value) { return roundToPrecision01(value, false); }

QString twoDecimals(double value)
{
    return QString::number(value, 'f', 2);
}

// Fifteen significant digits hide binary noise, so 0.1 + 0.2 reads 0.3.
QString shortest(const std::optional<double>& value)
{
    return value ? QString::number(*value, 'g', 15) : QStringLiteral("null");
}

}  // namespace

PaymentInfo PaymentInfo::fromPos(PaymentType type, double entered, double due, double cardFeePercent,
                                 std::optional<double> existingCashout, std::optional<double> orderBalance,
                                 double cashoutHanded, const Clock& clock)
{
    // From here on a refund's entered sum and due are both negative.
    if (due < 0)
        entered = -entered;
    const bool over = entered > due;
    const double ec = existingCashout.value_or(0);
    const double diff = entered - due;

    double received = entered;
    double amount = entered;
    double added = 0;  // cash-out this tender adds to the order: a card or account tender over the due
    std::optional<double> change;
    std::optional<double> rounding;
    std::optional<double> cardFee;
    std::optional<double> balanceAfter;

    if (type == PaymentType::cash) {
        received = r10(entered);
        // Both sides are rounded because cash can't match an exact due. If they meet, the tender
        // settles the due in full and the difference is kept as rounding, not left as a balance.
        if (r10(due) == r10(received)) {
            amount = due;
            if (received - due != 0)
                rounding = received - due;
        } else if (due > entered) {
            amount = received;
        } else if (over) {
            // Only the due is applied to the order; the rest goes back. With 20 due and 50 handed
            // over, the amount is 20 and the change 30.
            amount = due;
            change = received - r10(due);
            rounding = r10(due) - due;
        } else {
            amount = entered;
        }
    } else if (type == PaymentType::card || type == PaymentType::account) {
        // A card can't be given change as such, so the excess becomes cash-out. With 30 due and 50
        // charged, the amount stays 50, and 20 is both the change to hand over and the cash-out
        // added.
        if (over) {
            change = r10(diff);
            rounding = diff - r10(diff);
            added = diff;
            balanceAfter = 0;
        }
        // Charged on the whole entered sum, cash-out included.
        cardFee = cardFeePercent * entered / 100;
    }

    const double balance = balanceAfter ? *balanceAfter : due - amount;
    // The added cash-out raises the order's due as much as its payment, so it is taken out first:
    // a balance of 30 less (50 - 20) leaves 0.
    const double remaining = orderBalance ? r01(*orderBalance - (amount - added)) : balance;
    const bool refund = due < 0;

    // The order's cash-out goes with one tender: the one that completes the order, or one that
    // adds cash-out itself; the tenders before it hand none. It carries the order's cash-out so
    // far, so the figures count an order's cash-out once: the largest its payments carry.
    const bool completes = std::abs(remaining) < 0.005;
    // What earlier tenders have not yet handed over: a cash-out of 50 with 20 handed leaves 30.
    // The floors keep a negative figure from raising or reversing it.
    const double toHand = std::max(0.0, ec - std::max(0.0, cashoutHanded));
    const bool hands = (completes && toHand > 0) || added > 0;
    if (hands && toHand > 0)
        change = change.value_or(0) + toHand;
    std::optional<double> cashout;
    // Records the order's running cash-out, not just this tender's share, in keeping with the
    // largest-counts rule. An order with cash-out that this tender doesn't hand over gets none,
    // which differs from the 0 of an order without any.
    if (hands)
        cashout = ec + added;
    else if (ec == 0)
        cashout = 0;

    PaymentInfo info;
    info.txtHeader = dbName(type) + (refund ? QStringLiteral(" refund: ") : QStringLiteral(" payment: "))
                     + twoDecimals(std::abs(received));
    const bool giveChange = change && *change > 0;
    // The tender covered its own due and gives change, yet the order still owes, as in a split.
    // The operator then needs both figures: change on the first line, balance on the second.
    const bool splitChange = giveChange && balance == 0 && remaining != 0;
    const QString changeText = giveChange ? QStringLiteral("Change to give: ") + twoDecimals(*change) : QString();
    const QString remainingText = QStringLiteral("Balance remaining ") + twoDecimals(remaining);
    if (splitChange)
        info.txtLine1 = changeText;
    else if (remaining == 0)
        info.txtLine1 = changeText;
    else
        info.txtLine1 = remainingText;
    QStringList line2;
    if (added > 0)
        line2.append((ec > 0 ? QStringLiteral("Additional cashout ") : QStringLiteral("Cashout will be recorded "))
                     + twoDecimals(diff));
    if (splitChange)
        line2.append(remainingText);
    info.txtLine2 = line2.join(QLatin1Char('\n'));
    info.btnText = remaining == 0 ? QStringLiteral("PAID IN FULL") : QStringLiteral("Part paid...");

    // Figures are rounded only as they enter the payment, so the steps above work on unrounded
    // values and errors don't build up.
    info.payment = CartPayment::make(r01(amount), type, clock);
    info.payment.received = r01(received);
    if (rounding)
        info.payment.rounding = r01(*rounding);
    if (cardFee)
        info.payment.cardFee = r01up(*cardFee);
    if (cashout)
        info.payment.cashout = r01(*cashout);

    info.debug = debugText(type) + QStringLiteral(", Amount due: ") + shortest(r01(due))
                 + QStringLiteral(", Amount paid: ") + shortest(r01(received)) + QStringLiteral(", Balance: ")
                 + shortest(r01(balance)) + QStringLiteral(", Change: ")
                 + (change ? shortest(r01(*change)) : QStringLiteral("null")) + QStringLiteral(", Cashout: ")
                 + shortest(info.payment.cashout) + QStringLiteral(", Card fee: ") + shortest(info.payment.cardFee)
                 + QStringLiteral(", Rounding: ") + shortest(info.payment.rounding);
    info.amountEntered = entered;
    info.amountDue = r01(due);
    return info;
}

QString PaymentInfo::toString() const
{
    const auto row = [](const char* label, const QString& value) {
        return QStringLiteral("  ") + QString::fromLatin1(label).leftJustified(12) + value;
    };
    QStringList lines{QStringLiteral("PaymentInfo (amtReceived: %1, amtDue: %2):").arg(amountEntered).arg(amountDue),
                      row("Header", txtHeader), row("Line 1", txtLine1), row("Line 2", txtLine2),
                      row("Button", btnText), row("Debug", debug), row("Record", payment.toString())};
    return lines.join(QLatin1Char('\n'));
}

}  // namespace brelvo
