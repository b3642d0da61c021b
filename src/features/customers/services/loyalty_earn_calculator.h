#pragma once

// Which lines of a cart count towards a loyalty programme, and the money they come to.

#include "features/customers/model/loyalty.h"
#include "features/pos/model/cart.h"

#include <QList>
#include <QStringList>

#include <optional>

namespace brelvo {

// An ordinary product line that no reward made free.
bool loyaltyEligibleItem(const CartItem& line);
// Eligible and in one of the programme's categories; a programme without categories takes none.
bool loyaltyItemQualifies(const LoyaltyProgram& program, const CartItem& line);

struct LoyaltyEarnCalculator {
    // The eligible lines in `categoryIds` (every category when empty), less the order discount,
    // to cents.
    static double eligibleSpend(const QList<CartItem>& lines, std::optional<double> cartDiscountPercent,
                                const QStringList& categoryIds);
    // The order discount as a percentage of the lines; an amount off counts as its share of them.
    static std::optional<double> cartDiscountPercent(const Cart& cart);
};

}  // namespace brelvo
