#pragma once

#include "base/random_source.h"

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace brelvo {

// A size or colour dimension of a product, its values in display order.
struct VariantDim {
    QString name{};
    QStringList values{};

    bool operator==(const VariantDim&) const = default;
};

// One combination of dimension values, with its own code, barcode, price and cost.
struct ProductVariant {
    QString id{};
    QStringList values{};   // one per dimension, in the product's dimension order
    std::optional<QString> sku{};
    std::optional<QString> barcode{};
    std::optional<double> price{};   // none: the product's price applies
    std::optional<double> cost{};    // none: the product's cost applies
    bool active = true;            // an inactive variant stays for history but is not sold

    QString label() const;   // the values joined with " · "
    QString combinationKey() const;

    // The optional fields are given as functions so that they can be set to none.
    struct Changes {
        std::function<std::optional<QString>()> sku{};
        std::function<std::optional<QString>()> barcode{};
        std::function<std::optional<double>()> price{};
        std::function<std::optional<double>()> cost{};
        std::optional<bool> active{};
    };
    ProductVariant copyWith(const Changes& changes) const;

    QJsonObject toJson() const;
    static ProductVariant fromJson(const QJsonObject& json);
    QString toString() const;

    bool operator==(const ProductVariant&) const = default;
};

// Every combination of one value per dimension, the first dimension varying slowest; empty when
// there is no dimension or one has no values.
QList<QStringList> combinationsOf(const QList<VariantDim>& dims);

// The variant list after the dimensions changed: existing variants keep what they carry, new
// combinations get new active variants, and orphans survive (inactive) only when in `keepIds`.
QList<ProductVariant> variantsFor(const QList<VariantDim>& dims, const QList<ProductVariant>& existing,
                                  const QSet<QString>& keepIds, RandomSource& random = RandomSource::secure());

}  // namespace brelvo
