/*
 * Works out the stamps an order earns by reducing its lines to one measure per programme, units or
 * discounted spend, and dividing that by the programme's `per`. calculate() drives the rest and
 * expects the order discount already as a percentage, which cartDiscountPercent() derives from the
 * cart. Nothing is stored between calls.
 */
#include "features/customers/services/loyalty/loyalty_earn_calculator.h"

#include "utils/double_extensions.h"

#include <cmath>

namespace brelvo {

bool loyaltyEligibleItem(const CartItem& line)
{
    return !line.productType && !line.loyaltyProgramId;
}

bool loyaltyItemQualifies(const LoyaltyProgram& program, const CartItem& line)
{
    // An empty category list matches nothing here, while in eligibleSpend it lets every category
    // in.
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
        // The line's price goes in as it stands, not multiplied by the quantity; a line without
        // one adds 0.
        sum += line.price.value_or(0);
    }
    // Lines of 80.00 with a 25 percent discount give a factor of 0.75 and a spend of 60.00. A
    // discount of 100 percent or more gives 0, never a negative spend.
    double factor = 1 - cartDiscountPercent.value_or(0) / 100;
    if (factor <= 0)
        factor = 0;
    return toTwoDecimals(sum * factor);
}

QString LoyaltyEarnResult::toString() const
{
    return QStringLiteral("LoyaltyEarnResult(program: ") + program.name + QStringLiteral(", stamps: ")
           + QString::number(stamps) + QLatin1Char(')');
}

double LoyaltyEarnCalculator::qualifyingUnits(const QList<CartItem>& lines, const LoyaltyProgram& program)
{
    double units = 0;
    for (const CartItem& line : lines)
        if (loyaltyItemQualifies(program, line))
            units += line.quantity.value_or(0);
    return units;
}

QList<LoyaltyEarnResult> LoyaltyEarnCalculator::calculate(const QList<CartItem>& lines,
                                                          std::optional<double> cartDiscountPercent,
                                                          const QList<LoyaltyProgram>& programs)
{
    QList<LoyaltyEarnResult> results;
    for (const LoyaltyProgram& program : programs) {
        if (!program.active)
            continue;
        const double measure = program.basis == LoyaltyBasis::item
                                   ? qualifyingUnits(lines, program)
                                   : eligibleSpend(lines, cartDiscountPercent, program.categoryIds);
        // Keeps the division below from a zero or negative `per`, and lines that net to nothing or
        // less from giving stamps.
        if (program.per <= 0 || measure <= 0)
            continue;
        // The nudge counts an exact multiple in full: 30.00 at 10.00 a stamp is 3, not 2.
        const int stamps = static_cast<int>(std::floor(measure / program.per + 1e-9));
        // 25.00 at 10.00 a stamp gives 2 and the rest is dropped; 9.99 gives 0 and the programme
        // is left out.
        if (stamps > 0)
            results.append(LoyaltyEarnResult{program, stamps});
    }
    return results;
}

std::optional<double> LoyaltyEarnCalculator::cartDiscountPercent(const Cart& cart)
{
    if (!cart.discount)
        return std::nullopt;
    if (cart.discountType == DiscountType::percent)
        return cart.discount;
    // An amount off becomes its share of the lines: 5.00 off 50.00 is 10 percent. Lines that cost
    // nothing give no percentage, which avoids dividing by zero.
    const double cost = cart.totalItemsCost();
    return cost > 0 ? std::optional(cart.totalDiscount() / cost * 100) : std::nullopt;
}

}  // namespace brelvo
