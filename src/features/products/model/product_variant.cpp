/*
 * Keeps a product's variants in step with its dimensions. combinationsOf lists every combination
 * of values, and variantsFor matches these against the existing variants by combinationKey, not by
 * id, so a combination that is still offered keeps its variant and id. The JSON functions leave
 * unset optional fields out, and the label is for reading only.
 */
#include "features/products/model/product_variant.h"

#include "utils/id_gen.h"
#include "utils/json_fields.h"
#include "utils/record_copy.h"

#include <QHash>
#include <QJsonArray>

namespace brelvo {

namespace {

const QString kVariantLabelSeparator = QStringLiteral(" \u00B7 ");

}  // namespace

QString ProductVariant::label() const
{
    return values.join(kVariantLabelSeparator);
}

// The null character keeps apart lists that share a label: {"S · Red"} and {"S", "Red"} both read
// "S · Red" but have different keys. This holds as long as no value contains that character.
QString ProductVariant::combinationKey() const
{
    return values.join(QChar(u'\0'));
}

// Changes has no id or values, so a copy keeps its identity and its combinationKey.
ProductVariant ProductVariant::copyWith(const Changes& changes) const
{
    ProductVariant copy = *this;
    assignGiven(copy.sku, changes.sku);
    assignGiven(copy.barcode, changes.barcode);
    assignGiven(copy.price, changes.price);
    assignGiven(copy.cost, changes.cost);
    assignGiven(copy.active, changes.active);
    return copy;
}

QJsonObject ProductVariant::toJson() const
{
    QJsonObject json{{"id", id}, {"values", QJsonArray::fromStringList(values)}};
    if (sku)
        json.insert("sku", *sku);
    if (barcode)
        json.insert("barcode", *barcode);
    if (price)
        json.insert("price", *price);
    if (cost)
        json.insert("cost", *cost);
    json.insert("active", active);
    return json;
}

ProductVariant ProductVariant::fromJson(const QJsonObject& json)
{
    const JsonFields fields(json);
    ProductVariant variant;
    variant.id = fields.required<QString>("id");
    variant.values = fields.texts("values");
    variant.sku = fields.optional<QString>("sku");
    variant.barcode = fields.optional<QString>("barcode");
    variant.price = fields.optional<double>("price");
    variant.cost = fields.optional<double>("cost");
    // A record without the key counts as active.
    variant.active = fields.valueOr<bool>("active", true);
    return variant;
}

QString ProductVariant::toString() const
{
    return QStringLiteral("ProductVariant(%1, %2, active: %3)")
        .arg(id, label(), active ? QStringLiteral("true") : QStringLiteral("false"));
}

QList<QStringList> combinationsOf(const QList<VariantDim>& dims)
{
    if (dims.isEmpty())
        return {};
    // Starts from one empty combination, since an empty list would give the loops nothing to
    // extend. With S, M and then Red, Blue it grows to [S], [M] and then to [S, Red], [S, Blue],
    // [M, Red], [M, Blue].
    QList<QStringList> combinations{QStringList{}};
    for (const VariantDim& dim : dims) {
        if (dim.values.isEmpty())
            return {};
        QList<QStringList> next;
        next.reserve(combinations.size() * dim.values.size());
        for (const QStringList& combination : combinations)
            for (const QString& value : dim.values)
                next.append(combination + QStringList{value});
        combinations = std::move(next);
    }
    return combinations;
}

QList<ProductVariant> variantsFor(const QList<VariantDim>& dims, const QList<ProductVariant>& existing,
                                  const QSet<QString>& keepIds, RandomSource& random)
{
    // Where two existing variants have the same values, the later one replaces the earlier in this
    // table.
    QHash<QString, ProductVariant> byKey;
    for (const ProductVariant& variant : existing)
        byKey.insert(variant.combinationKey(), variant);

    QList<ProductVariant> result;
    QSet<QString> currentKeys;
    for (const QStringList& combination : combinationsOf(dims)) {
        // Must be joined exactly as combinationKey does it, or no existing variant would be found
        // and all would get new ids.
        const QString key = combination.join(QChar(u'\0'));
        currentKeys.insert(key);
        const auto found = byKey.constFind(key);
        // A match is taken over whole, its active flag included.
        if (found != byKey.constEnd())
            result.append(*found);
        else
            result.append(ProductVariant{.id = QStringLiteral("v") + idGen8(random), .values = combination});
    }
    // Orphans follow the current combinations in their old order. Adding a colour to a product
    // with sizes turns the value list {"S"} into {"S", "Red"}, so every old variant becomes an
    // orphan, and those not in keepIds are dropped.
    for (const ProductVariant& variant : existing) {
        if (currentKeys.contains(variant.combinationKey()) || !keepIds.contains(variant.id))
            continue;
        ProductVariant orphan = variant;
        orphan.active = false;
        result.append(orphan);
    }
    return result;
}

}  // namespace brelvo
