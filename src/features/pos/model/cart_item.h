#pragma once

#include "features/pos/model/cart_enums.h"
#include "features/products/model/product_type.h"

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace brelvo {

// A line of account credit or a gift voucher, by its kind or, without one, its built-in product:
// money the customer keeps for later, so neither a sale nor taxed; the tax is on what it buys.
bool holdsMoneyForLater(std::optional<ProductType> type, const std::optional<QString>& productId);
// A sale's value less the `held` value of such lines in it, to cents. A discount is taken off the
// goods (the customer keeps the face value), so a sale never goes below 0 or above itself.
double saleLessHeldMoney(double sale, double held);

// A chosen option or modifier of a line; its price is added to the unit price.
struct CartItemOption {
    std::optional<QString> id{};
    std::optional<QString> name{};
    std::optional<QString> staffName{};   // the kitchen's name
    std::optional<double> price{};

    QJsonObject toMap() const;
    static CartItemOption fromMap(const QJsonObject& map);
    QString toString() const;
    bool operator==(const CartItemOption&) const = default;
};

// A percentage surcharge of a line, applied after the line discount.
struct CartItemAdjustment {
    std::optional<QString> name{};
    std::optional<double> percent{};

    QJsonObject toMap() const;
    static CartItemAdjustment fromMap(const QJsonObject& map);
    bool operator==(const CartItemAdjustment&) const = default;
};

// A line of the cart. `price` is the stored line total (`totalPrice`), set by whoever changes
// the line.
struct CartItem {
    std::optional<QString> id{};   // unique within the cart
    std::optional<QString> productId{};
    std::optional<QString> categoryId{};
    std::optional<ProductType> productType{};
    std::optional<QString> name{};
    std::optional<QString> staffName{};
    std::optional<QString> note{};
    std::optional<double> basePrice{};
    std::optional<double> discount{};
    DiscountType discountType = DiscountType::percent;
    std::optional<double> price{};
    std::optional<double> quantity{};   // none counts as 1 in the line total
    QList<CartItemOption> options{};
    QList<CartItemAdjustment> adjustments{};
    std::optional<QString> variantId{};
    std::optional<QString> variantLabel{};
    std::optional<Course> course{};
    std::optional<QString> loyaltyProgramId{};   // redeemed as a free item through this programme

    // "" without a quantity, "3" for a whole number, else three decimals: "2.500".
    QString quantityAsString() const;
    QString staffLabel() const;   // the staff name when not blank, else the name

    // Money: see the cart's totals.
    double totalUnit() const;
    double totalSub() const;
    double discountAmount() const;
    double applyAdjustments(double amount) const;
    double totalPrice() const;
    bool hasAdjustements() const;
    QList<QPair<QString, double>> adjustmentAmounts() const;
    // Account credit or a gift voucher (`holdsMoneyForLater`).
    bool holdsMoneyForLater() const { return brelvo::holdsMoneyForLater(productType, productId); }

    // A field left out keeps its value. For note, discount and the loyalty programme a value
    // given as none clears it; for the others none keeps the value. The product, category, type
    // and staff name always stay.
    struct Changes {
        std::optional<QString> id{};
        std::optional<QString> name{};
        std::optional<std::optional<QString>> note{};
        std::optional<double> basePrice{};
        std::optional<std::optional<double>> discount{};
        std::optional<DiscountType> discountType{};
        std::optional<double> price{};
        std::optional<double> quantity{};
        std::optional<QList<CartItemOption>> options{};
        std::optional<QList<CartItemAdjustment>> adjustments{};
        std::optional<std::optional<QString>> loyaltyProgramId{};
        std::optional<QString> variantId{};
        std::optional<QString> variantLabel{};
        std::optional<Course> course{};
    };
    CartItem copyWith(const Changes& changes) const;

    QJsonObject toMap() const;
    static CartItem fromMap(const QJsonObject& map);
    QString toString() const;

    bool operator==(const CartItem&) const = default;
};

}  // namespace brelvo
