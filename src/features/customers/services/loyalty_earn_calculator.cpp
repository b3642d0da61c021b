/*
 * Filters cart lines by loyalty eligibility and sums their prices after the order discount. The
 * discount is first brought to a percentage, so that one factor can reduce any subset of the
 * lines.
 */
#include "features/customers/services/loyalty_earn_calculator.h"

#include "utils/double_extensions.h"

namespace brelvo {

bool loyaltyEligibleItem(const CartItem& line)
{
    return !line.productType && !line.loyaltyProgramId;
}

bool loyaltyItemQualifies(const LoyaltyProgram& program, const CartItem& line)
{
    return loyaltyEligibleItem(line) && line.categoryId && program.categoryIds.contains(*line.categoryId);
}

double LoyaltyEarnCalculator::eligibleSpend(const QList<CartItem>& lines, std::optional<double> cartDiscountPercent,
                                            const QStringList& categoryIds)
{
    double sum = 0;
    for (const CartItem& line : lines) {
        if (!loyaltyEligibleItem(line))
            continue;
        if (!categoryIds.isEmpty() && !(line.categoryId && categoryIds.contains(*line.categoryId)))
            continue;
        sum += line.price.value_or(0);
    }
    // A 20 percent discount gives 0.8, so lines of 50 count as 40. Discounts over 100 percent are
    // held at zero.
    double factor = 1 - cartDiscountPercent.value_or(0) / 100;
    if (factor <= 0)
        factor = 0;
    return toTwoDecimals(sum * factor);
}

std::optional<double> LoyaltyEarnCalculator::cartDiscountPercent(const Cart& cart)
{
    if (!cart.discount)
        return std::nullopt;
    if (cart.discountType == DiscountType::percent)
        return cart.discount;
    // An amount of 5 off lines costing 50 becomes 10 percent. Lines costing nothing give none,
    // which avoids dividing by zero.
    const double cost = cart.totalItemsCost();
    return cost > 0 ? std::optional(cart.totalDiscount() / cost * 100) : std::nullopt;
}

}  // namespace brelvo
