#pragma once

// Files of the cloud temperature sensors ("fridges" to staff): one sensor's readings over chosen
// days with a note on how to read them, and the alert episodes of all the site's sensors,
// rebuilt from the raw alert-event log. Times are written in `zone`, the shop's local time.

#include "features/food_safety/model/sensor_records.h"
#include "features/food_safety/services/form_export_service.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

class FoodSafetyRemoteRepository;

// One time a sensor went out of its safe range and raised an alert.
struct SensorAlert {
    QString sensor;
    QDateTime outOfRangeAt;   // the pending event, else the alert
    QDateTime alertAt;
    std::optional<QDateTime> backInRangeAt{};
    bool tooWarm = true;
    std::optional<double> temperatureOut{};
    std::optional<double> temperatureAtAlert{};
    std::optional<double> temperatureBack{};
    std::optional<double> safeMin{};
    std::optional<double> safeMax{};
    std::optional<bool> emailSent{};   // known once resolved
    std::optional<QDateTime> pausedAt{};

    bool operator==(const SensorAlert&) const = default;
};

struct SensorExport {
    static QString readingsCsv(const QString& sensorName, const SensorThresholds& thresholds,
                               const QList<SensorReading>& readings, const QTimeZone& zone);
    static QString readingsFileName(const QString& sensorName, const ExportRange& range);
    static QString readingsZipName(const QString& sensorName, const ExportRange& range);
    static QString readingsReadme(int count, const QString& sensorName, const QDateTime& downloaded,
                                  const ExportRange& range, const SensorThresholds& thresholds,
                                  const QString& siteName, const QTimeZone& zone);
    // The readings CSV and its note, as the sensor page hands them out.
    static QByteArray readingsZip(const QString& sensorName, const SensorThresholds& thresholds,
                                  const QList<SensorReading>& readings, const ExportRange& range,
                                  const QString& siteName, const QDateTime& downloaded, const QTimeZone& zone);
    // A file-safe sensor name; "Fridge" when nothing is left.
    static QString safeName(const QString& name);
    // One decimal; no value gives "", and "-0.0" is "0.0".
    static QString temperatureText(std::optional<double> value);

    // The episodes alerted within the range's local days, of every sensor, oldest alert first.
    // A week of events before the range is read too, so an episode begun earlier is whole. A
    // failed read fails.
    static QCoro::Task<QList<SensorAlert>> loadAlerts(FoodSafetyRemoteRepository& repository, QString siteId,
                                                      ExportRange range, QTimeZone zone);
    // The episodes of one sensor's events, in any order; an unreadable time skips its event.
    static QList<SensorAlert> alertsFrom(const QString& sensorName, const QList<QJsonObject>& events);
    static QString alertsCsv(const QList<SensorAlert>& alerts, const QTimeZone& zone);
    static QString alertsFileName(const ExportRange& range);
};

}  // namespace brelvo
