/*
 * Runs the audit trail end to end: an event is logged for a site and an actor, waits in the local
 * log, is sent to the DynamoDB table and is read back by day, site or entity. Tests about the
 * table call drainAll before reading, or save to the table directly. An entity's history joins the
 * log and the table, so an event moving between them must still show once. The fake clock stamps
 * logged events, so setting it chooses the day they fall in.
 */
#include "audit_trail_peer.h"
#include "dynamo_table.h"
#include "fake_clock.h"
#include "local_cloud.h"
#include "log_capture.h"
#include "queue_over_cut_cloud.h"
#include "run_task.h"
#include "sample_audit_event.h"
#include "tcp_relay.h"

#include "core/audit/audit_repository.h"
#include "core/audit/audit_sync_repository.h"
#include "core/audit/audit_trail.h"
#include "base/clock_provider.h"
#include "core/connectivity/connectivity_notifier.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/session/current_staff_id.h"
#include "core/session/current_user.h"
#include "core/storage/document_database.h"
#include "core/sync/local_event_log.h"
#include "utils/dynamo_service.h"
#include "core/sync/record_sync.h"
#include "core/session/staff_list.h"
#include "core/sync/sync_coordinator.h"
#include "utils/logging_providers.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QUuid>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

using namespace std::chrono_literals;

const QTimeZone kAuckland("Pacific/Auckland");

// The trail of site s1 on the fake clock, its audit table on DynamoDB Local behind a relay the
// test cuts to take the network away.
class AuditTrailTest : public testing::Test, protected test::AuditTrailPeer {
protected:
    // A failed ASSERT inside start() returns only from start(). The macro makes SetUp return too,
    // and after a fatal failure here the test body is not run on a half-built fixture.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(start()); }
};

TEST_F(AuditTrailTest, WithoutASiteNothingIsRecordedAndNothingFails)
{
    // Logging and reading part ways without a site: logEvent completes and queues nothing, while
    // both reads throw.
    container->read(currentSiteIdProvider.notifier()).set(std::nullopt);
    test::LogCapture console;
    EXPECT_NO_THROW(test::runTask(audit().logEvent(AuditAction::noteAdded, {})));
    EXPECT_EQ(log->getPendingCount(), 0);
    // Signing in logs before a shop is chosen: a line, but no warning.
    EXPECT_EQ(console.messages(QtInfoMsg).filter(QStringLiteral("Cannot log audit event: missing context (siteId=null")).size(), 1);
    EXPECT_EQ(console.problems(), QStringList());
    EXPECT_THROW(test::runTask(audit().getEventsByEntity(QStringLiteral("o1"))), AppException);
    EXPECT_THROW(test::runTask(audit().getEventsByDateRange(clock.now().addDays(-1), clock.now())), AppException);
}

TEST_F(AuditTrailTest, TheActorIsTheStaffMemberAtTheTillElseTheUser)
{
    test::runTask(audit().logEvent(AuditAction::discountApplied, QJsonObject{{"discountValue", 10}}));
    container->read(currentStaffIdProvider.notifier()).set(QStringLiteral("st1"));
    test::runTask(
        audit().logEvent(AuditAction::noSaleDrawerOpened, {}, QStringLiteral("REGISTER"), QStringLiteral("r1")));
    // A staff id missing from the site's list does not stop the event: it is recorded under a
    // placeholder name.
    container->read(currentStaffIdProvider.notifier()).set(QStringLiteral("gone"));
    test::runTask(audit().logEvent(AuditAction::noteAdded, {}));

    const QList<AuditEvent> events = waiting();
    ASSERT_EQ(events.size(), 3);
    EXPECT_EQ(events[0].actorId, "USER#u1");
    EXPECT_EQ(events[0].actorName, "Ana Ruiz");
    EXPECT_EQ(events[0].staffId, std::nullopt);
    EXPECT_EQ(events[0].metadata, (QJsonObject{{"discountValue", 10}}));
    EXPECT_EQ(events[1].actorId, "STAFF#st1");
    EXPECT_EQ(events[1].actorName, "Mia Tane");
    EXPECT_EQ(events[1].staffId, std::optional<QString>("st1"));
    EXPECT_EQ(events[1].entityType, std::optional<QString>("REGISTER"));
    EXPECT_EQ(events[2].actorName, "Unknown Staff");  // not on the site's list
    // User, account and device are the same for all three, so an event whose actor is STAFF#st1
    // still tells which signed-in user it was made under.
    for (const AuditEvent& event : events) {
        EXPECT_EQ(event.siteId, "s1");
        EXPECT_EQ(event.accountId, "a1");
        EXPECT_EQ(event.userId, "u1");
        EXPECT_EQ(event.deviceId, "device-001");
        EXPECT_EQ(event.timestamp, "2026-03-02T09:00:00+13:00");
        EXPECT_EQ(QUuid(event.id).version(), QUuid::Random);
    }
}

TEST_F(AuditTrailTest, ClearingTheStaffMemberLogsOneManualSignOutUnlessToldToSkipIt)
{
    // Four changes leave one event: setting st1 writes nothing, the first clearing logs the
    // sign-out, and the second is silenced by its true argument.
    CurrentStaffId& staff = container->read(currentStaffIdProvider.notifier());
    staff.set(QStringLiteral("st1"));
    staff.set(std::nullopt);
    staff.set(QStringLiteral("st1"));
    staff.set(std::nullopt, true);
    const QList<AuditEvent> events = waiting();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].action, AuditAction::staffLogout);
    EXPECT_EQ(events[0].metadata.value("reason"), "manual");
    EXPECT_EQ(events[0].metadata.value("staffId"), "st1");
}

TEST_F(AuditTrailTest, AQueuedEventReachesTheTableWithItsSortKeyAndExpiry)
{
    // The ready-made event goes into the queue directly, bypassing the trail, so its id and time
    // are fixed and the key below is known in advance.
    const AuditEvent event = test::cartDeletedAbc(QStringLiteral("duplicate"));
    test::runTask(container->read(auditSyncRepositoryProvider).queueAuditEvent(event));
    ASSERT_NO_FATAL_FAILURE(drainAll());

    // The raw item is fetched by its exact pk and sk, so the stored attributes are checked without
    // the repository's own reader. Its ttl counts 90 days from the event's time on 1 March, not
    // from the clock's 2 March.
    const QJsonObject answer = test::dynamoCall(
        QStringLiteral("GetItem"),
        QJsonObject{{"TableName", table.name()},
                    {"Key", QJsonObject{{"pk", QJsonObject{{"S", "SITE#s1"}}},
                                        {"sk", QJsonObject{{"S", "2026-02-28T20:30:00.000Z#cart_deleted#abc"}}}}}});
    const QJsonObject item = answer.value("Item").toObject();
    ASSERT_FALSE(item.isEmpty()) << QJsonDocument(answer).toJson().toStdString();
    EXPECT_EQ(item.value("ttl").toObject().value("N"), "1780086600");
    EXPECT_EQ(item.value("metadata").toObject().value("S"), R"({"reason":"duplicate"})");
    EXPECT_FALSE(item.contains("staffId"));

    AuditSyncRepository& queue = container->read(auditSyncRepositoryProvider);
    // The queue takes new events only: an update or a delete of one is refused with an exception.
    EXPECT_THROW(queue.applyUpdate(event.toJson()), UnsupportedOperationException);
    EXPECT_THROW(queue.applyDelete(event.toJson()), UnsupportedOperationException);
}

// An operator working from this device (shop s1 open, a staff member at its till) changes
// another business's user and deletes another site: neither lands in s1's trail.
TEST_F(AuditTrailTest, AnOperatorsActionLandsInTheTrailItNamesNeverTheOpenShops)
{
    // With st1 at the till, a plain logEvent would name the staff member as actor. logEventFor
    // must name the signed-in user instead.
    container->read(currentStaffIdProvider.notifier()).set(QStringLiteral("st1"));
    test::runTask(audit().logEventFor({"s9", "a9"}, AuditAction::userUpdated, {{"newEmail", "kim@quay.nz"}},
                                      QStringLiteral("USER"), QStringLiteral("u9")));
    // With no site named, the event goes under kOperatorTrail, which is read below like a site id.
    // The deleted site s8 appears in the metadata and as the entity id.
    test::runTask(audit().logEventFor({}, AuditAction::siteDeleted, {{"siteId", "s8"}}, QStringLiteral("SITE"),
                                      QStringLiteral("s8")));
    ASSERT_NO_FATAL_FAILURE(drainAll());

    const QDateTime now = clock.now();
    const QList<AuditEvent> there = test::runTask(repository().getEventsBySite("s9", now.addDays(-1), now.addDays(1)));
    ASSERT_EQ(there.size(), 1);
    EXPECT_EQ(there[0].action, AuditAction::userUpdated);
    EXPECT_EQ(there[0].accountId, "a9");
    EXPECT_EQ(there[0].actorId, "USER#u1") << "the operator, not the staff member at this till";
    EXPECT_EQ(there[0].staffId, std::nullopt);
    const QList<AuditEvent> operators =
        test::runTask(repository().getEventsBySite(kOperatorTrail, now.addDays(-1), now.addDays(1)));
    ASSERT_EQ(operators.size(), 1);
    EXPECT_EQ(operators[0].action, AuditAction::siteDeleted);
    EXPECT_TRUE(test::runTask(repository().getEventsBySite("s1", now.addDays(-1), now.addDays(1))).isEmpty());
}

TEST_F(AuditTrailTest, ACalendarDayIsReadNewestFirstAndByActionAlsoWhenTheClocksChange)
{
    struct Case {
        QDate day;
        QList<QDateTime> logged;   // receipts, local times
        QStringList listed;        // newest first
    };
    const auto at = [](QDate date, int h, int m, int sec) { return QDateTime(date, QTime(h, m, sec), kAuckland); };
    const QDate day(2026, 3, 2);
    // 2026-04-05 has 25 hours: 03:00 daylight time becomes 02:00 standard time.
    const QDate longDay(2026, 4, 5);
    // The receipts test the edges: midnight at the start belongs to the day, the next midnight
    // does not. On 5 April the range must span 25 hours; an end 24 hours after the start would
    // fall at 23:00+12:00 and lose the 23:30 receipt.
    const QList<Case> cases{
        {day,
         {at(day, 0, 0, 0).addSecs(-1), at(day, 8, 0, 0), at(day, 23, 59, 59), at(day.addDays(1), 0, 0, 0)},
         {"2026-03-02T23:59:59+13:00", "2026-03-02T08:00:00+13:00"}},
        {longDay,
         {at(longDay, 0, 0, 0), at(longDay, 23, 30, 0), at(longDay.addDays(1), 0, 0, 0)},
         {"2026-04-05T23:30:00+12:00", "2026-04-05T00:00:00+13:00"}},
    };
    for (const Case& c : cases) {
        for (const QDateTime& when : c.logged) {
            clock.setNow(when);
            test::runTask(audit().logEvent(AuditAction::receiptPrinted, {}));
        }
        // The docket falls inside the day, so the read by action must leave it out and the read
        // without one must count it, hence the + 1 below.
        clock.setNow(at(c.day, 9, 0, 0));
        test::runTask(audit().logEvent(AuditAction::docketPrinted, {}));
    }
    ASSERT_NO_FATAL_FAILURE(drainAll());

    for (const Case& c : cases) {
        // Noon is passed in, so auditDayRange has to find the day's limits itself.
        const auto [start, end] = auditDayRange(at(c.day, 12, 0, 0));
        QStringList listed;
        for (const AuditEvent& event :
             test::runTask(audit().getEventsByDateRange(start, end, AuditAction::receiptPrinted)))
            listed.append(event.timestamp);
        EXPECT_EQ(listed, c.listed) << c.day.toString(Qt::ISODate).toStdString();
        const QList<AuditEvent> all = test::runTask(audit().getEventsByDateRange(start, end));
        EXPECT_EQ(all.size(), c.listed.size() + 1);
    }
}

TEST_F(AuditTrailTest, ADayPastOneAnswerPageListsEveryEvent)
{
    // About 1.2 MB of items: DynamoDB answers a query in pages of at most 1 MB.
    const QString note(10000, QLatin1Char('x'));
    AuditEvent event = test::cartDeletedAbc();
    const QDateTime day(QDate(2026, 3, 1), QTime(0, 0), kAuckland);
    // At 10,000 characters each, little more than 100 events fit in one page, and a read that
    // stopped there would miss the rest of the 120. Ids are padded to three digits, e000 to e119,
    // one minute apart.
    for (int i = 0; i < 120; ++i) {
        event.id = QStringLiteral("e%1").arg(i, 3, 10, QLatin1Char('0'));
        event.timestamp = auditTimestamp(day.addSecs(60 * i));
        event.metadata = QJsonObject{{"note", note}};
        test::runTask(repository().saveEvent(event));
    }
    const auto [start, end] = auditDayRange(day);
    const QList<AuditEvent> events = test::runTask(audit().getEventsByDateRange(start, end));
    ASSERT_EQ(events.size(), 120);
    EXPECT_EQ(events.first().id, "e119");
    EXPECT_EQ(events.last().id, "e000");
    EXPECT_EQ(events.last().metadata.value("note"), note);
}

TEST_F(AuditTrailTest, AQueuedEventNoSendCanWriteIsDroppedWithALineAndTheNextIsSent)
{
    AuditEvent unreadable = test::cartDeletedAbc();
    unreadable.id = QStringLiteral("bad");
    // The queue accepts this stamp; it fails when the event is to be written, since it names no
    // instant to build a sort key or expiry from. Queued first, it would hold up the event behind
    // it if it were kept for another try.
    unreadable.timestamp = QStringLiteral("yesterday");
    AuditSyncRepository& queue = container->read(auditSyncRepositoryProvider);
    test::runTask(queue.queueAuditEvent(unreadable));
    test::runTask(queue.queueAuditEvent(test::cartDeletedAbc()));
    ASSERT_NO_FATAL_FAILURE(drainAll());

    const auto [start, end] = auditDayRange(QDateTime(QDate(2026, 3, 1), QTime(9, 0), kAuckland));
    const QList<AuditEvent> sent = test::runTask(audit().getEventsByDateRange(start, end));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].id, "abc");
    QStringList dropped;
    for (const DebugLogEntry& entry : container->read(debugLoggerProvider).logs())
        if (entry.message.startsWith(QStringLiteral("Audit event dropped")))
            dropped.append(entry.data->value("error").toString());
    EXPECT_EQ(dropped, QStringList{"Audit event time stamp is not a time with offset: yesterday"});
}

TEST_F(AuditTrailTest, AnOrdersHistoryShowsAnEventLoggedOfflineAndOnlyOnceAfterItWasSent)
{
    // With the relay cut both events stay in the log, and they are counted after the offline state
    // is reached. The voucher shares the id o1 to show that a history matches on the entity type
    // too.
    relay.cut();
    logOrderEvent(QStringLiteral("o1"));
    test::runTask(audit().logEvent(AuditAction::voucherVoided, {}, QStringLiteral("VOUCHER"), QStringLiteral("o1")));
    ASSERT_NO_FATAL_FAILURE(waitForOffline());
    ASSERT_EQ(log->getPendingCount(), 2);
    relay.restore();

    QList<AuditEvent> history = test::runTask(audit().getEventsByEntity(QStringLiteral("o1")));
    ASSERT_EQ(history.size(), 1);  // the voucher of the same id is no order
    const AuditEvent logged = history[0];
    EXPECT_EQ(logged.action, AuditAction::cartItemAdded);

    // Out of the log while the table answers, its read having missed it: still one.
    QList<SyncEvent> taken;
    relay.cut();   // a connection kept open is not watched: new ones are
    relay.restore();
    // The second callback takes the order event out of the log in the middle of the read, while
    // the table lacks it too. The read must have looked in the log before that; looking only
    // afterwards would find the event in neither place.
    relay.watchRequests([](const QByteArray&) { return false; },
                        [&] {
                            for (const SyncEvent& change : log->getPending())
                                if (AuditEvent::fromJson(change.data).entityType == "ORDER")
                                    taken.append(change);
                            log->remove(taken);
                            return false;
                        });
    history = test::runTask(audit().getEventsByEntity(QStringLiteral("o1")));
    // The watcher must go before the event is put back, or the next read would take it out of the
    // log again.
    relay.watchRequests({}, {});
    ASSERT_EQ(taken.size(), 1);
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history[0], logged);
    log->add(taken[0]);

    // Written to the table but not yet out of the log: still one.
    test::runTask(repository().saveEvent(logged));
    // Log and table now both hold the event, so joining them must drop one copy.
    history = test::runTask(audit().getEventsByEntity(QStringLiteral("o1")));
    ASSERT_EQ(history.size(), 1);

    clock.advance(1min);
    // Sending writes to the same pk and sk as the direct save did, because the key is built from
    // site, time, code and id, so the table still has one item.
    ASSERT_NO_FATAL_FAILURE(drainAll());
    history = test::runTask(audit().getEventsByEntity(QStringLiteral("o1")));
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history[0], logged);
    EXPECT_TRUE(test::runTask(audit().getEventsByEntity(QStringLiteral("o2"))).isEmpty());
}

TEST_F(AuditTrailTest, AHistoryOverAHundredKeepsTheNewestByInstantOnTheNightTheClocksGoBack)
{
    // 2026-04-05 in Auckland: 03:00 daylight time becomes 02:00 standard time.
    clock.setNow(QDateTime(QDate(2026, 4, 4), QTime(13, 30), QTimeZone::utc()));
    // Cutting the relay before logging keeps all 101 events in the log, where waiting() can read
    // their stamps.
    relay.cut();
    logOrderEvent(QStringLiteral("o1"));  // 02:30+13:00
    clock.advance(40min);
    logOrderEvent(QStringLiteral("o1"));  // 02:10+12:00
    for (int i = 0; i < 99; ++i) {
        clock.advance(1min);
        logOrderEvent(QStringLiteral("o1"));
    }
    ASSERT_NO_FATAL_FAILURE(waitForOffline());
    const QList<AuditEvent> queued = waiting();
    ASSERT_EQ(queued.size(), 101);
    ASSERT_EQ(queued[0].timestamp, "2026-04-05T02:30:00+13:00");
    ASSERT_EQ(queued[1].timestamp, "2026-04-05T02:10:00+12:00");
    relay.restore();

    // The limit must drop queued[0], the oldest instant, although its text 02:30 sorts after the
    // 02:10 of queued[1], which stays as the last entry.
    const QList<AuditEvent> history = test::runTask(audit().getEventsByEntity(QStringLiteral("o1")));
    ASSERT_EQ(history.size(), 100);
    EXPECT_EQ(history.first(), queued.last());
    EXPECT_EQ(history.last(), queued[1]);
}

TEST_F(AuditTrailTest, TheTableGivesOnlyOrderEventsOfTheLastNinetyDays)
{
    const QDateTime now = clock.now();
    // This event's ttl, 90 days after its stamp, passed yesterday. DynamoDB deletes expired items
    // with a delay, so a read can't count on the ttl alone to hide them.
    clock.setNow(now.addDays(-91));
    logOrderEvent(QStringLiteral("o1"));
    clock.setNow(now.addSecs(-60));
    logOrderEvent(QStringLiteral("o1"));
    test::runTask(audit().logEvent(AuditAction::tableAssigned, {}, QStringLiteral("SITE"), QStringLiteral("o1")));
    clock.setNow(now);
    ASSERT_NO_FATAL_FAILURE(drainAll());

    // Asking the repository, not the trail, keeps the log out of the result. The id o1 carries no
    // creation time, so the ninety-day limit applies, unlike for the order id in the last test.
    const QList<AuditEvent> sent =
        test::runTask(repository().getEventsByEntity(QStringLiteral("o1"), QStringLiteral("s1")));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].timestamp, "2026-03-02T08:59:00+13:00");
}

}  // namespace
}  // namespace brelvo

namespace brelvo {
namespace {

TEST_F(AuditTrailTest, AnOrdersHistoryIsReadFromAnHourBeforeItsIdsCreationTime)
{
    const QDateTime now = clock.now();
    // The id starts with its creation time, 06:00, so the read begins at 05:00. The event at 04:59
    // misses that by one minute, while the one at 05:10 is kept although it precedes the creation
    // time.
    const QString order = DynamoService::getDateAsIdString(now.addSecs(-3 * 3600), 14) + QStringLiteral("#ord12345");
    for (const int minutesAgo : {4 * 60 + 1, 3 * 60 + 50, 2 * 60}) {
        clock.setNow(now.addSecs(-60 * minutesAgo));
        logOrderEvent(order);
    }
    clock.setNow(now);
    ASSERT_NO_FATAL_FAILURE(drainAll());

    const QList<AuditEvent> read = test::runTask(repository().getEventsByEntity(order, QStringLiteral("s1")));
    QStringList times;
    for (const AuditEvent& event : read)
        times.append(event.timestamp);
    EXPECT_EQ(times, (QStringList{"2026-03-02T07:00:00+13:00", "2026-03-02T05:10:00+13:00"}));
}

}  // namespace
}  // namespace brelvo
