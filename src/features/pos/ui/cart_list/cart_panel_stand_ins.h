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

// The channel, status and pickup, delivery or table details of an order; nothing for now.
class OrderFulfilmentCard : public QWidget {
    Q_OBJECT
public:
    explicit OrderFulfilmentCard(QWidget* parent = nullptr);
};

// The bar under an online order's totals: accepting or rejecting one still submitted
// (`accepting`), else following it up. Takes no space for now.
QWidget* onlineOrderBarStandIn(const Cart& cart, bool accepting);

}  // namespace brelvo
