#include "features/products/model/product.h"

#include "exceptions/format_exception.h"
#include "utils/json_fields.h"
#include "utils/record_copy.h"

#include <QJsonArray>

namespace brelvo {

namespace {

std::optional<int> optionalInt(const JsonFields& fields, const QString& key)
{
    const std::optional<qint64> value = fields.optional<qint64>(key);
    return value ? std::optional<int>(int(*value)) : std::nullopt;
}

QJsonObject objectElement(const QJsonValue& value, const QString& key)
{
    if (!value.isObject())
        throw FormatException(QStringLiteral("\"%1\" must hold objects").arg(key));
    return value.toObject();
}

}  // namespace

QJsonObject ProductSiteEntry::toJson() const
{
    QJsonObject json{{"price", jsonOrNull(price)},
                     {"categoryId", jsonOrNull(categoryId)},
                     {"visibleToCustomer", visibleToCustomer},
                     {"sortWeb", jsonOrNull(sortWeb)},
                     {"webImgKeys", QJsonArray::fromStringList(webImgKeys)}};
    if (consumes)
        json.insert("consumes", Consumption::listToJson(*consumes));
    return json;
}

ProductSiteEntry ProductSiteEntry::fromJson(const QJsonObject& json)
{
    const JsonFields fields(json);
    ProductSiteEntry entry;
    entry.price = fields.optional<double>("price");
    entry.categoryId = fields.optional<QString>("categoryId");
    entry.visibleToCustomer = fields.valueOr<bool>("visibleToCustomer", false);
    entry.sortWeb = optionalInt(fields, "sortWeb");
    entry.webImgKeys = fields.texts("webImgKeys");
    if (const std::optional<QJsonArray> consumes = fields.optional<QJsonArray>("consumes"))
        entry.consumes = Consumption::listFromJson(*consumes);
    return entry;
}

QString ProductSiteEntry::toString() const
{
    QStringList recipe;
    for (const Consumption& line : consumes.value_or(QList<Consumption>{}))
        recipe.append(line.toString());
    return QStringLiteral("ProductSiteEntry(price: %1, categoryId: %2, visibleToCustomer: %3, sortWeb: %4, "
                          "webImgKeys: [%5], consumes: %6)")
        .arg(numberOrNull(price), textOrNull(categoryId),
             visibleToCustomer ? QStringLiteral("true") : QStringLiteral("false"), numberOrNull(sortWeb),
             webImgKeys.join(QStringLiteral(", ")),
             consumes ? QStringLiteral("[%1]").arg(recipe.join(QStringLiteral(", "))) : QStringLiteral("null"));
}

bool Product::hasSizes() const
{
    return std::any_of(variants.begin(), variants.end(), [](const ProductVariant& v) { return v.active; });
}

QStringList Product::carriedSiteIds() const
{
    return sites ? QStringList(sites->keys()) : QStringList{};
}

Product Product::copyWith(const Changes& c) const
{
    Product copy = *this;
    assignGiven(copy.name, c.name);
    assignGiven(copy.description, c.description);
    assignGiven(copy.categoryId, c.categoryId);
    assignGiven(copy.price, c.price);
    assignGiven(copy.costPrice, c.costPrice);
    assignGiven(copy.barcode, c.barcode);
    assignGiven(copy.type, c.type);
    assignGiven(copy.options, c.options);
    assignGiven(copy.imageKeys, c.imageKeys);
    assignGiven(copy.webImgKeys, c.webImgKeys);
    assignGiven(copy.thumbB64, c.thumbB64);
    assignGiven(copy.webName, c.webName);
    assignGiven(copy.webDescription, c.webDescription);
    assignGiven(copy.visibleToCustomer, c.visibleToCustomer);
    assignGiven(copy.sortWeb, c.sortWeb);
    assignGiven(copy.consumes, c.consumes);
    assignGiven(copy.variantDims, c.variantDims);
    assignGiven(copy.variants, c.variants);
    assignGiven(copy.course, c.course);
    return copy;
}

QJsonObject Product::toJson() const
{
    QJsonArray optionArray;
    for (const ProductOption& option : options)
        optionArray.append(option.toJson());
    QJsonObject json{{"id", id},
                     {"name", name},
                     {"description", jsonOrNull(description)},
                     {"categoryId", jsonOrNull(categoryId)},
                     {"price", jsonOrNull(price)},
                     {"costPrice", jsonOrNull(costPrice)},
                     {"barcode", jsonOrNull(barcode)},
                     {"lastEdit", jsonOrNull(lastEdit)},
                     {"type", type ? QJsonValue(dbName(*type)) : QJsonValue()},
                     {"options", optionArray},
                     {"imageKeys", QJsonArray::fromStringList(imageKeys)},
                     {"webImgKeys", QJsonArray::fromStringList(webImgKeys)},
                     {"thumbB64", jsonOrNull(thumbB64)},
                     {"webName", jsonOrNull(webName)},
                     {"webDescription", jsonOrNull(webDescription)},
                     {"visibleToCustomer", visibleToCustomer},
                     {"sortWeb", jsonOrNull(sortWeb)},
                     {"consumes", Consumption::listToJson(consumes)}};
    if (sites) {
        QJsonObject entries;
        for (auto it = sites->cbegin(); it != sites->cend(); ++it)
            entries.insert(it.key(), it.value().toJson());
        json.insert("sites", entries);
    }
    if (!variantDims.isEmpty()) {
        QJsonArray dims;
        for (const VariantDim& dim : variantDims)
            dims.append(QJsonObject{{"name", dim.name}, {"values", QJsonArray::fromStringList(dim.values)}});
        json.insert("variantDims", dims);
    }
    if (!variants.isEmpty()) {
        QJsonArray list;
        for (const ProductVariant& variant : variants)
            list.append(variant.toJson());
        json.insert("variants", list);
    }
    if (course)
        json.insert("course", dbName(*course));
    return json;
}

Product Product::fromJson(const QJsonObject& json)
{
    const JsonFields fields(json);
    Product product;
    product.id = fields.required<QString>("id");
    product.name = fields.required<QString>("name");
    product.description = fields.optional<QString>("description");
    product.categoryId = fields.optional<QString>("categoryId");
    product.price = fields.optional<double>("price");
    product.costPrice = fields.optional<double>("costPrice");
    product.barcode = fields.optional<QString>("barcode");
    product.lastEdit = fields.optional<QString>("lastEdit");
    product.type = ProductTypes::fromDbName(fields.optional<QString>("type"));
    for (const QJsonValue& option : fields.valueOr<QJsonArray>("options", {}))
        product.options.append(ProductOption::fromJson(objectElement(option, "options")));
    product.imageKeys = fields.texts("imageKeys");
    product.webImgKeys = fields.texts("webImgKeys");
    product.thumbB64 = fields.optional<QString>("thumbB64");
    product.webName = fields.optional<QString>("webName");
    product.webDescription = fields.optional<QString>("webDescription");
    product.visibleToCustomer = fields.valueOr<bool>("visibleToCustomer", false);
    product.sortWeb = optionalInt(fields, "sortWeb");
    product.consumes = Consumption::listFromJson(fields.valueOr<QJsonArray>("consumes", {}));
    if (const std::optional<QJsonObject> entries = fields.optional<QJsonObject>("sites")) {
        QMap<QString, ProductSiteEntry> sites;
        for (auto it = entries->constBegin(); it != entries->constEnd(); ++it)
            sites.insert(it.key(), ProductSiteEntry::fromJson(objectElement(it.value(), "sites")));
        product.sites = sites;
    }
    for (const QJsonValue& value : fields.valueOr<QJsonArray>("variantDims", {})) {
        const JsonFields dim(objectElement(value, "variantDims"));
        product.variantDims.append({dim.valueOr<QString>("name", {}), dim.texts("values")});
    }
    for (const QJsonValue& value : fields.valueOr<QJsonArray>("variants", {}))
        product.variants.append(ProductVariant::fromJson(objectElement(value, "variants")));
    product.course = Courses::fromDbName(fields.optional<QString>("course"));
    return product;
}

QString Product::toString() const
{
    QStringList optionTexts;
    for (const ProductOption& option : options)
        optionTexts.append(option.toString());
    return QStringLiteral("Product(id: %1, name: %2, description: %3, categoryId: %4, price: %5, barcode: %6, "
                          "costPrice: %7, type: %8, options: [%9])")
        .arg(id, name, textOrNull(description), textOrNull(categoryId), numberOrNull(price), textOrNull(barcode),
             numberOrNull(costPrice),
             type ? dbName(*type) : QStringLiteral("null"), optionTexts.join(QStringLiteral(", ")));
}

}  // namespace brelvo
