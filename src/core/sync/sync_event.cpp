/*
 * Turns a queued change into the JSON object the change log keeps and reads it back, and builds
 * the key that groups changes by record. Writing gives every stored field a key, with null for an
 * absent optional. Reading goes through JsonFields, whose failures are turned into a
 * SyncEventFormatException that names the field. Times not in UTC are written without an offset,
 * so the reader must pass the zone they were held in. storeKey is neither written nor filled in on
 * reading.
 */
#include "sync_event.h"

#include "utils/date_extensions.h"
#include "utils/json_fields.h"

#include <QJsonValue>

namespace brelvo {

namespace {

// Handed to JsonFields as its failure handler. It throws, so reading stops there and no half-read
// change reaches the caller; the second argument is not used.
[[noreturn]] void failStoredChangeField(const QString& key, const QString&)
{
    throw SyncEventFormatException(QStringLiteral("Stored change has no readable \"%1\"").arg(key));
}

// An absent time becomes an explicit null, not a missing key. fromStored relies on this for
// lastTriedAt: the key is there even when no try was recorded, so the stored retryCount is read
// back.
QJsonValue timeOrNull(const std::optional<QDateTime>& value)
{
    return value ? QJsonValue(syncTimeText(*value)) : QJsonValue(QJsonValue::Null);
}

}  // namespace

QString syncTimeText(const QDateTime& time)
{
    if (time.timeSpec() == Qt::UTC)
        return time.toString(Qt::ISODateWithMs);
    return toIso8601Local(time);
}

std::optional<QString> SyncEvent::recordKey() const
{
    // Without a record id there is no key at all, since a bare "order/" would group unrelated
    // changes; record id "7" gives "order/7".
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
        {"accountId", jsonOrNull(accountId)},
        {"siteName", jsonOrNull(siteName)},
        {"recordId", jsonOrNull(recordId)},
        {"synced", synced},
        {"retryCount", retryCount},
        {"lastTriedAt", timeOrNull(lastTriedAt)},
        {"syncedAt", timeOrNull(syncedAt)},
        {"lastError", jsonOrNull(lastError)},
    };
}

SyncEvent SyncEvent::fromStored(const QJsonValue& stored, const QTimeZone& zone)
{
    if (!stored.isObject())
        throw SyncEventFormatException(QStringLiteral("Stored change is not a map"));
    const QJsonObject map = stored.toObject();
    const JsonFields fields(map, {.fail = failStoredChangeField});
    SyncEvent event;
    event.id = fields.required<QString>("id");
    event.siteId = fields.required<QString>("siteId");
    event.entityType = fields.required<QString>("entityType");
    event.operation = fields.required<QString>("operation");
    event.userId = fields.required<QString>("userId");
    event.timestamp = fields.requiredLocalTime("timestamp", zone);
    event.data = fields.required<QJsonObject>("data");
    event.accountId = fields.optional<QString>("accountId");
    event.siteName = fields.optional<QString>("siteName");
    event.recordId = fields.optional<QString>("recordId");
    event.lastError = fields.optional<QString>("lastError");
    event.synced = fields.valueOr("synced", false);

    // An older queue wrote a count without a last try; such a count never meant a try.
    if (map.contains("lastTriedAt"))
        event.retryCount = static_cast<int>(fields.valueOr<qint64>("retryCount", 0));
    event.lastTriedAt = fields.optionalLocalTime("lastTriedAt", zone);
    event.syncedAt = fields.optionalLocalTime("syncedAt", zone);
    return event;
}

QString SyncEvent::toString() const
{
    return QStringLiteral("SyncEvent(id: %1, entityType: %2, operation: %3, synced: %4, retryCount: %5)")
        .arg(id, entityType, operation, synced ? QStringLiteral("true") : QStringLiteral("false"))
        .arg(retryCount);
}

}  // namespace brelvo
