/*
 * Runs the order upload queue against DynamoDB Local, with a fake clock and a network path the
 * tests can cut, hold or answer themselves. A change enqueued through the container goes into the
 * event log and from there over the wire and the relay to the table. Tests wait for the log's
 * pending count to reach zero, then compare the cloud, the device's copy and the queue's own view.
 * Offline tests cut the relay before enqueueing and restore it before reading the cloud. The cases
 * cover ordering within one order, independence between orders, changes set aside, retries after
 * conflicts, records from an older store and merged payments.
 */
#include "fake_clock.h"
#include "http_relay.h"
#include "local_cloud.h"
#include "queue_over_cut_cloud.h"
#include "run_task.h"

#include "base/clock_provider.h"
#include "core/clients/cloud_table.h"
#include "core/connectivity/connectivity_details.h"
#include "core/connectivity/connectivity_notifier.h"
#include "core/session/current_session.h"
#include "core/session/current_user.h"
#include "core/sync/sync_coordinator.h"
#include "core/sync/sync_wake.h"
#include "features/pos/data/cart_remote_sync_queue.h"
#include "features/pos/data/carts_remote_repository.h"
#include "features/pos/data/orders_local_cache.h"
#include "features/pos/services/carts_list_providers.h"
#include "utils/dynamo_attributes.h"


#include <gtest/gtest.h>

namespace brelvo {
namespace {

using namespace std::chrono_literals;

// The order queue of site A wired as start-up wires it, sending to DynamoDB Local through a
// relay the test cuts to take the network away.
class CartUploadQueue : public testing::Test, protected test::QueueOverCutCloud {
protected:
    // In front of the cut: holds or answers an order's write where a test asks.
    test::HttpRelay wire{relay.urlFor(table.endpoint())};
    // Holds providers that point at the fixture's clock and database without owning them, so
    // TearDown destroys it while both still exist.
    std::unique_ptr<ProviderContainer> container;

    void SetUp() override
    {
        // Auckland is at +13:00 on the test date, which matches the offset in the orders'
        // timestamps and makes 2 March the local day of every order here.
        clock.setTimeZone(QTimeZone("Pacific/Auckland"));
        // The clock is handed over with a deleter that does nothing, because it belongs to the
        // fixture and must not be freed by the container.
        std::vector<Override> overrides{
            clockProvider.overrideWith([this](Ref&) { return std::shared_ptr<Clock>(&clock, [](Clock*) {}); }),
            localEventLogProvider.overrideWithValue(log),
            currentUserProvider.overrideWithValue(std::optional<AppUser>()),
            ordersLocalCacheProvider.overrideWith(
                [this](Ref&) { return std::make_unique<OrdersLocalCache>(clock, database.get()); }),
            dynamoServiceProvider.overrideWith([this](Ref&) {
                // Copied into the callback by value, so the service can ask for the table name
                // without reaching back into the fixture.
                const QString name = table.name();
                return DynamoService(test::localDynamoClient(wire.url()), [name] { return name; });
            })};
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        // The queue refuses a change without a site, so one is set for every test. No register is
        // set, and the set-aside tests depend on that.
        container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("A"));
        container->read(currentUserIdProvider.notifier()).set(QStringLiteral("u1"));
        container->read(currentSiteAccountIdProvider.notifier()).set(QStringLiteral("acc"));
    }
    void TearDown() override { container.reset(); }

    CartRemoteSyncQueue& queue() { return container->read(cartRemoteSyncQueueProvider); }
    // Gives nullopt when the table has no such order, which the tests use to show that a write has
    // not landed or that a delete has.
    std::optional<Cart> cloud(const QString& id)
    {
        return test::runTask(container->read(cartsRemoteRepositoryProvider).fetchCart(id));
    }
    // Zero pending means that nothing is left to try, not that everything was stored: a change
    // that was set aside has left this count too. The assertion only returns from this helper, so
    // callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the test as well.
    void waitSent()
    {
        ASSERT_TRUE(test::waitUntil([&] { return log->getPendingCount() == 0; }, 15s));
    }
    void goOffline()
    {
        // The network is gone before the failure is reported. The online flag may fall later, so
        // tests that depend on it wait for it.
        relay.cut();
        container->read(connectivityServiceProvider.notifier()).reportFailure();
    }

    // Builds an order without payments, so it can be written while no register is known. The
    // digits of the ids used here are the timestamp in UTC: 09:00 at +13:00 on 2 March is 20:00 on
    // 1 March, hence 20260301200000.
    static Cart order(const QString& id, const QString& note)
    {
        Cart cart;
        cart.id = id;
        cart.timestamp = QStringLiteral("2026-03-02T09:00:00.000+13:00");
        cart.note = note;
        return cart;
    }
};

TEST_F(CartUploadQueue, OfflineUpsertsWaitAndASyncWakeSendsThemInOrder)
{
    goOffline();
    test::runTask(queue().enqueueUpsert(order("20260301200000#ORDER001", "first")));
    test::runTask(queue().enqueueUpsert(order("20260301200000#ORDER001", "second")));
    ASSERT_TRUE(test::waitUntil([&] { return !container->read(connectivityServiceProvider).online; }, 10s));
    EXPECT_EQ(queue().queuedCart("20260301200000#ORDER001")->note, "second");
    EXPECT_EQ(queue().unsentCarts().value("20260301200000#ORDER001").note, "second");
    // Orders are counted, not changes: two upserts of one id give 1.
    EXPECT_EQ(queue().pendingOrderCount(), 1);
    // The device's copy follows at once.
    ASSERT_TRUE(test::waitUntil([&] {
        const auto copy = test::runTask(container->read(ordersLocalCacheProvider).get("20260301200000#ORDER001"));
        return copy && copy->note == "second";
    }));

    relay.restore();
    // The wake makes the queue try now that the relay is back, instead of leaving the test to wait
    // for some later trigger.
    container->read(syncWakeProvider).now();
    ASSERT_NO_FATAL_FAILURE(waitSent());
    EXPECT_EQ(cloud("20260301200000#ORDER001")->note, "second");
    EXPECT_EQ(queue().queuedCart("20260301200000#ORDER001"), std::nullopt);
}

TEST_F(CartUploadQueue, AQueuedDeleteHidesTheOrderButStillCountsItAsWaiting)
{
    goOffline();
    test::runTask(queue().enqueueUpsert(order("20260301200000#ORDER001", "first")));
    test::runTask(queue().enqueueUpsert(order("20260301200000#ORDER002", "other")));
    test::runTask(queue().enqueueDelete("20260301200000#ORDER001"));
    // A queued delete and an order with nothing queued both give nullopt here, so only the pending
    // count below tells them apart.
    EXPECT_EQ(queue().queuedCart("20260301200000#ORDER001"), std::nullopt);
    EXPECT_EQ(queue().unsentCarts().keys(), QStringList{"20260301200000#ORDER002"});
    // Three changes are queued, an upsert and a delete for the first order and an upsert for the
    // second, which makes two orders.
    EXPECT_EQ(queue().pendingOrderCount(), 2);
    // The count can be asked for one site; everything queued here belongs to site A.
    EXPECT_EQ(queue().pendingOrderCount(QStringLiteral("B")), 0);

    relay.restore();
    container->read(syncWakeProvider).now();
    ASSERT_NO_FATAL_FAILURE(waitSent());
    EXPECT_EQ(cloud("20260301200000#ORDER001"), std::nullopt);
    EXPECT_TRUE(cloud("20260301200000#ORDER002"));
}

TEST_F(CartUploadQueue, AnOrderNoAttemptCanWriteIsSetAsideAndTheNextIsSent)
{
    QStringList setAside;
    // Connected before anything is enqueued, so the notice cannot be sent before someone listens.
    QObject::connect(&container->read(syncCoordinatorProvider).notices(), &SyncNotices::changeSetAside,
                     [&](const SyncEvent&, const QString& message, const QJsonObject&) { setAside.append(message); });
    Cart unwritable = order("20260301200000#ORDER001", "no register");
    // A cash payment without a register, while the session has none to fill in, is what makes this
    // order impossible to write.
    CartPayment cash;
    cash.id = QStringLiteral("20260301200000#PAYCASH1");
    cash.type = PaymentType::cash;
    cash.amount = 5;
    unwritable.payments = {cash};
    test::runTask(queue().enqueueUpsert(unwritable));
    test::runTask(queue().enqueueUpsert(order("20260301200000#ORDER002", "next sale")));
    ASSERT_NO_FATAL_FAILURE(waitSent());

    EXPECT_TRUE(cloud("20260301200000#ORDER002"));
    EXPECT_EQ(cloud("20260301200000#ORDER001"), std::nullopt);
    ASSERT_EQ(setAside.size(), 1);
    EXPECT_TRUE(setAside[0].endsWith("Missing regId"));
    const QList<QJsonObject> kept = queue().setAside();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0].value("error").toString(), "Missing regId");
    // The kept record still holds the whole order as it was enqueued, so nothing of the sale is
    // lost and it can be sent later.
    EXPECT_EQ(SyncEvent::fromStored(kept[0], clock.timeZone()).data.value("cart").toString(),
              QString::fromUtf8(unwritable.toJson()));
}

TEST_F(CartUploadQueue, ASetAsideOrderIsCountedNamedAndSentOnceItsRegisterIsKnown)
{
    Cart unwritable = order("20260301200000#ORDER001", "no register");
    CartPayment cash;
    cash.id = QStringLiteral("20260301200000#PAYCASH1");
    cash.type = PaymentType::cash;
    cash.amount = 5;
    unwritable.payments = {cash};
    test::runTask(queue().enqueueUpsert(unwritable));
    // The copy carries the same payment without a register, so this change is set aside as well
    // and the order ends up with two kept changes.
    Cart later = unwritable;
    later.note = QStringLiteral("its next change");
    test::runTask(queue().enqueueUpsert(later));
    test::runTask(queue().enqueueUpsert(order("20260301200000#ORDER002", "next sale")));
    ASSERT_NO_FATAL_FAILURE(waitSent());
    EXPECT_TRUE(cloud("20260301200000#ORDER002"));

    const PendingSync mark = log->pendingSnapshot(clock.now());
    EXPECT_EQ(mark.keptOrderCount, 1);   // one order, however many of its changes wait
    EXPECT_TRUE(ConnectivityDetails::pendingLines(mark, true)
                    .contains(QStringLiteral("  • 1 order could not be sent and is kept on this till")));
    // The log has nothing pending at this point, so this 1 comes from the order that was set
    // aside.
    EXPECT_EQ(queue().pendingOrderCount(), 1);
    EXPECT_EQ(queue().setAside().size(), 2);

    test::runTask(queue().flushPending());   // still no register: kept
    EXPECT_EQ(queue().setAside().size(), 2);
    container->read(currentRegisterIdProvider.notifier()).set(QStringLiteral("r1"));
    // A flush tries the kept changes again. This time the session's register is known and is
    // written into the payment that lacked one.
    test::runTask(queue().flushPending());
    ASSERT_NO_FATAL_FAILURE(waitSent());
    const std::optional<Cart> sent = cloud("20260301200000#ORDER001");
    ASSERT_TRUE(sent);
    // The note of the later change shows that the two kept changes did not land in reverse, which
    // would have left the older note in the cloud.
    EXPECT_EQ(sent->note, "its next change");
    ASSERT_EQ(sent->payments.size(), 1);
    EXPECT_EQ(sent->payments[0].registerId, "r1");
    EXPECT_TRUE(queue().setAside().isEmpty());
    EXPECT_EQ(log->pendingSnapshot(clock.now()).keptOrderCount, 0);
    EXPECT_EQ(queue().pendingOrderCount(), 0);
}

TEST_F(CartUploadQueue, OlderStoreRecordsGoAtStartAndWithTheNextWake)
{
    // Puts a record straight into the older store, bypassing the queue's enqueue calls, as if it
    // had been left there before the start.
    const auto leftOver = [&](const QString& id) {
        database->add(CartRemoteSyncQueue::legacyStore,
                      QJsonObject{{"op", "upsert"}, {"cart", QString::fromUtf8(order(id, "older").toJson())},
                                  {"siteId", "A"}, {"ts", "2026-03-02T09:00:00.000"}});
    };
    leftOver("20260301200000#ORDER001");
    // What start-up does at step 21.
    test::runTask(queue().flushPending());
    ASSERT_NO_FATAL_FAILURE(waitSent());
    EXPECT_EQ(cloud("20260301200000#ORDER001")->note, "older");

    leftOver("20260301200000#ORDER002");
    container->read(syncWakeProvider).now();
    // The older store has to empty first. Until its record has moved on, the log can have nothing
    // pending, and waitSent alone could pass before the order was even picked up.
    ASSERT_TRUE(test::waitUntil([&] { return database->count(CartRemoteSyncQueue::legacyStore.name) == 0; }));
    ASSERT_NO_FATAL_FAILURE(waitSent());
    EXPECT_TRUE(cloud("20260301200000#ORDER002"));
}

TEST_F(CartUploadQueue, TheOrdersListShowsAnUnsentCopyOverTheCloudOne)
{
    test::runTask(queue().enqueueUpsert(order("20260301200000#ORDER001", "cloud")));
    ASSERT_NO_FATAL_FAILURE(waitSent());
    goOffline();
    test::runTask(queue().enqueueUpsert(order("20260301200000#ORDER001", "local")));
    ASSERT_TRUE(test::waitUntil([&] { return !container->read(connectivityServiceProvider).online; }, 10s));
    // The network returns without a wake, so the list can be read from the cloud while the local
    // change is still unsent.
    relay.restore();

    const QTimeZone zone = clock.timeZone();
    const OrdersRange day{QDateTime(QDate(2026, 3, 2), QTime(0, 0), zone),
                          QDateTime(QDate(2026, 3, 2), QTime(23, 59, 59), zone), QStringLiteral("A")};
    const auto watched = container->listen(cartsListStreamProvider(day), [](const CartListStream&) {});
    // Declared before the subscription that fills it, so the subscription ends first when the test
    // returns.
    QList<QList<Cart>> lists;
    const std::shared_ptr<void> listening =
        container->read(cartsListStreamProvider(day))(CartListListener{.onData = [&](const QList<Cart>& carts) { lists.append(carts); }});
    // Two lists are needed: the first comes from the device, and a later one brings in the cloud's
    // answer.
    ASSERT_TRUE(test::waitUntil([&] { return lists.size() >= 2; }));
    EXPECT_EQ(lists.first().value(0).note, "local");   // the device's copy, at once
    ASSERT_EQ(lists.last().size(), 1);
    EXPECT_EQ(lists.last()[0].note, "local");           // the cloud's list, the unsent copy in its place
}

TEST_F(CartUploadQueue, TheDevicesCopyTakesAnotherTillsPaymentTheUploadMergedIn)
{
    test::runTask(queue().enqueueUpsert(order("20260301200000#ORDER001", "first")));
    ASSERT_NO_FATAL_FAILURE(waitSent());
    // Another till takes a payment on the order meanwhile.
    DynamoService service(
        test::localDynamoClient(table.endpoint()), [this] { return table.name(); }, clock);
    // Connects straight to the table, past the wire and the relay, with its own writer, so its
    // change reaches the cloud without this till's queue knowing of it.
    CartsRemoteRepository otherTill(
        service,
        [] {
            return OrderWriter{"u2", "Bo"};
        },
        clock, [] { return std::optional<QString>("A"); });
    Cart paid = *test::runTask(otherTill.fetchCart("20260301200000#ORDER001"));
    CartPayment payment;
    payment.id = "p-other";
    payment.timestamp = "2026-03-02T09:05:00.000+13:00";
    payment.type = PaymentType::card;
    payment.amount = 12;
    payment.registerId = "r2";
    paid.payments = {payment};
    test::runTask(otherTill.upsertCart(paid, std::nullopt, {}, "A"));

    // This order carries no payments. The other till's payment survives only because the upload
    // merges it in instead of overwriting the stored order.
    test::runTask(queue().enqueueUpsert(order("20260301200000#ORDER001", "second")));
    ASSERT_NO_FATAL_FAILURE(waitSent());
    ASSERT_TRUE(test::waitUntil([&] {
        const auto copy = test::runTask(container->read(ordersLocalCacheProvider).get("20260301200000#ORDER001"));
        return copy && copy->note == "second" && copy->payments.size() == 1;
    }));
    EXPECT_EQ(cloud("20260301200000#ORDER001")->payments.value(0).id, "p-other");
}

// The order writes of the request: TransactWriteItems naming the order.
bool writes(const test::RecordedRequest& request, const QString& orderId)
{
    // Reads do not match, so cloud() keeps working while a write is held. The tests pass just the
    // end of the id, such as ORDER001, which is enough to find it in the body.
    return request.header("X-Amz-Target").endsWith("TransactWriteItems") && request.body.contains(orderId.toUtf8());
}

TEST_F(CartUploadQueue, DifferentOrdersAreSentSideBySideEachInItsOwnOrder)
{
    wire.holdWhen([](const test::RecordedRequest& request) { return writes(request, "ORDER001"); });
    test::runTask(queue().enqueueUpsert(order("20260301200000#ORDER001", "first")));
    test::runTask(queue().enqueueUpsert(order("20260301200000#ORDER001", "first, changed")));
    test::runTask(queue().enqueueUpsert(order("20260301200000#ORDER002", "next sale")));
    // The next sale lands while the first order's write is still on its way.
    ASSERT_TRUE(test::waitUntil([&] { return cloud("20260301200000#ORDER002").has_value(); }));
    // Two changes of the first order are queued but one request is held: the second change waits
    // until the first is through.
    EXPECT_EQ(wire.held(), 1);
    EXPECT_EQ(cloud("20260301200000#ORDER001"), std::nullopt);

    // The condition is cleared before the release; otherwise the first order's second write would
    // be caught in turn and waitSent would time out.
    wire.holdWhen({});
    wire.release();
    ASSERT_NO_FATAL_FAILURE(waitSent());
    EXPECT_EQ(cloud("20260301200000#ORDER001")->note, "first, changed");
}

TEST_F(CartUploadQueue, OnlyAnOrdersLastQueuedChangeIsToldAsStored)
{
    QStringList told;
    const auto listening = queue().onStored([&told](const QString&, const Cart& stored) {
        // The last eight characters of an id are its order part: 20260301200000#ORDER001 gives
        // ORDER001.
        told.append(stored.id.right(8) + ": " + stored.note.value_or(QString()));
    });
    goOffline();
    test::runTask(queue().enqueueUpsert(order("20260301200000#ORDER001", "first")));
    test::runTask(queue().enqueueUpsert(order("20260301200000#ORDER002", "only")));
    test::runTask(queue().enqueueUpsert(order("20260301200000#ORDER001", "second")));
    relay.restore();
    container->read(syncWakeProvider).now();
    ASSERT_NO_FATAL_FAILURE(waitSent());
    // Different orders are sent side by side, so the order in which they are reported is not
    // fixed.
    told.sort();
    EXPECT_EQ(told, (QStringList{"ORDER001: second", "ORDER002: only"}));
}

TEST_F(CartUploadQueue, AnOrderThatKeepsConflictingStepsAsideIsNeverDroppedAndLandsOnceFree)
{
    bool conflicting = true;
    // Answers the first order's writes as DynamoDB does when a transaction's condition fails.
    // Everything else gets nullopt and passes through to the table.
    wire.answerWith([&](const test::RecordedRequest& request) -> std::optional<test::HttpRelay::Answer> {
        if (!conflicting || !writes(request, "ORDER001"))
            return std::nullopt;
        return test::HttpRelay::Answer{
            .status = 400,
            .body = R"({"__type":"com.amazonaws.dynamodb.v20120810#TransactionCanceledException",)"
                    R"("Message":"Transaction cancelled, please refer cancellation reasons for specific reasons [ConditionalCheckFailed]"})",
            .forwardFirst = false};
    });
    test::runTask(queue().enqueueUpsert(order("20260301200000#ORDER001", "contested")));
    test::runTask(queue().enqueueUpsert(order("20260301200000#ORDER002", "next sale")));
    ASSERT_TRUE(test::waitUntil([&] { return cloud("20260301200000#ORDER002").has_value(); }));
    ASSERT_TRUE(test::waitUntil([&] { return log->getPending().value(0).retryCount == 1; }));

    // Waiting out its back-off, it holds back no later sale, and still counts as waiting to send.
    test::runTask(queue().enqueueUpsert(order("20260301200000#ORDER003", "later sale")));
    ASSERT_TRUE(test::waitUntil([&] { return cloud("20260301200000#ORDER003").has_value(); }));
    EXPECT_EQ(queue().pendingOrderCount(), 1);

    // Past the tries a change of another kind would give up after, it stays queued and is tried
    // again with the back-off.
    for (int tried = 1; tried < SyncCoordinator::triesBeforeGivingUp + 1; ++tried) {
        clock.advance(SyncCoordinator::gapAfter(tried));
        ASSERT_TRUE(test::waitUntil([&] { return log->getPending().value(0).retryCount == tried + 1; }));
    }
    EXPECT_EQ(queue().pendingOrderCount(), 1);
    EXPECT_EQ(queue().queuedCart("20260301200000#ORDER001")->note, "contested");
    EXPECT_TRUE(queue().setAside().isEmpty());

    // Cleared before the clock moves, so the try that then falls due reaches the table. The gap is
    // that of the count the loop ended on.
    conflicting = false;
    clock.advance(SyncCoordinator::gapAfter(SyncCoordinator::triesBeforeGivingUp + 1));
    ASSERT_NO_FATAL_FAILURE(waitSent());
    EXPECT_EQ(cloud("20260301200000#ORDER001")->note, "contested");
}

TEST_F(CartUploadQueue, AChangeNeedsASite)
{
    // Takes away the site that SetUp chose.
    container->read(currentSiteIdProvider.notifier()).set(std::nullopt);
    try {
        test::runTask(queue().enqueueUpsert(order("20260301200000#ORDER001", "x")));
        // Reached only if the change was accepted; the refusal has to come out of the enqueue
        // itself, not later while sending.
        FAIL();
    } catch (const SyncException& failure) {
        EXPECT_EQ(failure.userMessage(), "Cannot record change: No active site");
    }
}

}  // namespace
}  // namespace brelvo
