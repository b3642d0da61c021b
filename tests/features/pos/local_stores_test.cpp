/*
 * Runs the local stores for the current cart, pending payments and recent orders against a real
 * database file in a temporary directory, with a fake clock. Tests write through a store, then
 * read back through it or straight from the database, so both the behaviour and the stored form
 * are checked. The orders list is also merged with a fake cloud stream that the test feeds by
 * hand. The last test kills a child process to show that finished writes outlive it.
 */
#include "fake_clock.h"
#include "run_task.h"

#include "core/storage/document_database.h"
#include "features/pos/data/current_cart_local_repository.h"
#include "features/pos/data/local_payments_repository.h"
#include "features/pos/data/orders_local_cache.h"
#include "exceptions/format_exception.h"
#include "utils/date_extensions.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

using namespace brelvo;
using namespace std::chrono_literals;

namespace {

class LocalStores : public ::testing::Test {
protected:
    QString path() const { return QDir(m_directory.path()).filePath(QStringLiteral("brelvo-local.db")); }

    // Order, transaction and amount vary between records. The item ids and card fee are filled in
    // so that comparing whole payments covers them too.
    CartPayment pendingFor(const QString& orderId, const QString& transactionId, double amount)
    {
        CartPayment payment = CartPayment::make(amount, PaymentType::pending, m_clock);
        payment.orderId = orderId;
        payment.transactionId = transactionId;
        payment.paidItemIds = QStringList{"l1"};
        payment.cardFee = 0.05;
        return payment;
    }
    // The timestamp is kept as text, offset included, because the orders cache files by the
    // wall-clock part of it.
    Cart cartAt(const QString& id, const QString& timestamp)
    {
        Cart cart = Cart::make(m_clock);
        cart.id = id;
        cart.timestamp = timestamp;
        return cart;
    }

    // Member order matters: path() reads the directory while the database is being opened, and
    // reverse destruction closes the database before the directory is deleted.
    QTemporaryDir m_directory;
    test::FakeClock m_clock;
    std::unique_ptr<DocumentDatabase> m_database = DocumentDatabase::open(path());
};

}  // namespace

TEST_F(LocalStores, TheCurrentCartIsWrittenWatchedAndRemoved)
{
    CurrentCartLocalRepository carts(*m_database, m_clock);
    // Fetching from an empty store yields a new empty cart, and the check below shows that reading
    // does not write it back.
    const Cart fresh = test::runTask(carts.fetchCart());
    EXPECT_TRUE(fresh.items.isEmpty());
    EXPECT_FALSE(m_database->get(mainStore, CurrentCartLocalRepository::cartKey).has_value());   // not stored

    // Listening by itself reports nothing: the two entries counted further down come from the
    // write and the removal.
    QList<Cart> heard;
    int unreadable = 0;
    const auto watching = carts.watchCart([&heard](const Cart& cart) { heard.append(cart); },
                                          [&unreadable](std::exception_ptr) { ++unreadable; });
    Cart cart = Cart::make(m_clock);
    cart.addItem(CartItem{.id = "l1", .name = "Tea", .price = 4});
    test::runTask(carts.setCart(cart));
    EXPECT_EQ(test::runTask(carts.fetchCart()), cart);
    EXPECT_TRUE(m_database->get(mainStore, CurrentCartLocalRepository::cartKey)->isString());   // the JSON text

    m_database->put(mainStore, QStringLiteral("products_site_s1"), QJsonObject{});   // another record: not heard
    test::runTask(carts.removeCart());
    ASSERT_EQ(heard.size(), 2);
    EXPECT_EQ(heard[0], cart);
    // Removal is heard as a new empty cart with its own id, not as an error or as silence.
    EXPECT_TRUE(heard[1].items.isEmpty());
    EXPECT_NE(heard[1].id, cart.id);

    // The cart written again, then the same key written by another hand: each is heard as it is.
    cart.addItem(CartItem{.id = "l2", .name = "Scone", .price = 5});
    test::runTask(carts.setCart(cart));
    Cart other = cart;
    other.items.removeFirst();
    // Written past the repository but in its own form, JSON text under the same key, so the
    // watcher must react to the record and not to setCart.
    m_database->put(mainStore, CurrentCartLocalRepository::cartKey, QString::fromUtf8(other.toJson()));
    ASSERT_EQ(heard.size(), 4);
    EXPECT_EQ(heard[2], cart);
    EXPECT_EQ(heard[3], other);
    EXPECT_EQ(test::runTask(carts.fetchCart()), other);
    // Cut back to two entries so that the last check can show the unreadable record adds no cart.
    heard.resize(2);

    // A number where the id should be text makes the record unreadable. The fetch throws instead
    // of handing out an empty cart, and the watcher gets its error callback.
    m_database->put(mainStore, CurrentCartLocalRepository::cartKey, QStringLiteral("{\"id\": 5}"));
    EXPECT_THROW(test::runTask(carts.fetchCart()), FormatException);
    EXPECT_EQ(unreadable, 1);
    EXPECT_EQ(heard.size(), 2);
}

TEST_F(LocalStores, PendingPaymentsAreKeyedByTransactionAndFoundByOrder)
{
    LocalPaymentsRepository payments(*m_database, m_clock);
    QList<int> heardSizes;
    const auto watching = payments.watchPayments("o1", [&](const QList<CartPayment>& list) { heardSizes.append(list.size()); });

    const CartPayment first = pendingFor("o1", "t1", 10);
    EXPECT_EQ(test::runTask(payments.insertPayment("t1", first)), "t1");
    // A second insert under a known transaction returns no value and changes nothing, so the
    // amount stays 10 and does not become 99.
    EXPECT_EQ(test::runTask(payments.insertPayment("t1", pendingFor("o1", "t1", 99))), std::nullopt);
    EXPECT_EQ(test::runTask(payments.fetchPayment("t1")), first);   // the first record stays
    test::runTask(payments.insertPayment("t2", pendingFor("o2", "t2", 5)));
    test::runTask(payments.insertPayment("t3", pendingFor("o1", "t3", 7)));

    EXPECT_EQ(test::runTask(payments.fetchPaymentsByOrderId("o1")).size(), 2);
    EXPECT_TRUE(test::runTask(payments.fetchPaymentsByOrderId("none")).isEmpty());
    EXPECT_EQ(test::runTask(payments.deletePayment("t1")), "t1");
    EXPECT_EQ(test::runTask(payments.deletePayment("t1")), std::nullopt);
    EXPECT_FALSE(test::runTask(payments.fetchPayment("t1")).type.has_value());   // what an empty record reads as
    // Traced: inserting t1 gives 1, the refused duplicate gives nothing, t3 gives 2, and deleting
    // t1 gives 1. The repeated delete is silent as well.
    EXPECT_EQ(heardSizes, (QList<int>{1, 2, 1}));   // o2's payment touched nothing of o1
}

TEST_F(LocalStores, RecentOrdersAreFiledByWallClockTimeAndPrunedAfterThreeDays)
{
    OrdersLocalCache cache(m_clock, m_database.get());
    // The clock reads 2026-03-02 09:00 in Auckland.
    const Cart morning = cartAt("morning", "2026-03-02T08:00:00.000+13:00");
    // 07:00 at +11:00 is 09:00 in Auckland, past the 08:00 end of the window read below. Finding
    // it there proves that the offset is ignored when filing.
    const Cart sydney = cartAt("sydney", "2026-03-02T07:00:00.000+11:00");   // filed at 07:00, not converted
    // Sits exactly on the start of the window, as `morning` sits exactly on its end.
    const Cart edge = cartAt("edge", "2026-03-01T00:00:00.000+13:00");
    test::runTask(cache.putAll("s1", {morning, sydney, edge}));
    test::runTask(cache.put("s2", cartAt("other", "2026-03-02T08:30:00.000+13:00")));

    const QTimeZone zone = m_clock.timeZone();
    // The text carries no offset, so it is taken as wall-clock time in the given zone.
    const auto at = [&zone](const char* text) { return DateTimeTz::parseToSame(QString::fromLatin1(text), zone); };
    QStringList ids;
    for (const Cart& cart : test::runTask(cache.between("s1", at("2026-03-01T00:00:00"), at("2026-03-02T08:00:00"))))
        ids.append(cart.id);
    EXPECT_EQ(ids, (QStringList{"morning", "sydney", "edge"}));   // both ends included, newest first
    EXPECT_EQ(test::runTask(cache.get("sydney"))->id, "sydney");

    // Four days on, any write drops what is older than three days, whichever site it belongs to.
    m_clock.advance(std::chrono::hours(24 * 4));
    // The clock now reads 6 March, so all four earlier orders are too old, while the new cart
    // carries the current time and stays. Writing for s3 clears s1 and s2 too.
    test::runTask(cache.put("s3", Cart::make(m_clock)));
    EXPECT_FALSE(test::runTask(cache.get("morning")).has_value());
    EXPECT_FALSE(test::runTask(cache.get("other")).has_value());
    EXPECT_EQ(m_database->count(OrdersLocalCache::store.name), 1);

    // The end of the window is the clock's present time, which is also the cart's own, so this
    // read relies on the end being included.
    test::runTask(cache.remove(test::runTask(cache.between("s3", at("2026-03-01T00:00:00"), m_clock.now()))[0].id));
    EXPECT_EQ(m_database->count(OrdersLocalCache::store.name), 0);
}

// A store kept before the orders were filed by time: the first use files them, so a day's read
// and the prune still find every order.
TEST_F(LocalStores, RecentOrdersKeptBeforeTheirTimesWereFiledAreReadAndPruned)
{
    // These records go straight into the orders store, so nothing has been filed in the times
    // store for them yet.
    for (const auto& [id, ts] : {std::pair{"kept", "2026-03-02T08:00:00.000"}, {"old", "2026-02-20T08:00:00.000"}})
        m_database->put(OrdersLocalCache::store, id,
                        QJsonObject{{"siteId", "s1"},
                                    {"ts", ts},
                                    {"cart", QString::fromUtf8(cartAt(id, QString(ts) + "+13:00").toJson())}});

    OrdersLocalCache cache(m_clock, m_database.get());
    const QTimeZone zone = m_clock.timeZone();
    const auto at = [&zone](const char* text) { return DateTimeTz::parseToSame(QString::fromLatin1(text), zone); };
    QStringList ids;
    for (const Cart& cart : test::runTask(cache.between("s1", at("2026-02-01T00:00:00"), at("2026-03-02T09:00:00"))))
        ids.append(cart.id);
    // `old` is ten days back and still listed: a read files the orders but does not prune them.
    EXPECT_EQ(ids, (QStringList{"kept", "old"}));

    test::runTask(cache.put("s1", cartAt("new", "2026-03-02T08:30:00.000+13:00")));
    EXPECT_FALSE(test::runTask(cache.get("old")).has_value());
    EXPECT_TRUE(test::runTask(cache.get("kept")).has_value());
    // One time each for `kept` and `new`. Pruning `old` must drop its filed time along with its
    // record, or this would be 3.
    EXPECT_EQ(m_database->count(OrdersLocalCache::timesStore.name), 2);
}

namespace {

// The cloud's side of the orders list, fed by the test.
struct FakeOrdersStream {
    CartListListener listener;
    bool cancelled = false;

    CartListStream stream()
    {
        return [this](CartListListener heard) {
            listener = std::move(heard);
            // The pointer is null but still owns its deleter, which runs when the last copy is
            // released. That is how dropping the subscription is noticed.
            return std::shared_ptr<void>(nullptr, [this](void*) { cancelled = true; });
        };
    }
};

// Keeps the order of the carts, so comparing the result also checks the sorting.
QStringList idsOf(const QList<Cart>& carts)
{
    QStringList ids;
    for (const Cart& cart : carts)
        ids.append(cart.id);
    return ids;
}

}  // namespace

TEST_F(LocalStores, TheOrdersListShowsCachedOrdersFirstAndAgainWhenOffline)
{
    OrdersLocalCache cache(m_clock, m_database.get());
    test::runTask(cache.put("s1", cartAt("cached", "2026-03-02T07:00:00.000+13:00")));
    const QTimeZone zone = m_clock.timeZone();
    const QDateTime from = DateTimeTz::parseToSame(QStringLiteral("2026-03-02T00:00:00"), zone);
    const QDateTime to = DateTimeTz::parseToSame(QStringLiteral("2026-03-02T23:59:59"), zone);
    const QHash<QString, Cart> queued{{"queued", cartAt("queued", "2026-03-02T08:45:00.000+13:00")},
                                      {"yesterday", cartAt("yesterday", "2026-03-01T08:45:00.000+13:00")}};

    FakeOrdersStream cloud;
    QList<QStringList> lists;
    QStringList errors;
    // Captured by reference below, so changing it later changes what the merge sees the next time
    // it asks for the queue.
    QHash<QString, Cart> waiting = queued;
    const CartListStream merged = cache.withLocal(cloud.stream(), from, "s1", to, [&waiting] { return waiting; });
    EXPECT_FALSE(cloud.listener.onData);   // nothing until listened to
    auto subscription = merged({.onData = [&](const QList<Cart>& carts) { lists.append(idsOf(carts)); },
                                .onError = [&](std::exception_ptr error) {
                                    try {
                                        // An exception_ptr can only be read by throwing it again.
                                        std::rethrow_exception(error);
                                    } catch (const std::exception& e) {
                                        errors.append(QString::fromUtf8(e.what()));
                                    }
                                },
                                .onDone = [] {}});
    ASSERT_TRUE(test::waitUntil([&] { return lists.size() == 1; }));
    // The first list comes from the cache alone: `queued` is already waiting but is not shown
    // until the cloud answers.
    EXPECT_EQ(lists[0], QStringList{"cached"});

    cloud.listener.onData({cartAt("cloud", "2026-03-02T08:00:00.000+13:00")});
    // The queue must therefore be read when the data arrives, not when the merge gets round to it,
    // or `queued` would be lost here.
    waiting.clear();   // the queue sends its orders before the merge runs
    ASSERT_TRUE(test::waitUntil([&] { return lists.size() == 2; }));
    // `cached` is missing because the cloud's answer replaces the earlier list. It stays in the
    // cache, though, and returns in the offline list below.
    EXPECT_EQ(lists[1], (QStringList{"queued", "cloud"}));   // a queued order outside the window stays out
    EXPECT_TRUE(test::runTask(cache.get("cloud")).has_value());    // the cloud's list is cached,
    EXPECT_TRUE(test::runTask(cache.get("queued")).has_value());   // with the unsent copies over it

    cloud.listener.onError(std::make_exception_ptr(std::runtime_error("SocketException: Connection refused")));
    // The list is delivered before the error, so once the error is in, the count of lists is
    // settled.
    ASSERT_TRUE(test::waitUntil([&] { return errors.size() == 1; }));
    EXPECT_EQ(lists.size(), 3);
    EXPECT_EQ(lists[2], (QStringList{"queued", "cloud", "cached"}));   // the cache before the error

    // The queue sends its order while the cloud's read runs: the list read before it landed
    // still shows the unsent copy.
    Cart edited = cartAt("cloud", "2026-03-02T08:00:00.000+13:00");
    edited.note = QStringLiteral("edited here");
    waiting = {{"cloud", edited}};
    // Tells the merge that a cloud read is starting. The queue as it stands now is what gets laid
    // over the answer, even though it is empty by the time the data comes.
    cloud.listener.onRead();
    waiting.clear();
    cloud.listener.onData({cartAt("cloud", "2026-03-02T08:00:00.000+13:00")});
    ASSERT_TRUE(test::waitUntil([&] { return lists.size() == 4; }));
    EXPECT_EQ(lists[3], QStringList{"cloud"});
    // Both copies share one id, so the list cannot tell them apart. The note shows that the unsent
    // copy won and was cached.
    EXPECT_EQ(test::runTask(cache.get("cloud"))->note, "edited here");

    subscription.reset();
    EXPECT_TRUE(cloud.cancelled);
}

TEST_F(LocalStores, ACartAndAPendingPaymentSurviveAKilledProcess)
{
    m_database.reset();   // the child owns the file until it dies
    QProcess child;
    // The child's errors appear in the test's own output, while its standard output stays free for
    // the line read below.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral(BRELVO_CART_STORE_CHILD), {m_directory.path(), "20260302090000#kill0001", "txn-9"});
    ASSERT_TRUE(child.waitForStarted(10000));
    // Also stops waiting when the child exits early, so a crash fails at once instead of using up
    // the 30 seconds.
    ASSERT_TRUE(test::waitUntil([&] { return child.canReadLine() || child.state() == QProcess::NotRunning; }, 30s));
    // The kill must wait for this line, since before it nothing tells the test that the child's
    // writes are done.
    ASSERT_EQ(child.readLine().trimmed(), "written");
    ::kill(static_cast<pid_t>(child.processId()), SIGKILL);   // no destructor, no flush
    // The process has to be gone before the file is opened again below.
    child.waitForFinished(5000);

    m_database = DocumentDatabase::open(path());
    CurrentCartLocalRepository carts(*m_database, m_clock);
    const Cart cart = test::runTask(carts.fetchCart());
    EXPECT_EQ(cart.id, "20260302090000#kill0001");
    ASSERT_EQ(cart.items.size(), 1);
    EXPECT_EQ(cart.totalItemsCost(), 5.5);

    LocalPaymentsRepository payments(*m_database, m_clock);
    // Looked up by the id of the restored cart, which ties the two surviving records together.
    const QList<CartPayment> pending = test::runTask(payments.fetchPaymentsByOrderId(cart.id));
    ASSERT_EQ(pending.size(), 1);
    EXPECT_EQ(pending[0].type, PaymentType::pending);
    EXPECT_EQ(pending[0].transactionId, "txn-9");
    EXPECT_EQ(cart.totalBalance(), 5.5);   // a pending payment is never counted as paid
}
