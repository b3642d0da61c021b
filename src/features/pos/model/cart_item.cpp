#include "features/pos/model/cart_item.h"

#include "features/pos/model/cart_fields.h"
#include "utils/double_extensions.h"
#include "utils/record_copy.h"

#include <QJsonArray>
#include <QStringList>

#include <cmath>

namespace brelvo {

using namespace cart_fields;

QJsonObject CartItemOption::toMap() const
{
    QJsonObject map{{"id", jsonOrNull(id)}, {"name", jsonOrNull(name)}};
    insertSet(map, "staffName", staffName);
    map.insert("price", jsonOrNull(price));
    return map;
}

CartItemOption CartItemOption::fromMap(const QJsonObject& map)
{
    return {text(map, "id"), text(map, "name"), anyText(map, "staffName"), number(map, "price")};
}

QString CartItemOption::toString() const
{
    return QStringLiteral("CartItemOption(id: %1, name: %2, staffName: %3, price: %4)")
        .arg(textOrNull(id), textOrNull(name), textOrNull(staffName), numberOrNull(price));
}

QJsonObject CartItemAdjustment::toMap() const
{
    return {{"name", jsonOrNull(name)}, {"percent", jsonOrNull(percent)}};
}

CartItemAdjustment CartItemAdjustment::fromMap(const QJsonObject& map)
{
    return {text(map, "name"), number(map, "percent")};
}

QString CartItem::quantityAsString() const
{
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
    const double amount = discountType == DiscountType::amount ? (value > sub ? sub : value) : value / 100 * sub;
    return toTwoDecimals(amount);
}

double CartItem::applyAdjustments(double amount) const
{
    for (const CartItemAdjustment& adjustment : adjustments)
        amount += amount * adjustment.percent.value_or(0) / 100;
    return amount;
}

double CartItem::totalPrice() const
{
    return toTwoDecimals(applyAdjustments(totalSub() - discountAmount()));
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
    // Latin-1 keys: every line is written out on each change of a sale, and a key first made a
    // QString costs about as much as its value.
    QJsonObject map;
    const auto put = [&map](const char* key, const QJsonValue& value) { map.insert(QLatin1StringView(key), value); };
    const auto putSet = [&put](const char* key, const std::optional<QString>& value) {
        if (value)
            put(key, *value);
    };
    put("id", jsonOrNull(id));
    put("productId", jsonOrNull(productId));
    put("categoryId", jsonOrNull(categoryId));
    put("productType", productType ? QJsonValue(dbName(*productType)) : QJsonValue());
    put("name", jsonOrNull(name));
    putSet("staffName", staffName);
    put("note", jsonOrNull(note));
    put("basePrice", jsonOrNull(basePrice));
    put("discount", jsonOrNull(discount));
    if (discountType != DiscountType::percent)
        put("discType", dbName(discountType));
    put("price", jsonOrNull(price));
    put("quantity", jsonOrNull(quantity));
    QJsonArray optionMaps;
    for (const CartItemOption& option : options)
        optionMaps.append(option.toMap());
    put("options", optionMaps);
    QJsonArray adjustmentMaps;
    for (const CartItemAdjustment& adjustment : adjustments)
        adjustmentMaps.append(adjustment.toMap());
    put("adjustments", adjustmentMaps);
    putSet("loyaltyProgramId", loyaltyProgramId);
    putSet("variantId", variantId);
    putSet("variantLabel", variantLabel);
    if (course)
        put("course", dbName(*course));
    return map;
}

CartItem CartItem::fromMap(const QJsonObject& map)
{
    CartItem line;
    line.id = anyText(map, "id");
    line.productId = anyText(map, "productId");
    line.categoryId = anyText(map, "categoryId");
    line.productType = ProductTypes::fromDbName(anyText(map, "productType"));
    line.name = anyText(map, "name");
    line.staffName = anyText(map, "staffName");
    line.note = anyText(map, "note");
    line.basePrice = number(map, "basePrice");
    line.discount = number(map, "discount");
    line.discountType = DiscountTypes::fromDbName(text(map, "discType"));
    line.price = number(map, "price");
    line.quantity = number(map, "quantity");
    for (const QJsonObject& option : objects(map, "options").value_or(QList<QJsonObject>{}))
        line.options.append(CartItemOption::fromMap(option));
    for (const QJsonObject& adjustment : objects(map, "adjustments").value_or(QList<QJsonObject>{}))
        line.adjustments.append(CartItemAdjustment::fromMap(adjustment));
    line.loyaltyProgramId = anyText(map, "loyaltyProgramId");
    line.variantId = anyText(map, "variantId");
    line.variantLabel = anyText(map, "variantLabel");
    line.course = Courses::fromDbName(anyText(map, "course"));
    return line;
}

QString CartItem::toString() const
{
    QStringList optionTexts;
    for (const CartItemOption& option : options)
        optionTexts.append(option.toString());
    return QStringLiteral("CartItem(id: %1, productId: %2, name: %3, note: %4, basePrice: %5, discount: %6, "
                          "price: %7, quantity: %8, options: [%9])")
        .arg(textOrNull(id), textOrNull(productId), textOrNull(name), textOrNull(note),
             numberOrNull(basePrice), numberOrNull(discount), numberOrNull(price), numberOrNull(quantity),
             optionTexts.join(QStringLiteral(", ")));
}

}  // namespace brelvo
