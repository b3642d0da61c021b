/*
 * Runs a small record type through the shared base for synced records: a save writes the local
 * copy, queues an event and hands the record to the sender. The tests look at each of those three
 * places, at putting recent local saves back over a cloud copy, and at finding a later queued
 * change of the same record. The last tests use the coordinator's fixture directly for what starts
 * a pass or a refresh: the minute tick, a wake, and rate-limited requests. Time moves only when a
 * test advances the fake clock.
 */
#include "sync_fixture.h"

#include "core/session/app_inactive_service.h"
#include "core/sync/record_sync.h"
#include "core/sync/refresh_requests.h"
#include "core/sync/sync_wake.h"

using namespace brelvo;
using namespace brelvo::test;
using namespace std::chrono_literals;

namespace {

struct Shelf {
    QString id;
    QString name;
};

// Shelves kept in the main store, sent by noting what the sender received.
class ShelfSync : public RecordSync<Shelf> {
public:
    ShelfSync(ProviderContainer& container, DocumentDatabase& database) : RecordSync(container), m_database(database) {}

    // Returns the stored copy as compact JSON text, or a null string when there is none, so a test
    // can compare it whole or search it for a name.
    QString cached(const QString& id) const
    {
        const auto value = m_database.get(mainStore, "shelf_" + id);
        return value ? QString::fromUtf8(QJsonDocument(value->toObject()).toJson(QJsonDocument::Compact)) : QString();
    }
    // Writes under the same key as putLocal but around save, so nothing is queued. The name
    // "cloud" lets a test tell whether this copy or a saved one is in place.
    void putCloudCopy(const QString& id) { m_database.put(mainStore, "shelf_" + id, QJsonObject{{"id", id}, {"name", "cloud"}}); }

    QList<std::pair<QString, QJsonObject>> sent;
    bool refuse = false;

protected:
    QString entityType() const override { return QStringLiteral("shelf"); }
    QString idOf(const Shelf& shelf) const override { return shelf.id; }
    QJsonObject encode(const Shelf& shelf) const override { return {{"id", shelf.id}, {"name", shelf.name}}; }
    Shelf decode(const QJsonObject& data) const override { return {data.value("id").toString(), data.value("name").toString()}; }
    void putLocal(const Shelf& shelf) override { m_database.put(mainStore, "shelf_" + shelf.id, encode(shelf)); }
    // Notes the record before it may throw, so a refused send is listed too. The co_return makes
    // this a coroutine, which keeps the exception in the task until it is awaited instead of
    // throwing at the call.
    QCoro::Task<void> send(Shelf shelf, SyncEvent, QJsonObject extra, CancellationToken) override
    {
        sent.push_back({shelf.name, extra});
        if (refuse)
            throw DynamoException(QStringLiteral("ConditionalCheckFailedException"), QStringLiteral("stale"), 400);
        co_return;
    }

private:
    DocumentDatabase& m_database;
};

class RecordSyncTest : public SyncCoordinatorTest {
protected:
    void SetUp() override
    {
        SyncCoordinatorTest::SetUp();
        // The base SetUp has to run first, and the name must equal what entityType returns, since
        // the coordinator finds the repository for an event by it.
        coordinator().registerRepository(QStringLiteral("shelf"), shelves);
    }
    // Built before SetUp runs, so the container and the database must already exist once the base
    // fixture is constructed.
    std::shared_ptr<ShelfSync> shelves = std::make_shared<ShelfSync>(*container, *database);
};

}  // namespace

TEST_F(RecordSyncTest, ASaveQueuesTheRecordWithItsSenderInstructionsKeptOutOfTheCache)
{
    // Refused changes stay in the log; accepted ones would have left it before getPending looks.
    shelves->refuse = true;
    runTask(shelves->save({QStringLiteral("s1"), QStringLiteral("Dry")}, true, QJsonObject{{"removedLines", "l1"}}));
    runTask(shelves->save({QStringLiteral("s2"), QStringLiteral("Cold")}));
    const QList<SyncEvent> pending = log->getPending();
    ASSERT_EQ(pending.size(), 2);
    EXPECT_EQ(pending[0].operation, QStringLiteral("create"));
    EXPECT_EQ(pending[0].recordId, QStringLiteral("s1"));
    EXPECT_EQ(pending[0].data.value("_send").toObject().value("removedLines").toString(), QStringLiteral("l1"));
    EXPECT_EQ(pending[1].operation, QStringLiteral("update"));
    EXPECT_FALSE(pending[1].data.contains("_send"));
    // QJsonObject keeps its keys sorted, so the exact text can be compared. It also shows that the
    // "_send" part went to the queue and not into the copy.
    EXPECT_EQ(shelves->cached("s1"), QStringLiteral(R"({"id":"s1","name":"Dry"})"));
    ASSERT_EQ(shelves->sent.size(), 2);
    EXPECT_EQ(shelves->sent[0].second, (QJsonObject{{"removedLines", "l1"}}));
    EXPECT_TRUE(shelves->sent[1].second.isEmpty());
    EXPECT_EQ(shelves->pendingIds(QStringLiteral("A")), (QSet<QString>{"s1", "s2"}));
}

TEST_F(RecordSyncTest, AQueuedDeleteIsRefused)
{
    try {
        shelves->applyDelete(QJsonObject{{"id", "s1"}});
        // Reached only if applyDelete returns without throwing.
        FAIL();
    } catch (const UnsupportedOperationException& refused) {
        EXPECT_EQ(refused.userMessage(), QStringLiteral("shelf is not deleted through the queue"));
    }
}

TEST_F(RecordSyncTest, PutsBackTheCurrentSitesRecordsOfTheLastTenMinutesOverTheCloudCopy)
{
    const QDateTime start = clock.now();
    runTask(shelves->save({QStringLiteral("old"), QStringLiteral("mine")}));
    clock.advance(2min);
    runTask(shelves->save({QStringLiteral("nine"), QStringLiteral("mine")}));
    // Saved at the same moment as "nine" but under site B, so when "other" is not put back the
    // reason is its site and not its age.
    container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("B"));
    runTask(shelves->save({QStringLiteral("other"), QStringLiteral("mine")}));
    container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("A"));
    clock.advance(9min);
    runTask(shelves->save({QStringLiteral("new"), QStringLiteral("mine")}));   // 11 and 9 minutes after the first two

    for (const char* id : {"old", "nine", "other", "new"})
        shelves->putCloudCopy(id);
    // The start lies before the saves, so this bound leaves none of them out. At minute eleven
    // "old" is eleven minutes old and falls to the ten-minute limit, while "nine" is nine and
    // stays.
    shelves->putBackSince(start);
    EXPECT_TRUE(shelves->cached("old").contains("cloud"));
    EXPECT_TRUE(shelves->cached("nine").contains("mine"));
    EXPECT_TRUE(shelves->cached("other").contains("cloud"));
    EXPECT_TRUE(shelves->cached("new").contains("mine"));

    shelves->putCloudCopy("nine");
    shelves->putBackSince(clock.now());   // only what was applied since then
    EXPECT_TRUE(shelves->cached("nine").contains("cloud"));
}

TEST_F(RecordSyncTest, OnlyAnOlderQueuedChangeHasALaterChange)
{
    shelves->refuse = true;
    runTask(shelves->save({QStringLiteral("s1"), QStringLiteral("a")}));
    runTask(shelves->save({QStringLiteral("s2"), QStringLiteral("a")}));
    runTask(shelves->save({QStringLiteral("s1"), QStringLiteral("b")}));
    const QList<SyncEvent> pending = log->getPending();
    // The first and third changes belong to s1, so only the first has a successor; the change of
    // s2 between them has none.
    EXPECT_TRUE(shelves->hasLaterChange(pending[0]));
    EXPECT_FALSE(shelves->hasLaterChange(pending[1]));
    EXPECT_FALSE(shelves->hasLaterChange(pending[2]));
}

TEST_F(SyncCoordinatorTest, TheMinuteTickSkipsAnIdleTillAndSendsOnTheFirstTickAfterInput)
{
    leftInLog(QStringLiteral("r1"), 0, std::nullopt);   // waiting for a wake
    const TimerHandle ticks = startSyncWakeTicks(*container, clock);
    container->read(appIsInactiveProvider.notifier()).set(true);
    clock.advance(3min);
    EXPECT_TRUE(repository->sent.empty());
    container->read(appIsInactiveProvider.notifier()).set(false);
    // Ticks fall at 60, 120 and 180 seconds while the till is idle. Input alone sends nothing: at
    // 239 seconds the log still waits, and the tick at 240 sends.
    clock.advance(59s);
    EXPECT_TRUE(repository->sent.empty());
    clock.advance(1s);
    EXPECT_EQ(repository->sentIds(), QStringList{"r1"});
}

TEST_F(SyncCoordinatorTest, AWakeEndsTheQuietPeriodAndSendsAtOnce)
{
    // One scripted reply: the first send fails offline and starts a quiet period of five seconds,
    // the next succeeds. The wake comes after one second, so only it can explain the second send.
    repository->scripts["r1"] = {Reply::offline};
    record(QStringLiteral("r1"));
    EXPECT_FALSE(container->read(isOnlineProvider));
    clock.advance(1s);
    container->read(syncWakeProvider).now();
    EXPECT_EQ(repository->sentIds(), (QStringList{"r1", "r1"}));
    EXPECT_EQ(log->getPendingCount(), 0);
}

TEST_F(SyncCoordinatorTest, RefreshRequestsAreTakenAtMostOnceAMinuteUnlessForced)
{
    RefreshRequests& requests = container->read(refreshRequestsProvider);
    const auto counter = [this] { return container->read(refreshRequestProvider); };
    EXPECT_EQ(counter(), 0);
    EXPECT_TRUE(requests.request());
    clock.advance(30s);
    EXPECT_FALSE(requests.request());
    EXPECT_EQ(counter(), 1);
    EXPECT_TRUE(requests.request(true));
    EXPECT_EQ(counter(), 2);
    // The minute runs from the last request taken, forced ones included. The forced one came at 30
    // seconds, so 89 is still refused, though it is 89 seconds after the first, and 90 is taken.
    clock.advance(59s);
    EXPECT_FALSE(requests.request());
    clock.advance(1s);
    EXPECT_TRUE(requests.request());
    EXPECT_EQ(counter(), 3);
}
