#include "features/products/model/product_option.h"

#include "exceptions/format_exception.h"
#include "utils/json_fields.h"

#include <QJsonArray>

#include <algorithm>

namespace brelvo {

bool ProductOption::isEditorValModifier() const
{
    return price && (*price == editorValuePositive || *price == editorValueNegative);
}

bool ProductOption::operator==(const ProductOption& other) const
{
    return id == other.id && name == other.name && webName == other.webName && price == other.price
           && sortOrder == other.sortOrder && showOnline == other.showOnline && consumes == other.consumes
           && mustChoose == other.mustChoose
           && std::equal(options.begin(), options.end(), other.options.begin(), other.options.end());
}

ProductOption ProductOption::copyWith(const Changes& changes) const
{
    ProductOption copy = *this;
    if (changes.name)
        copy.name = *changes.name;
    if (changes.clearWebName)
        copy.webName.reset();
    else if (changes.webName)
        copy.webName = changes.webName;
    if (changes.price)
        copy.price = changes.price;
    if (changes.sortOrder)
        copy.sortOrder = *changes.sortOrder;
    if (changes.options)
        copy.options = *changes.options;
    if (changes.showOnline)
        copy.showOnline = *changes.showOnline;
    if (changes.consumes)
        copy.consumes = *changes.consumes;
    if (changes.mustChoose)
        copy.mustChoose = *changes.mustChoose;
    return copy;
}

QJsonObject ProductOption::toJson() const
{
    QJsonObject json{{"id", id}, {"name", name}};
    if (webName)
        json.insert("webName", *webName);
    json.insert("price", price ? QJsonValue(*price) : QJsonValue());
    json.insert("sortOrder", sortOrder);
    QJsonArray children;
    for (const ProductOption& child : options)
        children.append(child.toJson());
    json.insert("options", children);
    json.insert("showOnline", showOnline);
    json.insert("consumes", Consumption::listToJson(consumes));
    if (mustChoose)
        json.insert("mustChoose", true);
    return json;
}

ProductOption ProductOption::fromJson(const QJsonObject& json)
{
    const JsonFields fields(json);
    ProductOption option;
    option.id = fields.required<QString>("id");
    option.name = fields.required<QString>("name");
    option.webName = fields.optional<QString>("webName");
    option.price = fields.optional<double>("price");
    option.sortOrder = int(fields.valueOr<qint64>("sortOrder", 0));
    for (const QJsonValue& child : fields.valueOr<QJsonArray>("options", {})) {
        if (!child.isObject())
            throw FormatException(QStringLiteral("\"options\" must hold objects"));
        option.options.append(fromJson(child.toObject()));
    }
    option.showOnline = fields.valueOr<bool>("showOnline", true);
    option.consumes = Consumption::listFromJson(fields.valueOr<QJsonArray>("consumes", {}));
    option.mustChoose = fields.valueOr<bool>("mustChoose", false);
    return option;
}

QString ProductOption::toString() const
{
    QStringList children;
    for (const ProductOption& child : options)
        children.append(child.toString());
    return QStringLiteral("ProductOption(name: %1, webName: %2, price: %3, sortOrder: %4, options: [%5])")
        .arg(name, webName.value_or(QStringLiteral("null")),
             price ? QString::number(*price) : QStringLiteral("null"))
        .arg(sortOrder)
        .arg(children.join(QStringLiteral(", ")));
}

}  // namespace brelvo
