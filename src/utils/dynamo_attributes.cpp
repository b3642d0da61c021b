#include "dynamo_attributes.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace brelvo {

namespace {

// Below 2^53 every integer is exact in a double, so integer text says the same number.
constexpr double kExactIntegerLimit = 9007199254740992.0;

enum class Nulls { Drop, Keep };

const char* typeName(QJsonValue::Type type)
{
    switch (type) {
    case QJsonValue::Null: return "Null";
    case QJsonValue::Bool: return "bool";
    case QJsonValue::Double: return "double";
    case QJsonValue::String: return "String";
    case QJsonValue::Array: return "List";
    case QJsonValue::Object: return "Map";
    case QJsonValue::Undefined: return "Undefined";
    }
    return "unknown";
}

QJsonObject toAttributes(const QJsonObject& map, Nulls nulls);

QJsonValue toAttribute(const QJsonValue& value, Nulls nulls)
{
    switch (value.type()) {
    case QJsonValue::Null: return QJsonObject{{"NULL", true}};
    case QJsonValue::Bool: return QJsonObject{{"BOOL", value.toBool()}};
    case QJsonValue::String: return QJsonObject{{"S", value.toString()}};
    case QJsonValue::Double:
        // An integer held as such may lie beyond a double's exact range; keep all its digits.
        if (value.toVariant().typeId() == QMetaType::LongLong)
            return QJsonObject{{"N", QString::number(value.toInteger())}};
        return QJsonObject{{"N", dynamoNumberText(value.toDouble())}};
    case QJsonValue::Array: {
        QJsonArray list;
        for (const QJsonValue& element : value.toArray())
            list.append(toAttribute(element, nulls));
        return QJsonObject{{"L", list}};
    }
    case QJsonValue::Object: return QJsonObject{{"M", toAttributes(value.toObject(), nulls)}};
    case QJsonValue::Undefined: break;
    }
    throw std::invalid_argument(std::string("Unsupported value type: ") + typeName(value.type()));
}

QJsonObject toAttributes(const QJsonObject& map, Nulls nulls)
{
    QJsonObject attributes;
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (it.value().isNull() && nulls == Nulls::Drop)
            continue;
        attributes.insert(it.key(), toAttribute(it.value(), nulls));
    }
    return attributes;
}

QJsonObject fromAttributes(const QJsonObject& attributes, Nulls nulls);

QJsonValue fromAttribute(const QJsonValue& attribute, Nulls nulls)
{
    const QJsonObject tagged = attribute.toObject();
    if (tagged.contains("S"))
        return tagged.value("S").toString();
    if (tagged.contains("N"))
        return parseDynamoNumber(tagged.value("N").toString());
    if (tagged.contains("BOOL"))
        return tagged.value("BOOL").toBool();
    if (tagged.contains("NULL"))
        return QJsonValue::Null;
    if (tagged.contains("L")) {
        QJsonArray list;
        for (const QJsonValue& element : tagged.value("L").toArray())
            list.append(fromAttribute(element, nulls));
        return list;
    }
    if (tagged.contains("M"))
        return fromAttributes(tagged.value("M").toObject(), nulls);
    if (tagged.contains("SS"))
        return tagged.value("SS").toArray();
    if (tagged.contains("NS")) {
        QJsonArray numbers;
        for (const QJsonValue& text : tagged.value("NS").toArray())
            numbers.append(parseDynamoNumber(text.toString()));
        return numbers;
    }
    return QJsonValue::Null;   // B, BS: the application keeps no binaries in records
}

QJsonObject fromAttributes(const QJsonObject& attributes, Nulls nulls)
{
    QJsonObject map;
    for (auto it = attributes.begin(); it != attributes.end(); ++it) {
        QJsonValue value = fromAttribute(it.value(), nulls);
        if (value.isNull() && nulls == Nulls::Drop)
            continue;
        map.insert(it.key(), value);
    }
    return map;
}

QJsonValue toFloating(const QJsonValue& value)
{
    if (value.isDouble())
        return QJsonValue(value.toDouble());
    if (value.isObject())
        return decimalMap(value.toObject());
    if (value.isArray()) {
        QJsonArray list;
        for (const QJsonValue& element : value.toArray())
            list.append(toFloating(element));
        return list;
    }
    return value;
}

}  // namespace

QJsonObject jsonToDdb(const QJsonObject& record)
{
    return toAttributes(record, Nulls::Drop);
}

QJsonValue jsonValueToDdb(const QJsonValue& value)
{
    return toAttribute(value, Nulls::Drop);
}

QJsonObject ddbToJson(const QJsonObject& attributes)
{
    return fromAttributes(attributes, Nulls::Drop);
}

QJsonValue ddbValueToJson(const QJsonValue& attribute)
{
    return fromAttribute(attribute, Nulls::Drop);
}

QJsonObject documentToDdb(const QJsonObject& document)
{
    return toAttributes(document, Nulls::Keep);
}

QJsonObject ddbToDocument(const QJsonObject& attributes)
{
    return fromAttributes(attributes, Nulls::Keep);
}

QJsonObject decimalMap(const QJsonObject& map)
{
    QJsonObject converted;
    for (auto it = map.begin(); it != map.end(); ++it)
        converted.insert(it.key(), toFloating(it.value()));
    return converted;
}

QString dynamoNumberText(double value)
{
    if (std::trunc(value) == value && std::fabs(value) < kExactIntegerLimit)
        return QString::number(static_cast<qint64>(value));
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

QJsonValue parseDynamoNumber(const QString& text)
{
    bool ok = false;
    const qint64 integer = text.toLongLong(&ok);
    if (ok)
        return QJsonValue(integer);
    const double number = text.toDouble(&ok);
    if (!ok)
        return QJsonValue::Null;
    if (std::trunc(number) == number && std::fabs(number) < kExactIntegerLimit)
        return QJsonValue(static_cast<qint64>(number));
    return QJsonValue(number);
}

}  // namespace brelvo
