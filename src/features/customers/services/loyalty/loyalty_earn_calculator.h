#pragma once

// Which lines of a cart count towards a loyalty programme, the money and units they come to,
// and the stamps each programme gives for them.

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

// A programme's stamps for one order: at least 1.
struct LoyaltyEarnResult {
    LoyaltyProgram program{};
    int stamps = 0;

    // "LoyaltyEarnResult(program: " + name + ", stamps: " + stamps + ")"
    QString toString() const;
    bool operator==(const LoyaltyEarnResult&) const = default;
};

struct LoyaltyEarnCalculator {
    // The quantities of the lines that qualify for the programme; a line without one adds 0.
    static double qualifyingUnits(const QList<CartItem>& lines, const LoyaltyProgram& program);
    // The eligible lines in `categoryIds` (every category when empty), less the order discount,
    // to cents.
    static double eligibleSpend(const QList<CartItem>& lines, std::optional<double> cartDiscountPercent,
                                const QStringList& categoryIds);
    // The order discount as a percentage of the lines; an amount off counts as its share of them.
    static std::optional<double> cartDiscountPercent(const Cart& cart);
    // The programmes, in order, that give at least one stamp: a whole one per `per` of spend or
    // units, an exact multiple counted in full. Inactive programmes and a `per` of 0 or less
    // give none.
    static QList<LoyaltyEarnResult> calculate(const QList<CartItem>& lines, std::optional<double> cartDiscountPercent,
                                              const QList<LoyaltyProgram>& programs);
};

}  // namespace brelvo
