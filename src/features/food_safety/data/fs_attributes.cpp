/*
 * Walks a JSON record recursively and rebuilds it as DynamoDB attribute JSON, one function
 * handling the entries of a map and the other a single value. Both public functions start the same
 * walk and differ only in the ListRule, which is handed down unchanged, so nested maps and lists
 * follow the rule of the record they lie in. Plain texts, numbers and flags go to the shared
 * conversion.
 */
#include "features/food_safety/data/fs_attributes.h"

#include "utils/dynamo_attributes.h"

#include <QJsonArray>

#include <stdexcept>

namespace brelvo {

namespace {

QString fsTypeName(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null: return QStringLiteral("Null");
    case QJsonValue::Undefined: return QStringLiteral("Undefined");
    case QJsonValue::Bool: return QStringLiteral("bool");
    case QJsonValue::Double: return QStringLiteral("num");
    case QJsonValue::String: return QStringLiteral("String");
    case QJsonValue::Array: return QStringLiteral("List");
    case QJsonValue::Object: return QStringLiteral("Map");
    }
    return {};
}

enum class ListRule { fsRecords, sensors };

QJsonObject toAttributesBy(const QJsonObject& record, ListRule rule);

QJsonValue toAttributeBy(const QJsonValue& value, ListRule rule)
{
    const QString refusal = rule == ListRule::fsRecords ? QStringLiteral("Unsupported type: ")
                                                        : QStringLiteral("Unsupported value type: ");
    if (value.isArray()) {
        const QJsonArray list = value.toArray();
        // An empty list starts as false because DynamoDB takes no empty string set. Under
        // `sensors`, ["a","b"] becomes an SS, while [] and ["a",1] each become an L.
        bool allTexts = !list.isEmpty();
        for (const QJsonValue& item : list)
            allTexts = allTexts && item.isString();
        if (rule == ListRule::sensors && allTexts)
            return QJsonObject{{"SS", list}};
        QJsonArray items;
        for (const QJsonValue& item : list) {
            if (item.isNull() || item.isUndefined())
                throw std::invalid_argument((refusal + fsTypeName(item)).toStdString());
            items.append(toAttributeBy(item, rule));
        }
        return QJsonObject{{"L", items}};
    }
    if (value.isObject())
        return QJsonObject{{"M", toAttributesBy(value.toObject(), rule)}};
    if (value.isString() || value.isBool() || value.isDouble())
        return jsonValueToDdb(value);
    throw std::invalid_argument((refusal + fsTypeName(value)).toStdString());
}

QJsonObject toAttributesBy(const QJsonObject& record, ListRule rule)
{
    QJsonObject attributes;
    for (auto it = record.begin(); it != record.end(); ++it) {
        const QJsonValue value = it.value();
        if (value.isNull() || value.isUndefined())
            continue;
        // Tested on map entries only, so under `fsRecords` {"a":[],"b":[[]]} loses "a" but keeps
        // "b" as a list holding one empty list.
        if (rule == ListRule::fsRecords && value.isArray() && value.toArray().isEmpty())
            continue;
        attributes.insert(it.key(), toAttributeBy(value, rule));
    }
    return attributes;
}

}  // namespace

QJsonObject fsRecordToDdb(const QJsonObject& record)
{
    return toAttributesBy(record, ListRule::fsRecords);
}

QJsonObject sensorRecordToDdb(const QJsonObject& record)
{
    return toAttributesBy(record, ListRule::sensors);
}

}  // namespace brelvo
