/*
 * Reads a list of objects from a JSON map, taking each element as an object or as the JSON text of
 * one, in their stored order.
 */
#include "features/pos/model/cart_fields.h"

#include "exceptions/format_exception.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace brelvo::cart_fields {

namespace {

[[noreturn]] void wrongKind(const QString& key, const char* wanted)
{
    throw FormatException(QStringLiteral("\"%1\" must be %2").arg(key, QLatin1String(wanted)));
}

std::optional<QJsonValue> present(const QJsonObject& map, const QString& key)
{
    const QJsonValue value = map.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return value;
}

}  // namespace

std::optional<QList<QJsonObject>> objects(const QJsonObject& map, const QString& key)
{
    // A key that holds an empty list gives an empty result, not none.
    const std::optional<QJsonValue> value = present(map, key);
    if (!value)
        return std::nullopt;
    if (!value->isArray())
        wrongKind(key, "a list");
    QList<QJsonObject> result;
    for (const QJsonValue& element : value->toArray()) {
        if (element.isObject()) {
            result.append(element.toObject());
            continue;
        }
        // Any other kind of element, or a text that does not parse, leaves a document without an
        // object. That fails the whole list, so no element is silently dropped.
        const QJsonDocument decoded =
            element.isString() ? QJsonDocument::fromJson(element.toString().toUtf8()) : QJsonDocument();
        if (!decoded.isObject())
            wrongKind(key, "a list of objects");
        result.append(decoded.object());
    }
    return result;
}

}  // namespace brelvo::cart_fields
