#pragma once

// What the cart service's audit events carry, and the percent hold of a discount.

#include "features/pos/model/cart.h"
#include "utils/double_extensions.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <algorithm>

namespace brelvo::cartaudit {

inline const QString orderEntityType = QStringLiteral("ORDER");

// The order's due, to the cent.
inline QString cartTotalText(const Cart& cart)
{
    return twoDecimalText(cart.totalDue());
}

inline QJsonObject lineMetadata(const CartItem& line, const Cart& cart)
{
    return QJsonObject{{"itemId", line.id.value_or(QString())},
                       {"productId", line.productId.value_or(QString())},
                       {"productName", line.name.value_or(QString())},
                       {"quantity", line.quantity ? QJsonValue(*line.quantity) : QJsonValue()},
                       {"price", line.price ? plainDecimal(*line.price) : QStringLiteral("0")},
                       {"cartTotal", cartTotalText(cart)}};
}

// A price staff typed for a line: the amount typed and the line's price with it.
inline QJsonObject typedPriceMetadata(const CartItem& line, double typed, const Cart& cart)
{
    return QJsonObject{{"itemId", line.id.value_or(QString())},
                       {"productId", line.productId.value_or(QString())},
                       {"productName", line.name.value_or(QString())},
                       {"amount", plainDecimal(typed)},
                       {"price", line.price ? plainDecimal(*line.price) : QStringLiteral("0")},
                       {"cartTotal", cartTotalText(cart)}};
}

inline QJsonObject discountMetadata(DiscountType type, double value, double previous, const Cart& cart,
                                    QJsonObject extra = {})
{
    extra.insert("discountType", type == DiscountType::percent ? QStringLiteral("percentage") : QStringLiteral("amount"));
    extra.insert("discountValue", value);
    extra.insert("previousDiscount", previous);
    extra.insert("cartTotal", cartTotalText(cart));
    return extra;
}

// A percent discount past 100 would make the sale pay the customer.
inline std::optional<double> heldPercent(DiscountType type, std::optional<double> value)
{
    if (!value || type != DiscountType::percent)
        return value;
    return std::clamp(*value, 0.0, 100.0);
}

inline CartItem withPercentHeld(CartItem line)
{
    const std::optional<double> held = heldPercent(line.discountType, line.discount);
    if (held != line.discount) {
        line.discount = held;
        line.price = line.totalPrice();
    }
    return line;
}

}  // namespace brelvo::cartaudit
