/*
 * Builds a customer label that follows the cart it is given, and zero-height placeholders that can
 * be found by object name.
 */
#include "features/pos/ui/cart_list/cart_panel_stand_ins.h"

#include "core/theme/text_role.h"

namespace brelvo {

CartListCustomerEdit::CartListCustomerEdit(const Cart& cart, bool locked, QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("CartListCustomerEdit"));
    setTextRole(this, TextRole::titleMedium, TextTone::ink);
    setMinimumWidth(0);
    // With the width hint ignored and no minimum, a long name is clipped instead of widening the
    // panel.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setCart(cart, locked);
}

void CartListCustomerEdit::setCart(const Cart& cart, bool locked)
{
    // A missing name and one of blanks only both show "Customer".
    const QString name = cart.customer.value_or(QString()).trimmed();
    setText(name.isEmpty() ? QStringLiteral("Customer") : name);
    setEnabled(!locked);
}

OrderFulfilmentCard::OrderFulfilmentCard(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("OrderFulfilmentCard"));
    setFixedHeight(0);
}

QWidget* onlineOrderBarStandIn(const Cart&, bool accepting)
{
    // Made without a parent, so the caller has to place or delete it.
    auto* bar = new QWidget;
    bar->setObjectName(accepting ? QStringLiteral("OnlineOrderAcceptBar") : QStringLiteral("OnlineOrderFollowUpBar"));
    bar->setFixedHeight(0);
    return bar;
}

}  // namespace brelvo
