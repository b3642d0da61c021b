#pragma once

// The parts of the cart panel that other screens of the till build, standing in until they
// land: each shows what it is, or takes no space, and changes nothing.

#include "features/pos/model/cart.h"

#include <QLabel>
#include <QToolButton>
#include <QWidget>

namespace brelvo {

// The cart's customer field; the cart's name for now.
class CartListCustomerEdit : public QLabel {
    Q_OBJECT
public:
    CartListCustomerEdit(const Cart& cart, bool locked, QWidget* parent = nullptr);
    void setCart(const Cart& cart, bool locked);
};

}  // namespace brelvo
