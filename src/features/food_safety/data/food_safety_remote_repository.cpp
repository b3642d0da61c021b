/*
 * Reads and writes the temperature monitoring items of one DynamoDB table. Site data sits under
 * the partition key "SITE#" plus the site id, with a sort key prefix for each kind of item;
 * pending activations have a partition of their own. Reads pass through records, which queries by
 * prefix or range and unwraps DynamoDB's typed attributes, and the fetch methods then parse the
 * result. Methods that parse times copy the clock's zone before waiting, and code after a wait
 * works on locals. Conditional writes turn a refused condition into an exception with a sentence
 * for staff.
 */
#include "features/food_safety/data/food_safety_remote_repository.h"

#include "base/async/await_all.h"
#include "base/clock_provider.h"
#include "core/clients/cloud_table.h"
#include "core/sync/sync_event.h"
#include "features/food_safety/data/fs_attributes.h"
#include "features/food_safety/data/put_over_read.h"
#include "utils/date_extensions.h"
#include "utils/dynamo_attributes.h"
#include "utils/dynamo_client.h"
#include "utils/log_categories.h"

#include <QDebug>

#include <algorithm>
#include <exception>
#include <vector>

namespace brelvo {

namespace {

// These prefixes are part of the stored keys, so changing one leaves existing items out of reach.
// The closing "#" also separates kinds: a query for "FS_ALERT#" does not pick up "FS_ALERT_EVENT#"
// items.
const QString kUnitPrefix = QStringLiteral("FS_UNIT#");
const QString kSensorPrefix = QStringLiteral("FS_SENSOR#");
const QString kDevicePrefix = QStringLiteral("FS_DEVICE#");
const QString kDiscoveredPrefix = QStringLiteral("FS_DISCOVERED#");
const QString kReadingPrefix = QStringLiteral("FS_READING#");
const QString kAlertPrefix = QStringLiteral("FS_ALERT#");
const QString kAlertEventPrefix = QStringLiteral("FS_ALERT_EVENT#");
const QString kActivationPrefix = QStringLiteral("FS_ACTIVATION#");

QString siteKey(const QString& siteId)
{
    return QStringLiteral("SITE#") + siteId;
}

// DynamoDB wants each value wrapped in its type, here "S" for string: {"pk": {"S": "SITE#12"},
// ...}.
QJsonObject attributeKey(const QString& pk, const QString& sk)
{
    return {{"pk", QJsonObject{{"S", pk}}}, {"sk", QJsonObject{{"S", sk}}}};
}

// The keys go in after the record is converted, so they replace any attributes of the same names
// that the record brought along.
QJsonObject sensorItem(const QJsonObject& record, const QString& pk, const QString& sk, const QString& entityType)
{
    QJsonObject item = sensorRecordToDdb(record);
    item.insert("pk", QJsonObject{{"S", pk}});
    item.insert("sk", QJsonObject{{"S", sk}});
    item.insert("EntityType", QJsonObject{{"S", entityType}});
    return item;
}

}  // namespace

// Ranges compare as text, so they follow time only while stored keys use the same time format. The
// "#" after the id keeps sensors apart: keys of "s10" fall outside the range of "s1", because "0"
// sorts after "#".
QString FoodSafetyRemoteRepository::rangeBound(const QString& prefix, const QString& sensorId, const QDateTime& time)
{
    return prefix + sensorId + QLatin1Char('#') + syncTimeText(time.toUTC());
}

// `siteId` and `prefix` are references held across the wait. Callers pass their own by-value
// parameter and the constants above, which last long enough; a temporary that dies before the task
// is awaited would not.
QCoro::Task<QList<QJsonObject>> FoodSafetyRemoteRepository::records(const QString& siteId, const QString& prefix,
                                                                   FetchListOptions options)
{
    const QList<QJsonObject> items = co_await m_table.fetchList(siteKey(siteId), prefix, std::move(options));
    QList<QJsonObject> found;
    for (const QJsonObject& item : items)
        found.append(ddbToJson(item));
    co_return found;
}

// Callers leave "TableName" out of the body; it is filled in here.
QCoro::Task<QJsonObject> FoodSafetyRemoteRepository::direct(const QString& operation, QJsonObject body)
{
    body.insert("TableName", m_table.tableName());
    co_return co_await m_table.sendOnce(operation, std::move(body));
}

QCoro::Task<QList<FoodSafetyUnit>> FoodSafetyRemoteRepository::fetchUnits(QString siteId)
{
    const QTimeZone zone = m_clock.timeZone();
    QList<FoodSafetyUnit> units;
    for (const QJsonObject& record : co_await records(siteId, kUnitPrefix))
        units.append(FoodSafetyUnit::fromJson(record, zone));
    co_return units;
}

// No condition is passed, so this save does not check whether another device changed the unit in
// the meantime.
QCoro::Task<void> FoodSafetyRemoteRepository::saveUnit(QString siteId, FoodSafetyUnit unit)
{
    co_await m_table.upsertItem(sensorItem(unit.toJson(), siteKey(siteId), kUnitPrefix + unit.id, QStringLiteral("FS_UNIT")));
}

// DynamoDB accepts the deletion of a key that does not exist, so deleting twice raises no error.
QCoro::Task<void> FoodSafetyRemoteRepository::deleteUnit(QString siteId, QString unitId)
{
    co_await direct(QStringLiteral("DeleteItem"), QJsonObject{{"Key", attributeKey(siteKey(siteId), kUnitPrefix + unitId)}});
}

QCoro::Task<QList<SensorConfig>> FoodSafetyRemoteRepository::fetchSensorConfigs(QString siteId)
{
    const QTimeZone zone = m_clock.timeZone();
    QList<SensorConfig> configs;
    for (const QJsonObject& record : co_await records(siteId, kSensorPrefix))
        configs.append(SensorConfig::fromJson(record, zone));
    co_return configs;
}

// Writes without comparing against what is stored; saveSensorConfigOver is the variant that does.
QCoro::Task<void> FoodSafetyRemoteRepository::saveSensorConfig(QString siteId, SensorConfig config)
{
    co_await m_table.upsertItem(
        sensorItem(config.toJson(), siteKey(siteId), kSensorPrefix + config.sensorId, QStringLiteral("FS_SENSOR")));
}

// The base class is initialised first, so the message reads the name before the parameter is moved
// into the member.
SensorChangedElsewhereException::SensorChangedElsewhereException(SensorConfig stored)
    : AppException(QStringLiteral("\"") + stored.name
                   + QStringLiteral("\" was changed on another device since it was opened, so nothing was saved.")),
      stored(std::move(stored))
{
}

// The stored settings are judged against the time the caller read. Say `read` is 10:00 and
// `config` carries 10:05. Stored 10:00 is written over; stored 10:05 with the same content, as
// after a save whose answer was lost, counts as done; stored 10:03 with another content is
// refused, and the exception carries those settings.
QCoro::Task<void> FoodSafetyRemoteRepository::saveSensorConfigOver(QString siteId, SensorConfig config,
                                                                   std::optional<QDateTime> read)
{
    const QTimeZone zone = m_clock.timeZone();
    const QString pk = siteKey(siteId);
    const QString sk = kSensorPrefix + config.sensorId;
    QJsonObject item = sensorItem(config.toJson(), pk, sk, QStringLiteral("FS_SENSOR"));
    // Compared as stored: the time goes through the text it is written as, as the stored one did.
    const std::optional<QDateTime> readAsStored =
        read ? std::optional(DateTimeTz::parse(syncTimeText(*read), zone)) : std::nullopt;
    const std::optional<QJsonObject> refused =
        co_await putOverJudged(m_table, pk, sk, std::move(item), QStringLiteral("updated_at"),
                               [config, readAsStored, zone](const QJsonObject& stored) {
                                   SensorConfig standing = SensorConfig::fromJson(ddbToJson(stored), zone);
                                   // Without a `read` time this never holds, so settings that turn
                                   // up unexpectedly are either identical or a refusal, never
                                   // overwritten.
                                   if (readAsStored && standing.updatedAt == *readAsStored)
                                       return StoredJudgement::writeOver;
                                   // Levelling the time leaves only the other fields to decide
                                   // whether the contents are equal.
                                   standing.updatedAt = config.updatedAt;
                                   return standing == config ? StoredJudgement::alreadyWritten
                                                             : StoredJudgement::refused;
                               });
    if (refused)
        throw SensorChangedElsewhereException(SensorConfig::fromJson(ddbToJson(*refused), zone));
}

QCoro::Task<void> FoodSafetyRemoteRepository::deleteSensorConfig(QString siteId, QString sensorId)
{
    co_await direct(QStringLiteral("DeleteItem"),
                    QJsonObject{{"Key", attributeKey(siteKey(siteId), kSensorPrefix + sensorId)}});
}

QCoro::Task<QList<DeviceRecord>> FoodSafetyRemoteRepository::fetchDevicesForSite(QString siteId)
{
    const QTimeZone zone = m_clock.timeZone();
    const QString pk = siteKey(siteId);
    qCDebug(lcFoodSafety).noquote() << QStringLiteral("devices: querying pk=") + pk + QStringLiteral(" sk begins_with ")
                                           + kDevicePrefix;
    const QList<QJsonObject> found = co_await records(siteId, kDevicePrefix);
    qCDebug(lcFoodSafety).noquote() << QStringLiteral("devices: items returned: ") + QString::number(found.size());
    QList<DeviceRecord> devices;
    for (const QJsonObject& record : found) {
        // The status is looked at here for the log alone; a hub whose status is missing or not a
        // string is still parsed and returned.
        const QJsonValue status = record.value("status");
        qCDebug(lcFoodSafety).noquote() << QStringLiteral("devices: item sk=") + record.value("sk").toString()
                                               + QStringLiteral(" status=")
                                               + (status.isString() ? status.toString() : QStringLiteral("null"));
        devices.append(DeviceRecord::fromJson(record, zone));
    }
    co_return devices;
}

// Builds one UpdateItem request with either a SET or a REMOVE expression. Null, empty and
// all-blank recipients all trim to an empty text and take the REMOVE path.
QCoro::Task<void> FoodSafetyRemoteRepository::updateDeviceAlertRecipientEmails(QString siteId, QString deviceId,
                                                                               std::optional<QString> recipients)
{
    const QString trimmed = recipients.value_or(QString()).trimmed();
    QJsonObject request{{"Key", attributeKey(siteKey(siteId), kDevicePrefix + deviceId)},
                        {"ExpressionAttributeNames", QJsonObject{{"#alertRecipients", "alert_recipient_emails"}}},
                        // An update of a removed hub would make an item without its ids.
                        {"ConditionExpression", "attribute_exists(pk)"}};
    if (!trimmed.isEmpty()) {
        request.insert("UpdateExpression", "SET #alertRecipients = :alertRecipients");
        // Added only with SET: DynamoDB rejects a request that supplies values its expressions do
        // not use.
        request.insert("ExpressionAttributeValues", QJsonObject{{":alertRecipients", QJsonObject{{"S", trimmed}}}});
    } else {
        request.insert("UpdateExpression", "REMOVE #alertRecipients");
    }
    bool gone = false;
    try {
        co_await direct(QStringLiteral("UpdateItem"), std::move(request));
    } catch (const DynamoException& failure) {
        // Only a failed condition means that the hub is gone. Other failures, such as a network or
        // permission error, pass on unchanged.
        if (!failure.isConditionalCheckFailed())
            throw;
        gone = true;
    }
    if (gone)
        throw HubChangeException(QStringLiteral("This hub is no longer listed"));
}

QCoro::Task<QList<SensorDiscovery>> FoodSafetyRemoteRepository::fetchSensorDiscoveries(QString siteId)
{
    // Taken once before the query, so all discoveries are parsed against the same moment.
    const QDateTime now = m_clock.nowUtc();
    const QTimeZone zone = m_clock.timeZone();
    QList<SensorDiscovery> discoveries;
    for (const QJsonObject& record : co_await records(siteId, kDiscoveredPrefix))
        discoveries.append(SensorDiscovery::fromJson(record, zone, now));
    co_return discoveries;
}

QCoro::Task<QList<SensorReading>> FoodSafetyRemoteRepository::fetchReadingsBetween(QString siteId, QString sensorId,
                                                                                   QDateTime from, QDateTime to,
                                                                                   std::function<void(int)> onPage)
{
    // Read before the wait: the repository may be gone when the answer comes.
    const QTimeZone zone = m_clock.timeZone();
    // `fields` limits what comes back, so SensorReading::fromJson sees just these five attributes
    // here. A reading field added to the model must be added to this list too, or it will be
    // absent from these results.
    const QList<QJsonObject> found = co_await records(
        siteId, kReadingPrefix,
        FetchListOptions{.between = QPair<QString, QString>{rangeBound(kReadingPrefix, sensorId, from),
                                                            rangeBound(kReadingPrefix, sensorId, to)},
                         .fields = QStringLiteral("sensor_id,timestamp,temperature,battery,humidity"),
                         .onPage = std::move(onPage)});
    QList<SensorReading> readings;
    for (const QJsonObject& record : found)
        readings.append(SensorReading::fromJson(record, zone));
    // Orders by the parsed time instead of relying on the order of arrival; readings with equal
    // times keep that order.
    std::stable_sort(readings.begin(), readings.end(),
                     [](const SensorReading& a, const SensorReading& b) { return a.timestamp < b.timestamp; });
    co_return readings;
}

// Both ends are built in the clock's zone and turned into UTC by rangeBound. In a UTC+10 zone, 5
// March runs from 4 March 14:00:00.000 to 5 March 13:59:59.999 UTC. A day of 23 or 25 hours at a
// clock change keeps its real length.
QCoro::Task<QList<SensorReading>> FoodSafetyRemoteRepository::fetchReadingsForDay(QString siteId, QString sensorId,
                                                                                  QDate date)
{
    const QTimeZone zone = m_clock.timeZone();
    const QDateTime first(date, QTime(0, 0), zone);
    const QDateTime last(date, QTime(23, 59, 59, 999), zone);
    const QList<QJsonObject> found = co_await records(
        siteId, kReadingPrefix,
        FetchListOptions{.between = QPair<QString, QString>{rangeBound(kReadingPrefix, sensorId, first),
                                                            rangeBound(kReadingPrefix, sensorId, last)}});
    QList<SensorReading> readings;
    for (const QJsonObject& record : found)
        readings.append(SensorReading::fromJson(record, zone));
    std::stable_sort(readings.begin(), readings.end(),
                     [](const SensorReading& a, const SensorReading& b) { return a.timestamp < b.timestamp; });
    co_return readings;
}

QCoro::Task<QList<SensorReading>> FoodSafetyRemoteRepository::fetchRecentReadings(QString siteId, QStringList sensorIds)
{
    if (sensorIds.isEmpty())
        co_return QList<SensorReading>{};
    const QDateTime now = m_clock.nowUtc();
    // One `now` serves all sensors, so their 24-hour windows are the same.
    const QDateTime dayAgo = now.addSecs(-24 * 3600);
    const QTimeZone zone = m_clock.timeZone();
    // Every query starts at once; the answers are taken in the order of the ids.
    std::vector<QCoro::Task<QList<QJsonObject>>> queries;
    // The tasks refer to this coroutine's own `siteId`, which stays alive because they are all
    // awaited below before it returns.
    for (const QString& sensorId : sensorIds)
        queries.push_back(records(siteId, kReadingPrefix,
                                  FetchListOptions{.between = QPair<QString, QString>{
                                                       rangeBound(kReadingPrefix, sensorId, dayAgo),
                                                       rangeBound(kReadingPrefix, sensorId, now)}}));
    const QList<QList<QJsonObject>> answers = co_await awaitAll(std::move(queries));
    QList<SensorReading> readings;
    // The result is grouped by sensor and not sorted by time across sensors.
    for (const QList<QJsonObject>& answer : answers)
        for (const QJsonObject& record : answer)
            readings.append(SensorReading::fromJson(record, zone));
    co_return readings;
}

// Does not depend on the order of the readings. A sensor with no reading in the last 24 hours has
// no entry, so callers must allow for a missing id.
QCoro::Task<QHash<QString, SensorReading>> FoodSafetyRemoteRepository::getLatestReadingPerSensor(QString siteId,
                                                                                                QStringList sensorIds)
{
    QHash<QString, SensorReading> latest;
    for (const SensorReading& reading : co_await fetchRecentReadings(std::move(siteId), std::move(sensorIds))) {
        const auto known = latest.constFind(reading.sensorId);
        // Strictly later wins: of 10:00, 10:05 and a second 10:05, the first 10:05 stays.
        if (known == latest.constEnd() || reading.timestamp > known->timestamp)
            latest.insert(reading.sensorId, reading);
    }
    co_return latest;
}

QCoro::Task<QList<FoodSafetyAlert>> FoodSafetyRemoteRepository::fetchAlerts(QString siteId)
{
    const QTimeZone zone = m_clock.timeZone();
    QList<FoodSafetyAlert> alerts;
    for (const QJsonObject& record : co_await records(siteId, kAlertPrefix))
        alerts.append(FoodSafetyAlert::fromJson(record, zone));
    co_return alerts;
}

// Returns the records as plain JSON, unparsed and in the order the table service delivered them.
// Both bounds are inclusive.
QCoro::Task<QList<QJsonObject>> FoodSafetyRemoteRepository::fetchAlertEvents(QString siteId, QString sensorId,
                                                                            QDateTime from, QDateTime to)
{
    co_return co_await records(
        siteId, kAlertEventPrefix,
        FetchListOptions{.between = QPair<QString, QString>{rangeBound(kAlertEventPrefix, sensorId, from),
                                                            rangeBound(kAlertEventPrefix, sensorId, to)}});
}

// Partition and sort key are both built from the code, outside any site's partition. The item can
// therefore be found by the code alone, and two sites using the same code meet on the same item,
// which is what the write condition relies on.
QCoro::Task<void> FoodSafetyRemoteRepository::createPendingActivation(QString siteId, QString code)
{
    const QDateTime now = m_clock.nowUtc();
    const QString key = kActivationPrefix + code;
    QJsonObject item = attributeKey(key, key);
    item.insert("site_id", QJsonObject{{"S", siteId}});
    item.insert("code", QJsonObject{{"S", code}});
    item.insert("created_at", QJsonObject{{"S", syncTimeText(now.toUTC())}});   // ends in "Z"
    // DynamoDB's expiry works on a number of whole seconds since 1970, and numbers are sent as
    // text: 1700000000 becomes "1700604800".
    item.insert("ttl", QJsonObject{{"N", QString::number(now.toSecsSinceEpoch() + activationTtlSeconds)}});
    item.insert("EntityType", QJsonObject{{"S", "FS_ACTIVATION"}});
    bool taken = false;
    try {
        // The site may renew its own pending code, never take over another site's.
        co_await m_table.putItemIf(item, ItemCondition{QStringLiteral("attribute_not_exists(pk) OR #site = :site"),
                                                       QJsonObject{{"#site", "site_id"}},
                                                       QJsonObject{{":site", QJsonObject{{"S", siteId}}}}});
    } catch (const DynamoException& failure) {
        // A failed condition means the item exists with a different site id; other failures pass
        // on unchanged.
        if (!failure.isConditionalCheckFailed())
            throw;
        taken = true;
    }
    if (taken)
        throw HubChangeException(QStringLiteral("This hub is already being connected to another site"));
}

// The repository keeps the clock by reference, so the provided clock must outlive it.
std::unique_ptr<FoodSafetyRemoteRepository> makeFoodSafetyRemoteRepository(Ref& ref)
{
    return std::make_unique<FoodSafetyRemoteRepository>(ref.read(dynamoServiceProvider), ref.read(clockProvider));
}

}  // namespace brelvo
