/*
 * Works out what the next payment of a split bill comes to. A split by people keeps the number of
 * payments the cart had at its start and compares it with the cart it is handed later, so the
 * split itself never changes as people pay. A split by lines adds up the chosen lines and applies
 * the cart's percent discount.
 */
#include "features/pos/model/split_payment.h"

#include "utils/double_extensions.h"

#include <algorithm>

namespace brelvo {

SplitPayment SplitPayment::byPeople(const Cart& cart, int people)
{
    return {cart.id, {}, std::clamp(people, 1, 99), paymentsTaken(cart)};
}

SplitPayment SplitPayment::copyWith(QStringList newItems) const
{
    return {cart, std::move(newItems), std::nullopt, 0};
}

int SplitPayment::paymentsTaken(const Cart& cart)
{
    return int(std::count_if(cart.payments.begin(), cart.payments.end(), [](const CartPayment& payment) {
        return payment.type != PaymentType::pending && payment.amount.value_or(0) > 0;
    }));
}

int SplitPayment::peopleLeftFor(const Cart& cart) const
{
    // Started with 1 payment for 4 people, a cart now holding 3 has 2 taken since, so 2 people are
    // left. Should payments drop below the starting count, none count as taken.
    const int takenSince = std::max(0, paymentsTaken(cart) - paymentsAtStart);
    return std::max(1, people.value_or(1) - takenSince);
}

double SplitPayment::shareFor(const Cart& cart) const
{
    const double balance = cart.totalBalance();
    const int left = peopleLeftFor(cart);
    // With 100 left for 3 people the share is 33.33. The last person gets the balance unrounded,
    // which absorbs the cents lost by earlier rounding.
    if (balance > 0 && left > 1)
        return toTwoDecimals(balance / left);
    return balance;
}

QList<CartItem> SplitPayment::itemsOf(const Cart& cart) const
{
    QList<CartItem> lines;
    if (items.isEmpty())
        return lines;
    for (const CartItem& line : cart.items) {
        if (line.id && items.contains(*line.id))
            lines.append(line);
    }
    return lines;
}

double SplitPayment::totalFor(const Cart& cart) const
{
    double sum = 0;
    for (const CartItem& line : itemsOf(cart))
        sum += line.price.value_or(0);
    const double discount = cart.discount.value_or(0);
    if (discount <= 0 || cart.discountType == DiscountType::amount)
        return sum;
    const QSet<QString> paid = cart.paidItemIds();
    const bool settlesTheRest = std::all_of(cart.items.begin(), cart.items.end(), [&](const CartItem& line) {
        const QString id = line.id.value_or(QString());
        return paid.contains(id) || items.contains(id);
    });
    // Once paid and chosen lines cover the cart, the balance is asked for, so rounding in earlier
    // parts leaves nothing over.
    if (settlesTheRest)
        return cart.totalBalance();
    // Lines worth 30 under a 10 percent discount come to 27.
    return toTwoDecimals(sum * (1 - discount / 100));
}

QString SplitPayment::toString() const
{
    if (people)
        return QStringLiteral("SplitPayment(cart: %1, people: %2 from %3)").arg(cart).arg(*people).arg(paymentsAtStart);
    return QStringLiteral("SplitPayment(cart: %1, items: [%2])").arg(cart, items.join(QStringLiteral(", ")));
}

}  // namespace brelvo
