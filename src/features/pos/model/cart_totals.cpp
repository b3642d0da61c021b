// The cart's money figures: computed on demand from the stored line totals, each rounded to
// cents only where it is defined, so every screen, receipt and cloud row shows the same figures.

#include "features/pos/model/cart.h"

#include "utils/double_extensions.h"

namespace brelvo {

namespace {

// A percentage, not a fraction: totalTax divides it by 100. It applies only to a cart whose
// defaultTax is none.
constexpr double kFallbackTaxRate = 15;

// Left unrounded so that each caller rounds once, on the finished sum. A line without a price adds
// nothing.
double sumOfPrices(const QList<CartItem>& lines)
{
    double sum = 0;
    for (const CartItem& line : lines)
        sum += line.price.value_or(0);
    return sum;
}

}  // namespace

// The minimum spend is tested against the whole cart, while the discount is taken from the
// eligible lines alone. A 10 percent offer on 33.33 of eligible goods gives 3.33, and a fixed 50
// on 20 of them is cut to 20.
double CartOffer::discountOn(const QList<CartItem>& lines) const
{
    const double subtotal = toTwoDecimals(sumOfPrices(lines));
    if (minSpend && subtotal < *minSpend)
        return 0;
    double eligible = 0;
    for (const CartItem& line : lines) {
        // Either match is enough, and a line matching by both category and product still counts
        // once.
        if (!isScoped() || (line.categoryId && cats.contains(*line.categoryId))
            || (line.productId && prods.contains(*line.productId)))
            eligible += line.price.value_or(0);
    }
    const double base = toTwoDecimals(eligible);
    if (base <= 0)
        return 0;
    const double discount = type == DiscountType::percent ? toTwoDecimals(value * base / 100) : value;
    return toTwoDecimals(std::min(discount, base));
}

// None means both "no minimum" and "minimum reached". The subtotal is rounded just as in
// discountOn, so the two agree at the boundary: whenever this returns an amount, discountOn
// returns 0.
std::optional<double> CartOffer::shortBy(const QList<CartItem>& lines) const
{
    const double subtotal = toTwoDecimals(sumOfPrices(lines));
    if (!minSpend || subtotal >= *minSpend)
        return std::nullopt;
    return toTwoDecimals(*minSpend - subtotal);
}

double Cart::totalItemsCost() const
{
    return toTwoDecimals(sumOfPrices(items));
}

// Any type other than amount is read as a percentage, so 10 on a cost of 45.50 gives 4.55. Only a
// fixed amount is capped at the items' cost.
double Cart::totalDiscount() const
{
    const double value = discount.value_or(0);
    if (value == 0)
        return 0;
    const double cost = totalItemsCost();
    if (discountType == DiscountType::amount)
        return toTwoDecimals(value > cost ? cost : value);
    return toTwoDecimals(value / 100 * cost);
}

double Cart::totalBeforeLoyaltyReward() const
{
    return toTwoDecimals(totalItemsCost() - totalDiscount());
}

// Rewards are spent after the discount and can't take the sale below zero: rewards of 5 and 10 on
// 12 remaining count as 12.
double Cart::totalLoyaltyReward() const
{
    if (loyaltyRewards.isEmpty())
        return 0;
    double sum = 0;
    for (const CartLoyaltyReward& reward : loyaltyRewards)
        sum += reward.amount;
    const double before = totalBeforeLoyaltyReward();
    if (before < sum)
        sum = before;
    // This must follow the cap above, which can itself make the sum negative when the goods total
    // is below zero.
    if (sum < 0)
        sum = 0;
    return toTwoDecimals(sum);
}

double Cart::totalSale() const
{
    return toTwoDecimals(totalBeforeLoyaltyReward() - totalLoyaltyReward());
}

// Cash-out joins after discounts and rewards, so neither reduces it, and it stays out of
// totalSale, on which the tax is worked out.
double Cart::totalDue() const
{
    return toTwoDecimals(totalSale() + cashout.value_or(0));
}

// Refunds carry negative amounts and so lower the sum. A payment whose type is none is counted,
// because an empty optional differs from pending.
double Cart::totalPaid() const
{
    double sum = 0;
    for (const CartPayment& payment : payments) {
        if (payment.type != PaymentType::pending)
            sum += payment.amount.value_or(0);
    }
    return toTwoDecimals(sum);
}

double Cart::totalPaidByType(PaymentType type) const
{
    double sum = 0;
    for (const CartPayment& payment : payments) {
        if (payment.type == type)
            sum += payment.amount.value_or(0);
    }
    return toTwoDecimals(sum);
}

// Positive while money is owed, negative when more was paid than is due. The final rounding
// removes binary residue from the subtraction, which callers rely on when they compare the balance
// with 0.
double Cart::totalBalance() const
{
    return toTwoDecimals(totalDue() - totalPaid());
}

// Takes the maximum because a payment carries the order's cash-out so far: payments carrying 20
// and then 50 mean 50 was handed over, not 70.
double Cart::cashoutHanded() const
{
    double handed = 0;
    for (const CartPayment& payment : payments)
        if (payment.type != PaymentType::pending)
            handed = std::max(handed, payment.cashout.value_or(0));
    return handed;
}

// Prices include tax, so it is extracted rather than added: 115 at 15 percent holds 115 - 115 /
// 1.15 = 15. Lines that hold money for later are first taken into account through
// saleLessHeldMoney.
double Cart::totalTax() const
{
    double sale = totalSale();
    double heldForLater = 0;
    for (const CartItem& line : items)
        if (line.holdsMoneyForLater())
            heldForLater += line.price.value_or(0);
    if (heldForLater != 0)
        sale = saleLessHeldMoney(sale, heldForLater);
    const double rate = defaultTax.value_or(kFallbackTaxRate);
    return toTwoDecimals(sale - sale / (1 + rate / 100));
}

bool Cart::hasAdjustments() const
{
    return std::any_of(items.begin(), items.end(), [](const CartItem& line) { return line.hasAdjustements(); });
}

// Names keep the order in which the lines first mention them, which a hash would lose. A line with
// X 1 and Y 2 followed by one with X 3 gives X 4, Y 2.
QList<QPair<QString, double>> Cart::adjustmentTotals() const
{
    QList<QPair<QString, double>> totals;
    for (const CartItem& line : items) {
        for (const auto& [name, amount] : line.adjustmentAmounts()) {
            auto found = std::find_if(totals.begin(), totals.end(), [&name](const auto& pair) { return pair.first == name; });
            if (found == totals.end())
                totals.append({name, amount});
            else
                found->second += amount;
        }
    }
    return totals;
}

// A positive refundedAmount decides alone; the payments are consulted only without one. The half
// cent of tolerance absorbs rounding, so 19.996 refunded covers 20.00 due.
bool Cart::isFullyRefunded() const
{
    if (refundedAmount.value_or(0) > 0)
        return totalDue() <= *refundedAmount + 0.005;
    if (payments.isEmpty())
        return false;
    const auto has = [this](auto test) {
        return std::any_of(payments.begin(), payments.end(),
                           [&test](const CartPayment& payment) { return test(payment.amount.value_or(0)); });
    };
    // Both a payment and a refund must exist, so an unpaid order, or one with nothing but negative
    // amounts, doesn't count as refunded although its total paid is not above zero.
    return has([](double amount) { return amount > 0; }) && has([](double amount) { return amount < 0; })
           && totalPaid() <= 0;
}

// Rests on refundedAmount alone: negative payments without it never make an order partly refunded.
bool Cart::isPartlyRefunded() const
{
    return refundedAmount.value_or(0) > 0 && !isFullyRefunded();
}

// A payment that names no lines gets a copy of the whole cart. One that does gets a new cart with
// just those lines, balanced so that its total matches the payment.
Cart Cart::receiptFor(const CartPayment& payment) const
{
    const QStringList ids = payment.paidItemIds.value_or(QStringList{});
    if (ids.isEmpty())
        return copyWith({payment});
    Cart receipt;
    receipt.id = id;
    receipt.timestamp = payment.timestamp;
    for (const CartItem& line : items) {
        if (line.id && ids.contains(*line.id))
            receipt.items.append(line);
    }
    // The cash-out is removed first because it paid for no goods. With lines of 30, a payment of
    // 45 and 20 of it cash-out, 25 went to goods; the missing 5 becomes a fixed discount, and the
    // receipt's due is 30 - 5 + 20 = 45.
    const double paidNet = payment.amount.value_or(0) - payment.cashout.value_or(0);
    const double shortfall = toTwoDecimals(sumOfPrices(receipt.items) - paidNet);
    receipt.payments = {payment};
    receipt.customer = customer;
    receipt.account = account;
    receipt.table = table;
    receipt.defaultTax = defaultTax;
    receipt.cashout = payment.cashout;
    receipt.discountType = DiscountType::amount;
    if (shortfall > 0)
        receipt.discount = shortfall;
    return receipt;
}

QSet<QString> Cart::paidItemIds() const
{
    QSet<QString> ids;
    for (const CartPayment& payment : payments) {
        if (payment.type == PaymentType::pending || !payment.paidItemIds)
            continue;
        for (const QString& itemId : *payment.paidItemIds)
            ids.insert(itemId);
    }
    return ids;
}

// False for a cart with no split by lines, even a settled one. In a split cart the listed ids
// count while a balance is open; once nothing is owed, each line counts as paid, listed or not.
bool Cart::isItemPaid(const QString& itemId) const
{
    const QSet<QString> ids = paidItemIds();
    if (ids.isEmpty())
        return false;
    return totalBalance() > 0 ? ids.contains(itemId) : true;
}

}  // namespace brelvo
