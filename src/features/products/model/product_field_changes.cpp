/*
 * Holds a partial edit of a product as optional values, lays it over a product record and carries
 * it to and from JSON. An unset value means "leave alone" at each stage: appliedTo skips it,
 * toJson writes no key for it, and fromJson reads a missing key back as unset. A change can
 * therefore set a field but cannot put it back to none.
 */
#include "features/products/model/product_field_changes.h"

namespace brelvo {

namespace {

// An absent key, a null and a value of another type all come out as unset, with no error raised.
std::optional<QString> textAt(const QJsonObject& json, const char* key)
{
    const QJsonValue value = json.value(QLatin1String(key));
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

// A number stored as text, such as "4.50", is not converted and counts as unset.
std::optional<double> numberAt(const QJsonObject& json, const char* key)
{
    const QJsonValue value = json.value(QLatin1String(key));
    return value.isDouble() ? std::optional(value.toDouble()) : std::nullopt;
}

}  // namespace

bool ProductFieldChanges::isEmpty() const
{
    // Tests presence, not content: a price of 0.0 or an empty name is still a change.
    return !name && !description && !categoryId && !price && !costPrice && !barcode && variantPrices.isEmpty();
}

Product ProductFieldChanges::appliedTo(Product product, const QString& siteId) const
{
    if (name)
        product.name = *name;
    if (description)
        product.description = description;
    if (categoryId)
        product.categoryId = categoryId;
    if (price)
        product.price = price;
    if (costPrice)
        product.costPrice = costPrice;
    if (barcode)
        product.barcode = barcode;
    // The contains check matters because value() gives 0.0 for an unknown id, which would make
    // every variant not named here free.
    for (ProductVariant& variant : product.variants)
        if (variantPrices.contains(variant.id))
            variant.price = variantPrices.value(variant.id);
    // Only an entry that already exists is updated; a shop the product is not listed for gets
    // none.
    if (product.sites && product.sites->contains(siteId)) {
        ProductSiteEntry& entry = (*product.sites)[siteId];
        if (price)
            entry.price = price;
        if (categoryId)
            entry.categoryId = categoryId;
    }
    return product;
}

QJsonObject ProductFieldChanges::toJson() const
{
    QJsonObject json;
    if (name)
        json.insert("name", *name);
    if (description)
        json.insert("description", *description);
    if (categoryId)
        json.insert("categoryId", *categoryId);
    if (price)
        json.insert("price", *price);
    if (costPrice)
        json.insert("costPrice", *costPrice);
    if (barcode)
        json.insert("barcode", *barcode);
    // Left out when empty, which fromJson reads back as an empty map.
    if (!variantPrices.isEmpty()) {
        QJsonObject prices;
        for (auto at = variantPrices.cbegin(); at != variantPrices.cend(); ++at)
            prices.insert(at.key(), at.value());
        json.insert("variantPrices", prices);
    }
    return json;
}

ProductFieldChanges ProductFieldChanges::fromJson(const QJsonObject& json)
{
    ProductFieldChanges changes{.name = textAt(json, "name"),
                                .description = textAt(json, "description"),
                                .categoryId = textAt(json, "categoryId"),
                                .price = numberAt(json, "price"),
                                .costPrice = numberAt(json, "costPrice"),
                                .barcode = textAt(json, "barcode")};
    const QJsonObject prices = json.value("variantPrices").toObject();
    // A price that is not a number is skipped on its own and the other variants are still read. If
    // "variantPrices" is missing or no object, the loop has nothing to run over.
    for (auto at = prices.begin(); at != prices.end(); ++at)
        if (at->isDouble())
            changes.variantPrices.insert(at.key(), at->toDouble());
    return changes;
}

}  // namespace brelvo
