/*
 * Decides how one cart line looks: whether the kitchen has it as it stands, its title, and its
 * marker while a bill is split.
 */
#include "features/pos/services/cart_line_look.h"

#include "features/pos/model/docket_delta.h"

namespace brelvo {

bool isSentToKitchen(const CartItem& line, const QList<CartItem>& sent)
{
    for (const CartItem& copy : sent) {
        if (copy.id != line.id)
            continue;
        // The kitchen copy of a line without a quantity says 1.
        return copy.quantity.value_or(1) == line.quantity.value_or(1) && kitchenWords(copy) == kitchenWords(line);
    }
    // A line with no sent copy under its id was never sent.
    return false;
}

QString cartLineTitle(const CartItem& line)
{
    QString title = line.name.value_or(QString());
    if (line.quantity && *line.quantity != 1)
        title += QStringLiteral(" (x") + line.quantityAsString() + u')';
    return title;
}

SplitMarkerLook SplitMarkerLook::of(const Cart& cart, const CartItem& line, const std::optional<SplitPayment>& split)
{
    const bool selectingByItems = split && split->isFor(cart) && !split->people;
    const bool paidByLines = cart.isSplitPayment();
    // Once a cart paid by lines has nothing left to pay, its lines show paid or unpaid without a
    // tick box.
    const bool selectable = selectingByItems || (paidByLines && cart.totalBalance() > 0);
    if (!selectable && !paidByLines)
        return {};
    const QString id = line.id.value_or(QString());
    // Checked before the tick box, so a paid line cannot be picked again.
    if (cart.isItemPaid(id))
        return {Kind::paid};
    if (selectable)
        return {Kind::tickBox, selectingByItems && split->items.contains(id)};
    return {Kind::unpaid};
}

}  // namespace brelvo
