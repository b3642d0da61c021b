#pragma once

// The short stock note under a cart line whose product is its own stock item and runs low at
// the shop ("3 left", "last one", "none left").

#include "features/inventory/model/stock_item.h"
#include "features/pos/model/cart.h"
#include "features/products/model/product.h"

#include <QHash>
#include <QString>

namespace brelvo {

struct CartStockNote {
    QString text;
    bool out = false;   // gone, or the line takes the last one

    bool operator==(const CartStockNote&) const = default;
};

struct CartStockNotes {
    // By line id, only the lines that get a note. Recipes are not read on this device yet, so no
    // product is known to sell its own stock item and no line gets a note.
    static QHash<QString, CartStockNote> forCart(const Cart& cart, const QHash<QString, StockItem>& itemsById,
                                                 const QHash<QString, double>& onHandById,
                                                 const QHash<QString, Product>& productsById, const QString& siteId)
    {
        Q_UNUSED(cart);
        Q_UNUSED(itemsById);
        Q_UNUSED(onHandById);
        Q_UNUSED(productsById);
        Q_UNUSED(siteId);
        return {};
    }
};

}  // namespace brelvo
