#pragma once

// What the line drawer's footer shows of a line, above its note and below it.

#include "features/pos/model/cart_item.h"
#include "utils/currency_formatter.h"

#include <QList>
#include <QString>

namespace brelvo {

// One row of the drawer's footer: what it is and the texts it shows.
struct DrawerFooterRow {
    enum class Kind { part, option, eachPrice, addButtons, discount, adjustment, removeSurcharge };
    Kind kind;
    QString label{};
    QString value{};
    bool flag = false;  // the add row: the note is open; an adjustment: it is a charge (zero or more)
    bool operator==(const DrawerFooterRow&) const = default;
};

struct DrawerFooter {
    // With the details shown, the product's price, each option's and the price of one; then the
    // add buttons.
    QList<DrawerFooterRow> top;
    // The line's discount, its adjustments and, with a surcharge among them, its removal.
    QList<DrawerFooterRow> bottom;
    bool operator==(const DrawerFooter&) const = default;
};

DrawerFooter drawerFooterOf(const CartItem& line, bool detailsShown, bool noteOpen, const CurrencyFormatter& money);

}  // namespace brelvo
