/*
 * Posts stock movements to the ledger, through a till's queue or straight through the repository,
 * and checks what lands in the table. A full post writes the movement, a marker under its id and a
 * change to the item's summary; for an order it also updates the order's running totals. The
 * marker is what lets a movement sent twice be recognised and counted once. Several tests put a
 * relay in front of the table that loses answers or blocks requests, so that resends can be
 * followed step by step. Two more cover the receipts kept in memory and the dashboard that reads
 * them.
 */
#include "dynamo_table.h"
#include "http_relay.h"
#include "inventory_till.h"

#include "features/inventory/data/stock_receipts_memory.h"
#include "features/inventory/services/stock/stock_providers.h"
#include "features/inventory/ui/inventory_dashboard_screen.h"
#include "utils/dynamo_attributes.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

using namespace std::chrono_literals;

// The ledger of site s1 on DynamoDB Local, posted through the change queue of one till.
class StockLedger : public testing::Test {
protected:
    test::TestTable table;

    // Movements made here share one moment: 09:30:05 in Auckland on 2 March is 20:30:05 UTC on 1
    // March, which is the time in their sort keys. Within that second the id is all that keeps the
    // keys apart.
    StockMovement moved(const QString& id, StockMovementType type, double qty, double cost = 1.5)
    {
        return StockMovement::create(id, "s1", "flour", type, qty, cost, StockMovementRef{"order", "o1", "0"},
                                     QDateTime(QDate(2026, 3, 2), QTime(9, 30, 5), QTimeZone("Pacific/Auckland")),
                                     {.userId = QStringLiteral("u1")});
    }
    // Gives the item as plain JSON, or nullopt when the key is absent.
    std::optional<QJsonObject> stored(const QString& pk, const QString& sk)
    {
        const std::optional<QJsonObject> item = table.item(pk, sk);
        return item ? std::optional<QJsonObject>(ddbToJson(*item)) : std::nullopt;
    }
    // A missing summary reads as an empty object, so its numbers come out as 0.
    QJsonObject summary() { return stored("ACCOUNT#acc", "STOCK#s1#flour").value_or(QJsonObject()); }
    // Counts by prefix, so "MOVEID#o1#flour" also counts longer ids such as "o1#flour#adj1". The
    // read is consistent, so a post that has just returned is included.
    int countUnder(const QString& prefix)
    {
        return test::dynamoCall("Query",
                                {{"TableName", table.name()},
                                 {"KeyConditionExpression", "pk = :pk AND begins_with(sk, :sk)"},
                                 {"ExpressionAttributeValues", QJsonObject{{":pk", QJsonObject{{"S", "SITE#s1"}}},
                                                                           {":sk", QJsonObject{{"S", prefix}}}}},
                                 {"ConsistentRead", true}})
            .value("Count")
            .toInt();
    }
};

TEST_F(StockLedger, AMovementRecordedTwiceAndDrainedIsPostedOnceAndMovesTheSummaryOnce)
{
    test::InventoryTill till(table.endpoint(), table.name());
    till.goOffline();
    const StockMovement sale = moved("ord#o1#flour", StockMovementType::sold, -2);
    test::runTask(till.movements().record(sale, true));
    test::runTask(till.movements().record(sale, true));  // the same cause, recorded again
    // Both recordings are queued, but the local summary moves once: it stands at -2, not -4.
    EXPECT_EQ(till.pending(), 2);
    EXPECT_EQ(till.localSummaries().fetchOne("s1", "flour")->onHand, -2);

    ASSERT_NO_FATAL_FAILURE(till.sendAll());
    // The second change finds the first one's marker and writes nothing more.
    EXPECT_EQ(countUnder("STOCKMOVE#"), 1);
    EXPECT_EQ(countUnder("MOVEID#"), 1);
    const QJsonObject cloud = summary();
    EXPECT_EQ(cloud.value("onHand").toDouble(), -2);
    // The quantity times the unit cost: -2 x 1.5 = -3.
    EXPECT_EQ(cloud.value("costValue").toDouble(), -3);
    EXPECT_EQ(cloud.value("lastSaleAt").toString(), sale.ts);
    EXPECT_EQ(cloud.value("lastMoveAt").toString(), sale.ts);
    // A sale sets the time of the last sale and of the last movement; the time of the last count
    // is left to counts.
    EXPECT_FALSE(cloud.contains("lastCountAt"));
    const QJsonObject marker = stored("SITE#s1", "MOVEID#ord#o1#flour").value_or(QJsonObject());
    EXPECT_EQ(marker.value("ts").toString(), sale.ts);
    EXPECT_EQ(marker.value("itemId").toString(), QStringLiteral("flour"));
    const QJsonObject movement = stored("SITE#s1", sale.sk()).value_or(QJsonObject());
    EXPECT_EQ(movement.value("qty").toDouble(), -2);
    EXPECT_EQ(movement.value("ref").toObject().value("kind").toString(), QStringLiteral("order"));
    // Draining the queue must not move the local summary again, as it already held the sale.
    EXPECT_EQ(till.localSummaries().fetchOne("s1", "flour")->onHand, -2);
}

TEST_F(StockLedger, APostWhoseAnswerIsLostIsSentAgainAndFoundPosted)
{
    test::HttpRelay lossy(table.endpoint());
    int transactions = 0;
    lossy.answerWith([&transactions](const test::RecordedRequest& request) -> std::optional<test::HttpRelay::Answer> {
        // The counter sits behind the ||, so it goes up for transactions alone. The first one gets
        // the false answer; later ones and all other requests pass through untouched.
        if (!request.header("X-Amz-Target").endsWith(".TransactWriteItems") || transactions++ > 0)
            return std::nullopt;
        // The commit lands; what comes back is a hotspot's page, so the till hears nothing.
        return test::HttpRelay::Answer{.status = 200,
                                       .body = "<html>Sign in to the Wi-Fi</html>",
                                       .contentType = "text/html"};
    });
    test::InventoryTill till(lossy.url(), table.name());
    const StockMovement delivery = moved("rcv#r1#flour", StockMovementType::received, 5000, 0.002);
    test::runTask(till.movements().record(delivery, true));
    // The error on the queued change shows that the till took the post for failed, although the
    // table already holds it.
    ASSERT_TRUE(test::waitUntil([&] { return till.log->getPending().value(0).lastError.has_value(); }));
    EXPECT_EQ(transactions, 1);

    ASSERT_NO_FATAL_FAILURE(till.sendAll());
    // Exactly one resend. It finds the marker, so the counts and sums below stay those of a single
    // delivery.
    EXPECT_EQ(transactions, 2);
    EXPECT_EQ(countUnder("STOCKMOVE#"), 1);
    EXPECT_EQ(countUnder("MOVEID#"), 1);
    const QJsonObject cloud = summary();
    EXPECT_EQ(cloud.value("onHand").toDouble(), 5000);
    // 5000 x 0.002 = 10. Posting the delivery twice would give 20.
    EXPECT_DOUBLE_EQ(cloud.value("costValue").toDouble(), 10);
    EXPECT_FALSE(cloud.contains("lastSaleAt") || cloud.contains("lastCountAt"));
}

// One delivery's post lands and its answer is lost; another's is refused before it lands. A
// refresh of the mirror between them and their resends counts each once.
TEST_F(StockLedger, AMovementWhoseAnswerWasLostCountsOnceInTheMirrorAcrossARefresh)
{
    test::HttpRelay lossy(table.endpoint());
    // landedLost marks that the first delivery has had its one pass through to the table. While
    // refusing is true, other transactions are answered without reaching it.
    bool landedLost = false;
    bool refusing = true;
    lossy.answerWith([&](const test::RecordedRequest& request) -> std::optional<test::HttpRelay::Answer> {
        const test::HttpRelay::Answer hotspot{.status = 200,
                                              .body = "<html>Sign in to the Wi-Fi</html>",
                                              .contentType = "text/html"};
        if (!request.header("X-Amz-Target").endsWith(".TransactWriteItems"))
            return std::nullopt;
        // std::exchange sets the flag and returns its old value, so this branch is taken once: the
        // post is forwarded and its answer is replaced. A resend of the same delivery falls
        // through to the refusal.
        if (request.body.contains("rcv#r1#flour") && !std::exchange(landedLost, true))
            return hotspot;
        if (!refusing)
            return std::nullopt;
        test::HttpRelay::Answer refused = hotspot;
        // The same page as before, but sent back without forwarding the request, so nothing lands.
        refused.forwardFirst = false;
        return refused;
    });
    test::InventoryTill till(lossy.url(), table.name());
    test::runTask(till.movements().record(moved("rcv#r1#flour", StockMovementType::received, 5000, 0.002), true));
    ASSERT_TRUE(test::waitUntil([&] { return till.log->getPending().value(0).lastError.has_value(); }));
    test::runTask(till.movements().record(moved("rcv#r2#flour", StockMovementType::received, 100, 0.002), true));
    // The failure reads as a network gone quiet: the queue is woken, as the connection's return wakes it.
    ASSERT_TRUE(test::waitUntil([&] {
        till.coordinator().wake();
        // Looks the second delivery up by its id, because the first one is still in the queue
        // ahead of it.
        for (const SyncEvent& event : till.log->getPending())
            if (event.data.value("movement").toObject().value("id") == "rcv#r2#flour")
                return event.lastError.has_value();
        return false;
    }));
    const auto onHand = [&] { return till.localSummaries().fetchOne("s1", "flour")->onHand; };
    // The local summary counts both deliveries, 5000 + 100, whatever became of their posts.
    EXPECT_EQ(onHand(), 5100);

    // The cloud's 5000 already includes the first delivery, which is also still queued. Adding the
    // whole queue to it would give 10100; the refresh has to add just the 100 that has not landed.
    test::runTask(till.summaries().refresh());
    EXPECT_EQ(summary().value("onHand").toDouble(), 5000);
    EXPECT_EQ(till.pending(), 2);
    EXPECT_EQ(onHand(), 5100) << "the landed one is the cloud's, the other still the queue's";
    refusing = false;
    // The first delivery is found posted and the second one lands, so the cloud catches up with
    // the 5100 the till was already showing.
    ASSERT_NO_FATAL_FAILURE(till.sendAll());
    EXPECT_EQ(onHand(), 5100);
    test::runTask(till.summaries().refresh());
    EXPECT_EQ(onHand(), 5100);
    EXPECT_EQ(summary().value("onHand").toDouble(), 5100);
}

TEST_F(StockLedger, PostingWritesWhatEachMovementKindSetsAndTheOrdersLatestTotals)
{
    test::InventoryTill till(table.endpoint(), table.name());
    // Calls the repository directly, without the queue, so each outcome can be checked as it is
    // returned.
    StockLedgerRepository& ledger = till.container->read(stockLedgerRepositoryProvider);
    const StockMovement count = moved("cnt#c1#flour", StockMovementType::counted, 100, 0);
    // With no account given, the summary still lands under "acc". The last argument says whether
    // the summary is written at all.
    EXPECT_EQ(test::runTask(ledger.post(count, std::nullopt, std::nullopt, true)), PostOutcome::posted);
    EXPECT_EQ(test::runTask(ledger.post(count, std::nullopt, std::nullopt, true)), PostOutcome::alreadyPosted);
    EXPECT_EQ(summary().value("onHand").toDouble(), 100);
    EXPECT_EQ(summary().value("lastCountAt").toString(), count.ts);

    // Two ids in the same second both post; without the summary only the two puts are written.
    const StockMovement other = moved("adj#x", StockMovementType::adjusted, 1);
    EXPECT_EQ(test::runTask(ledger.post(other, QStringLiteral("acc"), std::nullopt, false)), PostOutcome::posted);
    // The adjustment of 1 was posted with the summary switched off, so the 100 stays.
    EXPECT_EQ(summary().value("onHand").toDouble(), 100);
    EXPECT_EQ(countUnder("STOCKMOVE#20260301203005#"), 2);
    // 900 ms past the second in which both movements were stamped. They are still found with this
    // as both ends of the window, so its bounds work in whole seconds.
    const QDateTime second(QDate(2026, 3, 2), QTime(9, 30, 5, 900), QTimeZone("Pacific/Auckland"));
    const QList<StockMovement> window = test::runTask(ledger.fetchWindow("s1", second, second));
    ASSERT_EQ(window.size(), 2);
    // With equal times the id decides the order, and "adj#x" sorts before "cnt#c1#flour".
    EXPECT_EQ(window[0].movementId, QStringLiteral("adj#x"));
    EXPECT_EQ(window[1], count);
    EXPECT_TRUE(test::runTask(ledger.fetchWindow("s1", second.addSecs(1), second.addSecs(60))).isEmpty());

    // The order's record is set to the latest total, not added to.
    EXPECT_TRUE(test::runTask(ledger.fetchOrderStock("s1", "o1")).isEmpty());
    // Starts the order's record at quantity 2 and count 1, so that setting and adding give
    // different results below.
    test::dynamoCall(
        "PutItem",
        {{"TableName", table.name()},
         {"Item", jsonToDdb(QJsonObject{
                      {"pk", "SITE#s1"}, {"sk", "ORDSTOCK#o1"}, {"orderId", "o1"}, {"q#flour", 2}, {"n#flour", 1}})}});
    // The order's total is now 3 after its second posting. Adding to the record would give 5 and 3
    // where 3 and 2 are expected.
    const OrderStockPost orderPost{"s1", "o1", "flour", 3, 2};
    EXPECT_EQ(test::runTask(
                  ledger.post(moved("ord#o1#flour#2", StockMovementType::sold, -1), std::nullopt, orderPost, true)),
              PostOutcome::posted);
    const OrderStockState state = test::runTask(ledger.fetchOrderStock("s1", "o1"));
    EXPECT_EQ(state.qty.value("flour"), 3);
    EXPECT_EQ(state.count.value("flour"), 2);
    // The count's 100 less the 1 sold; the adjustment posted without the summary is not part of
    // it.
    EXPECT_EQ(summary().value("onHand").toDouble(), 99);
}

// An order's first posting fails on its way out; the change that follows it lands; then the
// first is sent again.
TEST_F(StockLedger, AnEarlierPostingRetriedAfterALaterOneLandedLeavesTheOrderRecordAtTheLaterCount)
{
    test::HttpRelay lossy(table.endpoint());
    bool refusing = true;
    lossy.answerWith([&refusing](const test::RecordedRequest& request) -> std::optional<test::HttpRelay::Answer> {
        // The closing quote in the pattern matters: without it the later id "o1#flour#adj1" would
        // match too and be held back as well.
        if (!refusing || !request.header("X-Amz-Target").endsWith(".TransactWriteItems")
            || !request.body.contains("MOVEID#o1#flour\""))
            return std::nullopt;
        return test::HttpRelay::Answer{.status = 200,
                                       .body = "<html>Sign in to the Wi-Fi</html>",
                                       .contentType = "text/html",
                                       .forwardFirst = false};
    });
    test::InventoryTill till(lossy.url(), table.name());
    test::runTask(till.movements().record(moved("o1#flour", StockMovementType::sold, -2), true,
                                          OrderStockPost{"s1", "o1", "flour", 2, 1}));
    ASSERT_TRUE(test::waitUntil([&] { return till.log->getPending().value(0).lastError.has_value(); }));
    // Carries the total after both changes, 2 + 1 = 3, and a count one higher than that of the
    // first posting.
    test::runTask(till.movements().record(moved("o1#flour#adj1", StockMovementType::sold, -1), true,
                                          OrderStockPost{"s1", "o1", "flour", 3, 2}));
    // Wakes the queue until one change is left. That is the blocked first posting, so the later
    // one has overtaken it.
    ASSERT_TRUE(test::waitUntil([&] {
        till.coordinator().wake();
        return till.pending() == 1;
    }));
    EXPECT_EQ(test::runTask(till.container->read(stockLedgerRepositoryProvider).fetchOrderStock("s1", "o1"))
                  .count.value("flour"),
              2);

    refusing = false;
    ASSERT_NO_FATAL_FAILURE(till.sendAll());
    const OrderStockState state =
        test::runTask(till.container->read(stockLedgerRepositoryProvider).fetchOrderStock("s1", "o1"));
    // The retried posting carries total 2 at count 1. The record is already at count 2, so the
    // older totals are not written over it.
    EXPECT_EQ(state.qty.value("flour"), 3);
    EXPECT_EQ(state.count.value("flour"), 2);
    EXPECT_EQ(countUnder("MOVEID#o1#flour"), 2) << "the late posting keeps its movement";
    // Both sales reach the summary, -2 - 1 = -3. Being late holds back the order totals, not the
    // stock change.
    EXPECT_EQ(summary().value("onHand").toDouble(), -3);
}

// Two tills that both took the order from the same count post the same id for different
// changes: the second lands under an id of its own and adds to the order's record.
TEST_F(StockLedger, ASalesIdTakenByAnotherTillsDifferentPostingIsPostedUnderItsOwn)
{
    test::InventoryTill till(table.endpoint(), table.name());
    StockLedgerRepository& ledger = till.container->read(stockLedgerRepositoryProvider);
    const StockMovement first = moved("o1#flour#adj1", StockMovementType::sold, -1);
    EXPECT_EQ(test::runTask(ledger.post(first, std::nullopt, OrderStockPost{"s1", "o1", "flour", 3, 2}, true)),
              PostOutcome::posted);
    // The same id and the same count as the first posting, but 2 returned in place of 1 sold, and
    // a later time.
    StockMovement other =
        StockMovement::create("o1#flour#adj1", "s1", "flour", StockMovementType::returned, 2, 1.5,
                              StockMovementRef{"order", "o1", "0"},
                              QDateTime(QDate(2026, 3, 2), QTime(9, 31, 7), QTimeZone("Pacific/Auckland")));
    EXPECT_EQ(test::runTask(ledger.post(other, std::nullopt, OrderStockPost{"s1", "o1", "flour", 0, 2}, true)),
              PostOutcome::posted);
    // Sent again, it finds itself.
    EXPECT_EQ(test::runTask(ledger.post(other, std::nullopt, OrderStockPost{"s1", "o1", "flour", 0, 2}, true)),
              PostOutcome::alreadyPosted);
    // The same movement again is the same posting, whoever sends it.
    EXPECT_EQ(test::runTask(ledger.post(first, std::nullopt, OrderStockPost{"s1", "o1", "flour", 3, 2}, true)),
              PostOutcome::alreadyPosted);
    // The id it landed under is worked out from the movement itself, which is how a resend can
    // find its own marker.
    EXPECT_TRUE(stored("SITE#s1", "MOVEID#" + StockLedgerRepository::takenIdOf(other)));
    // That id starts with the original one, so the prefix finds both markers.
    EXPECT_EQ(countUnder("MOVEID#o1#flour#adj1"), 2);
    const OrderStockState state = test::runTask(ledger.fetchOrderStock("s1", "o1"));
    // The record stood at 3, and 2 came back, which leaves 1; the count goes from 2 to 3. The
    // total of 0 sent with the posting is not used, because it was worked out without the other
    // till's change.
    EXPECT_EQ(state.qty.value("flour"), 1);
    EXPECT_EQ(state.count.value("flour"), 3);
    // -1 sold and +2 returned.
    EXPECT_EQ(summary().value("onHand").toDouble(), 1);
    // Any other kind keeps the first to land: a count or a receipt means its cause, not a change.
    const StockMovement counted = moved("cnt#c1#flour", StockMovementType::counted, 4, 0);
    EXPECT_EQ(test::runTask(ledger.post(counted, std::nullopt, std::nullopt, true)), PostOutcome::posted);
    StockMovement recount = counted;
    // A different quantity under an id that is already taken: the first count stands and the 6 is
    // not posted.
    recount.qtyBase = 6;
    EXPECT_EQ(test::runTask(ledger.post(recount, std::nullopt, std::nullopt, true)), PostOutcome::alreadyPosted);
}

TEST_F(StockLedger, TheReceiptsInMemoryReadOnlyWhatIsNewerGoBackOnlyAsFarAsNeededAndFollowPostsAndRefreshes)
{
    test::InventoryTill till(table.endpoint(), table.name());
    const QDateTime now(QDate(2026, 3, 2), QTime(9, 30, 5), QTimeZone::utc());
    const QDateTime from = now.addDays(-60);
    const auto put = [&](const QString& id, StockMovementType type, const QDateTime& at) {
        // As another till posted it: straight into the table.
        const StockMovement movement = StockMovement::create(id, "s1", "flour", type, 5, 1.5, std::nullopt, at);
        QJsonObject item = movement.toJson();
        item.insert("pk", "SITE#s1");
        item.insert("sk", movement.sk());
        test::dynamoCall("PutItem", {{"TableName", table.name()}, {"Item", jsonToDdb(item)}});
    };
    // One second before the window, then exactly on its start. The second is expected in the
    // results, and so is the one stamped at its end.
    put("before", StockMovementType::received, from.addSecs(-1));
    put("first", StockMovementType::received, from);
    put("month", StockMovementType::received, from.addDays(30).addSecs(-1));  // either side of a month's slice
    put("month2", StockMovementType::received, from.addDays(30));
    // Stamped at the same moment as a receipt, so the type alone keeps it out.
    put("sale", StockMovementType::sold, now.addDays(-1));
    put("week", StockMovementType::received, now.addDays(-1));
    put("last", StockMovementType::received, now);
    const auto ids = [](const QList<StockMovement>& movements) {
        QStringList out;
        for (const StockMovement& movement : movements)
            out.append(movement.movementId);
        return out;
    };
    // The memory asks this function whether the receipts it has so far are enough; the two
    // versions answer no and yes regardless of what they are given.
    const auto never = [](const QList<StockMovement>&) { return false; };
    const auto always = [](const QList<StockMovement>&) { return true; };
    StockReceiptsMemory& memory = till.container->read(stockReceiptsMemoryProvider);

    // The whole window: the ledger's own receipts, in its order.
    QList<StockMovement> whole = test::runTask(till.container->read(stockLedgerRepositoryProvider).fetchWindow("s1", from, now));
    // fetchWindow returns movements of other kinds too, so the sale is removed before comparing.
    whole.removeIf([](const StockMovement& movement) { return movement.type != StockMovementType::received; });
    EXPECT_EQ(ids(test::runTask(memory.receipts("s1", from, now, never))), ids(whole));
    EXPECT_EQ(ids(whole), QStringList({"first", "month", "month2", "week", "last"}));

    // A caller settled by the newest week reads no further; one that is not reads the rest.
    memory.forget("s1");
    EXPECT_EQ(ids(test::runTask(memory.receipts("s1", from, now, always))), QStringList({"week", "last"}));
    // Continues from what the early stop left behind; the joined result has to equal the full
    // read, with nothing missing or repeated.
    EXPECT_EQ(ids(test::runTask(memory.receipts("s1", from, now, never))), ids(whole));

    // Later reads fetch what is newer than the last; a receipt stamped further back that another
    // till sends late stays unseen until a refresh forgets the site, while this till's own posts
    // are kept at once.
    put("newer", StockMovementType::received, now.addSecs(1800));
    // Two days back falls in a stretch already read, so the next read does not look there, while
    // "newer" lies past the last read and is found.
    put("late", StockMovementType::received, now.addDays(-2));
    const QDateTime later = now.addSecs(3600);
    EXPECT_EQ(ids(test::runTask(memory.receipts("s1", from, later, never))),
              QStringList({"first", "month", "month2", "week", "last", "newer"}));
    // Three days back, also in the stretch already read. It shows up because it is posted through
    // this till's own repository, and it takes its place by time and not at the end.
    const StockMovement own = StockMovement::create("rcv#own", "s1", "flour", StockMovementType::received, 5, 1.5,
                                                    std::nullopt, now.addDays(-3));
    EXPECT_EQ(test::runTask(till.container->read(stockLedgerRepositoryProvider).post(own, std::nullopt, std::nullopt, true)),
              PostOutcome::posted);
    EXPECT_EQ(ids(test::runTask(memory.receipts("s1", from, later, never))),
              QStringList({"first", "month", "month2", "rcv#own", "week", "last", "newer"}));
    // Forgetting the site makes the next read start afresh from the table, which is when "late"
    // appears.
    memory.forget("s1");
    EXPECT_EQ(ids(test::runTask(memory.receipts("s1", from, later, never))),
              QStringList({"first", "month", "month2", "rcv#own", "late", "week", "last", "newer"}));
    // A window that moved on leaves the older receipts out.
    EXPECT_EQ(ids(test::runTask(memory.receipts("s1", from.addDays(30), later, never))),
              QStringList({"month2", "rcv#own", "late", "week", "last", "newer"}));
}

TEST_F(StockLedger, TheHomesOldestReceiptsComeFromTheMemoryAndAgainFromTheCloudAfterARefresh)
{
    const QDateTime morning(QDate(2026, 3, 2), QTime(9, 30), QTimeZone("Pacific/Auckland"));
    test::InventoryTill till(
        table.endpoint(), table.name(), QStringLiteral("s1"), QStringLiteral("u1"),
        [](DocumentDatabase&, const Clock&, std::vector<Override>& bindings) {
            // The item and summary lists are supplied here, so the receipts are what the home has
            // to read from the ledger. Five units are on hand, as many as one delivery brings.
            bindings.push_back(stockItemsListFutureProvider.overrideWith([](Ref&) -> QCoro::Task<QList<StockItem>> {
                co_return QList<StockItem>{StockItem{.id = "milk", .name = "Milk", .shelfLifeDays = 10}};
            }));
            bindings.push_back(stockSummariesListFutureProvider.overrideWith([](Ref&) -> QCoro::Task<QList<StockSummary>> {
                co_return QList<StockSummary>{StockSummary{.siteId = "s1", .itemId = "milk", .onHand = 5}};
            }));
        });
    till.clock.setNow(morning);
    // Writes straight into the table, so the till's memory is not told of the receipt.
    const auto put = [&](const QString& id, const QDateTime& at) {
        const StockMovement movement = StockMovement::create(id, "s1", "milk", StockMovementType::received, 5, 1, std::nullopt, at);
        QJsonObject item = movement.toJson();
        item.insert("pk", "SITE#s1");
        item.insert("sk", movement.sk());
        test::dynamoCall("PutItem", {{"TableName", table.name()}, {"Item", jsonToDdb(item)}});
    };
    put("r1", morning.addDays(-3));
    QWidget root;
    root.resize(900, 900);
    root.show();
    // Builds a new home on each call and destroys it on return, while the memory lives on in the
    // till's container. It uses EXPECT since an ASSERT cannot be used in a lambda that returns a
    // value.
    const auto oldestOnAHome = [&] {
        InventoryDashboardScreen home(*till.container, {}, &root);
        home.resize(root.size());
        home.show();
        EXPECT_TRUE(test::waitUntil([&] { return home.oldestReceipts().contains("milk"); }));
        return home.oldestReceipts().value("milk");
    };
    EXPECT_EQ(oldestOnAHome(), morning.addDays(-3).toUTC());

    // Another till's receipt, sent late with an earlier stamp: the next home keeps what the
    // memory holds; a refresh reads the cloud again.
    put("r2", morning.addDays(-1));
    // A new home alone does not read the stretch again, so the answer is still three days back.
    EXPECT_EQ(oldestOnAHome(), morning.addDays(-3).toUTC());
    InventoryDashboardScreen home(*till.container, {}, &root);
    home.show();
    ASSERT_TRUE(test::waitUntil([&] { return home.oldestReceipts().contains("milk"); }));
    home.refresh();
    // The newer delivery of 5 accounts for all 5 on hand, so the oldest receipt moves up to one
    // day back. The wait is for the value, because the key was already there with the old one.
    ASSERT_TRUE(test::waitUntil([&] { return home.oldestReceipts().value("milk") == morning.addDays(-1).toUTC(); }));
}

TEST_F(StockLedger, StockMovementsAreCreateOnlyAndAPostedOrderReadsNumbersOnly)
{
    test::InventoryTill till(table.endpoint(), table.name());
    // Runs once for an update and once for a delete; both have to be refused with the same
    // message.
    for (const bool update : {true, false}) {
        try {
            update ? till.movements().applyUpdate({}) : till.movements().applyDelete({});
            // Reached when nothing was thrown, so a call that is quietly accepted fails the test.
            ADD_FAILURE() << "not refused";
        } catch (const AppException& refused) {
            EXPECT_EQ(refused.userMessage(), QStringLiteral("Stock movements are create-only"));
        }
    }
    // Written with raw attribute types so that the quantity can be text where a number belongs.
    test::dynamoCall("PutItem", {{"TableName", table.name()},
                                 {"Item", QJsonObject{{"pk", QJsonObject{{"S", "SITE#s1"}}},
                                                      {"sk", QJsonObject{{"S", "ORDSTOCK#o2"}}},
                                                      {"q#milk", QJsonObject{{"S", "lots"}}},
                                                      {"n#milk", QJsonObject{{"N", "4"}}}}}});
    const OrderStockState state =
        test::runTask(till.container->read(stockLedgerRepositoryProvider).fetchOrderStock("s1", "o2"));
    // The fallback of -1 shows that the item is present with 0 and not missing. Its count is still
    // read, so one bad value does not spoil the rest of the record.
    EXPECT_EQ(state.qty.value("milk", -1), 0);
    EXPECT_EQ(state.count.value("milk"), 4);
}

}  // namespace
}  // namespace brelvo
