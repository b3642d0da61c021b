#pragma once

// The short stock note under a cart line whose product is its own stock item and runs low at
// the shop ("3 left", "last one", "none left").

#include "features/inventory/model/stock_item.h"
#include "features/pos/model/cart.h"
#include "features/products/model/product.h"

#include <QHash>
#include <QString>

#include <optional>

namespace brelvo {

struct CartStockNote {
    QString text;
    bool out = false;   // gone, or the line takes the last one

    bool operator==(const CartStockNote&) const = default;
};

struct CartStockNotes {
    // By line id, only the lines that get a note; reads and writes nothing. While the cart is
    // open its own use is taken off the on-hand figure; a paid cart is already in it.
    static QHash<QString, CartStockNote> forCart(const Cart& cart, const QHash<QString, StockItem>& itemsById,
                                                 const QHash<QString, double>& onHandById,
                                                 const QHash<QString, Product>& productsById, const QString& siteId);

    static std::optional<CartStockNote> note(const StockItem& item, bool open, double left, double reorderPoint);
};

}  // namespace brelvo
