/*
 * Works out a cart line's money and hands its saving and loading to the field tables. The price is
 * built in steps: unit from base and options, times quantity, less the discount, then the
 * surcharges. The totals are computed afresh from the fields and do not read the stored price, so
 * a copyWith that changes the quantity or discount must be given the new price too.
 */
#include "features/pos/model/cart_item.h"

#include "features/pos/model/cart_item_forms.h"
#include "utils/double_extensions.h"
#include "utils/record_copy.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace brelvo {

QJsonObject CartItemOption::toMap() const
{
    return cartItemOptionToForm(*this, CartItemForm::local);
}

CartItemOption CartItemOption::fromMap(const QJsonObject& map)
{
    return cartItemOptionFromForm(map, CartItemForm::local);
}

QString CartItemOption::toString() const
{
    return QStringLiteral("CartItemOption(id: %1, name: %2, staffName: %3, price: %4)")
        .arg(textOrNull(id), textOrNull(name), textOrNull(staffName), numberOrNull(price));
}

QJsonObject CartItemAdjustment::toMap() const
{
    return cartItemAdjustmentToForm(*this, CartItemForm::local);
}

CartItemAdjustment CartItemAdjustment::fromMap(const QJsonObject& map)
{
    return cartItemAdjustmentFromForm(map, CartItemForm::local);
}

QString CartItem::quantityAsString() const
{
    // The qualified name reaches the free function, which this method's own name would hide.
    return quantity ? brelvo::quantityAsString(*quantity) : QString();
}

QString CartItem::staffLabel() const
{
    if (staffName && !staffName->trimmed().isEmpty())
        return *staffName;
    return name.value_or(QString());
}

double CartItem::totalUnit() const
{
    double unit = basePrice.value_or(0);
    for (const CartItemOption& option : options)
        unit += option.price.value_or(0);
    return toTwoDecimals(unit);
}

double CartItem::totalSub() const
{
    return totalUnit() * quantity.value_or(1);
}

double CartItem::discountAmount() const
{
    const double value = discount.value_or(0);
    if (value == 0)
        return 0;
    const double sub = totalSub();
    // A fixed amount stops at the line's value: 30 off a line of 25 takes 25.
    const double amount = discountType == DiscountType::amount ? (value > sub ? sub : value) : value / 100 * sub;
    return toTwoDecimals(amount);
}

double CartItem::applyAdjustments(double amount) const
{
    // Each surcharge is taken on the amount already raised by the earlier ones: two of 10% turn
    // 100 into 121, not 120.
    for (const CartItemAdjustment& adjustment : adjustments)
        amount += amount * adjustment.percent.value_or(0) / 100;
    return amount;
}

// Base 10, an option of 2.50, quantity 2 and 10% off give 25 less 2.50, so 22.50; a 10% surcharge
// then makes 24.75.
double CartItem::totalPrice() const
{
    return toTwoDecimals(applyAdjustments(totalSub() - discountAmount()));
}

bool holdsMoneyForLater(std::optional<ProductType> type, const std::optional<QString>& productId)
{
    if (type)
        return *type == ProductType::accountCredit || *type == ProductType::giftVoucher;
    // Reached only without a type. A missing product id equals neither text, so the answer is then
    // false.
    return productId == QLatin1String("SYS#ACCOUNT_CREDIT") || productId == QLatin1String("SYS#GIFT_VOUCHER");
}

double saleLessHeldMoney(double sale, double held)
{
    const double rest = toTwoDecimals(sale - held);
    // std::clamp needs its lower bound no higher than its upper, so a negative sale keeps the
    // plain difference. A sale of 90 with 100 held gives -10, lifted to 0.
    return sale >= 0 ? std::clamp(rest, 0.0, sale) : rest;
}

bool CartItem::hasAdjustements() const
{
    return !adjustments.isEmpty();
}

QList<QPair<QString, double>> CartItem::adjustmentAmounts() const
{
    QList<QPair<QString, double>> amounts;
    if (!hasAdjustements())
        return amounts;
    const double total = totalPrice();
    // Takes the surcharge back out of the final total: 24.75 with 10% gives 24.75 - 24.75 / 1.1 =
    // 2.25.
    for (const CartItemAdjustment& adjustment : adjustments)
        amounts.append({adjustment.name.value_or(QString()), total - total / (1 + adjustment.percent.value_or(0) / 100)});
    return amounts;
}

CartItem CartItem::copyWith(const Changes& c) const
{
    CartItem copy = *this;
    assignGiven(copy.id, c.id);
    assignGiven(copy.name, c.name);
    assignGiven(copy.note, c.note);
    assignGiven(copy.basePrice, c.basePrice);
    assignGiven(copy.discount, c.discount);
    assignGiven(copy.discountType, c.discountType);
    assignGiven(copy.price, c.price);
    assignGiven(copy.quantity, c.quantity);
    assignGiven(copy.options, c.options);
    assignGiven(copy.adjustments, c.adjustments);
    assignGiven(copy.loyaltyProgramId, c.loyaltyProgramId);
    assignGiven(copy.variantId, c.variantId);
    assignGiven(copy.variantLabel, c.variantLabel);
    assignGiven(copy.course, c.course);
    return copy;
}

QJsonObject CartItem::toMap() const
{
    return cartItemToForm(*this, CartItemForm::local);
}

CartItem CartItem::fromMap(const QJsonObject& map)
{
    return cartItemFromForm(map, CartItemForm::local);
}

QString CartItem::toString() const
{
    QStringList optionTexts;
    for (const CartItemOption& option : options)
        optionTexts.append(option.toString());
    // A single arg call fills the places in one pass, so a "%1" typed in a note stays as it is.
    return QStringLiteral("CartItem(id: %1, productId: %2, name: %3, note: %4, basePrice: %5, discount: %6, "
                          "price: %7, quantity: %8, options: [%9])")
        .arg(textOrNull(id), textOrNull(productId), textOrNull(name), textOrNull(note),
             numberOrNull(basePrice), numberOrNull(discount), numberOrNull(price), numberOrNull(quantity),
             optionTexts.join(QStringLiteral(", ")));
}

}  // namespace brelvo
