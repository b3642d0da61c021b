/*
 * Builds the files staff download about their temperature sensors. For readings, readingsZip joins
 * the CSV and its readme, both made from the same readings, thresholds and range. For alerts,
 * loadAlerts fetches each sensor's raw events, alertsFrom folds them into episodes, and alertsCsv
 * writes the episodes out. The functions keep nothing between calls, and the text helpers turn
 * absent values into empty cells so that columns stay aligned.
 */
#include "features/food_safety/services/sensor_export.h"

#include "features/food_safety/data/food_safety_remote_repository.h"

#include <QCoro/QCoroTask>

#include <algorithm>
#include <exception>
#include <vector>

namespace brelvo {

namespace {

QString day(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

// Only a JSON number counts; a missing field, null or a number held as text gives none.
std::optional<double> decimal(const QJsonValue& value)
{
    return value.isDouble() ? std::optional(value.toDouble()) : std::nullopt;
}

QString localTime(const std::optional<QDateTime>& time, const QTimeZone& zone)
{
    return time ? FormExportService::isoDateTime(*time, zone) : QString();
}

}  // namespace

// Rounding can leave a bare minus sign: -0.04 prints as "-0.0" and is turned into "0.0", while
// -0.06 stays "-0.1".
QString SensorExport::temperatureText(std::optional<double> value)
{
    if (!value)
        return {};
    const QString text = QString::number(*value, 'f', 1);
    return text == QLatin1String("-0.0") ? QStringLiteral("0.0") : text;
}

QString SensorExport::safeName(const QString& name)
{
    const QString safe = FormExportService::fileSafe(name);
    return safe.isEmpty() ? QStringLiteral("Fridge") : safe;
}

QString SensorExport::readingsCsv(const QString& sensorName, const SensorThresholds& thresholds,
                                  const QList<SensorReading>& readings, const QTimeZone& zone)
{
    // The humidity column exists only if at least one reading has a value. Header and rows both
    // test this one flag, so they always have the same number of cells; a reading without humidity
    // then gets an empty cell.
    const bool humidity = std::any_of(readings.begin(), readings.end(), [](const SensorReading& r) { return r.humidity.has_value(); });
    QStringList header = {QStringLiteral("Fridge"), QStringLiteral("Time"), QStringLiteral("Time (UTC)"),
                          QStringLiteral("Temperature (°C)"), QStringLiteral("In safe range"), QStringLiteral("Battery (%)")};
    if (humidity)
        header.append(QStringLiteral("Humidity (%)"));
    QString text = FormExportService::csvRow(header);
    for (const SensorReading& reading : readings) {
        // Both bounds belong to the range, and the unrounded temperature is compared. With a
        // maximum of 8, a reading of 8.0 says Yes, while 8.04 prints as 8.0 and says No.
        const bool safe = thresholds.min <= reading.temperature && reading.temperature <= thresholds.max;
        // The cells follow the header's order. The UTC time tells apart readings from the hour
        // that local clocks repeat when daylight saving ends.
        QStringList cells = {
            sensorName,
            FormExportService::isoDateTime(reading.timestamp, zone)
                + reading.timestamp.toTimeZone(zone).time().toString(QStringLiteral(":ss")),
            reading.timestamp.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('Z'),
            temperatureText(reading.temperature),
            safe ? QStringLiteral("Yes") : QStringLiteral("No"),
            reading.battery ? QString::number(*reading.battery) : QString(),
        };
        if (humidity)
            cells.append(temperatureText(reading.humidity));
        text += FormExportService::csvRow(cells);
    }
    return text;
}

QString SensorExport::readingsFileName(const QString& sensorName, const ExportRange& range)
{
    return safeName(sensorName) + QStringLiteral(" readings ") + FormExportService::rangeDays(range) + QStringLiteral(".csv");
}

QString SensorExport::readingsZipName(const QString& sensorName, const ExportRange& range)
{
    return safeName(sensorName) + QStringLiteral(" readings ") + FormExportService::rangeDays(range) + QStringLiteral(".zip");
}

// The text describes what readingsCsv writes, so a change to its columns, its rounding or its
// range test has to be carried over here. The CSV is named through readingsFileName, the same call
// that names the zip entry.
QString SensorExport::readingsReadme(int count, const QString& sensorName, const QDateTime& downloaded,
                                     const ExportRange& range, const SensorThresholds& thresholds,
                                     const QString& siteName, const QTimeZone& zone)
{
    const QString site = siteName.isEmpty() ? QString() : siteName + QStringLiteral(" - ");
    return site + sensorName + QStringLiteral(" temperature readings\n")
           + QStringLiteral("Downloaded ") + FormExportService::isoDate(downloaded, zone) + QStringLiteral("\n\n")
           + readingsFileName(sensorName, range) + QStringLiteral(": every reading the sensor sent from ")
           + day(range.start.date()) + QStringLiteral(" to\n") + day(range.end.date()) + QStringLiteral(", ")
           + QString::number(count)
           + QStringLiteral(" in all, usually one every few minutes.\n"
                            "\n"
                            "Columns\n"
                            "- Time: shop time. Time (UTC) is the same moment in UTC.\n"
                            "- Temperature (°C): as the sensor measured it.\n"
                            "- In safe range: Yes when the temperature was between ")
           + temperatureText(thresholds.min) + QStringLiteral(" and\n  ") + temperatureText(thresholds.max)
           + QStringLiteral(" °C.\n"
                            "- Battery (%): the sensor's battery when it sent the reading.\n"
                            "\n"
                            "Good to know\n"
                            "- Readings are kept for 90 days. The daily record (\"Fridge\n"
                            "  temperatures (automatic)\" in Reports) is kept for 4 years.\n"
                            "- The safe range used is the one set today. If it changed during this\n"
                            "  period, In safe range uses today's range for every reading.\n"
                            "- A fridge goes out of range for a few minutes when the door is open, a\n"
                            "  delivery goes in, or a freezer defrosts. That is normal. The daily record\n"
                            "  shows how each day went.\n");
}

QByteArray SensorExport::readingsZip(const QString& sensorName, const SensorThresholds& thresholds,
                                     const QList<SensorReading>& readings, const ExportRange& range,
                                     const QString& siteName, const QDateTime& downloaded, const QTimeZone& zone)
{
    // The count in the readme is the number of rows in the CSV, because both come from the same
    // list.
    const QString csv = readingsCsv(sensorName, thresholds, readings, zone);
    const QString readme =
        readingsReadme(int(readings.size()), sensorName, downloaded, range, thresholds, siteName, zone);
    return FormExportService::zipBundle({{FormExportService::csvBytes(csv), readingsFileName(sensorName, range)},
                                         {FormExportService::csvBytes(readme), QStringLiteral("About these readings.txt")}},
                                        downloaded.toTimeZone(zone));
}

// Walks the events in time order with at most one episode open. "pending" remembers when the range
// was left, "active" opens an episode, "paused" marks it and "resolved" closes it. For example,
// pending at 10:00, active at 10:30 and resolved at 11:15 give one alert, out of range at 10:00,
// alerted at 10:30 and back at 11:15. Pending followed by resolved, with no active between, gives
// none.
QList<SensorAlert> SensorExport::alertsFrom(const QString& sensorName, const QList<QJsonObject>& events)
{
    QList<QJsonObject> sorted = events;
    // Compares the timestamps as text, which matches time order as long as they share one ISO
    // format and offset. Events with equal stamps keep their given order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return a.value(QStringLiteral("timestamp")).toString() < b.value(QStringLiteral("timestamp")).toString();
    });
    QList<SensorAlert> alerts;
    std::optional<SensorAlert> open;
    std::optional<QDateTime> pendingAt;
    std::optional<double> pendingTemperature;
    for (const QJsonObject& event : sorted) {
        QDateTime time = QDateTime::fromString(event.value(QStringLiteral("timestamp")).toString(), Qt::ISODateWithMs);
        if (!time.isValid())
            continue;
        // A stamp without an offset parses as the machine's local time. Its clock reading is kept
        // and relabelled as UTC, so 10:00 becomes 10:00 UTC wherever this runs.
        if (time.timeSpec() == Qt::LocalTime)   // the monitoring service writes UTC
            time = QDateTime(time.date(), time.time(), QTimeZone::utc());
        const std::optional<double> temperature = decimal(event.value(QStringLiteral("temperature")));
        const QString type = event.value(QStringLiteral("event_type")).toString();
        if (type == QLatin1String("pending")) {
            // A new pending event while an episode is open means its resolved event never came.
            // The episode is kept, without a time back in range, and a new one may begin.
            if (open)
                alerts.append(*open);
            open.reset();
            pendingAt = time;
            pendingTemperature = temperature;
        } else if (type == QLatin1String("active")) {
            // Repeated active events belong to the open episode; the first one sets its time,
            // temperature and limits.
            if (open)
                continue;
            SensorAlert alert;
            alert.sensor = sensorName;
            alert.alertAt = time;
            alert.outOfRangeAt = pendingAt.value_or(time);
            // Time and temperature come from the same event: if the pending event had no
            // temperature, the field stays empty and does not borrow the alert's.
            alert.temperatureOut = pendingAt ? pendingTemperature : temperature;
            alert.temperatureAtAlert = temperature;
            // Anything other than "low", a missing direction included, counts as too warm.
            alert.tooWarm = event.value(QStringLiteral("breach_direction")).toString() != QLatin1String("low");
            alert.safeMin = decimal(event.value(QStringLiteral("threshold_min")));
            alert.safeMax = decimal(event.value(QStringLiteral("threshold_max")));
            open = alert;
        } else if (type == QLatin1String("paused")) {
            // Only the first pause is kept, and one outside an episode is ignored.
            if (open && !open->pausedAt)
                open->pausedAt = time;
        } else if (type == QLatin1String("resolved")) {
            if (open) {
                open->backInRangeAt = time;
                open->temperatureBack = temperature;
                // A missing flag becomes false here, whereas an episode that is never resolved
                // leaves the field unset; alertsCsv shows "No" for the first and an empty cell for
                // the second.
                open->emailSent = event.value(QStringLiteral("notification_sent")).toBool(false);
                alerts.append(*open);
            }
            // Cleared even when nothing was open, so an excursion that ended before any alert
            // cannot lend its start to the next one.
            open.reset();
            pendingAt.reset();
            pendingTemperature.reset();
        }
    }
    // What is still open after the last event is reported as well, with no time back in range.
    if (open)
        alerts.append(*open);
    return alerts;
}

// Site, range and zone are taken by value so they last across the awaits; the repository is a
// reference and must outlive the task.
QCoro::Task<QList<SensorAlert>> SensorExport::loadAlerts(FoodSafetyRemoteRepository& repository, QString siteId,
                                                         ExportRange range, QTimeZone zone)
{
    const QList<SensorConfig> sensors = co_await repository.fetchSensorConfigs(siteId);
    // The span runs from local midnight of the first day up to, but not including, midnight after
    // the last. Adding a calendar day, not 24 hours, keeps this right on days when the clocks
    // change.
    const QDateTime start(range.start.toTimeZone(zone).date(), QTime(0, 0), zone);
    const QDateTime end(range.end.toTimeZone(zone).date().addDays(1), QTime(0, 0), zone);
    // 168 hours is seven days.
    const QDateTime lookback = start.addSecs(-168 * 3600);
    // A QCoro task starts running when it is called, so the reads for all sensors overlap. `reads`
    // keeps the order of `sensors`, which the loop below needs to pair each result with its
    // sensor's name.
    std::vector<QCoro::Task<QList<QJsonObject>>> reads;
    for (const SensorConfig& sensor : sensors)
        reads.push_back(repository.fetchAlertEvents(siteId, sensor.sensorId, lookback, end));
    // Every read is awaited before a failure is passed on, so none outlives the caller's repository.
    QList<SensorAlert> alerts;
    std::exception_ptr failure;
    for (size_t i = 0; i < reads.size(); ++i) {
        try {
            alerts.append(alertsFrom(sensors[qsizetype(i)].name, co_await std::move(reads[i])));
        } catch (...) {
            // The first failure in sensor order is the one passed on; later ones are dropped.
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    // Filtering waits until the episodes are whole and looks only at the alert time. With a range
    // from Monday, a fridge that went out on Sunday at 23:50 and alerted on Monday at 00:20 is
    // kept with its Sunday start; one that alerted on Sunday at 23:55 is dropped, even if it
    // lasted into Monday.
    QList<SensorAlert> kept;
    for (const SensorAlert& alert : alerts)
        if (alert.alertAt >= start && alert.alertAt < end)
            kept.append(alert);
    // Alerts raised at the same moment stay in sensor order.
    std::stable_sort(kept.begin(), kept.end(), [](const SensorAlert& a, const SensorAlert& b) { return a.alertAt < b.alertAt; });
    co_return kept;
}

QString SensorExport::alertsCsv(const QList<SensorAlert>& alerts, const QTimeZone& zone)
{
    // These headings and the cells below pair up by position, so a column must be added or moved
    // in both.
    QString text = FormExportService::csvRow(
        {QStringLiteral("Fridge"), QStringLiteral("Went out of range"), QStringLiteral("Alert started"),
         QStringLiteral("Back in range"), QStringLiteral("Minutes out of range"), QStringLiteral("Too warm or too cold"),
         QStringLiteral("Temperature when it went out (°C)"), QStringLiteral("Temperature when the alert started (°C)"),
         QStringLiteral("Temperature back in range (°C)"), QStringLiteral("Safe min (°C)"),
         QStringLiteral("Safe max (°C)"), QStringLiteral("Alert email sent"), QStringLiteral("Alerts paused")});
    for (const SensorAlert& alert : alerts) {
        // Counted from leaving the range, not from the alert, and cut to whole minutes: 75 minutes
        // 40 seconds gives 75. An episode without an end gets an empty cell.
        const QString minutes =
            alert.backInRangeAt ? QString::number(alert.outOfRangeAt.secsTo(*alert.backInRangeAt) / 60) : QString();
        const QString email =
            alert.emailSent ? (*alert.emailSent ? QStringLiteral("Yes") : QStringLiteral("No")) : QString();
        text += FormExportService::csvRow(
            {alert.sensor, localTime(alert.outOfRangeAt, zone), localTime(alert.alertAt, zone),
             localTime(alert.backInRangeAt, zone), minutes,
             alert.tooWarm ? QStringLiteral("Too warm") : QStringLiteral("Too cold"),
             temperatureText(alert.temperatureOut), temperatureText(alert.temperatureAtAlert),
             temperatureText(alert.temperatureBack), temperatureText(alert.safeMin), temperatureText(alert.safeMax),
             email, localTime(alert.pausedAt, zone)});
    }
    return text;
}

// No sensor name here, as one file holds the alerts of several sensors.
QString SensorExport::alertsFileName(const ExportRange& range)
{
    return QStringLiteral("Fridge alerts ") + FormExportService::rangeDays(range) + QStringLiteral(".csv");
}

}  // namespace brelvo
