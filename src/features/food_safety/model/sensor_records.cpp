#include "features/food_safety/model/sensor_records.h"

#include "core/sync/sync_event.h"
#include "features/food_safety/model/fs_json.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <array>
#include <cmath>

namespace brelvo {

namespace {

std::optional<qint64> truncatedInteger(const JsonFields& fields, const QString& key)
{
    const std::optional<double> number = fields.optional<double>(key);
    return number ? std::optional(static_cast<qint64>(std::trunc(*number))) : std::nullopt;
}

QJsonValue timeOrNull(const std::optional<QDateTime>& time)
{
    return time ? QJsonValue(syncTimeText(*time)) : QJsonValue();
}

template <typename E, std::size_t N>
std::optional<E> namedIn(const std::array<E, N>& values, const QString& name)
{
    for (const E value : values)
        if (storedName(value) == name)
            return value;
    return std::nullopt;
}

template <typename E, std::size_t N>
E requiredNamed(const JsonFields& fields, const QString& key, const std::array<E, N>& values)
{
    const QString name = fields.required<QString>(key);
    const std::optional<E> value = namedIn(values, name);
    if (!value)
        fsjson::fail(key, QStringLiteral("a known name, not ") + name);
    return *value;
}

constexpr std::array<AlertType, 5> kAlertTypes{AlertType::temperatureHigh, AlertType::temperatureLow,
                                              AlertType::sensorOffline, AlertType::batteryLow, AlertType::other};
constexpr std::array<AlertStatus, 3> kAlertStatuses{AlertStatus::active, AlertStatus::acknowledged, AlertStatus::resolved};
constexpr std::array<ResolutionReason, 6> kResolutionReasons{
    ResolutionReason::temperatureRestored, ResolutionReason::unitRepaired, ResolutionReason::unitReplaced,
    ResolutionReason::sensorReplaced,      ResolutionReason::falseAlarm,   ResolutionReason::other};

}  // namespace

SensorThresholds SensorThresholds::fromJson(const QJsonObject& json)
{
    const JsonFields fields(json);
    return {fields.required<double>("min"), fields.required<double>("max"), fields.required<QString>("unit")};
}

OrderedJsonObject SensorThresholds::toOrderedJson() const
{
    OrderedJsonObject json;
    json.insert("min", min).insert("max", max).insert("unit", unit);
    return json;
}

SensorConfig SensorConfig::fromJson(const QJsonObject& json, const QTimeZone& zone)
{
    const JsonFields fields(json);
    SensorConfig config;
    config.sensorId = fields.required<QString>("sensor_id");
    config.deviceId = fields.optional<QString>("device_id");
    config.name = fields.required<QString>("name");
    config.location = fields.optional<QString>("location");
    config.type = fields.required<QString>("type");
    config.thresholds = SensorThresholds::fromJson(fields.required<QJsonObject>("thresholds"));
    config.alertDelayMinutes = truncatedInteger(fields, QStringLiteral("alert_delay_minutes"));
    config.minReportIntervalSeconds = truncatedInteger(fields, QStringLiteral("min_report_interval_seconds"));
    config.alertTempDeltaCelsius = fields.optional<double>("alert_temp_delta_celsius");
    config.updatedAt = fsjson::requiredTime(fields, QStringLiteral("updated_at"), zone);
    return config;
}

OrderedJsonObject SensorConfig::toOrderedJson() const
{
    OrderedJsonObject json;
    json.insert("sensor_id", sensorId)
        .insert("device_id", deviceId ? QJsonValue(*deviceId) : QJsonValue())
        .insert("name", name)
        .insert("location", location ? QJsonValue(*location) : QJsonValue())
        .insert("type", type)
        .insert("thresholds", thresholds.toOrderedJson());
    if (alertDelayMinutes)
        json.insert("alert_delay_minutes", *alertDelayMinutes);
    if (minReportIntervalSeconds)
        json.insert("min_report_interval_seconds", *minReportIntervalSeconds);
    if (alertTempDeltaCelsius)
        json.insert("alert_temp_delta_celsius", *alertTempDeltaCelsius);
    json.insert("updated_at", syncTimeText(updatedAt));
    return json;
}

SensorConfig SensorConfig::copyWith(std::optional<QString> newLocation, const QString& newName,
                                    const SensorThresholds& newThresholds, const QDateTime& newUpdatedAt) const
{
    SensorConfig copy = *this;
    if (newLocation)
        copy.location = newLocation;
    copy.name = newName;
    copy.thresholds = newThresholds;
    copy.updatedAt = newUpdatedAt;
    return copy;
}

DeviceRecord DeviceRecord::fromJson(const QJsonObject& json, const QTimeZone& zone)
{
    const JsonFields fields(json);
    DeviceRecord device;
    device.deviceId = fields.required<QString>("device_id");
    device.siteId = fields.required<QString>("site_id");
    device.status = fields.valueOr<QString>("status", QStringLiteral("active"));
    device.alertRecipientEmails = fields.optional<QString>("alert_recipient_emails");
    device.activatedAt = fsjson::optionalTime(fields, QStringLiteral("activated_at"), zone);
    device.lastSeen = fsjson::optionalTime(fields, QStringLiteral("last_seen"), zone);
    device.previousSeen = fsjson::optionalTime(fields, QStringLiteral("previous_seen"), zone);
    device.deviceInfo = fields.optional<QJsonObject>("device_info");
    return device;
}

OrderedJsonObject DeviceRecord::toOrderedJson() const
{
    OrderedJsonObject json;
    json.insert("device_id", deviceId).insert("site_id", siteId).insert("status", status);
    if (alertRecipientEmails)
        json.insert("alert_recipient_emails", *alertRecipientEmails);
    json.insert("activated_at", timeOrNull(activatedAt))
        .insert("last_seen", timeOrNull(lastSeen))
        .insert("previous_seen", timeOrNull(previousSeen))
        .insert("device_info", deviceInfo ? QJsonValue(*deviceInfo) : QJsonValue());
    return json;
}

DeviceRecord DeviceRecord::copyWith(std::optional<QString> recipients, bool clearRecipients) const
{
    DeviceRecord copy = *this;
    if (recipients)
        copy.alertRecipientEmails = recipients;
    if (clearRecipients)
        copy.alertRecipientEmails.reset();
    return copy;
}

QString storedName(DiscoveryStatus status)
{
    switch (status) {
    case DiscoveryStatus::unknown: return QStringLiteral("unknown");
    case DiscoveryStatus::linked: return QStringLiteral("linked");
    case DiscoveryStatus::ignored: return QStringLiteral("ignored");
    }
    return {};
}

SensorDiscovery SensorDiscovery::fromJson(const QJsonObject& json, const QTimeZone& zone, const QDateTime& now)
{
    static const QRegularExpression sensorInKey(QStringLiteral("#SENSOR#(.+)$"));
    static const QRegularExpression deviceInKey(QStringLiteral("DEVICE#([^#]+)"));
    const JsonFields fields(json);
    const QString sk = json.value("sk").toString();
    SensorDiscovery discovery;
    discovery.sensorId = fields.optional<QString>("sensor_id").value_or(sensorInKey.match(sk).captured(1));
    discovery.deviceId = fields.optional<QString>("device_id").value_or(deviceInKey.match(sk).captured(1));
    discovery.firstSeen = fsjson::optionalTime(fields, QStringLiteral("first_seen"), zone).value_or(now);
    discovery.lastSeen = fsjson::optionalTime(fields, QStringLiteral("last_seen"), zone).value_or(now);
    discovery.latestTemp = fields.valueOr("latest_temp", 0.0);
    discovery.latestBattery = truncatedInteger(fields, QStringLiteral("latest_battery"));
    const QJsonValue status = json.value("status");
    for (const DiscoveryStatus known : {DiscoveryStatus::unknown, DiscoveryStatus::linked, DiscoveryStatus::ignored})
        if (status.isString() && status.toString() == storedName(known))
            discovery.status = known;
    return discovery;
}

OrderedJsonObject SensorDiscovery::toOrderedJson() const
{
    OrderedJsonObject json;
    json.insert("sensor_id", sensorId)
        .insert("device_id", deviceId)
        .insert("first_seen", syncTimeText(firstSeen))
        .insert("last_seen", syncTimeText(lastSeen))
        .insert("latest_temp", latestTemp)
        .insert("latest_battery", latestBattery ? QJsonValue(*latestBattery) : QJsonValue())
        .insert("status", storedName(status));
    return json;
}

SensorReading SensorReading::fromJson(const QJsonObject& json, const QTimeZone& zone)
{
    const JsonFields fields(json);
    SensorReading reading;
    reading.sensorId = fields.required<QString>("sensor_id");
    reading.timestamp = fsjson::requiredTime(fields, QStringLiteral("timestamp"), zone);
    reading.temperature = fields.required<double>("temperature");
    reading.battery = truncatedInteger(fields, QStringLiteral("battery"));
    reading.humidity = fields.optional<double>("humidity");
    reading.ttl = truncatedInteger(fields, QStringLiteral("ttl"));
    return reading;
}

OrderedJsonObject SensorReading::toOrderedJson() const
{
    OrderedJsonObject json;
    json.insert("sensor_id", sensorId)
        .insert("timestamp", syncTimeText(timestamp))
        .insert("temperature", temperature)
        .insert("battery", battery ? QJsonValue(*battery) : QJsonValue());
    if (humidity)
        json.insert("humidity", *humidity);
    json.insert("ttl", ttl ? QJsonValue(*ttl) : QJsonValue());
    return json;
}

QString storedName(AlertType type)
{
    switch (type) {
    case AlertType::temperatureHigh: return QStringLiteral("temperatureHigh");
    case AlertType::temperatureLow: return QStringLiteral("temperatureLow");
    case AlertType::sensorOffline: return QStringLiteral("sensorOffline");
    case AlertType::batteryLow: return QStringLiteral("batteryLow");
    case AlertType::other: return QStringLiteral("other");
    }
    return {};
}

QString storedName(AlertStatus status)
{
    switch (status) {
    case AlertStatus::active: return QStringLiteral("active");
    case AlertStatus::acknowledged: return QStringLiteral("acknowledged");
    case AlertStatus::resolved: return QStringLiteral("resolved");
    }
    return {};
}

QString storedName(ResolutionReason reason)
{
    switch (reason) {
    case ResolutionReason::temperatureRestored: return QStringLiteral("temperatureRestored");
    case ResolutionReason::unitRepaired: return QStringLiteral("unitRepaired");
    case ResolutionReason::unitReplaced: return QStringLiteral("unitReplaced");
    case ResolutionReason::sensorReplaced: return QStringLiteral("sensorReplaced");
    case ResolutionReason::falseAlarm: return QStringLiteral("falseAlarm");
    case ResolutionReason::other: return QStringLiteral("other");
    }
    return {};
}

QString displayName(AlertType type)
{
    switch (type) {
    case AlertType::temperatureHigh: return QStringLiteral("Temperature Too High");
    case AlertType::temperatureLow: return QStringLiteral("Temperature Too Low");
    case AlertType::sensorOffline: return QStringLiteral("Sensor Offline");
    case AlertType::batteryLow: return QStringLiteral("Battery Low");
    case AlertType::other: return QStringLiteral("Other");
    }
    return {};
}

QString displayName(AlertStatus status)
{
    switch (status) {
    case AlertStatus::active: return QStringLiteral("Active");
    case AlertStatus::acknowledged: return QStringLiteral("Acknowledged");
    case AlertStatus::resolved: return QStringLiteral("Resolved");
    }
    return {};
}

QString displayName(ResolutionReason reason)
{
    switch (reason) {
    case ResolutionReason::temperatureRestored: return QStringLiteral("Temperature Restored");
    case ResolutionReason::unitRepaired: return QStringLiteral("Unit Repaired");
    case ResolutionReason::unitReplaced: return QStringLiteral("Unit Replaced");
    case ResolutionReason::sensorReplaced: return QStringLiteral("Sensor Replaced");
    case ResolutionReason::falseAlarm: return QStringLiteral("False Alarm");
    case ResolutionReason::other: return QStringLiteral("Other");
    }
    return {};
}

FoodSafetyAlert FoodSafetyAlert::fromJson(const QJsonObject& json, const QTimeZone& zone)
{
    const JsonFields fields(json);
    FoodSafetyAlert alert;
    alert.id = fields.required<QString>("id");
    alert.siteId = fields.required<QString>("siteId");
    alert.unitId = fields.required<QString>("unitId");
    alert.unitName = fields.required<QString>("unitName");
    alert.alertType = requiredNamed(fields, QStringLiteral("alertType"), kAlertTypes);
    alert.startedAt = fsjson::requiredTime(fields, QStringLiteral("startedAt"), zone);
    alert.status = requiredNamed(fields, QStringLiteral("status"), kAlertStatuses);
    alert.acknowledgedAt = fsjson::optionalTime(fields, QStringLiteral("acknowledgedAt"), zone);
    alert.acknowledgedBy = fields.optional<QString>("acknowledgedBy");
    alert.resolvedAt = fsjson::optionalTime(fields, QStringLiteral("resolvedAt"), zone);
    alert.resolvedBy = fields.optional<QString>("resolvedBy");
    if (fields.optional<QString>("resolutionReason"))
        alert.resolutionReason = requiredNamed(fields, QStringLiteral("resolutionReason"), kResolutionReasons);
    alert.resolutionNotes = fields.optional<QString>("resolutionNotes");
    if (fields.optional<QJsonArray>("resolutionAttachments"))
        alert.resolutionAttachments = fields.texts("resolutionAttachments");
    alert.maxTemp = fields.optional<double>("maxTemp");
    alert.minTemp = fields.optional<double>("minTemp");
    alert.threshold = fields.optional<double>("threshold");
    return alert;
}

OrderedJsonObject FoodSafetyAlert::toOrderedJson() const
{
    const auto textOrNull = [](const std::optional<QString>& text) { return text ? QJsonValue(*text) : QJsonValue(); };
    const auto numberOrNull = [](const std::optional<double>& number) { return number ? QJsonValue(*number) : QJsonValue(); };
    OrderedJsonObject json;
    json.insert("id", id)
        .insert("siteId", siteId)
        .insert("unitId", unitId)
        .insert("unitName", unitName)
        .insert("alertType", storedName(alertType))
        .insert("startedAt", syncTimeText(startedAt))
        .insert("status", storedName(status))
        .insert("acknowledgedAt", timeOrNull(acknowledgedAt))
        .insert("acknowledgedBy", textOrNull(acknowledgedBy))
        .insert("resolvedAt", timeOrNull(resolvedAt))
        .insert("resolvedBy", textOrNull(resolvedBy))
        .insert("resolutionReason", resolutionReason ? QJsonValue(storedName(*resolutionReason)) : QJsonValue())
        .insert("resolutionNotes", textOrNull(resolutionNotes))
        .insert("resolutionAttachments",
                resolutionAttachments ? QJsonValue(QJsonArray::fromStringList(*resolutionAttachments)) : QJsonValue())
        .insert("maxTemp", numberOrNull(maxTemp))
        .insert("minTemp", numberOrNull(minTemp))
        .insert("threshold", numberOrNull(threshold));
    return json;
}

}  // namespace brelvo
