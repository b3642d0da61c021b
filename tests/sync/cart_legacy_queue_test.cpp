/*
 * Puts records in the layout of the old cart queue into its store and checks how moveLegacyQueue()
 * and flushPending() turn them into events of the sync coordinator. The scripted repository stands
 * as the sender of "cart" events, so the tests can see what is sent and choose the reply. One test
 * starts instead from events already in the log, whose record id is still the site.
 */
#include "sync_fixture.h"

#include "features/pos/data/cart_remote_sync_queue.h"

namespace brelvo::test {
namespace {

class CartLegacyQueue : public SyncCoordinatorTest {
protected:
    // Reading the provider has to come before the registration: a scripted sender registered first
    // would be replaced by the real one.
    CartRemoteSyncQueue& queue()
    {
        CartRemoteSyncQueue& built = container->read(cartRemoteSyncQueueProvider);
        // Building it registers the real sender; these tests look at what the scripted one gets.
        coordinator().registerRepository(QStringLiteral("cart"), repository, true);
        return built;
    }
    void leftOver(QJsonObject record) { database->add(CartRemoteSyncQueue::legacyStore, record); }
    int leftInOldStore() { return database->count(CartRemoteSyncQueue::legacyStore.name); }
};

TEST_F(CartLegacyQueue, OlderWritesMoveInOrderWithTheirSiteTimeAndEntriesWithoutBeingApplied)
{
    // The cart is JSON text within a string, and the id c1 expected as recordId below stands
    // nowhere else in this record.
    leftOver({{"op", "upsert"}, {"cart", "{\"id\":\"c1\"}"}, {"tx", QJsonValue::Null}, {"siteId", "B"},
              {"siteName", "Bakery"}, {"ts", "2026-03-01T09:15:00.000"}});
    leftOver({{"op", "delete"}, {"cartId", "c1"}});   // no site of its own: the current one
    leftOver({{"op", "upsert"}, {"cart", "{\"id\":\"c2\"}"}, {"siteId", "B"}, {"ts", "not a time"}});

    runTask(queue().moveLegacyQueue());

    const QList<SyncEvent> moved = coordinator().getPending();
    ASSERT_EQ(moved.size(), 3);
    EXPECT_EQ(leftInOldStore(), 0);
    // The till made these changes long before the move, so moving them must not apply them locally
    // a second time.
    EXPECT_TRUE(repository->applied.isEmpty());

    EXPECT_EQ(moved[0].entityType, "cart");
    // The old "upsert" becomes the operation "update", while the data keeps the old word under
    // "op".
    EXPECT_EQ(moved[0].operation, "update");
    EXPECT_EQ(moved[0].siteId, "B");
    EXPECT_EQ(moved[0].recordId, "c1");   // each order a chain of its own
    EXPECT_EQ(moved[0].siteName, "Bakery");
    // Site, site name and time have become fields of the event and the null "tx" is gone, so just
    // "op" and "cart" remain.
    EXPECT_EQ(moved[0].data, (QJsonObject{{"op", "upsert"}, {"cart", "{\"id\":\"c1\"}"}}));
    // The stored time carries no offset and is read in the clock's zone: 09:15 stays 09:15 there.
    EXPECT_EQ(moved[0].timestamp, QDateTime(QDate(2026, 3, 1), QTime(9, 15), clock.timeZone()));

    EXPECT_EQ(moved[1].operation, "delete");
    EXPECT_EQ(moved[1].siteId, "A");
    EXPECT_EQ(moved[1].recordId, "c1");
    EXPECT_EQ(moved[1].data, (QJsonObject{{"op", "delete"}, {"cartId", "c1"}}));

    EXPECT_EQ(moved[2].timestamp, clock.now());   // an unreadable time is the moment of the move
}

TEST_F(CartLegacyQueue, AWriteWithNoSiteKnownStopsTheMoveAndWaitsWithTheRest)
{
    container->read(currentSiteIdProvider.notifier()).set(std::nullopt);
    // c1 names its site and moves. c2 names none while no site is current, so the move stops
    // there. c3 could move but stays, because going ahead of c2 would break the order: one moved,
    // two left.
    leftOver({{"op", "upsert"}, {"cart", "{\"id\":\"c1\"}"}, {"siteId", "B"}});
    leftOver({{"op", "upsert"}, {"cart", "{\"id\":\"c2\"}"}});
    leftOver({{"op", "upsert"}, {"cart", "{\"id\":\"c3\"}"}, {"siteId", "B"}});

    runTask(queue().moveLegacyQueue());
    EXPECT_EQ(coordinator().getPending().size(), 1);
    EXPECT_EQ(leftInOldStore(), 2);

    // With a current site the second run picks up at c2, so c2 and c3 land behind c1 at places 1
    // and 2.
    container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("A"));
    runTask(queue().moveLegacyQueue());
    const QList<SyncEvent> moved = coordinator().getPending();
    ASSERT_EQ(moved.size(), 3);
    EXPECT_EQ(moved[1].data.value("cart").toString(), "{\"id\":\"c2\"}");
    EXPECT_EQ(moved[2].data.value("cart").toString(), "{\"id\":\"c3\"}");
    EXPECT_EQ(leftInOldStore(), 0);
}

TEST_F(CartLegacyQueue, FlushingSendsTheMovedWritesOfTheCurrentSite)
{
    leftOver({{"op", "upsert"}, {"cart", "{\"id\":\"c1\"}"}, {"siteId", "A"}});
    runTask(queue().flushPending());
    ASSERT_EQ(repository->sent.size(), 1u);
    EXPECT_EQ(repository->sent[0].data.value("cart").toString(), "{\"id\":\"c1\"}");
    EXPECT_EQ(coordinator().getPending().size(), 0);
}

TEST_F(CartLegacyQueue, ChangesQueuedUnderTheSiteTakeTheirOrdersIdAndStayInOrder)
{
    // As an earlier version left them: every order change of the site in one chain.
    const auto queuedUnderSite = [&](const QJsonObject& data) {
        // The argument is the record id, so these events carry "A" where an order's id belongs.
        SyncEvent event = leftEvent(QStringLiteral("A"));
        event.entityType = QStringLiteral("cart");
        event.data = data;
        log->add(event);
    };
    queuedUnderSite({{"op", "upsert"}, {"cart", "{\"id\":\"c1\"}"}});
    queuedUnderSite({{"op", "upsert"}, {"cart", "{\"id\":\"c2\"}"}});
    queuedUnderSite({{"op", "delete"}, {"cartId", "c1"}});
    // The first send for c1 is refused, which should hold up c1's later delete but not c2.
    repository->scripts["c1"] = {Reply::refused};

    runTask(queue().flushPending());
    // c1's first change failed: its delete waits behind it, c2 is not held back.
    EXPECT_EQ(repository->sentIds(), (QStringList{"c1", "c2"}));
    const QList<SyncEvent> left = coordinator().getPending();
    ASSERT_EQ(left.size(), 2);
    EXPECT_EQ(left[0].recordId, "c1");
    EXPECT_EQ(left[1].recordId, "c1");
    EXPECT_EQ(left[1].data.value("op").toString(), "delete");
}

// There is no value to compare: the test passes when the task ends without an exception.
TEST_F(CartLegacyQueue, WithoutALocalDatabaseNothingMoves)
{
    ProviderContainer bare;
    runTask(bare.read(cartRemoteSyncQueueProvider).moveLegacyQueue());
}

}  // namespace
}  // namespace brelvo::test
