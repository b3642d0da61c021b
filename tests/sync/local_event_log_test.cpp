/*
 * Checks the log of pending sync events against a database file in a temporary directory, with a
 * fake clock for the times. Tests append events, read them back with getPending() or
 * visitPending(), and pass those copies to markTried() or remove(), which find the record through
 * the key the copy carries. Damaged records are written straight into the log's store, past the
 * log itself. A separate parametrised suite needs no database: it edits one valid stored object
 * per case and reads it with fromStored().
 */
#include "fake_clock.h"

#include "core/sync/local_event_log.h"
#include "utils/debug_logger_service.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace brelvo;
using namespace std::chrono_literals;

namespace {

class LocalEventLogTest : public ::testing::Test {
protected:
    // The order of these members matters: the directory must exist before the database opens in
    // it, and the log refers to the database and the clock. Destruction runs backwards, so the
    // database is closed before its directory is deleted.
    QTemporaryDir directory;
    test::FakeClock clock;
    std::unique_ptr<DocumentDatabase> database = DocumentDatabase::open(directory.filePath("brelvo-local.db"));
    LocalEventLog log{*database, clock};

    // The record id is made from the event id, "1" giving "r-1", so events with different ids
    // concern different records.
    SyncEvent event(const QString& id, const QString& site, const QString& type = QStringLiteral("stockItem"))
    {
        SyncEvent made;
        made.id = id;
        made.siteId = site;
        made.entityType = type;
        made.operation = QStringLiteral("update");
        made.data = QJsonObject{{"id", "r-" + id}, {"qty", 2}};
        made.timestamp = clock.now();
        made.userId = QStringLiteral("u1");
        made.recordId = "r-" + id;
        return made;
    }
    static QStringList ids(const QList<SyncEvent>& events)
    {
        QStringList out;
        for (const SyncEvent& e : events)
            out << e.id;
        return out;
    }
};

}  // namespace

TEST_F(LocalEventLogTest, PendingEventsComeInAppendOrderAndBySiteWhenOneIsGiven)
{
    // The ids are out of numeric order on purpose: a log sorted by id would give 1, 2, 3 and fail.
    log.add(event("3", "A"));
    log.add(event("1", "B"));
    log.add(event("2", "A"));
    EXPECT_EQ(ids(log.getPending()), (QStringList{"3", "1", "2"}));
    EXPECT_EQ(ids(log.getPending(QStringLiteral("A"))), (QStringList{"3", "2"}));
    EXPECT_EQ(ids(log.getPending(std::nullopt, QStringLiteral("cart"))), QStringList{});
    EXPECT_EQ(log.getPendingCount(), 3);
}

TEST_F(LocalEventLogTest, StoredFormReadsBackWithItsLocalTimesAndNulls)
{
    SyncEvent original = event("20260302090000000", "A");
    original.accountId = QStringLiteral("acc");
    original.lastTriedAt = clock.now().addSecs(5);
    original.lastError = QStringLiteral("boom");
    original.retryCount = 3;
    const QJsonObject stored = original.toStored();
    // The text has no offset, so it can be read back correctly only with the zone it was written
    // in, which is why fromStored() is given the clock's zone.
    EXPECT_EQ(stored.value("timestamp").toString(), QStringLiteral("2026-03-02T09:00:00.000"));
    // An absent key would give an undefined value, for which isNull() is false, so this also shows
    // that the key is written.
    EXPECT_TRUE(stored.value("siteName").isNull());
    EXPECT_TRUE(stored.value("syncedAt").isNull());
    EXPECT_EQ(stored.value("data").toObject().value("qty").toInt(), 2);

    const SyncEvent back = SyncEvent::fromStored(stored, clock.timeZone());
    EXPECT_EQ(back.id, original.id);
    EXPECT_EQ(back.timestamp, original.timestamp);
    EXPECT_EQ(back.lastTriedAt, original.lastTriedAt);
    EXPECT_EQ(back.retryCount, 3);
    EXPECT_EQ(back.accountId, original.accountId);
    EXPECT_FALSE(back.siteName);
    EXPECT_EQ(back.toString(),
              QStringLiteral("SyncEvent(id: 20260302090000000, entityType: stockItem, operation: update, synced: false, retryCount: 3)"));
}

struct ReadBackCase {
    // Becomes part of the gtest name, so it must be unique in the suite and made of letters,
    // digits or underscores.
    const char* name;
    std::function<void(QJsonObject&)> change;
    std::optional<int> retryCount;   // nothing: the read fails
};

class SyncEventReadBack : public ::testing::TestWithParam<ReadBackCase> {};

TEST_P(SyncEventReadBack, FollowsTheStoredFormRules)
{
    // This object is valid as it stands and reads with a count of 4. It has no "synced",
    // "siteName" or "recordId", so a record may lack them; the cases below show that a value of
    // the wrong kind there still fails.
    QJsonObject stored{{"id", "1"}, {"siteId", "A"}, {"entityType", "cart"}, {"operation", "create"},
                       {"data", QJsonObject{}}, {"timestamp", "2026-03-02T09:00:00.000"}, {"userId", "u"},
                       {"retryCount", 4}, {"lastTriedAt", QJsonValue::Null}};
    GetParam().change(stored);
    const QTimeZone zone("Pacific/Auckland");
    // An empty optional stands for a failed read, which keeps it apart from 0, a valid result.
    if (!GetParam().retryCount) {
        EXPECT_THROW(SyncEvent::fromStored(stored, zone), SyncEventFormatException);
        return;
    }
    EXPECT_EQ(SyncEvent::fromStored(stored, zone).retryCount, *GetParam().retryCount);
}

// The count depends on the key "lastTriedAt" being there, not on its value: null keeps the 4,
// while removing the key gives 0.
INSTANTIATE_TEST_SUITE_P(Rules, SyncEventReadBack, ::testing::Values(
    ReadBackCase{"CountKeptWithANullLastTry", [](QJsonObject&) {}, 4},
    ReadBackCase{"CountDroppedWithoutALastTryKey", [](QJsonObject& m) { m.remove("lastTriedAt"); }, 0},
    ReadBackCase{"NullCountIsZero", [](QJsonObject& m) { m.insert("retryCount", QJsonValue::Null); }, 0},
    ReadBackCase{"MissingEntityTypeFails", [](QJsonObject& m) { m.remove("entityType"); }, std::nullopt},
    ReadBackCase{"DataThatIsNoMapFails", [](QJsonObject& m) { m.insert("data", QJsonArray{1}); }, std::nullopt},
    ReadBackCase{"SyncedOfTheWrongKindFails", [](QJsonObject& m) { m.insert("synced", "yes"); }, std::nullopt},
    ReadBackCase{"TimestampThatIsNoDateFails", [](QJsonObject& m) { m.insert("timestamp", "soon"); }, std::nullopt},
    ReadBackCase{"NumberAsRecordIdFails", [](QJsonObject& m) { m.insert("recordId", 7); }, std::nullopt},
    ReadBackCase{"UtcTimestampReads", [](QJsonObject& m) { m.insert("timestamp", "2026-03-01T20:00:00.000Z"); }, 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LocalEventLogTest, MarkTriedCountsOnlyTriesThatCountAndLeavesOtherKeys)
{
    log.add(event("1", "A"));
    SyncEvent first = log.getPending().first();
    log.markTried(first, QStringLiteral("ConditionalCheckFailedException: no"), clock.now(), true);
    clock.advance(10s);
    // The last argument is false, so the count stays at 1 from the first try, yet the error and
    // the time are replaced by the newer ones.
    log.markTried(first, QStringLiteral("ClientException: offline"), clock.now(), false);
    const SyncEvent back = log.getPending().first();
    EXPECT_EQ(back.retryCount, 1);
    EXPECT_EQ(back.lastError, QStringLiteral("ClientException: offline"));
    EXPECT_EQ(back.lastTriedAt, clock.now());
    EXPECT_EQ(back.data, first.data);

    // This event was never added, so marking it must not create a record: the count stays 1.
    SyncEvent unknown = event("9", "A");
    log.markTried(unknown, QStringLiteral("x"), clock.now(), true);   // no record carries it
    EXPECT_EQ(log.getPendingCount(), 1);
}

TEST_F(LocalEventLogTest, MarkingAndRemovingTouchOnlyTheEventsOwnRecord)
{
    // Two records with one id (an older queue could write such): each is addressed by its key.
    log.add(event("1", "A"));
    log.add(event("1", "A"));
    QList<SyncEvent> pending = log.getPending();
    // The first twin is marked and the second removed. Matching by id could hit the wrong one, and
    // the record left would then lack its count of 1. deleteById() below does go by id.
    log.markTried(pending[0], QStringLiteral("e"), clock.now(), true);
    log.remove(pending[1]);
    pending = log.getPending();
    ASSERT_EQ(pending.size(), 1);
    EXPECT_EQ(pending[0].retryCount, 1);
    log.deleteById(QStringLiteral("1"));
    EXPECT_EQ(log.getPendingCount(), 0);
}

TEST_F(LocalEventLogTest, WatchedCountFollowsAppendsAndRemovals)
{
    std::vector<int> counts;
    // The listener is called at once with 0, then after each change. No event loop runs before the
    // check, so the calls must arrive directly.
    auto subscriptions = log.watchPendingCount([&counts](int count) { counts.push_back(count); });
    log.add(event("1", "A"));
    log.add(event("2", "A"));
    log.remove(log.getPending().first());
    EXPECT_EQ(counts, (std::vector<int>{0, 1, 2, 1}));
}

TEST_F(LocalEventLogTest, ClearSyncedRemovesOnlySyncedRecords)
{
    log.add(event("1", "A"));
    EXPECT_EQ(log.clearSynced(), 0);
    SyncEvent sent = event("2", "A");
    sent.synced = true;
    log.add(sent);
    // Two records are stored, but the synced one does not count as pending.
    EXPECT_EQ(log.getPendingCount(), 1);
    EXPECT_EQ(log.clearSynced(), 1);
    EXPECT_EQ(ids(log.getPending()), QStringList{"1"});
}

TEST_F(LocalEventLogTest, AnUnreadableRecordIsSetAsideUnchangedStillCountedAndLoggedOnce)
{
    DebugLoggerService logger(clock);
    log.setLogger(&logger);
    log.add(event("1", "A"));
    // Damaged as stored JSON, because add() takes a SyncEvent and would write the entity type.
    QJsonObject broken = event("2", "A").toStored();
    broken.remove("entityType");
    database->add(LocalEventLog::store, broken);
    log.add(event("3", "A"));

    EXPECT_EQ(ids(log.getPending()), (QStringList{"1", "3"}));
    // The second read must neither set the record aside again nor log it again; the checks on both
    // below rely on this repeat.
    EXPECT_EQ(ids(log.getPending()), (QStringList{"1", "3"}));
    // Two readable events and the one set aside make three: a change that cannot be read is still
    // unsent.
    EXPECT_EQ(log.getPendingCount(), 3);
    const auto aside = database->find(LocalEventLog::unreadableStore);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(aside.first().value.toObject(), broken);
    int entries = 0;
    for (const DebugLogEntry& entry : logger.logs())
        entries += entry.tag == QStringLiteral("SyncEvent") ? 1 : 0;
    EXPECT_EQ(entries, 1);
}

// Reads come in pages that grow, so a long log read whole, or read until an event far in, must
// still give every event once and in order across the page edges, unreadable records between.
TEST_F(LocalEventLogTest, ALongLogReadsWholeAndInOrderAcrossItsPages)
{
    QStringList expected;
    // One transaction around all the writes spares a commit for each of the 700 events.
    database->transaction([&] {
        for (int i = 0; i < 700; ++i) {
            if (i == 7 || i == 300) {
                QJsonObject broken = event("x", "A").toStored();
                broken.remove("entityType");
                database->add(LocalEventLog::store, broken);
            }
            // Multiples of 3 go to B, 234 of the 700, which leaves 466 for A.
            const QString site = i % 3 == 0 ? QStringLiteral("B") : QStringLiteral("A");
            log.add(event(QString::number(i), site));
            if (site == QStringLiteral("A"))
                expected << QString::number(i);
        }
    });
    EXPECT_EQ(ids(log.getPending(QStringLiteral("A"))), expected);

    QStringList visited;
    log.visitPending(QStringLiteral("A"), std::nullopt, [&visited](SyncEvent&& e) {
        visited << e.id;
        // Returning false ends the visit after this event. 500 is no multiple of 3, so it belongs
        // to A; 333 of A's events precede it, and 334 are visited.
        return e.id != QStringLiteral("500");
    });
    EXPECT_EQ(visited, expected.mid(0, expected.indexOf(QStringLiteral("500")) + 1));
    EXPECT_EQ(database->find(LocalEventLog::unreadableStore).size(), 2);
}

TEST_F(LocalEventLogTest, AFailedLocalWriteKeepsTheChangeOutOfTheLog)
{
    // The put() has already succeeded when the exception comes, so both it and the event must be
    // rolled back, and the exception must still reach the caller.
    EXPECT_THROW(log.addWith(event("1", "A"), [this] {
        database->put(mainStore, QStringLiteral("stock"), QJsonObject{{"qty", 1}});
        throw std::runtime_error("disk full");
    }), std::runtime_error);
    EXPECT_EQ(log.getPendingCount(), 0);
    EXPECT_FALSE(database->get(mainStore, QStringLiteral("stock")));
}
