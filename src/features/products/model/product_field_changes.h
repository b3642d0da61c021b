#pragma once

// What an import changes of a product the catalogue already holds: only the fields its file
// names, so whatever another device changed of the rest stands.

#include "features/products/model/product.h"

#include <QJsonObject>
#include <QMap>
#include <QString>

#include <optional>

namespace brelvo {

struct ProductFieldChanges {
    std::optional<QString> name{};
    std::optional<QString> description{};
    std::optional<QString> categoryId{};
    std::optional<double> price{};
    std::optional<double> costPrice{};
    std::optional<QString> barcode{};
    QMap<QString, double> variantPrices{};  // by variant id

    bool isEmpty() const;
    // The changes over `product` as `siteId` sees it (a shared product's entry for that shop
    // too); a variant the product no longer has is passed over.
    Product appliedTo(Product product, const QString& siteId) const;

    QJsonObject toJson() const;
    static ProductFieldChanges fromJson(const QJsonObject& json);

    bool operator==(const ProductFieldChanges&) const = default;
};

}  // namespace brelvo
