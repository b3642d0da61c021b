/*
 * Runs stocktakes on whole tills, one or two at a time, against a real table in DynamoDB Local,
 * and looks at both the device's copy and the cloud's. A save is stored locally and queued; a send
 * reads the cloud's copy, merges and puts the result, which is also how one till learns of
 * another's lines. The second fixture adds the stock ledger, where finishing and voiding a
 * stocktake become movements with fixed ids. Relays hold, refuse or cut off requests, and the
 * tills' clocks are moved by hand to get past back-offs.
 */
#include "dynamo_table.h"
#include "http_relay.h"
#include "inventory_till.h"

#include "utils/dynamo_attributes.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

using namespace std::chrono_literals;

// Nine and ten o'clock on the tills' day in Pacific/Auckland, in UTC.
const QString kAt0900 = QStringLiteral("2026-03-01T20:00:00.000Z");
const QString kAt1000 = QStringLiteral("2026-03-01T21:00:00.000Z");

CountLine counted(const QString& itemId, double qty, const QString& at, const QString& user)
{
    return CountLine{itemId, qty, at, user, std::nullopt};
}

QStringList linesOf(const CountSession& session)
{
    QStringList lines;
    // Characters 11 to 15 of an ISO timestamp are its hour and minute: "20:00" for kAt0900. The
    // lines keep the session's order, so comparing the result also checks the order of a merge.
    for (const CountLine& line : session.lines)
        lines.append(line.itemId + "@" + line.at.mid(11, 5) + "=" + QString::number(line.qty) + " by " +
                     line.user.value_or("-"));
    return lines;
}

QStringList idsOf(const QList<CountSession>& sessions)
{
    QStringList ids;
    for (const CountSession& session : sessions)
        ids.append(session.id);
    return ids;
}

int queuedOf(test::InventoryTill& till, const QString& entityType)
{
    int queued = 0;
    for (const SyncEvent& event : till.log->getPending())
        queued += event.entityType == entityType ? 1 : 0;
    return queued;
}

// Every queued change has been tried once, so an offline till's queue keeps quiet from now on.
void triedOnce(test::InventoryTill& till)
{
    // An empty queue passes at once, because all_of is true for no elements. Call it after the
    // change has been queued.
    ASSERT_TRUE(test::waitUntil([&] {
        const QList<SyncEvent> pending = till.log->getPending();
        return std::all_of(pending.begin(), pending.end(), [](const SyncEvent& event) { return event.lastTriedAt; });
    }));
}

// The answer of a table that refused a write outright, tried again only after a back-off.
test::HttpRelay::Answer refused()
{
    // A validation error is no sign that the write has already landed, so the event stays queued.
    // With forwardFirst false the request does not reach the table.
    return test::HttpRelay::Answer{
        .status = 400,
        .body = QJsonDocument(QJsonObject{{"__type", "com.amazonaws.dynamodb.v20120810#ValidationException"},
                                          {"message", "refused"}})
                    .toJson(),
        .forwardFirst = false};
}

bool isTransaction(const test::RecordedRequest& request)
{
    // The header carries a versioned prefix before the operation's name, so only the ending is
    // compared.
    return request.header("X-Amz-Target").endsWith(".TransactWriteItems");
}

// Stocktakes of site s1 counted on tills whose change queues send to one table of DynamoDB Local.
class StocktakesInTheCloud : public testing::Test {
protected:
    test::TestTable table;

    std::optional<CountSession> cloud(const QString& id)
    {
        // Reads the item directly from the table, past both tills' repositories, so it shows what
        // was really sent.
        const std::optional<QJsonObject> stored = table.item("SITE#s1", "COUNT#" + id);
        return stored ? std::optional(CountSessionsRemoteRepository::fromDdb(*stored)) : std::nullopt;
    }
    // A send that failed once waits out its back-off on the till's clock.
    static void retryAfterFailure(test::InventoryTill& till)
    {
        // Looks at the first pending event only, so the till should have the failed send at the
        // head of its queue. The clock must not move before the failure is recorded, or the
        // back-off would start after the jump.
        ASSERT_TRUE(test::waitUntil([&] { return till.log->getPending().value(0).retryCount >= 1; }));
        till.clock.advance(1min);
        ASSERT_NO_FATAL_FAILURE(till.sendAll());
    }
};

TEST_F(StocktakesInTheCloud, TwoTillsCountingOneStocktakeKeepTheLaterLineOfEachItem)
{
    test::InventoryTill a(table.endpoint(), table.name(), "s1", "u1");
    test::InventoryTill b(table.endpoint(), table.name(), "s1", "u2");
    const CountSession started =
        test::runTask(a.counts().start({CountScopeKind::adhoc, std::nullopt}, QStringLiteral("Dry store")));
    EXPECT_EQ(a.localCounts().fetchOne(started.id), started) << "stored before start returns";
    ASSERT_NO_FATAL_FAILURE(a.sendAll());
    const std::optional<CountSession> opened = test::runTask(b.counts().fetchOne(started.id));
    ASSERT_EQ(opened, started);
    EXPECT_FALSE(b.localCounts().fetchOne(started.id)) << "a cloud read is not stored";

    // B counts offline, so A's send lands first.
    b.goOffline();
    // Both tills change item x, A at ten and B at nine. B's line has the earlier time but is sent
    // last, so a rule of "last sender wins" would be caught here.
    test::runTask(a.counts().save(started.withLine(counted("x", 5, kAt1000, "u1"))));
    test::runTask(b.counts().save(
        opened->withLine(counted("x", 3, kAt0900, "u2")).withLine(counted("y", 2, kAt0900, "u2"))));
    ASSERT_NO_FATAL_FAILURE(a.sendAll());
    ASSERT_NO_FATAL_FAILURE(b.sendAll());

    const QStringList both{"x@21:00=5 by u1", "y@20:00=2 by u2"};
    // A's x stays because 21:00 is later than 20:00, and B's y is added since A had no line for
    // it.
    EXPECT_EQ(linesOf(*cloud(started.id)), both);
    EXPECT_EQ(linesOf(*b.localCounts().fetchOne(started.id)), both) << "the last sender takes the merge";
    EXPECT_EQ(linesOf(*a.localCounts().fetchOne(started.id)), QStringList{"x@21:00=5 by u1"})
        << "nothing refreshes the first sender's copy";
    // The copy is saved unchanged: saving alone queues a send, and the send reads and merges the
    // cloud's copy.
    test::runTask(a.counts().save(*a.localCounts().fetchOne(started.id)));
    ASSERT_NO_FATAL_FAILURE(a.sendAll());
    EXPECT_EQ(linesOf(*a.localCounts().fetchOne(started.id)), both) << "its next save brings the other's lines";

    // A line taken off on one till goes from the cloud's copy with the save that removed it.
    CountSession withoutY = *b.localCounts().fetchOne(started.id);
    // y is the last line in the merged order checked above, so removeLast() takes off exactly that
    // one.
    withoutY.lines.removeLast();
    // The removed item has to be named. Lines merely absent from a saved copy are kept by the
    // merge, as A's save without y showed, so without the second argument y would come back from
    // the cloud.
    test::runTask(b.counts().save(withoutY, {QStringLiteral("y")}));
    ASSERT_NO_FATAL_FAILURE(b.sendAll());
    EXPECT_EQ(linesOf(*cloud(started.id)), QStringList{"x@21:00=5 by u1"});
}

TEST_F(StocktakesInTheCloud, AStaleOpenCopySentAfterFinishingAddsItsLineAndLeavesTheStocktakeFinished)
{
    test::InventoryTill a(table.endpoint(), table.name(), "s1", "u1");
    test::InventoryTill b(table.endpoint(), table.name(), "s1", "u2");
    const CountSession started = test::runTask(a.counts().start({}, std::nullopt));
    ASSERT_NO_FATAL_FAILURE(a.sendAll());
    // B's copy is taken while the stocktake is still open and knows nothing of what A does next.
    const CountSession stale = *test::runTask(b.counts().fetchOne(started.id));

    const CountSession posted =
        test::runTask(a.variances().post(started.withLine(counted("x", 5, kAt0900, "u1"))));
    // post() returns the finished session, and saving it is a separate step that sends the new
    // status to the cloud.
    test::runTask(a.counts().save(posted));
    ASSERT_NO_FATAL_FAILURE(a.sendAll());
    test::runTask(b.counts().save(stale.withLine(counted("y", 2, kAt1000, "u2"))));
    ASSERT_NO_FATAL_FAILURE(b.sendAll());

    const CountSession held = *cloud(started.id);
    // The merge takes lines from the open copy but not its status: a finished stocktake is not
    // reopened by a late sender, while the late line is still kept.
    EXPECT_EQ(held.status, CountStatus::posted);
    EXPECT_EQ(held.postedAt, posted.postedAt);
    EXPECT_EQ(linesOf(held), (QStringList{"x@20:00=5 by u1", "y@21:00=2 by u2"}));
    EXPECT_EQ(b.localCounts().fetchOne(started.id)->status, CountStatus::posted);
}

TEST_F(StocktakesInTheCloud, ASendWhoseReadAnotherTillOvertookFailsAndMergesAgain)
{
    test::HttpRelay relay(table.endpoint());
    // A goes through the relay and B straight to the table, so holding A's requests leaves B free
    // to write in between.
    test::InventoryTill a(relay.url(), table.name(), "s1", "u1");
    test::InventoryTill b(table.endpoint(), table.name(), "s1", "u2");
    const CountSession started = test::runTask(b.counts().start({}, std::nullopt));
    ASSERT_NO_FATAL_FAILURE(b.sendAll());
    const CountSession opened = *test::runTask(a.counts().fetchOne(started.id));

    // The target alone would match a put of any kind; the key prefix in the body narrows it to
    // stocktakes.
    const auto isCountPut = [](const test::RecordedRequest& request) {
        return request.header("X-Amz-Target").endsWith(".PutItem") && request.body.contains("COUNT#");
    };
    relay.holdWhen(isCountPut);
    test::runTask(a.counts().save(opened.withLine(counted("x", 5, kAt0900, "u1"))));
    a.coordinator().wake();
    ASSERT_TRUE(test::waitUntil([&] { return relay.held() == 1; })) << "A read the stocktake, its put waits";
    // B's put lands after A's read and before A's put, which makes the copy A merged with out of
    // date.
    test::runTask(b.counts().save(started.withLine(counted("y", 2, kAt0900, "u2"))));
    ASSERT_NO_FATAL_FAILURE(b.sendAll());
    // The hold is lifted before the release, otherwise the put of the second try would be held as
    // well and the send would never finish.
    relay.holdWhen({});
    relay.release();

    ASSERT_NO_FATAL_FAILURE(retryAfterFailure(a));
    // y comes first because the second try read the cloud's copy with B's line in it and added A's
    // line to that.
    EXPECT_EQ(linesOf(*cloud(started.id)), (QStringList{"y@20:00=2 by u2", "x@20:00=5 by u1"}));
    // One put that failed and one after merging again. A single put would mean that A had
    // overwritten B's line or never tried again.
    EXPECT_EQ(std::count_if(relay.requests().begin(), relay.requests().end(), isCountPut), 2);
}

TEST_F(StocktakesInTheCloud, ListsLayQueuedCopiesOverTheCloudsAndOnlyUnfinishedStocktakesAreDiscarded)
{
    test::InventoryTill a(table.endpoint(), table.name(), "s1", "u1");
    test::InventoryTill b(table.endpoint(), table.name(), "s1", "u2");
    const CountSession mine = test::runTask(a.counts().start({}, std::nullopt));
    // A minute between the two starts gives them a definite order, as the list below is newest
    // first.
    b.clock.advance(1min);
    const CountSession theirs = test::runTask(b.counts().start({}, std::nullopt));
    ASSERT_NO_FATAL_FAILURE(a.sendAll());
    ASSERT_NO_FATAL_FAILURE(b.sendAll());
    EXPECT_EQ(idsOf(test::runTask(a.counts().recent())), (QStringList{theirs.id, mine.id}));
    EXPECT_EQ(idsOf(test::runTask(a.counts().open())), QStringList{mine.id}) << "another till's is not open here";

    // B counts in A's stocktake: A, with nothing queued for it, lists the cloud's copy.
    test::runTask(b.counts().save(mine.withLine(counted("x", 1, kAt0900, "u2"))));
    ASSERT_NO_FATAL_FAILURE(b.sendAll());
    // Index 1 is A's stocktake, the older of the two.
    EXPECT_EQ(test::runTask(a.counts().recent()).value(1).lines.size(), 1);

    a.goOffline();
    const CountSession queued = test::runTask(a.counts().save(mine.withLine(counted("z", 4, kAt1000, "u1"))));
    // Waits for the failed try, so that the queued change is not sent by itself as soon as the
    // connection is back.
    ASSERT_NO_FATAL_FAILURE(triedOnce(a));
    EXPECT_EQ(idsOf(test::runTask(a.counts().recent())), QStringList{mine.id}) << "offline: the device's own";
    a.relay.restore();
    // The queued copy replaces the cloud's in the list and is not merged for display: B's line x
    // is missing here until A sends.
    EXPECT_EQ(linesOf(test::runTask(a.counts().recent()).value(1)), QStringList{"z@21:00=4 by u1"})
        << "a queued copy lies over the cloud's";

    // Only this copy in memory is marked as posted. The refusal therefore depends on the session
    // handed to discard(), and both stored copies must still be there afterwards.
    const CountSession finished = queued.copyWith({.status = CountStatus::posted});
    try {
        test::runTask(a.counts().discard(finished));
        ADD_FAILURE() << "discarded";
    } catch (const CountDiscardException& refusal) {
        EXPECT_EQ(refusal.userMessage(), QStringLiteral("A finished stocktake cannot be discarded"));
    }
    EXPECT_TRUE(a.localCounts().fetchOne(mine.id));
    EXPECT_TRUE(cloud(mine.id));

    a.goOffline();
    // Discarding needs the cloud. When that fails, the queued change has to survive too, or the
    // count made offline would be lost.
    EXPECT_ANY_THROW(test::runTask(a.counts().discard(queued)));
    EXPECT_EQ(queuedOf(a, CountSessionSync::kEntityType), 1) << "offline, nothing is discarded";
    a.relay.restore();
    test::runTask(a.counts().discard(queued));
    // The queued send must go with the stocktake; left behind, it would write the discarded
    // stocktake to the cloud again.
    EXPECT_EQ(queuedOf(a, CountSessionSync::kEntityType), 0);
    EXPECT_FALSE(a.localCounts().fetchOne(mine.id));
    EXPECT_FALSE(cloud(mine.id));
    EXPECT_EQ(idsOf(test::runTask(a.counts().recent())), QStringList{theirs.id});
}

TEST_F(StocktakesInTheCloud, StartUpQueuesAgainOnlyTheCurrentSitesRecordsMarkedUnsent)
{
    test::InventoryTill till(table.endpoint(), table.name());
    // The records are written straight into the store, because the mark has to be in the stored
    // JSON and the sessions need known ids.
    const auto marked = [](const QString& id, const QString& siteId) {
        QJsonObject json = CountSession::start(siteId, {}, std::nullopt).toJson();
        json.insert("id", id);
        json.insert("pendingRemote", true);
        return json;
    };
    till.database->put(CountSessionsLocalRepository::defaultStore, "c1", marked("c1", "s1"));
    till.database->put(CountSessionsLocalRepository::defaultStore, "c2", marked("c2", "s2"));
    // A third record, of the current site but without the mark. With c2 of another site, it makes
    // the expected count of 1 mean c1 alone.
    till.localCounts().put(CountSession::start("s1", {}, std::nullopt));

    // Offline, the queued event cannot be sent before the test has counted it.
    till.goOffline();
    inventoryModule.queueLeftovers(*till.container);
    ASSERT_TRUE(test::waitUntil([&] { return queuedOf(till, CountSessionSync::kEntityType) == 1; }));
    // The mark goes once the change is in the queue, which from then on is responsible for sending
    // it. If it stayed, each start would queue the record again.
    EXPECT_FALSE(till.database->get(CountSessionsLocalRepository::defaultStore, "c1")->toObject().contains("pendingRemote"));
    ASSERT_NO_FATAL_FAILURE(till.sendAll());
    EXPECT_TRUE(cloud("c1"));
    EXPECT_EQ(test::runTask(till.counts().queueLeftovers()), 0) << "sent again once, unmarked";

    till.container->read(currentSiteIdProvider.notifier()).set(std::nullopt);
    EXPECT_EQ(test::runTask(till.counts().queueLeftovers()), 0);
}

// Stocktakes of site s1 compared with its ledger, finished and voided: flour opened at 10 at
// 08:00 and 3 sold at 10:00, sugar opened at 6; both counted at 09:00.
class CountVariances : public testing::Test {
protected:
    // The order matters: the relay needs the table's endpoint and the till the relay's address,
    // and destruction runs the other way round.
    test::TestTable table;
    test::HttpRelay relay{table.endpoint()};
    test::InventoryTill till{relay.url(), table.name()};
    // Which ledger postings the table refuses.
    std::function<bool(const test::RecordedRequest&)> refusing;

    void SetUp() override
    {
        // The handler looks at refusing on each request, so a test can switch it at any moment.
        // Returning nullopt lets the request go on to the table, and requests other than
        // transactions are never refused here.
        relay.answerWith([this](const test::RecordedRequest& request) -> std::optional<test::HttpRelay::Answer> {
            if (refusing && isTransaction(request) && refusing(request))
                return refused();
            return std::nullopt;
        });
        // The items are put in the local store so that variances can name them and posting has a
        // record on which to switch tracking on.
        for (const char* id : {"flour", "sugar"})
            till.localItems().upsert("acc", StockItem{.id = id, .name = id, .baseUnit = BaseUnit::g});
        moved("opening#flour", "flour", StockMovementType::adjusted, 10, 8);
        moved("opening#sugar", "sugar", StockMovementType::adjusted, 6, 8);
    }
    void moved(const QString& id, const QString& itemId, StockMovementType type, double qty, int hour, int minute = 0)
    {
        // Hours are the shop's local time. Auckland is 13 hours ahead on this day, so 9 means
        // 20:00 UTC on the day before, which is kAt0900.
        const QDateTime at(QDate(2026, 3, 2), QTime(hour, minute), QTimeZone("Pacific/Auckland"));
        test::runTask(till.movements().record(
            StockMovement::create(id, "s1", itemId, type, qty, 0.5, StockMovementRef{"adjust", id, std::nullopt}, at),
            true));
    }
    CountSession countedAtNine(QList<std::pair<const char*, double>> found)
    {
        CountSession session = test::runTask(till.counts().start({}, std::nullopt));
        // The lines are added to the session in memory and not saved; compute() and post() work
        // from the session they are given.
        for (const auto& [itemId, qty] : found)
            session = session.withLine(counted(itemId, qty, kAt0900, "u1"));
        return session;
    }
    void sendAll()
    {
        // Lifts the refusal first, then moves the clock past the back-off of sends that were
        // refused, so that everything queued is due. Tests that want a movement to wait must set
        // refusing again afterwards.
        refusing = {};
        till.clock.advance(1min);
        till.sendAll();
    }
    QJsonObject stored(const QString& pk, const QString& sk)
    {
        const std::optional<QJsonObject> item = table.item(pk, sk);
        return item ? ddbToJson(*item) : QJsonObject();
    }
    double cloudOnHand(const QString& itemId) { return stored("ACCOUNT#acc", "STOCK#s1#" + itemId).value("onHand").toDouble(); }
    // Needs an existing summary row, since the result is dereferenced; the opening movements in
    // SetUp() create one for both items.
    double onHandHere(const QString& itemId) { return till.localSummaries().fetchOne("s1", itemId)->onHand; }
    int countUnder(const QString& prefix)
    {
        // Counts keys that begin with the prefix, so an id without its item part counts the
        // movements of a whole stocktake. The consistent read makes writes that have just landed
        // visible.
        return test::dynamoCall("Query",
                                {{"TableName", table.name()},
                                 {"KeyConditionExpression", "pk = :pk AND begins_with(sk, :sk)"},
                                 {"ExpressionAttributeValues", QJsonObject{{":pk", QJsonObject{{"S", "SITE#s1"}}},
                                                                           {":sk", QJsonObject{{"S", prefix}}}}},
                                 {"ConsistentRead", true}})
            .value("Count")
            .toInt();
    }
    int queuedMovements() { return queuedOf(till, StockMovementSyncRepository::kEntityType); }
};

TEST_F(CountVariances, EachLineIsComparedWhenCountedAndFinishingOrVoidingTwiceMovesStockOnce)
{
    // Sold at ten, an hour after the count that the test makes for nine o'clock.
    moved("ord#o1#flour", "flour", StockMovementType::sold, -3, 10);
    ASSERT_NO_FATAL_FAILURE(sendAll());
    till.clock.setNow(QDateTime(QDate(2026, 3, 2), QTime(11, 0), QTimeZone("Pacific/Auckland")));
    const CountSession session = countedAtNine({{"flour", 10}, {"sugar", 4}});

    const QList<CountVariance> variances = test::runTask(till.variances().compute(session));
    ASSERT_EQ(variances.size(), 2);
    // Flour stands at 10 - 3 = 7 now, but the 3 left after the count, so 10 were expected at nine
    // and 10 were found. Sugar was 6 and 4 were found: a difference of -2.
    EXPECT_EQ(variances[0].onHand, 7);
    EXPECT_EQ(variances[0].movedSince, -3);
    EXPECT_FALSE(variances[0].hasDifference()) << "the sale after the count is no shortage";
    EXPECT_FALSE(variances[0].flagged(20, 50));
    EXPECT_EQ(variances[1].difference(), -2);
    EXPECT_EQ(variances[1].unitCost, 0.5);
    EXPECT_EQ(variances[1].item->name, QStringLiteral("sugar"));

    refusing = [](const test::RecordedRequest&) { return true; };  // the count movement waits
    const CountSession posted = test::runTask(till.variances().post(session));
    EXPECT_EQ(posted.status, CountStatus::posted);
    EXPECT_TRUE(till.localItems().fetchOne("acc", "flour")->trackedAt("s1")) << "counted, so tracked";
    EXPECT_TRUE(till.localItems().fetchOne("acc", "sugar")->trackedAt("s1"));
    // One movement for two lines: flour has no difference, so nothing is posted for it, although
    // it is marked as tracked like sugar.
    EXPECT_EQ(queuedMovements(), 1);
    EXPECT_EQ(onHandHere("sugar"), 4);
    // The unposted copy is handed in again, as after a repeated tap. What prevents a second
    // movement is its id, made from the stocktake and the item, and not the session's status.
    test::runTask(till.variances().post(session));
    EXPECT_EQ(queuedMovements(), 1) << "a second post while the first waits queues nothing";
    ASSERT_NO_FATAL_FAILURE(sendAll());
    test::runTask(till.variances().post(session));
    EXPECT_EQ(queuedMovements(), 0) << "nor once it has landed";
    // An empty item id gives the common start of the stocktake's movement ids, so this counts its
    // movements for all items.
    EXPECT_EQ(countUnder("MOVEID#" + CountVarianceService::movementIdOf(session.id, "")), 1);
    EXPECT_EQ(cloudOnHand("sugar"), 4);
    EXPECT_EQ(cloudOnHand("flour"), 7);

    // Only sugar had a count movement, so one reversal is made, and it adds the 2 back: 4 + 2 = 6.
    // Flour keeps the sale and stays at 7.
    const VoidedCount voided = test::runTask(till.variances().voidCount(posted));
    EXPECT_EQ(voided.reversed, 1);
    EXPECT_EQ(voided.session.status, CountStatus::voided);
    EXPECT_TRUE(voided.session.voidedAt);
    EXPECT_EQ(onHandHere("sugar"), 6);
    ASSERT_NO_FATAL_FAILURE(sendAll());
    EXPECT_EQ(cloudOnHand("sugar"), 6);

    // A second void from the posted copy names the same reversal, which nothing takes twice.
    test::runTask(till.variances().voidCount(posted));
    ASSERT_NO_FATAL_FAILURE(sendAll());
    EXPECT_EQ(onHandHere("sugar"), 6);
    EXPECT_EQ(cloudOnHand("sugar"), 6);
    EXPECT_EQ(cloudOnHand("flour"), 7);

    struct Refusal {
        CountSession session;
        QString message;
    };
    // An already voided session, the copy from before posting, whose status is still open, and a
    // posted one without its finishing time. copyWith() takes a function for postedAt, so that
    // clearing the field differs from leaving it alone.
    for (const Refusal& refusal :
         {Refusal{voided.session, "Only a finished stocktake can be voided"},
          Refusal{session, "Only a finished stocktake can be voided"},
          Refusal{posted.copyWith({.postedAt = [] { return std::optional<QString>(); }}),
                  "That stocktake does not say when it was finished"}}) {
        try {
            test::runTask(till.variances().voidCount(refusal.session));
            ADD_FAILURE() << refusal.message.toStdString();
        } catch (const CountVoidException& refused) {
            EXPECT_EQ(refused.userMessage(), refusal.message);
        }
    }
}

TEST_F(CountVariances, VoidingWhileTheCountMovementsWaitReversesEachItemOnceFromTheQueueOrTheCloud)
{
    ASSERT_NO_FATAL_FAILURE(sendAll());
    const CountSession session = countedAtNine({{"flour", 8}, {"sugar", 5}});
    // Flour's count movement lands; sugar's waits in the queue.
    refusing = [&session](const test::RecordedRequest& request) {
        // The movement's id ends in the item id, so the body tells the two postings apart and just
        // sugar's is refused.
        return request.body.contains((session.id + "#sugar").toUtf8());
    };
    const CountSession posted = test::runTask(till.variances().post(session));
    // Waits until flour's movement is in the table, so that one movement is in the cloud and the
    // other in the queue when the void begins.
    ASSERT_TRUE(test::waitUntil([&] { return countUnder("MOVEID#" + session.id) == 1; }));
    EXPECT_EQ(onHandHere("flour"), 8);
    EXPECT_EQ(onHandHere("sugar"), 5);

    const VoidedCount voided = test::runTask(till.variances().voidCount(posted));
    // Looking only in the cloud would miss sugar, and looking only in the queue would miss flour;
    // either way the result would be 1.
    EXPECT_EQ(voided.reversed, 2);
    EXPECT_EQ(onHandHere("flour"), 10);
    EXPECT_EQ(onHandHere("sugar"), 6);
    ASSERT_NO_FATAL_FAILURE(sendAll());
    // Sugar's count movement and its reversal are both sent now: 6 - 1 + 1 = 6. Flour's reversal
    // turns its 8 back into 10.
    EXPECT_EQ(cloudOnHand("flour"), 10);
    EXPECT_EQ(cloudOnHand("sugar"), 6);
    EXPECT_EQ(countUnder("MOVEID#" + CountVarianceService::voidMovementIdOf(session.id, "")), 2);
}

TEST_F(CountVariances, ASaleStillQueuedBeforeTheCountIsNeitherADifferenceNorTakenOffTwice)
{
    // Sends the openings first, so the refusal set next holds back just the sale that follows.
    ASSERT_NO_FATAL_FAILURE(sendAll());
    refusing = [](const test::RecordedRequest&) { return true; };
    // Sold at half past eight, before the count, but unknown to the cloud, which still has 10.
    moved("ord#o2#flour", "flour", StockMovementType::sold, -3, 8, 30);
    const CountSession session = countedAtNine({{"flour", 7}});

    const QList<CountVariance> variances = test::runTask(till.variances().compute(session));
    // The device's figure includes the queued sale, 10 - 3 = 7, and matches the 7 counted.
    // Comparing with the cloud's 10 would report a shortage of 3.
    EXPECT_EQ(variances.value(0).onHand, 7);
    EXPECT_FALSE(variances.value(0).hasDifference());
    test::runTask(till.variances().post(session));
    EXPECT_EQ(queuedMovements(), 1) << "only the sale";
    ASSERT_NO_FATAL_FAILURE(sendAll());
    // The sale alone brings the cloud to 7. A count movement of -3 on top of it would have left 4.
    EXPECT_EQ(cloudOnHand("flour"), 7);
    EXPECT_EQ(onHandHere("flour"), 7);
}

}  // namespace
}  // namespace brelvo
