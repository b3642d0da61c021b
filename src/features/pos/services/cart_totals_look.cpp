/*
 * Turns a cart and its payments into display text and flags, reading its arguments and keeping
 * nothing between calls. The total rows are appended in the order they are shown, with the
 * discount and code wording left to the two label functions. The total and the amount behind the
 * buttons come from the caller and are not worked out here, so the caller must pass figures that
 * match the cart.
 */
#include "features/pos/services/cart_totals_look.h"

#include "utils/double_extensions.h"

namespace brelvo {

namespace {

QString minus(double amount, const CurrencyFormatter& money)
{
    return u'-' + money.format(amount);
}

// The sign picks the word: -3 reads as a refund, while zero or a missing amount reads as a
// payment. A payment without a type shows "?".
QString paymentTypeName(const CartPayment& payment)
{
    const QString type = payment.type ? dbName(*payment.type) : QStringLiteral("?");
    return type + (payment.amount.value_or(0) < 0 ? QStringLiteral(" Refund") : QStringLiteral(" Payment"));
}

}  // namespace

QString cartDiscountLabel(const Cart& cart, const CurrencyFormatter& money)
{
    const double discount = cart.discount.value_or(0);
    if (cart.discountType == DiscountType::percent)
        return QStringLiteral("Discount ") + plainDecimal(discount) + u'%';
    return QStringLiteral("Discount (") + money.format(discount) + QStringLiteral(" off)");
}

QString cartCodeLabel(const Cart& cart, const CartOffer& offer, const CurrencyFormatter& money)
{
    const QString code = QStringLiteral("Code ") + offer.label();
    // A positive cart discount is taken to mean the code is in effect. Otherwise `shortBy`
    // explains why not: no value means no matching items, and 5 means 5 more must be spent.
    if (cart.discount.value_or(0) > 0)
        return code + QStringLiteral(" (") + offer.headline() + u')';
    const std::optional<double> shortBy = offer.shortBy(cart.items);
    if (!shortBy)
        return code + QStringLiteral(": none of its items are on the sale");
    return code + QStringLiteral(": spend ") + money.format(*shortBy) + QStringLiteral(" more for ") + offer.headline();
}

QList<CartTotalRow> cartTotalRows(const Cart& cart, double total, const CurrencyFormatter& money)
{
    using Kind = CartTotalRow::Kind;
    QList<CartTotalRow> rows;
    const double discount = cart.discount.value_or(0);
    // A code's saving is held in the same `discount` field as a manual one, so the branches
    // exclude each other; two rows would list one amount twice. A code that takes nothing yet
    // keeps its row, with an empty value.
    if (cart.offer) {
        rows.append({Kind::code, cartCodeLabel(cart, *cart.offer, money),
                     discount > 0 ? minus(cart.totalDiscount(), money) : QString()});
    } else if (discount != 0) {
        // A negative discount (a surcharge) shows as it is, without a second sign.
        rows.append({Kind::discount, cartDiscountLabel(cart, money),
                     discount > 0 ? minus(cart.totalDiscount(), money) : money.format(cart.totalDiscount())});
    }
    for (const CartLoyaltyReward& reward : cart.loyaltyRewards)
        rows.append({Kind::reward, reward.label.value_or(QStringLiteral("Loyalty reward")), minus(reward.amount, money)});
    if (cart.hasAdjustments())
        for (const auto& [name, sum] : cart.adjustmentTotals())
            rows.append({Kind::adjustment, name + QStringLiteral(" (incl)"), money.format(sum)});
    rows.append({Kind::tax, QStringLiteral("Tax (included)"), money.format(cart.totalTax())});
    if (cart.cashout.value_or(0) != 0)
        rows.append({Kind::cashout, QStringLiteral("Cashout"), money.format(*cart.cashout)});
    rows.append({Kind::total, QStringLiteral("Cart Total"), money.format(total)});
    return rows;
}

CartPaymentRowLook cartPaymentRowLook(const CartPayment& payment, const Clock& clock, const CurrencyFormatter& money,
                                      const std::optional<PayConfig>& payConfig)
{
    CartPaymentRowLook look{.label = paymentTypeName(payment), .amount = money.format(payment.amount.value_or(0))};
    if (payment.type == PaymentType::pending) {
        look.pending = true;
        look.late = payment.ageInSeconds(clock) >= kLatePendingSeconds;
    } else if (payment.type == PaymentType::online && payConfig) {
        look.dashboardUrl = payConfig->dashboardUrlFor(payment.transactionId);
    }
    return look;
}

QString payButtonLabel(double amount, const CurrencyFormatter& money)
{
    if (amount < 0)
        return QStringLiteral("Refund ") + money.format(-amount);
    return QStringLiteral("Pay ") + money.format(amount);
}

bool payButtonEnabled(const Cart& cart, double amount)
{
    // A zero amount with payments present means nothing is left to take, so the button is off. A
    // negative amount enables it for a refund.
    return amount != 0 || (!cart.items.isEmpty() && cart.payments.isEmpty());
}

bool offersSend(const Cart& cart, double amount, const std::optional<Register>& till)
{
    if (cart.items.isEmpty() || amount <= 0 || cart.laybyId)
        return false;
    // A table is enough even when no register is known.
    return cart.table.has_value() || (till && till->docketsWhenPaid == false);
}

}  // namespace brelvo
