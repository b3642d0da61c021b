/*
 * Reads lists of maps and times out of a record's JSON and writes optional texts and times back;
 * unusable values are reported through fail as a FormatException that names the key.
 */
#include "features/food_safety/model/fs_json.h"

#include "core/sync/sync_event.h"
#include "exceptions/format_exception.h"
#include "utils/date_extensions.h"

namespace brelvo::fsjson {

void fail(const QString& key, const QString& wanted)
{
    // Both texts go into one arg call: with two chained calls, a "%2" inside the first text would
    // be taken as a placeholder.
    throw FormatException(QStringLiteral("\"%1\" must be %2").arg(key, wanted));
}

QList<QJsonObject> maps(const JsonFields& fields, const QString& key)
{
    QList<QJsonObject> found;
    for (const QJsonValue& entry : fields.valueOr<QJsonArray>(key, {})) {
        if (!entry.isObject())
            fail(key, QStringLiteral("a list of maps"));
        found.append(entry.toObject());
    }
    return found;
}

std::optional<QDateTime> optionalTime(const JsonFields& fields, const QString& key, const QTimeZone& zone)
{
    const std::optional<QString> text = fields.optional<QString>(key);
    if (!text)
        return std::nullopt;
    try {
        return DateTimeTz::parse(*text, zone);
    } catch (const FormatException&) {
        fail(key, QStringLiteral("an ISO-8601 time, not ") + *text);
    }
}

QDateTime requiredTime(const JsonFields& fields, const QString& key, const QTimeZone& zone)
{
    // Throws when the key is missing or not a text, so optionalTime has a text to parse and its
    // result can be dereferenced.
    fields.required<QString>(key);
    return *optionalTime(fields, key, zone);
}

void insertText(OrderedJsonObject& json, const QString& key, const std::optional<QString>& value)
{
    if (value)
        json.insert(key, *value);
}

void insertTime(OrderedJsonObject& json, const QString& key, const std::optional<QDateTime>& value)
{
    if (value)
        json.insert(key, syncTimeText(*value));
}

}  // namespace brelvo::fsjson
