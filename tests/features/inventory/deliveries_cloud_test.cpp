/*
 * Runs the delivery services of one or two tills against a table and checks what discarding,
 * listing and requeueing leave behind in the cloud, in the local store and in the change queue. A
 * save goes to the local store and the queue, and sendAll then pushes the queue to the table.
 * Going offline and restoring the relay lets one till's copy fall behind the cloud's or holds its
 * edits back in the queue.
 */
#include "dynamo_table.h"
#include "inventory_till.h"

#include "utils/dynamo_attributes.h"

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// Deliveries of site s1 on tills whose change queues send to one table of DynamoDB Local.
class DeliveriesInTheCloud : public testing::Test {
protected:
    test::TestTable table;

    QString cloudStatus(const QString& id)
    {
        // An empty result means that the row is missing or has no status; the tests use it to tell
        // that a delivery is gone.
        const std::optional<QJsonObject> stored = table.item("SITE#s1", "PURCHASE#" + id);
        return stored ? ddbToJson(*stored).value("status").toString() : QString();
    }
    static Purchase withALine(Purchase purchase)
    {
        purchase.lines = {PurchaseLine::create("flour", 1000, 0.002, std::nullopt, 15, QStringLiteral("L1"))};
        return purchase;
    }
    static QStringList idsOf(const QList<Purchase>& purchases)
    {
        QStringList ids;
        for (const Purchase& purchase : purchases)
            ids.append(purchase.id);
        return ids;
    }
};

TEST_F(DeliveriesInTheCloud, AStaleReceivingCopyCannotDiscardADeliveryAnotherTillPosted)
{
    test::InventoryTill a(table.endpoint(), table.name(), "s1", "u1");
    test::InventoryTill b(table.endpoint(), table.name(), "s1", "u2");
    a.localItems().upsert("acc", StockItem{.id = "flour", .name = "Flour", .baseUnit = BaseUnit::g});
    const Purchase started = test::runTask(a.purchases().save(withALine(test::runTask(a.purchases().start({})))));
    ASSERT_NO_FATAL_FAILURE(a.sendAll());

    // Till B reads it while it is still being received and edits it offline.
    const std::optional<Purchase> stale = test::runTask(b.purchases().fetchOne(started.id));
    ASSERT_TRUE(stale);
    // put stores the copy without queueing it; the offline save that follows queues the one change
    // counted below.
    b.localPurchases().put(*stale);
    b.goOffline();
    test::runTask(b.purchases().save(stale->copyWith({.note = [] { return std::optional<QString>("short one"); }})));
    ASSERT_EQ(b.pending(), 1);

    test::runTask(a.purchases().save(test::runTask(a.receiving().post(started))));
    ASSERT_NO_FATAL_FAILURE(a.sendAll());
    ASSERT_EQ(cloudStatus(started.id), QStringLiteral("received"));

    b.relay.restore();
    // The copy in hand still says receiving, so the refusal has to come from the cloud's row. The
    // catch, in place of EXPECT_THROW, lets the message for the user be checked.
    try {
        test::runTask(b.purchases().discard(*stale));
        ADD_FAILURE() << "discarded";
    } catch (const PurchaseDiscardException& refused) {
        EXPECT_EQ(refused.userMessage(), QStringLiteral("A saved delivery cannot be discarded"));
    }
    EXPECT_EQ(cloudStatus(started.id), QStringLiteral("received"));
    EXPECT_EQ(b.pending(), 0) << "the stale copy's change would overwrite the posted delivery";
    EXPECT_EQ(b.localPurchases().fetchOne(started.id)->status, PurchaseStatus::received);
    // With the queue emptied and the local copy replaced by the posted one, a further send must
    // leave the cloud as it is.
    ASSERT_NO_FATAL_FAILURE(b.sendAll());
    EXPECT_EQ(cloudStatus(started.id), QStringLiteral("received"));
}

TEST_F(DeliveriesInTheCloud, DiscardingNeedsTheCloudAndRemovesTheDeliveryWithItsQueuedChanges)
{
    test::InventoryTill till(table.endpoint(), table.name());
    const Purchase started = test::runTask(till.purchases().start({}));
    ASSERT_NO_FATAL_FAILURE(till.sendAll());
    // Just this copy is marked received, while the table still holds the delivery as receiving:
    // the status of the purchase passed in is enough for a refusal.
    Purchase received = started;
    received.status = PurchaseStatus::received;
    EXPECT_THROW(test::runTask(till.purchases().discard(received)), PurchaseDiscardException);

    till.goOffline();
    test::runTask(till.purchases().save(withALine(started)));
    // Without a connection the discard fails before it removes anything, so the local row and its
    // queued edit both survive.
    EXPECT_ANY_THROW(test::runTask(till.purchases().discard(started)));
    EXPECT_TRUE(till.localPurchases().fetchOne(started.id));
    EXPECT_EQ(till.pending(), 1);

    till.relay.restore();
    test::runTask(till.purchases().discard(started));
    EXPECT_FALSE(till.localPurchases().fetchOne(started.id));
    // The queued edit has to go with the delivery, or the next send would write it back to the
    // table.
    EXPECT_EQ(till.pending(), 0);
    EXPECT_EQ(cloudStatus(started.id), QString());
}

TEST_F(DeliveriesInTheCloud, ListsLayTheDevicesQueuedCopiesOverTheCloudsAndStartTakesTheSuppliersBasis)
{
    test::InventoryTill a(table.endpoint(), table.name(), "s1", "u1");
    test::InventoryTill b(table.endpoint(), table.name(), "s1", "u2");
    const Supplier fresh = test::runTask(a.suppliers().findOrCreate(QStringLiteral("Fresh Foods Ltd")));
    Purchase earlier = test::runTask(a.purchases().start(fresh));
    earlier.taxInclusive = true;
    earlier = earlier.copyWith({.status = PurchaseStatus::received,
                                .receivedAt = [] { return std::optional<QString>("2026-03-01T20:00:00.000Z"); }});
    test::runTask(a.purchases().save(earlier));
    // Five seconds keep the two start times apart, which fixes the newest-first order expected
    // from recent.
    a.clock.advance(std::chrono::seconds(5));
    const Purchase other = test::runTask(a.purchases().start({}));
    ASSERT_NO_FATAL_FAILURE(a.sendAll());

    // The supplier's last received delivery gives the basis; a delivery without one, the site's.
    a.goOffline();
    a.clock.advance(std::chrono::seconds(5));
    // The delivery started here stays in A's queue, so B sees two deliveries and not three.
    EXPECT_TRUE(test::runTask(a.purchases().start(fresh)).taxInclusive);
    EXPECT_FALSE(other.taxInclusive);

    // B has only the cloud's; once it edits one offline, its own copy shows.
    b.goOffline();
    EXPECT_TRUE(test::runTask(b.purchases().recent()).isEmpty());
    b.relay.restore();
    const QList<Purchase> seen = test::runTask(b.purchases().recent());
    EXPECT_EQ(idsOf(seen), (QStringList{other.id, earlier.id}));
    EXPECT_EQ(idsOf(test::runTask(b.purchases().since(b.clock.now().addDays(-1)))), idsOf(seen));
    EXPECT_TRUE(test::runTask(b.purchases().open()).isEmpty()) << "open lists the device's own";
    b.localPurchases().put(other);
    b.goOffline();
    test::runTask(b.purchases().save(other.copyWith({.note = [] { return std::optional<QString>("edited"); }})));
    b.relay.restore();
    const QList<Purchase> merged = test::runTask(b.purchases().recent());
    // Still two: copies are matched by id, and the device's own replaces the cloud's instead of
    // standing beside it.
    ASSERT_EQ(merged.size(), 2);
    EXPECT_EQ(merged[0].note, QStringLiteral("edited"));
    EXPECT_EQ(idsOf(test::runTask(b.purchases().open())), QStringList{other.id});
    // A local delivery started before the window still comes back.
    EXPECT_EQ(idsOf(test::runTask(b.purchases().since(b.clock.now().addDays(1)))), QStringList{other.id});
}

TEST_F(DeliveriesInTheCloud, LeftoversAnEarlierVersionMarkedUnsentAreQueuedAgain)
{
    test::InventoryTill till(table.endpoint(), table.name());
    Purchase left = Purchase::start("s1", std::nullopt, std::nullopt, till.clock);
    QJsonObject marked = left.toJson();
    // The mark is added to the stored JSON by hand. The second record belongs to s2 and has no
    // mark, so it stays out of the count of one.
    marked.insert("pendingRemote", true);
    till.database->put(PurchasesLocalRepository::defaultStore, left.id, marked);
    till.database->put(PurchasesLocalRepository::defaultStore, "other",
                       Purchase::start("s2", std::nullopt, std::nullopt, till.clock).toJson());

    EXPECT_EQ(test::runTask(till.purchases().queueLeftovers()), 1);
    ASSERT_NO_FATAL_FAILURE(till.sendAll());
    EXPECT_EQ(cloudStatus(left.id), QStringLiteral("receiving"));
    EXPECT_EQ(test::runTask(till.purchases().queueLeftovers()), 0) << "sent again once, unmarked";

    // With no current site the call returns 0 instead of failing.
    till.container->read(currentSiteIdProvider.notifier()).set(std::nullopt);
    EXPECT_EQ(test::runTask(till.purchases().queueLeftovers()), 0);
}

}  // namespace
}  // namespace brelvo
