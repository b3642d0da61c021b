/*
 * Compares, copies, serialises and prints product options. An option holds a list of further
 * options, so equality, toJson, fromJson and toString each call themselves on the children and
 * cover the whole tree. Reading insists on an id and a name and fills most other gaps with
 * defaults, so a record may leave those keys out.
 */
#include "features/products/model/product_option.h"

#include "exceptions/format_exception.h"
#include "utils/json_fields.h"
#include "utils/record_copy.h"

#include <QJsonArray>

#include <algorithm>

namespace brelvo {

// The match is exact: 999999999.99 is an amount entry, while 999999999.98 is an ordinary price.
bool ProductOption::isEditorValModifier() const
{
    return price && (*price == editorValuePositive || *price == editorValueNegative);
}

// The children are compared in order through this same operator. Passing both end iterators makes
// lists of different length unequal instead of reading past the shorter one.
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
    assignGiven(copy.name, changes.name);
    assignGiven(copy.webName, changes.webName);
    // The clear comes after the assignment, so when both are given the result is none. The price
    // below follows the same order.
    if (changes.clearWebName)
        copy.webName.reset();
    assignGiven(copy.price, changes.price);
    if (changes.clearPrice)
        copy.price.reset();
    assignGiven(copy.sortOrder, changes.sortOrder);
    assignGiven(copy.options, changes.options);
    assignGiven(copy.showOnline, changes.showOnline);
    assignGiven(copy.consumes, changes.consumes);
    assignGiven(copy.mustChoose, changes.mustChoose);
    return copy;
}

QJsonObject ProductOption::toJson() const
{
    QJsonObject json{{"id", id}, {"name", name}};
    if (webName)
        json.insert("webName", *webName);
    // The key is written even without a price, as null, whereas webName is dropped when unset.
    json.insert("price", price ? QJsonValue(*price) : QJsonValue());
    json.insert("sortOrder", sortOrder);
    QJsonArray children;
    for (const ProductOption& child : options)
        children.append(child.toJson());
    json.insert("options", children);
    json.insert("showOnline", showOnline);
    json.insert("consumes", Consumption::listToJson(consumes));
    // Written only when true; fromJson takes a missing key as false, so nothing is lost.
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
        // Checked before the conversion because toObject() turns a number or text into an empty
        // object, and the error would then be about a missing id instead of the bad list.
        if (!child.isObject())
            throw FormatException(QStringLiteral("\"options\" must hold objects"));
        option.options.append(fromJson(child.toObject()));
    }
    // An option stored without this key is shown online.
    option.showOnline = fields.valueOr<bool>("showOnline", true);
    option.consumes = Consumption::listFromJson(fields.valueOr<QJsonArray>("consumes", {}));
    option.mustChoose = fields.valueOr<bool>("mustChoose", false);
    return option;
}

// Leaves out id, showOnline, consumes and mustChoose, so two unequal options can print the same
// text.
QString ProductOption::toString() const
{
    QStringList children;
    for (const ProductOption& child : options)
        children.append(child.toString());
    return QStringLiteral("ProductOption(name: %1, webName: %2, price: %3, sortOrder: %4, options: [%5])")
        .arg(name, textOrNull(webName), numberOrNull(price))
        .arg(sortOrder)
        .arg(children.join(QStringLiteral(", ")));
}

}  // namespace brelvo
