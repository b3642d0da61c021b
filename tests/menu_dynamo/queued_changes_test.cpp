/*
 * Follows changes from the local log to the table in DynamoDB Local, including those that cannot
 * be sent yet or cannot be read. The fixture puts its own clock, log, database and a client that
 * goes through the relay into a provider container, and the sync coordinator is taken from there.
 * Tests queue changes, cut or restore the relay, run the coordinator, and compare up to three
 * views of the result: the log's pending count, the items in the table and what the widgets show.
 * Widget checks come after processEvents or a timed wait, since updates reach them through the
 * event loop.
 */
#include "sync_dynamo/ledger_sync.h"

#include "dynamo_table.h"
#include "fake_clock.h"
#include "queue_over_cut_cloud.h"
#include "run_task.h"
#include "tcp_relay.h"

#include "common_widgets/connectivity_detail_dialog.h"
#include "common_widgets/connectivity_dot.h"
#include "core/connectivity/connectivity_notifier.h"
#include "core/storage/document_database.h"
#include "core/sync/local_event_log.h"
#include "core/sync/pending_sync_provider.h"
#include "core/sync/sync_now.h"
#include "features/pos/data/current_cart_local_repository.h"
#include "layout/app_menu_navigator.h"

#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

using namespace std::chrono_literals;

// The change queue of site A on the fake clock, sending to DynamoDB Local through a relay the
// test cuts to take the network away.
class QueuedChanges : public testing::Test, protected test::QueueOverCutCloud {
protected:
    // The overrides use members of the base class, which exist before this member is built and are
    // destroyed after it. The clock is only lent to the container: its shared_ptr has a deleter
    // that does nothing.
    std::unique_ptr<ProviderContainer> container = std::make_unique<ProviderContainer>(std::vector<Override>{
        clockProvider.overrideWith([this](Ref&) { return std::shared_ptr<Clock>(&clock, [](Clock*) {}); }),
        localEventLogProvider.overrideWithValue(log),
        currentSiteProvider.overrideWithValue(std::optional<Site>()),
        currentCartLocalRepositoryProvider.overrideWith(
            [this](Ref&) { return std::make_unique<CurrentCartLocalRepository>(*database); }),
        dynamoServiceProvider.overrideWith([this](Ref&) {
            const QString name = table.name();
            return DynamoService(test::ledgerClient(relay.urlFor(table.endpoint())), [name] { return name; });
        })});

    void SetUp() override
    {
        // recordChange is given neither site nor user, so the session's ids are put in place
        // before a test records its first change.
        container->read(currentSiteIdProvider.notifier()).set(test::kLedgerSite);
        container->read(currentUserIdProvider.notifier()).set(QStringLiteral("u1"));
        container->read(currentSiteAccountIdProvider.notifier()).set(QStringLiteral("acc"));
        auto ledger = std::make_shared<test::LedgerSync>(*database, container->read(dynamoServiceProvider));
        coordinator().registerRepository(QStringLiteral("ledger"), ledger);
        // The cart's changes are written the same way, each under the site it was recorded at.
        coordinator().registerRepository(QStringLiteral("cart"), ledger);
    }

    SyncCoordinator& coordinator() { return container->read(syncCoordinatorProvider); }

    // Recorded with the network cut, each send found offline.
    void recordOffline(int count, const QString& entityType = QStringLiteral("ledger"))
    {
        relay.cut();
        for (int i = 0; i < count; ++i) {
            // Record ids are the type and a number, such as "ledger0" and "ledger1", so the
            // changes belong to different records.
            QCoro::Task<void> recording = coordinator().recordChange(
                QJsonObject{{"id", entityType + QString::number(i)}}, entityType, QStringLiteral("create"));
            test::runTask(std::move(recording));
        }
        // The first send meets the cut and marks the device offline.
        ASSERT_TRUE(test::waitUntil([&] { return !container->read(connectivityServiceProvider).online; }, 10s));
        // Changes recorded while that send was out may still be on their way: the drain ends on the cut
        // line too before the test goes on, so none of them goes once the line is back.
        test::runTask(coordinator().drain());
        ASSERT_EQ(log->getPendingCount(), count);
    }

    // Put straight into the log, as an earlier run left it.
    void leftInLog(const QString& id)
    {
        SyncEvent event;
        event.id = QStringLiteral("2026030120000000") + id;
        event.siteId = test::kLedgerSite;
        event.entityType = QStringLiteral("ledger");
        event.operation = QStringLiteral("create");
        event.recordId = id;
        event.data = QJsonObject{{"id", id}};
        event.timestamp = clock.now();
        event.userId = QStringLiteral("u1");
        log->add(event);
    }

    // Counts what the table holds for a site: for A, the partition "SITE#A" and sort keys that
    // begin with "LEDGER#". The consistent read makes sure a write that has just been confirmed is
    // counted. Changes of type "cart" are included, as the same repository writes them.
    int ledgerItems(const QString& site = QStringLiteral("A")) const
    {
        const QJsonObject answer = test::dynamoCall(
            QStringLiteral("Query"),
            QJsonObject{{"TableName", table.name()}, {"Select", "COUNT"}, {"ConsistentRead", true},
                        {"KeyConditionExpression", "pk = :pk AND begins_with(sk, :sk)"},
                        {"ExpressionAttributeValues", QJsonObject{{":pk", QJsonObject{{"S", "SITE#" + site}}},
                                                                  {":sk", QJsonObject{{"S", "LEDGER#"}}}}}});
        return answer.value("Count").toInt();
    }
};

TEST_F(QueuedChanges, ChangesQueuedOfflineShowTheirCountOnTheMarkOnceTwentySecondsOld)
{
    ASSERT_NO_FATAL_FAILURE(recordOffline(3));
    ConnectivityDot dot(*container);
    QCoreApplication::processEvents();
    EXPECT_EQ(dot.shown().badge, std::nullopt);   // normal traffic, not yet waiting
    // One second short of the limit, so there is still no badge; the next step brings the age to
    // 19 + 1 = 20 seconds.
    clock.advance(19s);
    QCoreApplication::processEvents();
    EXPECT_EQ(dot.shown().badge, std::nullopt);
    clock.advance(1s);   // the five-second snapshot at 20 s
    QCoreApplication::processEvents();
    EXPECT_EQ(dot.shown().badge, std::optional<QString>("3"));
    EXPECT_TRUE(dot.shown().tooltip.endsWith(QStringLiteral(" • 3 waiting to sync")))
        << dot.shown().tooltip.toStdString();
}

TEST_F(QueuedChanges, SyncNowOnlineSendsTheQueueAndThePanelReadsEverythingIsSynced)
{
    ASSERT_NO_FATAL_FAILURE(recordOffline(3));
    relay.restore();
    ConnectivityDetailDialog details(*container, syncNowStepsFor(*container));
    details.show();
    QCoreApplication::processEvents();
    // The line is back, but the panel still words it for an offline device: restoring the relay
    // does not by itself mark the device online.
    ASSERT_TRUE(details.lines().contains(QStringLiteral("3 changes waiting to sync (will sync when back online).")))
        << details.lines().join(" | ").toStdString();
    // The first change of this shop, with what its send last met.
    ASSERT_TRUE(test::waitUntil([&] {
        // The \S asks for some text after the colon without fixing the wording of the error.
        return details.lines().filter(QRegularExpression(QStringLiteral("^Oldest: ledger / create: \\S"))).size() == 1;
    }, 5s)) << details.lines().join(" | ").toStdString();
    auto* syncNow = details.findChild<QPushButton*>(QStringLiteral("connectivity-sync-now"));
    ASSERT_NE(syncNow, nullptr);
    syncNow->click();
    // Must be true as soon as the click returns; otherwise the wait below could end before the run
    // had begun.
    EXPECT_TRUE(details.syncing());
    ASSERT_TRUE(test::waitUntil([&] { return !details.syncing(); }, 30s));
    ASSERT_TRUE(test::waitUntil([&] { return details.lines().contains(QStringLiteral("Everything is synced.")); }, 5s))
        << details.lines().join(" | ").toStdString();
    EXPECT_EQ(log->getPendingCount(), 0);
    // An empty log alone could also mean the changes were dropped, so the table is asked as well.
    EXPECT_EQ(ledgerItems(), 3);
}

TEST_F(QueuedChanges, AnUnreadableChangeBetweenTwoGoodOnesStaysPendingOnBothCountsAndThePanelSaysSo)
{
    leftInLog(QStringLiteral("r1"));
    // Only r1 is in the log at this point. Its stored form is copied, loses its entity type, and
    // goes straight into the log's store, because the log's own add takes a complete SyncEvent.
    QJsonObject broken = log->getPending().first().toStored();
    broken.remove("entityType");
    database->add(LocalEventLog::store, broken);
    leftInLog(QStringLiteral("r3"));
    ConnectivityDot dot(*container);
    ConnectivityDetailDialog details(*container, syncNowStepsFor(*container));

    test::runTask(coordinator().drain());
    QCoreApplication::processEvents();
    // r1 and r3 arrived: the unreadable change neither stopped the drain nor held back the one
    // added after it.
    EXPECT_EQ(ledgerItems(), 2);
    EXPECT_EQ(log->getPendingCount(), 1);
    const PendingSync* shown = container->read(pendingSyncProvider).valueOrNull();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->total(), 1);
    const QStringList lines = details.lines();
    const qsizetype summary = lines.indexOf(QStringLiteral("1 change waiting to sync."));
    ASSERT_GE(summary, 0) << lines.join(" | ").toStdString();
    // The explanation has to come directly after the summary. value() gives an empty string past
    // the end, so a missing line fails the comparison and does not crash.
    EXPECT_EQ(lines.value(summary + 1), QStringLiteral("  • 1 change could not be read and is kept on this device"));
    EXPECT_FALSE(lines.contains(QStringLiteral("Everything is synced.")));
    // It will never send by itself, so the mark keeps showing it.
    EXPECT_EQ(dot.shown().badge, std::optional<QString>("1"));
    // Kept unchanged on the device.
    const auto aside = database->find(LocalEventLog::unreadableStore);
    ASSERT_EQ(aside.size(), 1);
    // Compared with the object as it was written, so nothing was added or repaired when it was
    // moved aside.
    EXPECT_EQ(aside.first().value.toObject(), broken);
}

TEST_F(QueuedChanges, SwitchingSiteEmptiesTheCartWhileTheOldSitesQueuedChangesKeepTheirSite)
{
    database->put(mainStore, CurrentCartLocalRepository::cartKey,
                  QJsonObject{{"id", "cart-1"}, {"lines", QJsonArray{QJsonObject{{"product", "flat white"}, {"qty", 2}}}}});
    ASSERT_NO_FATAL_FAILURE(recordOffline(2, QStringLiteral("cart")));
    // With the network back, what keeps the changes queued while B is open is their site and not
    // the connection.
    relay.restore();

    AppMenuNavigator menu(*container, nullptr, nullptr);
    test::runTask(menu.runAction(MenuAction::switchSite));
    EXPECT_EQ(container->read(currentSiteIdProvider), std::nullopt);
    container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("B"));

    EXPECT_FALSE(database->get(mainStore, CurrentCartLocalRepository::cartKey).has_value());   // B's till starts empty
    // Even a forced retry must leave A's changes alone while B is the current site: they stay
    // pending with siteId "A", and nothing appears under B.
    test::runTask(coordinator().forceRetryPending());
    const QList<SyncEvent> queued = log->getPending();
    ASSERT_EQ(queued.size(), 2);
    for (const SyncEvent& event : queued)
        EXPECT_EQ(event.siteId, "A");
    EXPECT_EQ(ledgerItems(QStringLiteral("B")), 0);

    // Back at A they are sent under A.
    container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("A"));
    // The same call that sent nothing at B now empties the queue, because the current site matches
    // the one on the changes.
    test::runTask(coordinator().forceRetryPending());
    EXPECT_EQ(log->getPendingCount(), 0);
    EXPECT_EQ(ledgerItems(QStringLiteral("A")), 2);
}

}  // namespace
}  // namespace brelvo
