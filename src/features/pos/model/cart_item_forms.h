#pragma once

// The forms a cart line is kept in: the till's local map, the line map of the order item in the
// cloud table, and the kitchen-line map of that item's kitchen copy. One field table gives every
// form (cart_item_forms.cpp), so a field added there appears in each form that keeps it.

#include "features/pos/model/cart_item.h"

#include <QJsonObject>

namespace brelvo {

enum class CartItemForm {
    local,    // the till's map: {"productId": …, "quantity": …}
    row,      // a line of the order item: {"prdId": …, "qty": …}
    kitchen,  // a line of the kitchen copy: the row's names, without prices
};

QJsonObject cartItemToForm(const CartItem& line, CartItemForm form);
// Local: texts may hold any value, which reads as text; a number or a list of another kind fails
// (FormatException). Row and kitchen: a value of another kind reads as absent.
CartItem cartItemFromForm(const QJsonObject& map, CartItemForm form);

QJsonObject cartItemOptionToForm(const CartItemOption& option, CartItemForm form);
CartItemOption cartItemOptionFromForm(const QJsonObject& map, CartItemForm form);
QJsonObject cartItemAdjustmentToForm(const CartItemAdjustment& adjustment, CartItemForm form);
CartItemAdjustment cartItemAdjustmentFromForm(const QJsonObject& map, CartItemForm form);

}  // namespace brelvo
