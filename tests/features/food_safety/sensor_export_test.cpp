/*
 * Checks how stored sensor events and readings become the files a shop downloads: alert episodes,
 * a readings CSV, a note and a ZIP. The first three tests run on data in memory and read the CSV
 * and ZIP bytes back through Python, so a second implementation judges the format. The last one
 * writes events into a DynamoDB Local table and loads them through the repository, to check which
 * episodes belong to a period. Local times are Auckland times while storage is in UTC, so many
 * cases sit where the two dates differ.
 */
#include "dynamo_table.h"
#include "fake_clock.h"
#include "local_cloud.h"
#include "python_csv.h"
#include "python_zip.h"
#include "report_fixtures.h"
#include "run_task.h"

#include "features/food_safety/data/food_safety_remote_repository.h"
#include "features/food_safety/services/sensor_export.h"
#include "utils/dynamo_attributes.h"

#include <gtest/gtest.h>

namespace brelvo {
namespace sensor_export_test {

using test::at;
const QTimeZone& auckland = test::reportZone;   // March: 13 hours ahead of UTC

// An alert event at a local Auckland time, stored as the monitoring service writes it (UTC).
QJsonObject event(const QString& type, const QDateTime& local, std::optional<double> temperature = std::nullopt,
                  QJsonObject extra = {})
{
    extra.insert("event_type", type);
    // Overwrites a timestamp passed in extra. 10:00 on 5 March is stored as 21:00 UTC on 4 March.
    extra.insert("timestamp", local.toUTC().toString(Qt::ISODateWithMs));
    // Without a temperature the key is left out, not written as null or 0, since 0 is a real
    // reading.
    if (temperature)
        extra.insert("temperature", *temperature);
    return extra;
}

TEST(SensorExportTest, AlertEpisodesAreRebuiltFromTheirEvents)
{
    // Only the event that carries these limits gives an episode its direction and threshold
    // columns; cases without them expect blank thresholds.
    const QJsonObject warmAlert{{"breach_direction", "high"}, {"threshold_min", 0}, {"threshold_max", 5}};
    struct Case {
        const char* what;
        QList<QJsonObject> events;
        QList<QStringList> lines;   // the CSV's lines after the header
    };
    // In the second case the events are out of order and one has an unreadable time, which must be
    // dropped. The episode runs from pending at 10:00 to resolved at 11:05, so 65 minutes, and the
    // earlier pause, 10:20, is the one shown. In the third, 10:00:00 to 10:59:59 counts as 59
    // whole minutes, and with no pending event the alert also supplies the start. In the last, a
    // missing direction reads "Too warm", -0.04 prints as 0.0 without a minus sign, and the
    // notified column stays blank, not "No", while unresolved.
    const QList<Case> cases = {
        {"back within the alert delay",
         {event("pending", at(2025, 3, 5, 10), 6), event("resolved", at(2025, 3, 5, 10, 5), 4)},
         {}},
        {"paused twice, resolved",
         {event("resolved", at(2025, 3, 5, 11, 5), 4.96, {{"notification_sent", true}}),
          event("paused", at(2025, 3, 5, 10, 40)), event("active", at(2025, 3, 5, 10, 15), 7.26, warmAlert),
          event("pending", at(2025, 3, 5, 10), 5.5), event("paused", at(2025, 3, 5, 10, 20)),
          QJsonObject{{"event_type", "active"}, {"timestamp", "not a time"}}},
         {{"Walk-in", "2025-03-05 10:00", "2025-03-05 10:15", "2025-03-05 11:05", "65", "Too warm", "5.5", "7.3",
           "5.0", "0.0", "5.0", "Yes", "2025-03-05 10:20"}}},
        {"alerted at once, too cold, a second alert event ignored",
         {event("active", at(2025, 3, 5, 10), -1.04, {{"breach_direction", "low"}}),
          event("active", at(2025, 3, 5, 10, 30), -3), event("resolved", QDateTime(QDate(2025, 3, 5), QTime(10, 59, 59), auckland), 1)},
         {{"Walk-in", "2025-03-05 10:00", "2025-03-05 10:00", "2025-03-05 10:59", "59", "Too cold", "-1.0", "-1.0",
           "1.0", "", "", "No", ""}}},
        {"a new pending ends the open episode unresolved",
         {event("pending", at(2025, 3, 5, 9), 6), event("active", at(2025, 3, 5, 9, 15), 8),
          event("pending", at(2025, 3, 5, 12), 7), event("active", at(2025, 3, 5, 12, 20), -0.04)},
         {{"Walk-in", "2025-03-05 09:00", "2025-03-05 09:15", "", "", "Too warm", "6.0", "8.0", "", "", "", "", ""},
          {"Walk-in", "2025-03-05 12:00", "2025-03-05 12:20", "", "", "Too warm", "7.0", "0.0", "", "", "", "", ""}}},
    };
    for (const Case& c : cases) {
        const QList<SensorAlert> alerts = SensorExport::alertsFrom("Walk-in", c.events);
        const QList<QStringList> rows =
            test::readCsvByPython(FormExportService::csvBytes(SensorExport::alertsCsv(alerts, auckland)));
        // Stops the test before rows[0] is read from an empty list; the cases after it are then
        // not run.
        ASSERT_FALSE(rows.isEmpty()) << c.what;
        EXPECT_EQ(rows[0].size(), 13) << c.what;
        EXPECT_EQ(rows.mid(1), c.lines) << c.what;
    }
}

TEST(SensorExportTest, ReadingsAreWrittenInShopTimeAndUtcAgainstTodaysRange)
{
    const auto reading = [](const QDateTime& time, double temperature, std::optional<qint64> battery = std::nullopt,
                            std::optional<double> humidity = std::nullopt) {
        return SensorReading{"t1", time, temperature, battery, humidity};
    };
    const SensorThresholds range{0, 5, "celsius"};
    // The temperatures probe the limits of 0 to 5: 5 lies on the upper limit, -0.04 just below the
    // lower one and 5.06 just above the upper one.
    const QList<SensorReading> plain = {reading(QDateTime(QDate(2025, 3, 5), QTime(10, 0, 7), auckland), 5, 87),
                                        reading(at(2025, 3, 5, 10, 5), -0.04), reading(at(2025, 3, 5, 10, 10), 5.06)};
    const QList<QStringList> rows =
        test::readCsvByPython(FormExportService::csvBytes(SensorExport::readingsCsv("=Walk-in", range, plain, auckland)));
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0], (QStringList{"Fridge", "Time", "Time (UTC)", "Temperature (°C)", "In safe range", "Battery (%)"}));
    // The apostrophe keeps a spreadsheet from running a name that starts with "=" as a formula.
    // The limit itself counts as in range, so 5 gives "Yes".
    EXPECT_EQ(rows[1], (QStringList{"'=Walk-in", "2025-03-05 10:00:07", "2025-03-04T21:00:07Z", "5.0", "Yes", "87"}));
    // The range check uses the unrounded value: -0.04 is shown as 0.0 but is still below 0, hence
    // "No". A missing battery level is an empty cell.
    EXPECT_EQ(rows[2], (QStringList{"'=Walk-in", "2025-03-05 10:05:00", "2025-03-04T21:05:00Z", "0.0", "No", ""}));
    EXPECT_EQ(rows[3][4], QStringLiteral("No"));

    // One reading with humidity is enough to add the seventh column to every row; readings without
    // it leave the cell empty.
    QList<SensorReading> humid = plain;
    humid[1].humidity = 61.24;
    const QList<QStringList> withHumidity =
        test::readCsvByPython(FormExportService::csvBytes(SensorExport::readingsCsv("Walk-in", range, humid, auckland)));
    EXPECT_EQ(withHumidity[0].last(), QStringLiteral("Humidity (%)"));
    EXPECT_EQ(withHumidity[1].size(), 7);
    EXPECT_EQ(withHumidity[1].last(), QString());
    EXPECT_EQ(withHumidity[2].last(), QStringLiteral("61.2"));
}

TEST(SensorExportTest, TheReadingsDownloadHoldsItsCsvAndNote)
{
    const ExportRange days{at(2025, 3, 1, 0), at(2025, 3, 7, 0)};
    // The colon, which Windows forbids in file names, becomes a hyphen. A name of only spaces
    // falls back to "Fridge" in the next check.
    EXPECT_EQ(SensorExport::readingsFileName("Walk-in: back", days), QStringLiteral("Walk-in- back readings 2025-03-01 to 2025-03-07.csv"));
    EXPECT_EQ(SensorExport::readingsZipName("  ", days), QStringLiteral("Fridge readings 2025-03-01 to 2025-03-07.zip"));
    EXPECT_EQ(SensorExport::alertsFileName(days), QStringLiteral("Fridge alerts 2025-03-01 to 2025-03-07.csv"));

    const SensorThresholds range{-0.5, 4, "celsius"};
    // 00:30 on 8 March in Auckland is still 7 March in UTC, so the download date shows that the
    // shop's zone is used.
    const QString readme = SensorExport::readingsReadme(2, "Walk-in", at(2025, 3, 8, 0, 30), days, range, "Cafe", auckland);
    // Fields 0 to 5 are five lines of text and spacing plus the empty field after the last
    // newline, which is why the expected text ends in a newline.
    EXPECT_EQ(readme.section('\n', 0, 5),
              QStringLiteral("Cafe - Walk-in temperature readings\nDownloaded 2025-03-08\n\n"
                             "Walk-in readings 2025-03-01 to 2025-03-07.csv: every reading the sensor sent from 2025-03-01 to\n"
                             "2025-03-07, 2 in all, usually one every few minutes.\n"));
    EXPECT_TRUE(readme.contains(QStringLiteral("between -0.5 and\n  4.0 °C.\n")));
    EXPECT_TRUE(readme.endsWith(QStringLiteral("  shows how each day went.\n")));
    // With no business name, the " - " separator goes as well.
    EXPECT_TRUE(SensorExport::readingsReadme(2, "Walk-in", at(2025, 3, 8), days, range, "", auckland)
                    .startsWith(QStringLiteral("Walk-in temperature readings\n")));

    const QList<SensorReading> readings = {{"t1", at(2025, 3, 1, 8), 3}, {"t1", at(2025, 3, 2, 8), 4}};
    const QList<test::ZipRead> members = test::readZipByPython(
        SensorExport::readingsZip("Walk-in", range, readings, days, "Cafe", at(2025, 3, 8, 0, 30), auckland));
    ASSERT_EQ(members.size(), 2);
    EXPECT_EQ(members[0].name, QStringLiteral("Walk-in readings 2025-03-01 to 2025-03-07.csv"));
    // One header row and two readings.
    EXPECT_EQ(test::readCsvByPython(members[0].bytes).size(), 3);
    EXPECT_EQ(members[1].name, QStringLiteral("About these readings.txt"));
    // The note starts with a UTF-8 byte order mark. The literal is split because the C of "Cafe"
    // is a hex digit and would otherwise be read as part of the \xBF escape.
    EXPECT_TRUE(members[1].bytes.startsWith("\xEF\xBB\xBF" "Cafe - Walk-in"));
    EXPECT_EQ(members[1].modified, QStringLiteral("2025-03-08 00:30:00"));
}

// The alert events of two sensors of site s1 in a table of DynamoDB Local.
class SensorAlertsInTheCloud : public testing::Test {
protected:
    SensorAlertsInTheCloud() { clock.setTimeZone(auckland); }
    void putEvent(const QString& sensorId, const QJsonObject& json)
    {
        // Rewrites the time in UTC at a fixed width, so that sort keys compare as text in time
        // order.
        const QString stamp = QDateTime::fromString(json.value("timestamp").toString(), Qt::ISODateWithMs)
                                  .toUTC()
                                  .toString("yyyy-MM-ddTHH:mm:ss.zzzZ");
        QJsonObject item = jsonToDdb(json);
        item.insert("pk", QJsonObject{{"S", "SITE#s1"}});
        // An event at 00:05 on 10 March gets a key ending in 2025-03-09T11:05:00.000Z. Two events
        // of one sensor in the same millisecond would share a key, and the second would replace
        // the first.
        item.insert("sk", QJsonObject{{"S", "FS_ALERT_EVENT#" + sensorId + "#" + stamp}});
        test::dynamoCall("PutItem", QJsonObject{{"TableName", table.name()}, {"Item", item}});
    }
    void sensor(const QString& id, const QString& name)
    {
        SensorConfig config;
        config.sensorId = id;
        config.name = name;
        config.type = QStringLiteral("temperature");
        config.thresholds = {0, 5, "celsius"};
        config.updatedAt = at(2025, 1, 1).toUTC();
        test::runTask(monitoring.saveSensorConfig("s1", config));
    }

    // Must stay declared before monitoring, whose initializer reads the table's endpoint and name;
    // members are built in declaration order.
    test::TestTable table;
    test::FakeClock clock;
    FoodSafetyRemoteRepository monitoring{
        DynamoService(test::localDynamoClient(table.endpoint()), [name = table.name()] { return name; }), clock};
};

TEST_F(SensorAlertsInTheCloud, TheEpisodesAlertedInThePeriodAreLoadedWhole)
{
    sensor("t1", "Walk-in");
    sensor("t2", "Bar fridge");
    // Went out the day before the period and alerted on its first day: kept, whole.
    putEvent("t1", event("pending", at(2025, 3, 9, 23, 50), 6));
    // The time of this event decides that the episode is kept. In UTC it falls on 9 March, so the
    // period's bounds have to be taken in local time.
    putEvent("t1", event("active", at(2025, 3, 10, 0, 5), 7));
    putEvent("t1", event("resolved", at(2025, 3, 10, 1), 4));
    // Alerted before the period, resolved inside it: not kept.
    putEvent("t2", event("active", at(2025, 3, 3, 22), 8));
    putEvent("t2", event("resolved", at(2025, 3, 10, 2), 4));
    // Alerted on the last day; and one the day after the period.
    putEvent("t2", event("active", at(2025, 3, 12, 23, 59), 9));
    // Midnight on 13 March is 11:00 on 12 March in UTC, so a filter on UTC dates would wrongly let
    // it in.
    putEvent("t1", event("active", at(2025, 3, 13, 0, 0), 9));

    // The range names its last day by that day's midnight, yet the whole day counts: 23:59 on the
    // 12th is inside.
    const QList<SensorAlert> alerts = test::runTask(
        SensorExport::loadAlerts(monitoring, "s1", ExportRange{at(2025, 3, 10, 0), at(2025, 3, 12, 0)}, auckland));
    // Four episodes are stored, two per sensor, and one of each is kept.
    ASSERT_EQ(alerts.size(), 2);
    EXPECT_EQ(alerts[0].sensor, QStringLiteral("Walk-in"));
    // The start lies before the period, so events from earlier than its first day must be read
    // too.
    EXPECT_EQ(alerts[0].outOfRangeAt, at(2025, 3, 9, 23, 50));
    EXPECT_EQ(alerts[0].backInRangeAt, at(2025, 3, 10, 1));
    EXPECT_EQ(alerts[1].sensor, QStringLiteral("Bar fridge"));
    EXPECT_EQ(alerts[1].alertAt, at(2025, 3, 12, 23, 59));
    // No resolved event follows this alert, so the episode stays open and has no end time.
    EXPECT_FALSE(alerts[1].backInRangeAt);
}

}  // namespace sensor_export_test
}  // namespace brelvo
