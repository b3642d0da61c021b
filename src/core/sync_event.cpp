/*
 * Converts a queued change to and from its stored JSON object, checking each field by hand. A
 * field of the wrong kind ends in wrongKind, so the caller gets either a complete change or a
 * SyncEventFormatException naming the first field that failed. Optional fields are written as null
 * and read back as absent. Times go out through syncTimeText and come back through parseTime,
 * which needs the zone for those stored without an offset.
 */
#include "sync_event.h"

#include "utils/date_extensions.h"

#include <QJsonValue>

#include <cmath>

namespace brelvo {

namespace {

[[noreturn]] void wrongKind(const QString& key)
{
    throw SyncEventFormatException(QStringLiteral("Stored change has no readable \"%1\"").arg(key));
}

QString requiredString(const QJsonObject& map, const QString& key)
{
    // A missing key gives an undefined value, which fails the string test just as null or a number
    // does; an empty string passes.
    const QJsonValue value = map.value(key);
    if (!value.isString())
        wrongKind(key);
    return value.toString();
}

std::optional<QString> optionalString(const QJsonObject& map, const QString& key)
{
    const QJsonValue value = map.value(key);
    // toStored writes null for an absent value, so null reads like a missing key. Any other value
    // that is not a string is refused, not silently dropped.
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        wrongKind(key);
    return value.toString();
}

QDateTime parseTime(const QString& text, const QString& key, const QTimeZone& zone)
{
    try {
        return DateTimeTz::parseToSame(text, zone);
    } catch (const FormatException&) {
        // A time that cannot be parsed is reported like any other bad field, under its key.
        // wrongKind does not return, so no path leaves this function without a value.
        wrongKind(key);
    }
}

std::optional<QDateTime> optionalTime(const QJsonObject& map, const QString& key, const QTimeZone& zone)
{
    const auto text = optionalString(map, key);
    if (!text)
        return std::nullopt;
    return parseTime(*text, key, zone);
}

QJsonValue orNull(const std::optional<QString>& value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue timeOrNull(const std::optional<QDateTime>& value)
{
    return value ? QJsonValue(syncTimeText(*value)) : QJsonValue(QJsonValue::Null);
}

}  // namespace

QString syncTimeText(const QDateTime& time)
{
    if (time.timeSpec() == Qt::UTC)
        return time.toString(Qt::ISODateWithMs);
    // Only the wall clock is kept: half a second past 10:00:00 is stored as 10:00:00.500, and the
    // zone given to fromStored makes it a point in time again.
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

std::optional<QString> SyncEvent::recordKey() const
{
    if (!recordId)
        return std::nullopt;
    return entityType + QLatin1Char('/') + *recordId;
}

QJsonObject SyncEvent::toStored() const
{
    return QJsonObject{
        {"id", id},
        {"siteId", siteId},
        {"entityType", entityType},
        {"operation", operation},
        {"data", data},
        {"timestamp", syncTimeText(timestamp)},
        {"userId", userId},
        {"accountId", orNull(accountId)},
        {"siteName", orNull(siteName)},
        {"recordId", orNull(recordId)},
        {"synced", synced},
        {"retryCount", retryCount},
        {"lastTriedAt", timeOrNull(lastTriedAt)},
        {"syncedAt", timeOrNull(syncedAt)},
        {"lastError", orNull(lastError)},
    };
}

SyncEvent SyncEvent::fromStored(const QJsonValue& stored, const QTimeZone& zone)
{
    if (!stored.isObject())
        throw SyncEventFormatException(QStringLiteral("Stored change is not a map"));
    const QJsonObject map = stored.toObject();
    SyncEvent event;
    event.id = requiredString(map, "id");
    event.siteId = requiredString(map, "siteId");
    event.entityType = requiredString(map, "entityType");
    event.operation = requiredString(map, "operation");
    event.userId = requiredString(map, "userId");
    event.timestamp = parseTime(requiredString(map, "timestamp"), "timestamp", zone);
    if (!map.value("data").isObject())
        wrongKind("data");
    event.data = map.value("data").toObject();
    event.accountId = optionalString(map, "accountId");
    event.siteName = optionalString(map, "siteName");
    event.recordId = optionalString(map, "recordId");
    event.lastError = optionalString(map, "lastError");

    const QJsonValue synced = map.value("synced");
    // Missing or null reads as false below, but a number such as 1 or the text "true" is refused.
    if (!synced.isUndefined() && !synced.isNull() && !synced.isBool())
        wrongKind("synced");
    event.synced = synced.toBool(false);

    // An older queue wrote a count without a last try; such a count never meant a try.
    if (map.contains("lastTriedAt")) {
        // The presence of the lastTriedAt key decides, even when it holds null: a count of 4
        // beside a null gives 4. Without the key the count stays 0 and its stored value is not
        // even checked.
        const QJsonValue count = map.value("retryCount");
        if (!count.isUndefined() && !count.isNull()) {
            // The count must be a whole number: 3.0 passes as 3, while 2.5 is refused. Text turns
            // into NaN here and is refused as well.
            const double number = count.toDouble(std::nan(""));
            if (!count.isDouble() || std::floor(number) != number)
                wrongKind("retryCount");
            event.retryCount = static_cast<int>(number);
        }
    }
    event.lastTriedAt = optionalTime(map, "lastTriedAt", zone);
    event.syncedAt = optionalTime(map, "syncedAt", zone);
    return event;
}

QString SyncEvent::toString() const
{
    return QStringLiteral("SyncEvent(id: %1, entityType: %2, operation: %3, synced: %4, retryCount: %5)")
        .arg(id, entityType, operation, synced ? QStringLiteral("true") : QStringLiteral("false"))
        .arg(retryCount);
}

}  // namespace brelvo
