#pragma once

// What the line drawer shows: which body, and of the editor's footer, the rows above its note and
// below it.

#include "base/di/async_value.h"
#include "features/pos/model/cart_item.h"
#include "features/products/model/product.h"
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

// The drawer's body: a line of a past order to read, the product's or the line's failure, a
// product that is gone, a line on layby to read, the editor, or the spinner while one of those
// is still to come.
struct DrawerBody {
    enum class Kind { loading, orderLine, productFailed, productMissing, layby, lineFailed, editor };
    Kind kind = Kind::loading;
    QString message{};  // the failure's sentence, or what is missing
    bool operator==(const DrawerBody&) const = default;
};

struct DrawerFacts {
    bool pastOrderLine = false;  // a line of an order, shown for reading
    const AsyncValue<std::optional<Product>>& product;
    QString productId;
    bool laybyLine = false;  // a line of the cart, which is on layby
    const AsyncValue<CartItem>& line;
};

DrawerBody drawerBodyOf(const DrawerFacts& facts);

// The line is made and watched once the product is known and the line may be edited.
bool drawerEditsLine(const DrawerFacts& facts);

DrawerFooter drawerFooterOf(const CartItem& line, bool detailsShown, bool noteOpen, const CurrencyFormatter& money);

}  // namespace brelvo
