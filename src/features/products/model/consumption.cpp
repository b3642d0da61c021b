/*
 * Converts consumption lines to and from JSON, singly or as lists, with the list functions built
 * on the single ones so that both share the keys "itemId", "qty" and "yield".
 */
#include "features/products/model/consumption.h"

#include "exceptions/format_exception.h"
#include "utils/json_fields.h"

namespace brelvo {

// An absent argument keeps the current value, while an explicit 0 replaces it. The stock item
// cannot be changed here.
Consumption Consumption::copyWith(std::optional<double> newQtyBase, std::optional<double> newYieldPct) const
{
    return {stockItemId, newQtyBase.value_or(qtyBase), newYieldPct.value_or(yieldPct)};
}

QJsonObject Consumption::toJson() const
{
    return {{"itemId", stockItemId}, {"qty", qtyBase}, {"yield", yieldPct}};
}

Consumption Consumption::fromJson(const QJsonObject& json)
{
    const JsonFields fields(json);
    // The fallbacks are an empty item id, quantity 0 and yield 100.
    return {fields.valueOr<QString>("itemId", {}), fields.valueOr<double>("qty", 0),
            fields.valueOr<double>("yield", 100)};
}

QJsonArray Consumption::listToJson(const QList<Consumption>& lines)
{
    QJsonArray array;
    for (const Consumption& line : lines)
        array.append(line.toJson());
    return array;
}

QList<Consumption> Consumption::listFromJson(const QJsonArray& array)
{
    QList<Consumption> lines;
    for (const QJsonValue& value : array) {
        // One entry that is not an object rejects the whole list; an empty array gives an empty
        // list.
        if (!value.isObject())
            throw FormatException(QStringLiteral("\"consumes\" must hold objects"));
        lines.append(fromJson(value.toObject()));
    }
    return lines;
}

QString Consumption::toString() const
{
    return QStringLiteral("Consumption(stockItemId: %1, qtyBase: %2, yieldPct: %3)")
        .arg(stockItemId).arg(qtyBase).arg(yieldPct);
}

}  // namespace brelvo
