/*
 * Exercises the monitoring and dismissal repositories against DynamoDB Local, so write conditions
 * and key ranges are decided by the database and not by a mock. The fixture holds a table, a clock
 * that the tests move and a repository built over both. Tests put items in with putRaw or save
 * through a repository, then read them back through the repository or straight from the table with
 * stored. Times are given in Auckland and stored in UTC, 13 hours behind on these March days,
 * which is why many expected stamps fall on the day before.
 */
#include "dynamo_table.h"
#include "fake_clock.h"
#include "local_cloud.h"
#include "run_task.h"

#include "features/food_safety/data/food_safety_remote_repository.h"
#include "features/food_safety/data/scheduled_task_repository.h"
#include "features/food_safety/model/day_key.h"
#include "core/sync/sync_event.h"
#include "utils/dynamo_attributes.h"

#include <QJsonArray>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

const QTimeZone aucklandZone("Pacific/Auckland");

// Wraps a string as a DynamoDB string attribute, so "s1" becomes {"S": "s1"}. Raw items need this
// form for their keys as well as for their values.
QJsonObject text(const QString& value)
{
    return QJsonObject{{"S", value}};
}

DynamoService serviceOver(const test::TestTable& table)
{
    // The name is copied into the lambda, so asking the service for its table name later does not
    // reach back to the table object.
    const QString name = table.name();
    return DynamoService(test::localDynamoClient(table.endpoint()), [name] { return name; });
}

// Temperature monitoring and schedule items of sites s1 and s2 in one table of DynamoDB Local,
// the clock in Pacific/Auckland.
class MonitoringInTheCloud : public testing::Test {
protected:
    MonitoringInTheCloud()
    {
        clock.setTimeZone(aucklandZone);
        clock.setNow(QDateTime(QDate(2025, 3, 4), QTime(9, 0), aucklandZone));
    }
    // Writes the item as given and bypasses the repository, so a test can set up states that the
    // repository's own methods would refuse or shape differently.
    void putRaw(QJsonObject item) { test::dynamoCall("PutItem", QJsonObject{{"TableName", table.name()}, {"Item", item}}); }
    // The stored item as a record map.
    std::optional<QJsonObject> stored(const QString& pk, const QString& sk)
    {
        // A missing item stays nullopt and does not become an empty object. Tests that use -> on
        // the result at once rely on the item being there.
        const std::optional<QJsonObject> item = table.item(pk, sk);
        return item ? std::optional(ddbToJson(*item)) : std::nullopt;
    }

    // The table and clock are declared before the repository because members are built in this
    // order and its initializer uses both. The constructor body sets the time only afterwards, so
    // the repository has to follow later changes of the clock.
    test::TestTable table;
    test::FakeClock clock;
    FoodSafetyRemoteRepository monitoring{serviceOver(table), clock};
};

TEST_F(MonitoringInTheCloud, RecipientsChangeOnlyOnAListedHub)
{
    putRaw(QJsonObject{{"pk", text("SITE#s1")}, {"sk", text("FS_DEVICE#hub1")}, {"device_id", text("hub1")},
                       {"site_id", text("s1")}, {"status", text("active")}});
    test::runTask(monitoring.updateDeviceAlertRecipientEmails("s1", "hub1", QString("  ana@cafe.nz, ben@cafe.nz ")));
    EXPECT_EQ(stored("SITE#s1", "FS_DEVICE#hub1")->value("alert_recipient_emails"), "ana@cafe.nz, ben@cafe.nz");
    // Spaces alone trim to nothing, and that removes the attribute instead of storing an empty
    // string.
    test::runTask(monitoring.updateDeviceAlertRecipientEmails("s1", "hub1", QString("   ")));
    EXPECT_FALSE(stored("SITE#s1", "FS_DEVICE#hub1")->contains("alert_recipient_emails"));

    // A hub removed by the monitoring service meanwhile: nothing is written, so the hub list
    // never meets an item without its ids.
    try {
        test::runTask(monitoring.updateDeviceAlertRecipientEmails("s1", "hub2", QString("ana@cafe.nz")));
        FAIL() << "the update of a removed hub went through";
    } catch (const HubChangeException& refused) {
        EXPECT_EQ(refused.userMessage(), "This hub is no longer listed");
    }
    EXPECT_EQ(table.item("SITE#s1", "FS_DEVICE#hub2"), std::nullopt);
    const QList<DeviceRecord> hubs = test::runTask(monitoring.fetchDevicesForSite("s1"));
    ASSERT_EQ(hubs.size(), 1);
    EXPECT_EQ(hubs[0].deviceId, "hub1");
}

TEST_F(MonitoringInTheCloud, APendingHubCodeIsRenewedByItsSiteButNeverTakenByAnother)
{
    test::runTask(monitoring.createPendingActivation("s1", "K7Q2"));
    // The fixture starts at 09:00 on 4 March in Auckland, which is 20:00 UTC on 3 March. One hour
    // later gives the 21:00 UTC expected below, so a renewal that kept the first created_at would
    // fail.
    clock.advance(std::chrono::hours(1));
    test::runTask(monitoring.createPendingActivation("s1", "K7Q2"));
    const QJsonValue renewedAt = "2025-03-03T21:00:00.000Z";   // UTC, ending in "Z"
    std::optional<QJsonObject> pending = stored("FS_ACTIVATION#K7Q2", "FS_ACTIVATION#K7Q2");
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->value("site_id"), "s1");
    EXPECT_EQ(pending->value("created_at"), renewedAt);
    // The ttl is in whole seconds since the epoch and lies 604800 seconds, seven days, after the
    // renewal. It therefore moves along with created_at.
    EXPECT_EQ(pending->value("ttl").toInteger(), clock.nowUtc().toSecsSinceEpoch() + 604800);

    // The clock moves on before the second site tries, so a write that slipped through would leave
    // a created_at different from renewedAt.
    clock.advance(std::chrono::minutes(5));
    try {
        test::runTask(monitoring.createPendingActivation("s2", "K7Q2"));
        FAIL() << "another site took the pending code";
    } catch (const HubChangeException& refused) {
        EXPECT_EQ(refused.userMessage(), "This hub is already being connected to another site");
    }
    pending = stored("FS_ACTIVATION#K7Q2", "FS_ACTIVATION#K7Q2");
    EXPECT_EQ(pending->value("site_id"), "s1");
    EXPECT_EQ(pending->value("created_at"), renewedAt) << "the other site's attempt wrote nothing";
}

TEST_F(MonitoringInTheCloud, ADaysReadingsAreThoseOfTheLocalDayInUtcBounds)
{
    EXPECT_EQ(FoodSafetyRemoteRepository::rangeBound("FS_READING#", "t1",
                                                     QDateTime(QDate(2025, 3, 3), QTime(0, 0), aucklandZone)),
              "FS_READING#t1#2025-03-02T11:00:00.000Z");
    // These are the last millisecond before the day, its first instant, a time inside it, its last
    // millisecond and the next midnight. The day includes its start and excludes its end, so the
    // middle three are expected.
    const QStringList stamps{"2025-03-02T10:59:59.999Z", "2025-03-02T11:00:00.000Z", "2025-03-03T04:30:00.000Z",
                             "2025-03-03T10:59:59.999Z", "2025-03-03T11:00:00.000Z"};
    for (const QString& stamp : stamps) {
        putRaw(QJsonObject{{"pk", text("SITE#s1")}, {"sk", text("FS_READING#t1#" + stamp)}, {"sensor_id", text("t1")},
                           {"timestamp", text(stamp)}, {"temperature", QJsonObject{{"N", "3.5"}}}});
    }
    // Another sensor's reading inside the day is not this sensor's.
    putRaw(QJsonObject{{"pk", text("SITE#s1")}, {"sk", text("FS_READING#t2#2025-03-03T04:30:00.000Z")},
                       {"sensor_id", text("t2")}, {"timestamp", text("2025-03-03T04:30:00.000Z")},
                       {"temperature", QJsonObject{{"N", "9"}}}});

    const QList<SensorReading> day = test::runTask(monitoring.fetchReadingsForDay("s1", "t1", QDate(2025, 3, 3)));
    QStringList found;
    for (const SensorReading& reading : day)
        found.append(syncTimeText(reading.timestamp.toUTC()));
    EXPECT_EQ(found, QStringList({"2025-03-02T11:00:00.000Z", "2025-03-03T04:30:00.000Z", "2025-03-03T10:59:59.999Z"}));
}

TEST_F(MonitoringInTheCloud, UnitsAndSensorSettingsRoundTripAndGo)
{
    // The location is left unset on purpose, so that the stored item can be checked for having no
    // such attribute at all.
    FoodSafetyUnit walkIn{.id = "u1", .siteId = "s1", .name = "Walk-in", .type = UnitType::fridge, .minTemp = 0,
                          .maxTemp = 5, .sensorId = QString("t1"), .createdAt = clock.now(), .updatedAt = clock.now()};
    test::runTask(monitoring.saveUnit("s1", walkIn));
    QList<FoodSafetyUnit> units = test::runTask(monitoring.fetchUnits("s1"));
    ASSERT_EQ(units.size(), 1);
    EXPECT_EQ(units[0], walkIn);
    EXPECT_FALSE(stored("SITE#s1", "FS_UNIT#u1")->contains("location")) << "an absent place is left out";
    test::runTask(monitoring.deleteUnit("s1", "u1"));
    EXPECT_TRUE(test::runTask(monitoring.fetchUnits("s1")).isEmpty());

    SensorConfig sensor{.sensorId = "t1", .name = "Walk-in", .type = "temperature", .updatedAt = clock.nowUtc()};
    sensor.thresholds.max = 5;
    test::runTask(monitoring.saveSensorConfig("s1", sensor));
    const QList<SensorConfig> sensors = test::runTask(monitoring.fetchSensorConfigs("s1"));
    ASSERT_EQ(sensors.size(), 1);
    EXPECT_EQ(sensors[0].thresholds.max, 5);
    EXPECT_EQ(sensors[0].name, "Walk-in");
}

// Two devices dismissing forms from the same day's due list at the same moment: both read the
// day before either writes.
TEST_F(MonitoringInTheCloud, RacingDismissalsOfOneDayKeepEveryForm)
{
    // Each repository gets its own clock set to the same time, as two separate devices would have.
    test::FakeClock otherClock;
    otherClock.setTimeZone(aucklandZone);
    otherClock.setNow(clock.now());
    ScheduledTaskRepository first{serviceOver(table), clock};
    ScheduledTaskRepository second{serviceOver(table), otherClock};

    for (int day = 0; day < 3; ++day) {
        const QDateTime at = QDateTime(QDate(2025, 3, 4 + day), QTime(9, 0), aucklandZone);
        const DueDismissal ana{.siteId = "s1", .date = dayKey(at), .formIds = {"f1"}, .formNames = {"Cleaning"},
                               .dismissedBy = "u1", .dismissedByName = "Ana", .dismissedAt = at};
        // The second dismissal differs in form, person and time, one millisecond later, so neither
        // can pass for a repeat of the other.
        const DueDismissal ben{.siteId = "s1", .date = dayKey(at), .formIds = {"f2"}, .formNames = {"Pest check"},
                               .dismissedBy = "u2", .dismissedByName = "Ben", .dismissedAt = at.addMSecs(1)};
        // QCoro tasks start running when they are called, so both saves are under way before the
        // first co_await. Awaiting the first before calling the second would run them in turn and
        // test no race. The lambda object lives until runTask returns, which keeps its captured
        // references valid.
        test::runTask([&]() -> QCoro::Task<void> {
            QCoro::Task<DueDismissal> a = first.saveDismissal(ana);
            QCoro::Task<DueDismissal> b = second.saveDismissal(ben);
            co_await std::move(a);
            co_await std::move(b);
        }());
        const std::optional<DueDismissal> stored = test::runTask(first.getDismissal("s1", at));
        ASSERT_TRUE(stored);
        QStringList ids = stored->formIds;
        // Which save lands first is not fixed, so the ids are sorted before they are compared.
        ids.sort();
        EXPECT_EQ(ids, QStringList({"f1", "f2"})) << "day " << day;
        EXPECT_EQ(stored->formNames.size(), 2);
    }
}

}  // namespace
}  // namespace brelvo
