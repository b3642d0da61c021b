#pragma once

// One wastage event as the reports show it: read back from the `wasted` movements of one
// wastage id, or from a row of the earlier storage ("WASTAGE#" + time), which is never written.

#include "features/inventory/model/stock_item.h"
#include "features/inventory/model/stock_movement.h"
#include "features/products/model/product.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace brelvo {

struct WastageLog {
    QString id;
    QString siteId;
    QString prodId;  // the product wasted, else the stock item
    std::optional<QString> catId;
    QString productName;
    double quantity = 0;  // product units for a recipe, else the item's base units
    double costPrice = 0; // per unit of `quantity`
    double totalCost = 0;
    MovementReason reason = MovementReason::other;
    QString ts;  // ISO-8601
    std::optional<QString> user;

    QJsonObject toMap() const;
    // Throws FormatException when a required text ("id", "siteId", "prodId", "prodName",
    // "reason", "ts") is missing.
    static WastageLog fromMap(const QJsonObject& map);
    QString toString() const;

    static WastageLog fromEntry(const QList<StockMovement>& movements, const std::optional<StockItem>& item,
                                const std::optional<Product>& product);
    // The product id and product quantity a recipe wastage's ref line holds ("p1:2.5").
    static std::optional<std::pair<QString, double>> parseLine(const std::optional<StockMovementRef>& ref);
    // The product quantity as a ref line writes it: at most three decimals, no trailing zeros.
    static QString lineQuantity(double qty);

    bool operator==(const WastageLog&) const = default;
};

}  // namespace brelvo
