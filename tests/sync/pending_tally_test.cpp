/*
 * Checks the answers the event log keeps up to date as it is written against a slow recount that
 * decodes the stored records one by one. A test writes through the log, or straight into its
 * store, and then calls one comparison that puts the same questions to the log and to the recount.
 * Both sides use one fake clock, so a change of time or zone reaches them alike. Two shorter tests
 * look at when a watcher of the count is called and at a write that is rolled back.
 */
#include "fake_clock.h"

#include "core/sync/local_event_log.h"
#include "core/sync/pending_diagnostic.h"

#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

using namespace brelvo;
using namespace std::chrono_literals;

namespace {

// The counts and the diagnostic as reading every record of the log gives them: what the
// connectivity mark showed before the log kept them up to date.
struct ReadOfTheLog {
    PendingSync pending;
    QList<SyncEvent> unsent;
};

ReadOfTheLog readWholeLog(DocumentDatabase& database, const test::FakeClock& clock)
{
    ReadOfTheLog read;
    for (const Record<qint64>& record : database.find(LocalEventLog::store)) {
        // The try stands inside the loop so that a record that fails to decode adds one to the
        // unreadable count and the walk goes on to the next.
        try {
            SyncEvent event = SyncEvent::fromStored(record.value, clock.timeZone());
            // The key is not part of the stored value, so it is copied from the record. The
            // comparison below dereferences storeKey of each unsent event and relies on this.
            event.storeKey = record.key;
            if (event.synced)
                continue;
            read.pending.count(event.entityType, event.timestamp, clock.nowUtc());
            read.unsent.push_back(event);
        } catch (const SyncEventFormatException&) {
            ++read.pending.unreadableCount;
        }
    }
    // Records set aside live in a store of their own. Adding them keeps the total steady when one
    // moves: 1 + 0 before the move, 0 + 1 after it.
    read.pending.unreadableCount += database.count(LocalEventLog::unreadableStore.name);
    return read;
}

class PendingTallyTest : public ::testing::Test {
protected:
    // Member order matters: the database opens a file in this directory and the log is built from
    // the database and the clock. Destruction runs the other way, so the directory goes last.
    QTemporaryDir directory;
    test::FakeClock clock;
    std::unique_ptr<DocumentDatabase> database = DocumentDatabase::open(directory.filePath("brelvo-local.db"));
    LocalEventLog log{*database, clock};
    int made = 0;

    // Builds a change that is not yet stored. The counter goes up once per call and numbers both
    // ids, so the first event has recordId r1, and two events share a record only if a test
    // overwrites recordId.
    SyncEvent event(const QString& site, const QString& type, std::optional<QString> siteName = {})
    {
        SyncEvent made_;
        made_.id = QStringLiteral("2026030209000000%1").arg(++made);
        made_.siteId = site;
        made_.siteName = std::move(siteName);
        made_.entityType = type;
        made_.operation = QStringLiteral("update");
        made_.recordId = QStringLiteral("r%1").arg(made);
        made_.data = QJsonObject{{"id", *made_.recordId}};
        made_.timestamp = clock.now();
        made_.userId = QStringLiteral("u1");
        return made_;
    }

    // The log's own answers agree with a read of every record, for either shop open or none,
    // and a log opened afresh over the file says the same.
    void agreesWithAReadOfTheWholeLog(const char* step)
    {
        SCOPED_TRACE(step);
        const ReadOfTheLog read = readWholeLog(*database, clock);
        EXPECT_EQ(log.pendingSnapshot(clock.nowUtc()), read.pending);
        EXPECT_EQ(log.getPendingCount(), read.pending.total());
        for (const std::optional<QString>& site : {std::optional<QString>("A"), std::optional<QString>("B"),
                                                   std::optional<QString>()}) {
            // With no shop open there is no first change to offer, and the diagnostic has to come
            // from the other shops alone.
            const std::optional<SyncEvent> first = site ? log.firstPendingOf(*site) : std::nullopt;
            EXPECT_EQ(oldestPendingDiagnostic(first, log.otherShops(site)), oldestPendingDiagnostic(read.unsent, site))
                << site.value_or("none").toStdString();
        }
        // This log is built after the writes, so it can only work its figures out from what is
        // stored.
        LocalEventLog reopened(*database, clock);
        EXPECT_EQ(reopened.pendingSnapshot(clock.nowUtc()), read.pending);
        // Whether a record, or an order keyed by its site or by nothing, has a change after each
        // unsent one (and after the start of the log).
        QList<qint64> after{0};
        QStringList records{QStringLiteral("cart/nothing")};
        for (const SyncEvent& unsent : read.unsent) {
            after.append(*unsent.storeKey);
            // A change without a record key joins as an empty string. An empty optional never
            // equals a QString, so that change cannot make the expected answer true.
            records.append(unsent.recordKey().value_or(QString()));
        }
        for (const qint64 key : after) {
            for (const QString& record : records) {
                const bool later = std::any_of(read.unsent.begin(), read.unsent.end(), [&](const SyncEvent& unsent) {
                    return *unsent.storeKey > key && unsent.recordKey() == record;
                });
                EXPECT_EQ(log.hasChangeAfter(record, key), later) << record.toStdString() << " after " << key;
            }
            const bool unkeyed = std::any_of(read.unsent.begin(), read.unsent.end(), [&](const SyncEvent& unsent) {
                return *unsent.storeKey > key && unsent.entityType == "cart"
                       && (!unsent.recordId || *unsent.recordId == unsent.siteId);
            });
            EXPECT_EQ(log.hasUnkeyedOrderAfter(key), unkeyed) << "after " << key;
        }
    }
};

}  // namespace

TEST_F(PendingTallyTest, EveryKindOfWriteKeepsTheCountsAndTheShopsAsAReadOfTheLogGivesThem)
{
    std::vector<int> counts;
    auto watching = log.watchPendingCount([&counts](int count) { counts.push_back(count); });

    log.add(event("A", "stockItem", "Cafe"));
    log.add(event("B", "cart", "Bakery"));
    // With the five seconds added further down, the first two changes reach twenty seconds while
    // the next two are at five, so stale and young changes are compared together.
    clock.advance(15s);
    log.add(event("A", "cart", "Cafe"));
    log.add(event("C", "product"));
    agreesWithAReadOfTheWholeLog("four changes of three shops, none yet twenty seconds old");
    SyncEvent again = event("A", "stockItem");
    // This fifth event would be r5; renamed, it shares the key stockItem/r1 with the first one.
    again.recordId = "r1";
    log.add(again);
    SyncEvent bySite = event("A", "cart");
    bySite.recordId = "A";
    log.add(bySite);
    SyncEvent unkeyed = event("B", "cart");
    unkeyed.recordId.reset();
    const qint64 unkeyedKey = log.add(unkeyed);
    agreesWithAReadOfTheWholeLog("a record's second change, and orders keyed by their site and by nothing");
    // Removed through the database and not through the log, so the log has to follow changes to
    // its store that it did not make itself.
    database->remove(LocalEventLog::store, unkeyedKey);

    clock.advance(5s);
    agreesWithAReadOfTheWholeLog("the first two turn stale");

    SyncEvent tried = log.getPending(QStringLiteral("A")).first();
    log.markTried(tried, QStringLiteral("ConditionalCheckFailedException: no"), clock.now(), true);
    log.markTried(tried, QStringLiteral("ConditionalCheckFailedException: no"), clock.now(), true);
    agreesWithAReadOfTheWholeLog("the first of A tried twice stays first and stale");

    log.remove(tried);
    agreesWithAReadOfTheWholeLog("A's first sent: its cart change is first now");

    QJsonObject broken = event("A", "stockItem").toStored();
    broken.remove("entityType");
    const qint64 brokenKey = database->add(LocalEventLog::store, broken);
    SyncEvent sent = event("A", "stockItem");
    sent.synced = true;
    log.add(sent);
    agreesWithAReadOfTheWholeLog("a record that cannot be read counts, a synced one does not");

    log.getPending();   // sets the unreadable one aside
    ASSERT_FALSE(database->get(LocalEventLog::store, brokenKey));
    agreesWithAReadOfTheWholeLog("set aside, it still counts once");
    EXPECT_EQ(log.unreadableCount(), 1);

    const Record<qint64> bakery = database->find(LocalEventLog::store).at(0);
    QJsonObject damaged = bakery.value.toObject();
    damaged.insert("timestamp", "soon");
    // An overwrite must take the old value's share out of the figures before adding the new one's:
    // one readable change fewer and one unreadable more, then the reverse when the good value is
    // put back.
    database->put(LocalEventLog::store, bakery.key, damaged);
    agreesWithAReadOfTheWholeLog("a record overwritten with what cannot be read");
    database->put(LocalEventLog::store, bakery.key, bakery.value);
    agreesWithAReadOfTheWholeLog("and written back whole");

    EXPECT_EQ(log.clearSynced(), 1);
    log.deleteById(log.getPending(QStringLiteral("C")).first().id);
    agreesWithAReadOfTheWholeLog("synced records cleared and C's only change gone");

    clock.setNow(clock.now().addSecs(-60));
    agreesWithAReadOfTheWholeLog("a clock set back makes the changes young again");
    clock.advance(2min);
    clock.setTimeZone(QTimeZone("Europe/London"));
    agreesWithAReadOfTheWholeLog("another zone reads the stored local times as other moments");

    // Both stores are cleared because the record set aside earlier still counts from the second
    // one.
    database->clear(LocalEventLog::store.name);
    database->clear(LocalEventLog::unreadableStore.name);
    agreesWithAReadOfTheWholeLog("emptied");
    EXPECT_EQ(counts.back(), 0);
}

TEST_F(PendingTallyTest, OneCommitIsHeardOnceWithItsFinalCount)
{
    log.add(event("A", "stockItem"));
    QJsonObject broken = event("A", "stockItem").toStored();
    broken.remove("siteId");
    database->add(LocalEventLog::store, broken);
    std::vector<int> counts;
    auto watching = log.watchPendingCount([&counts](int count) { counts.push_back(count); });
    log.getPending();   // the set-aside moves the record between two stores in one transaction
    // The first 2 arrives on subscribing, the second after the move: one good change and one
    // unreadable before and after.
    EXPECT_EQ(counts, (std::vector<int>{2, 2}));
    database->transaction([&] {
        log.add(event("A", "cart"));
        log.add(event("B", "cart"));
    });
    // Two adds in one transaction give a single call with 4; a call with 3 would mean that a
    // half-done transaction was heard.
    EXPECT_EQ(counts, (std::vector<int>{2, 2, 4}));
}

TEST_F(PendingTallyTest, AWriteThatIsRolledBackIsNeverCounted)
{
    // The callback throws inside addWith, and the exception must reach the caller as well as undo
    // the append.
    EXPECT_THROW(log.addWith(event("A", "cart"), [] { throw std::runtime_error("disk full"); }), std::runtime_error);
    EXPECT_EQ(log.getPendingCount(), 0);
    EXPECT_EQ(log.pendingSnapshot(clock.nowUtc()), PendingSync{});
}
