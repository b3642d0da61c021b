#pragma once

// What a sale takes off stock by its recipes: base units per stock item.

#include "features/inventory/model/stock_summary.h"
#include "features/pos/model/cart.h"
#include "features/products/model/product.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <utility>

namespace brelvo {

// Base units by stock item id, in the order the items were first met.
class StockUse {
public:
    void add(const QString& itemId, double qty);
    void set(const QString& itemId, double qty);
    double value(const QString& itemId) const;  // 0 when absent
    bool contains(const QString& itemId) const;
    void remove(const QString& itemId);
    // Drops every item whose total is exactly 0, or nearer 0 than `tolerance`.
    void dropZeros();
    void dropBelow(double tolerance);
    QStringList ids() const;
    const QList<std::pair<QString, double>>& entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.isEmpty(); }

    QJsonObject toJson() const;
    // Any number as a double; anything else skipped.
    static StockUse fromJson(const QJsonObject& json);

    bool operator==(const StockUse&) const = default;

private:
    QList<std::pair<QString, double>> m_entries;
};

struct RecipeResolver {
    // The whole cart: lines with a product and no product type (special lines consume nothing)
    // whose product is known; items that cancel to exactly 0 are dropped.
    static StockUse resolve(const Cart& cart, const QHash<QString, Product>& products);
    static StockUse resolveLine(const CartItem& line, const Product& product);

    // The product is sold straight from its own stock item: its recipe is one line that uses
    // the product itself.
    static bool isSelfLine(const Product& product)
    {
        return product.consumes.size() == 1 && product.consumes.front().stockItemId == product.id;
    }

    // Every option of the tree at any depth, depth first; a later id replaces an earlier one.
    static QHash<QString, ProductOption> optionsById(const QList<ProductOption>& options);

    // A recipe line's base units per product unit, its yield taken in.
    static double grossQty(const Consumption& line) { return line.yieldPct > 0 ? line.qtyBase * 100 / line.yieldPct : line.qtyBase; }
    // Lines a cart line consumes through: a product id and no product type.
    static bool consumes(const CartItem& line) { return line.productId.has_value() && !line.productType.has_value(); }
};

}  // namespace brelvo
