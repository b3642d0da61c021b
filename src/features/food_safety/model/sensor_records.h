#pragma once

// What the temperature monitoring service outside the application shares through the cloud
// table: sensor settings (written here), hubs, discovered sensors, readings and alerts (written
// by the service). Sensor, hub, discovery and reading records use snake-case keys; alerts camel
// case.

#include "utils/ordered_json.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>

namespace brelvo {

struct SensorThresholds {
    double min = 0;
    double max = 0;
    QString unit;   // the scale: "celsius" for a new sensor

    static SensorThresholds fromJson(const QJsonObject& json);
    OrderedJsonObject toOrderedJson() const;

    bool operator==(const SensorThresholds&) const = default;
};

struct SensorConfig {
    QString sensorId;
    std::optional<QString> deviceId{};   // the hub it reports through
    QString name;
    std::optional<QString> location{};
    QString type;   // "temperature" for a new sensor
    SensorThresholds thresholds;
    std::optional<qint64> alertDelayMinutes{};
    std::optional<qint64> minReportIntervalSeconds{};
    std::optional<double> alertTempDeltaCelsius{};
    QDateTime updatedAt;   // written in UTC

    static SensorConfig fromJson(const QJsonObject& json, const QTimeZone& zone);
    OrderedJsonObject toOrderedJson() const;
    QJsonObject toJson() const { return toOrderedJson().toObject(); }
    // A unit's name, place and range copied onto its linked sensor.
    SensorConfig copyWith(std::optional<QString> newLocation, const QString& newName, const SensorThresholds& newThresholds,
                          const QDateTime& newUpdatedAt) const;

    bool operator==(const SensorConfig&) const = default;
};

// A hub.
struct DeviceRecord {
    QString deviceId;
    QString siteId;
    QString status = QStringLiteral("active");
    std::optional<QString> alertRecipientEmails{};   // comma-separated
    std::optional<QDateTime> activatedAt{};
    std::optional<QDateTime> lastSeen{};
    std::optional<QDateTime> previousSeen{};
    std::optional<QJsonObject> deviceInfo{};

    static DeviceRecord fromJson(const QJsonObject& json, const QTimeZone& zone);
    OrderedJsonObject toOrderedJson() const;
    QJsonObject toJson() const { return toOrderedJson().toObject(); }
    // New recipients (kept when none is given); `clearRecipients` removes them.
    DeviceRecord copyWith(std::optional<QString> recipients, bool clearRecipients = false) const;

    bool operator==(const DeviceRecord&) const = default;
};

enum class DiscoveryStatus { unknown, linked, ignored };
QString storedName(DiscoveryStatus status);

// A sensor a hub has heard but that is not set up yet.
struct SensorDiscovery {
    QString sensorId;
    QString deviceId;
    QDateTime firstSeen;
    QDateTime lastSeen;
    double latestTemp = 0;
    std::optional<qint64> latestBattery{};
    DiscoveryStatus status = DiscoveryStatus::unknown;

    // Missing ids come from the item's "sk" ("...DEVICE#<hub>#SENSOR#<sensor>"), missing times
    // are `now`; an unknown status is unknown.
    static SensorDiscovery fromJson(const QJsonObject& json, const QTimeZone& zone, const QDateTime& now);
    OrderedJsonObject toOrderedJson() const;

    bool operator==(const SensorDiscovery&) const = default;
};

struct SensorReading {
    QString sensorId;
    QDateTime timestamp;
    double temperature = 0;   // °C
    std::optional<qint64> battery{};
    std::optional<double> humidity{};
    std::optional<qint64> ttl{};

    static SensorReading fromJson(const QJsonObject& json, const QTimeZone& zone);
    OrderedJsonObject toOrderedJson() const;

    bool operator==(const SensorReading&) const = default;
};

enum class AlertType { temperatureHigh, temperatureLow, sensorOffline, batteryLow, other };
enum class AlertStatus { active, acknowledged, resolved };
enum class ResolutionReason { temperatureRestored, unitRepaired, unitReplaced, sensorReplaced, falseAlarm, other };
QString storedName(AlertType type);
QString storedName(AlertStatus status);
QString storedName(ResolutionReason reason);
QString displayName(AlertType type);
QString displayName(AlertStatus status);
QString displayName(ResolutionReason reason);

struct FoodSafetyAlert {
    QString id;
    QString siteId;
    QString unitId;
    QString unitName;
    AlertType alertType = AlertType::other;
    QDateTime startedAt;
    AlertStatus status = AlertStatus::active;
    std::optional<QDateTime> acknowledgedAt{};
    std::optional<QString> acknowledgedBy{};
    std::optional<QDateTime> resolvedAt{};
    std::optional<QString> resolvedBy{};
    std::optional<ResolutionReason> resolutionReason{};
    std::optional<QString> resolutionNotes{};
    std::optional<QStringList> resolutionAttachments{};
    std::optional<double> maxTemp{};
    std::optional<double> minTemp{};
    std::optional<double> threshold{};

    // Fails on a missing required key, a wrong kind, a bad time, a non-text attachment or an
    // unknown enumeration name.
    static FoodSafetyAlert fromJson(const QJsonObject& json, const QTimeZone& zone);
    // All seventeen keys, absent values as null.
    OrderedJsonObject toOrderedJson() const;

    bool operator==(const FoodSafetyAlert&) const = default;
};

enum class SensorStatus { online, offline, outOfRange };

// A sensor with its latest reading (none without one in the last 24 hours) and its status;
// what the sensor page is opened with.
struct SensorWithReading {
    SensorConfig config;
    std::optional<SensorReading> reading{};
    SensorStatus status = SensorStatus::offline;

    bool operator==(const SensorWithReading&) const = default;
};

}  // namespace brelvo
