#pragma once

// The cloud items of temperature monitoring: the site's units, sensor settings, hubs, discovered
// sensors, readings, alerts and alert events, and the pending activation of a new hub. The
// monitoring service outside the application writes hubs, discoveries, readings and alerts; this
// application writes units, sensor settings, hub alert recipients and activations.

#include "base/clock.h"
#include "base/di/provider.h"
#include "exceptions/app_exception.h"
#include "features/food_safety/model/food_safety_unit.h"
#include "features/food_safety/model/sensor_records.h"
#include "utils/dynamo_service.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace brelvo {

// A hub change the table refused, with the sentence staff read.
class HubChangeException : public AppException {
public:
    using AppException::AppException;
};

// A sensor's settings save refused because the stored settings are no longer the ones the dialog
// read; nothing was written. `stored` is the sensor as it now stands.
class SensorChangedElsewhereException : public AppException {
public:
    explicit SensorChangedElsewhereException(SensorConfig stored);
    SensorConfig stored;
};

class FoodSafetyRemoteRepository {
public:
    static constexpr qint64 activationTtlSeconds = 604800;   // 7 days

    FoodSafetyRemoteRepository(DynamoService table, const Clock& clock) : m_table(std::move(table)), m_clock(clock) {}

    // A bound of a reading or alert-event range: prefix, sensor id, "#", the time in UTC.
    static QString rangeBound(const QString& prefix, const QString& sensorId, const QDateTime& time);

    QCoro::Task<QList<FoodSafetyUnit>> fetchUnits(QString siteId);
    QCoro::Task<void> saveUnit(QString siteId, FoodSafetyUnit unit);
    QCoro::Task<void> deleteUnit(QString siteId, QString unitId);

    QCoro::Task<QList<SensorConfig>> fetchSensorConfigs(QString siteId);
    QCoro::Task<void> saveSensorConfig(QString siteId, SensorConfig config);
    // Only over the stored settings whose "updatedAt" is `read` (none: a sensor not set up yet,
    // or removed meanwhile). Stored settings that already hold this content count as written;
    // otherwise SensorChangedElsewhereException.
    QCoro::Task<void> saveSensorConfigOver(QString siteId, SensorConfig config, std::optional<QDateTime> read);
    QCoro::Task<void> deleteSensorConfig(QString siteId, QString sensorId);

    QCoro::Task<QList<DeviceRecord>> fetchDevicesForSite(QString siteId);
    // Sets the hub's recipients (trimmed), or removes them for none or blanks. Only a hub still
    // listed is changed: a removed one raises "This hub is no longer listed" and nothing is written.
    QCoro::Task<void> updateDeviceAlertRecipientEmails(QString siteId, QString deviceId, std::optional<QString> recipients);
    QCoro::Task<QList<SensorDiscovery>> fetchSensorDiscoveries(QString siteId);

    // From `from` to `to` inclusive, oldest first; `onPage` hears the running count.
    QCoro::Task<QList<SensorReading>> fetchReadingsBetween(QString siteId, QString sensorId, QDateTime from, QDateTime to,
                                                           std::function<void(int)> onPage = {});
    // The local calendar day of `date` in the clock's zone.
    QCoro::Task<QList<SensorReading>> fetchReadingsForDay(QString siteId, QString sensorId, QDate date);
    // The last 24 hours of each sensor, in the order of the ids; no request without ids.
    QCoro::Task<QList<SensorReading>> fetchRecentReadings(QString siteId, QStringList sensorIds);
    QCoro::Task<QHash<QString, SensorReading>> getLatestReadingPerSensor(QString siteId, QStringList sensorIds);

    QCoro::Task<QList<FoodSafetyAlert>> fetchAlerts(QString siteId);
    QCoro::Task<QList<QJsonObject>> fetchAlertEvents(QString siteId, QString sensorId, QDateTime from, QDateTime to);

    // Tells the monitoring service the site expects the hub with this code for 7 days. The site
    // may replace its own pending code; another site's raises "This hub is already being
    // connected to another site".
    QCoro::Task<void> createPendingActivation(QString siteId, QString code);

private:
    QCoro::Task<QList<QJsonObject>> records(const QString& siteId, const QString& prefix, FetchListOptions options = {});
    QCoro::Task<QJsonObject> direct(const QString& operation, QJsonObject body);

    DynamoService m_table;
    const Clock& m_clock;
};

std::unique_ptr<FoodSafetyRemoteRepository> makeFoodSafetyRemoteRepository(Ref& ref);
inline const Provider<FoodSafetyRemoteRepository> foodSafetyRemoteRepositoryProvider{&makeFoodSafetyRemoteRepository};

}  // namespace brelvo
