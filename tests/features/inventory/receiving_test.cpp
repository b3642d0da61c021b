/*
 * Posts supplier deliveries on a till, then reads two places: the till's local summaries and the
 * DynamoDB table that its change queue sends to. Remote rows are asserted only after sendAll,
 * while local stock is also checked before it. Three tests repeat a posting, from a stale copy,
 * after a run cut short, and after a lost answer, and expect each delivery line to count once.
 * This rests on purchase and line ids that stay the same from one attempt to the next. The last
 * test compares delivery costs with known ones and reads no remote row.
 */
#include "dynamo_table.h"
#include "http_relay.h"
#include "inventory_till.h"

#include "exceptions/duplicate_barcode.h"
#include "utils/dynamo_attributes.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// Deliveries of site s1 posted on a till whose change queue sends to DynamoDB Local.
class ReceivingDeliveries : public testing::Test {
protected:
    test::TestTable table;

    static StockItem item(const QString& id, BaseUnit unit = BaseUnit::g)
    {
        // The id doubles as the name, so an expected "flour" holds for either field.
        StockItem made;
        made.id = id;
        made.name = id;
        made.baseUnit = unit;
        return made;
    }
    // 12 cases of 6 kg of flour with a batch, and 5 kg of sugar.
    static Purchase withLines(Purchase purchase)
    {
        // The line is held in grams: 12 cases of 6000 g make 72000, and 6000 g at 0.002 make the
        // pack cost of 12. The last argument is the line id, which later appears in the movement
        // marker and the batch id.
        PurchaseLine cases = PurchaseLine::create("flour", 72000, 0.002, std::nullopt, 15, QStringLiteral("L1"));
        cases.packQty = 12;
        cases.packName = QStringLiteral("Case");
        cases.packCost = 12;
        cases.lot = StockLot{QStringLiteral("B7"), QStringLiteral("2026-06-30")};
        purchase.lines = {cases, PurchaseLine::create("sugar", 5000, 0.003, std::nullopt, 15, QStringLiteral("L2"))};
        return purchase;
    }
    int countUnder(const QString& pk, const QString& prefix)
    {
        // The strongly consistent read sees writes that were acknowledged just before. A reply
        // without a Count reads as 0, so an expected count of 2 fails on it.
        return test::dynamoCall("Query",
                                {{"TableName", table.name()},
                                 {"KeyConditionExpression", "pk = :pk AND begins_with(sk, :sk)"},
                                 {"ExpressionAttributeValues", QJsonObject{{":pk", QJsonObject{{"S", pk}}},
                                                                           {":sk", QJsonObject{{"S", prefix}}}}},
                                 {"ConsistentRead", true}})
            .value("Count")
            .toInt();
    }
    QJsonObject cloud(const QString& pk, const QString& sk)
    {
        const std::optional<QJsonObject> stored = table.item(pk, sk);
        // A missing row becomes an empty object, whose fields read as 0 or an empty string. A
        // stock row that was never written therefore shows as 0 on hand and fails the comparison
        // instead of crashing the test.
        return stored ? ddbToJson(*stored) : QJsonObject();
    }
    double cloudOnHand(const QString& itemId) { return cloud("ACCOUNT#acc", "STOCK#s1#" + itemId).value("onHand").toDouble(); }
};

TEST_F(ReceivingDeliveries, TwelveCasesPostedTwiceBookOneMovementPerLineOneBatchAndTheLearnedPack)
{
    test::InventoryTill till(table.endpoint(), table.name());
    test::runTask(till.items().save(item("flour")));
    test::runTask(till.items().save(item("sugar")));
    const Supplier supplier = test::runTask(till.suppliers().findOrCreate(QStringLiteral("Fresh Foods Ltd")));
    const Purchase started = test::runTask(till.purchases().start(supplier));
    // This copy keeps its state from before the posting, which is what makes the second post below
    // a stale one.
    const Purchase checked = test::runTask(till.purchases().save(withLines(started)));

    const Purchase received = test::runTask(till.receiving().post(checked));
    test::runTask(till.receiving().post(checked));  // a stale copy posted again
    EXPECT_EQ(received.status, PurchaseStatus::received);
    ASSERT_TRUE(received.receivedAt);
    test::runTask(till.purchases().save(received));
    EXPECT_EQ(test::runTask(till.receiving().post(received)), received) << "a received delivery posts nothing";
    ASSERT_NO_FATAL_FAILURE(till.sendAll());

    // The delivery has two lines, so two movements and two markers are right; a second booking by
    // the stale copy would make more movements.
    EXPECT_EQ(countUnder("SITE#s1", "STOCKMOVE#"), 2);
    EXPECT_EQ(countUnder("SITE#s1", "MOVEID#"), 2);
    EXPECT_EQ(cloudOnHand("flour"), 72000);
    EXPECT_EQ(cloudOnHand("sugar"), 5000);
    EXPECT_EQ(till.localSummaries().fetchOne("s1", "flour")->onHand, 72000);
    // The marker's key joins the purchase id and the line id, so posting the same line again leads
    // to the same key.
    const QJsonObject marker = cloud("SITE#s1", "MOVEID#" + checked.id + "#L1");
    EXPECT_EQ(marker.value("itemId").toString(), QStringLiteral("flour"));

    const StockItem flour = StockItemsRemoteRepository::fromDdb(*table.item("ACCOUNT#acc", "STOCKITEM#flour"));
    ASSERT_EQ(flour.packs.size(), 1);
    EXPECT_EQ(flour.packs[0].name, QStringLiteral("Case"));
    // The learned pack size is the line quantity over its pack count: 72000 / 12 = 6000 g.
    EXPECT_EQ(flour.packs[0].qtyBase, 6000);
    EXPECT_TRUE(flour.packs[0].defaultBuy);
    ASSERT_TRUE(flour.settingsFor("s1"));
    const QList<StockBatch> batches = flour.settingsFor("s1")->batches;
    // The two posts must leave a single batch, named by purchase and line id like the marker.
    ASSERT_EQ(batches.size(), 1);
    EXPECT_EQ(batches[0].id, checked.id + "#L1");
    EXPECT_EQ(batches[0].receiptId, checked.id);
    EXPECT_EQ(flour.supplierItemFor(supplier.id)->packName, QStringLiteral("Case"));
    EXPECT_NEAR(*flour.typedCost, 0.002, 1e-12);

    const QJsonObject delivery = cloud("SITE#s1", "PURCHASE#" + checked.id);
    EXPECT_EQ(delivery.value("status").toString(), QStringLiteral("received"));
    EXPECT_EQ(delivery.value("supplierId").toString(), supplier.id);
}

TEST_F(ReceivingDeliveries, ARepeatedPostOfLinesStoredWithoutIdsBooksEachLineOnce)
{
    test::InventoryTill till(table.endpoint(), table.name());
    StockItem sugar = item("sugar");
    sugar.barcodes = {QStringLiteral("9400001")};
    StockItem twin = item("beet");
    twin.barcodes = sugar.barcodes;  // found first: a clash the item save refuses
    // The items go straight into the local store, because saving them through the item repository
    // would refuse the shared barcode that this test needs.
    till.localItems().upsert("acc", item("flour"));
    till.localItems().upsert("acc", sugar);
    till.localItems().upsert("acc", twin);
    // As an earlier version stored it: lines without ids.
    QJsonObject stored = withLines(Purchase::start("s1", std::nullopt, std::nullopt, till.clock)).toJson();
    QJsonArray lines = stored.value("lines").toArray();
    // QJsonArray hands out copies, so each changed line is written back into the array, and the
    // array back into the purchase.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QJsonObject line = lines[i].toObject();
        line.remove("id");
        lines[i] = line;
    }
    stored.insert("lines", lines);
    const QString id = stored.value("id").toString();
    // Writing to the database directly keeps the lines without ids, as the purchase repository
    // never handles them on the way in.
    till.database->put(PurchasesLocalRepository::defaultStore, id, stored);

    const std::optional<Purchase> first = test::runTask(till.purchases().fetchOne(id));
    ASSERT_TRUE(first);
    // Flour comes first and is booked; the post then throws at sugar, whose barcode also belongs
    // to the beet item. The delivery is left half posted.
    EXPECT_THROW(test::runTask(till.receiving().post(*first)), DuplicateBarcode);
    EXPECT_EQ(till.localSummaries().fetchOne("s1", "flour")->onHand, 72000) << "the first line was posted";

    twin.barcodes.clear();
    till.localItems().upsert("acc", twin);
    // The delivery is read from the store again, and its lines must get the same ids as on the
    // first read. With new ids, flour's movement would look like another one and its stock would
    // come to 144000.
    const std::optional<Purchase> again = test::runTask(till.purchases().fetchOne(id));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->lines[0].id, first->lines[0].id);
    test::runTask(till.purchases().save(test::runTask(till.receiving().post(*again))));
    ASSERT_NO_FATAL_FAILURE(till.sendAll());

    EXPECT_EQ(countUnder("SITE#s1", "STOCKMOVE#"), 2);
    EXPECT_EQ(cloudOnHand("flour"), 72000);
    EXPECT_EQ(cloudOnHand("sugar"), 5000);
    EXPECT_EQ(till.localSummaries().fetchOne("s1", "flour")->onHand, 72000);
}

TEST_F(ReceivingDeliveries, APostOfflineShowsAtOnceAndReachesTheLedgerOnceWhenTheFirstAnswerIsLost)
{
    test::HttpRelay lossy(table.endpoint());
    int transactions = 0;
    lossy.answerWith([&transactions](const test::RecordedRequest& request) -> std::optional<test::HttpRelay::Answer> {
        // The counter rises only for transactions, since the target is tested first. The first one
        // sees 0 and gets the false page; later ones see 1 or more and are passed on with their
        // real answers.
        if (!request.header("X-Amz-Target").endsWith(".TransactWriteItems") || transactions++ > 0)
            return std::nullopt;
        // The posting lands; the till hears a hotspot's page instead of the answer.
        return test::HttpRelay::Answer{.status = 200, .body = "<html>Sign in</html>", .contentType = "text/html"};
    });
    test::InventoryTill till(lossy.url(), table.name());
    till.goOffline();
    till.localItems().upsert("acc", item("flour"));
    till.localItems().upsert("acc", item("sugar"));
    const Purchase started = test::runTask(till.purchases().start(std::nullopt));
    const Purchase received = test::runTask(till.receiving().post(withLines(started)));
    test::runTask(till.purchases().save(received));
    EXPECT_EQ(till.localSummaries().fetchOne("s1", "flour")->onHand, 72000);
    EXPECT_EQ(till.localSummaries().fetchOne("s1", "sugar")->onHand, 5000);
    EXPECT_EQ(test::runTask(till.purchases().fetchOne(started.id))->status, PurchaseStatus::received);
    // The local stock already shows the delivery although no transaction has gone through the
    // relay.
    EXPECT_EQ(transactions, 0);

    ASSERT_NO_FATAL_FAILURE(till.sendAll(std::chrono::seconds(30)));
    // With one transaction for each of the two movements, repeating the one whose answer was lost
    // makes at least three.
    EXPECT_GE(transactions, 3) << "the lost answer's posting was sent again";
    EXPECT_EQ(countUnder("SITE#s1", "STOCKMOVE#"), 2);
    EXPECT_EQ(countUnder("SITE#s1", "MOVEID#"), 2);
    EXPECT_EQ(cloudOnHand("flour"), 72000);
    EXPECT_EQ(cloudOnHand("sugar"), 5000);
    EXPECT_EQ(cloud("SITE#s1", "PURCHASE#" + started.id).value("status").toString(), QStringLiteral("received"));
}

TEST_F(ReceivingDeliveries, CostChangesListRisesFirstAndLeaveOutUnchangedOrUnknownCosts)
{
    test::InventoryTill till(table.endpoint(), table.name());
    StockItem flour = item("flour");
    flour.typedCost = 0.002;
    till.localItems().upsert("acc", flour);
    Purchase purchase = Purchase::start("s1", std::nullopt, std::nullopt, till.clock);
    // Prices include 15 % tax, hence the factor 1.15 below; it has to come off before costs are
    // compared.
    purchase.taxInclusive = true;
    // The line carries no earlier cost, so the item's typed cost serves: 0.0025 against 0.002 is a
    // rise of 0.25.
    PurchaseLine risen = PurchaseLine::create("flour", 10, 0.0025 * 1.15, std::nullopt, 15, QStringLiteral("a"));
    // Here the line's own earlier cost is used: 1.0 against 1.25 is -0.2. Milk is not in the local
    // store, so its id stands as its name.
    PurchaseLine fallen = PurchaseLine::create("milk", 10, 1.0 * 1.15, 1.25, 15, QStringLiteral("b"));
    PurchaseLine same = PurchaseLine::create("salt", 10, 0.5 * 1.15, 0.5, 15, QStringLiteral("c"));
    // Yeast has neither an earlier cost on the line nor a stored item, so there is nothing to
    // compare and it is left out.
    PurchaseLine unknown = PurchaseLine::create("yeast", 10, 1.15, std::nullopt, 15, QStringLiteral("d"));
    PurchaseLine tenUp = PurchaseLine::create("oil", 10, 1.1 * 1.15, 1.0, 15, QStringLiteral("e"));
    // The lines are given in another order than the expected one, so flour (+0.25), oil (+0.1),
    // milk (-0.2) can only come from sorting.
    purchase.lines = {fallen, same, unknown, tenUp, risen};
    const QList<CostChange> changes = test::runTask(till.receiving().costChanges(purchase));
    ASSERT_EQ(changes.size(), 3);
    EXPECT_EQ(changes[0].itemName, QStringLiteral("flour"));
    EXPECT_NEAR(*changes[0].fraction, 0.25, 1e-9);
    EXPECT_EQ(changes[1].itemId, QStringLiteral("oil"));
    EXPECT_EQ(changes[2].itemName, QStringLiteral("milk")) << "an item not found is named by its id";
    EXPECT_NEAR(*changes[2].fraction, -0.2, 1e-9);
}

}  // namespace
}  // namespace brelvo
