/*
 * Checks what becomes of queued audit events when the table answers writes with errors. Events go
 * through the sync repository into the change queue, and sends pass through an HTTP relay that
 * either gives a prepared error or leaves the request to the table. The tests move a fake clock
 * until the queue reaches the wanted state, then look at the console, the debug log and the events
 * stored in the table. A server error is retried and raises an alert at the tenth failure, while a
 * validation error drops the event so that the next can go.
 */
#include "audit_trail_peer.h"
#include "http_relay.h"
#include "log_capture.h"
#include "run_task.h"
#include "audit/sample_audit_event.h"

#include "features/notifications/services/notification_service.h"
#include "utils/logging_providers.h"

#include <gtest/gtest.h>

namespace brelvo {
namespace {

using namespace std::chrono_literals;

// The audit trail with its table answering through an HTTP relay the test can make fail, and
// the alert sink listening to the change queue.
class SyncAlertTest : public testing::Test, protected test::AuditTrailPeer {
protected:
    void SetUp() override
    {
        // Set before start() so that the audit trail is started with the relay's address and not
        // the table's own.
        tableUrl = http.url();
        ASSERT_NO_FATAL_FAILURE(start());
        // Reading the provider brings the alert sink into being. Nothing else in these tests reads
        // it, so without this line no alert would be raised.
        container->read(notificationServiceProvider);
    }
    // Moves the fake clock on in steps, so each wait between sends passes, until `done`.
    bool advanceUntil(const std::function<bool()>& done)
    {
        // At most 400 steps, which is 2000 seconds on the fake clock and about 20 real seconds.
        // The short real wait in each step gives the HTTP exchange time to finish before the clock
        // moves again.
        for (int step = 0; step < 400 && !done(); ++step) {
            clock.advance(5s);
            test::waitUntil(done, 50ms);
        }
        return done();
    }
    int counted()
    {
        const QList<SyncEvent> pending = log->getPending();
        // The retry count of the oldest waiting change, or -1 for an empty queue, which keeps
        // "nothing waiting" apart from "not retried yet".
        return pending.isEmpty() ? -1 : pending.first().retryCount;
    }

    // The table and its relay belong to the base class, so they already exist when this
    // initialiser uses them.
    test::HttpRelay http{relay.urlFor(table.endpoint())};
};

TEST_F(SyncAlertTest, TheTenthFailureRaisesTheAlertAndTheEventIsStillSentAfterwards)
{
    bool failing = true;
    http.answerWith([&failing](const test::RecordedRequest& request) -> std::optional<test::HttpRelay::Answer> {
        // Just the writes are made to fail, and just while the flag is set; an empty answer lets
        // the request go on to the table.
        if (!failing || !request.header("X-Amz-Target").endsWith(".PutItem"))
            return std::nullopt;
        return test::HttpRelay::Answer{
            .status = 500,
            .body = R"({"__type":"com.amazonaws.dynamodb.v20120810#InternalServerError","message":"down"})",
            .forwardFirst = false};
    });
    test::LogCapture console;
    const AuditEvent event = test::cartDeletedAbc();
    test::runTask(container->read(auditSyncRepositoryProvider).queueAuditEvent(event));
    ASSERT_TRUE(advanceUntil([&] { return counted() >= 10; })) << counted();
    // The alert names the ID of the queued change, so it is taken from the queue here, before the
    // event is sent and leaves it.
    const QString changeId = log->getPending().first().id;
    // The whole list is compared, so the first nine failures must have raised nothing and the
    // tenth just one alert, with its metadata on a second line.
    EXPECT_EQ(console.messages(QtCriticalMsg),
              (QStringList{"NotificationService: [CRITICAL] Sync Retry Alert: A change could not be saved after 10 "
                           "tries: audit create",
                           "  Metadata: {entityType: audit, eventId: " + changeId + "}"}));
    QStringList alerts;
    for (const DebugLogEntry& entry : container->read(debugLoggerProvider).logs())
        if (entry.tag == "SyncRetry")
            alerts.append(entry.message);
    EXPECT_EQ(alerts, QStringList{"Sync Retry Alert: A change could not be saved after 10 tries: audit create"});
    EXPECT_TRUE(coordinator().givenUp().isEmpty());   // audit events are never given up

    // The relay's handler holds this flag by reference, so writes go through from here on without
    // a new handler.
    failing = false;
    ASSERT_TRUE(advanceUntil([&] { return log->getPendingCount() == 0; }));
    const auto [start, end] = auditDayRange(QDateTime(QDate(2026, 3, 1), QTime(9, 0), QTimeZone("Pacific/Auckland")));
    const QList<AuditEvent> sent = test::runTask(audit().getEventsByDateRange(start, end));
    // One stored event, equal in every compared field, shows that the retries neither doubled nor
    // changed it.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0], event);
}

TEST_F(SyncAlertTest, AnEventTheTableRefusesAsInvalidIsDroppedAndTheNextIsSent)
{
    http.answerWith([](const test::RecordedRequest& request) -> std::optional<test::HttpRelay::Answer> {
        if (!request.body.contains("refused-one"))
            return std::nullopt;
        return test::HttpRelay::Answer{
            .status = 400,
            .body = R"({"__type":"com.amazonaws.dynamodb.v20120810#ValidationException","message":"Item size has exceeded the maximum allowed size"})",
            .forwardFirst = false};
    });
    test::LogCapture console;
    AuditEvent refused = test::cartDeletedAbc();
    refused.id = QStringLiteral("refused-one");
    AuditSyncRepository& queue = container->read(auditSyncRepositoryProvider);
    // The refused event is queued ahead of the good one. If it were retried like a server error,
    // it would stay in the queue and the wait for an empty queue would fail.
    test::runTask(queue.queueAuditEvent(refused));
    test::runTask(queue.queueAuditEvent(test::cartDeletedAbc()));
    ASSERT_TRUE(advanceUntil([&] { return log->getPendingCount() == 0; }));

    const auto [start, end] = auditDayRange(QDateTime(QDate(2026, 3, 1), QTime(9, 0), QTimeZone("Pacific/Auckland")));
    const QList<AuditEvent> sent = test::runTask(audit().getEventsByDateRange(start, end));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].id, "abc");
    QStringList dropped;
    for (const DebugLogEntry& entry : container->read(debugLoggerProvider).logs())
        if (entry.message == "Audit event dropped: it cannot be written")
            dropped.append(entry.data->value("error").toString());
    // The log entry carries the table's own message as its reason, and it appears once, so the
    // event was not tried again after the refusal.
    EXPECT_EQ(dropped, QStringList{"Item size has exceeded the maximum allowed size"});
    EXPECT_TRUE(console.messages(QtCriticalMsg).isEmpty());
}

}  // namespace
}  // namespace brelvo
