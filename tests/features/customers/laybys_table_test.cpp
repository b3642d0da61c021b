/*
 * Drives the layby code against a real local DynamoDB table: creating, paying, cancelling and
 * listing laybys, then the page and dialog built on them. Each test gets a fresh fixture whose
 * provider container swaps in a fake clock, a scratch local database, a recording audit and a
 * table client. That client's requests pass the cuttable line first, then the relay, then reach
 * the table. Tests set up state with raw table writes, act through the services or the change
 * queue, and read the result back with the fixture's helpers. Time moves only when a test advances
 * the clock, which matters because layby entries sort by time.
 */
#include "dynamo_table.h"
#include "fake_clock.h"
#include "http_relay.h"
#include "local_cloud.h"
#include "recording_audit.h"
#include "run_task.h"
#include "tcp_relay.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "core/clients/cloud_table.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/session/current_user.h"
#include "core/storage/document_database.h"
#include "core/sync/local_event_log.h"
#include "core/sync/sync_coordinator.h"
#include "exceptions/app_exception.h"
#include "features/customers/data/laybys_remote_repository.h"
#include "features/customers/data/loyalty_sync_repositories.h"
#include "features/customers/model/customer_items.h"
#include "features/customers/services/laybys/layby_orders_hooks.h"
#include "features/customers/services/laybys/layby_reporting.h"
#include "features/customers/services/laybys/layby_service.h"
#include "features/customers/ui/laybys/layby_detail_screen.h"
#include "features/customers/ui/laybys/layby_dialogs.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/snack_bar.h"
#include "features/pos/data/carts_remote_repository.h"
#include "utils/dynamo_attributes.h"
#include "utils/http_client.h"

#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

// Laybys of site s1 in DynamoDB Local, reached through a line the test can cut and a relay
// whose rules play another till's write just before one of ours reaches the table; the real
// change queue over a scratch local database.
class LaybysTableTest : public ::testing::Test {
protected:
    // Builds the container's replacements. It runs while the container member is being
    // initialised, so every member used here directly or copied into a value has to be declared
    // above the container.
    std::vector<Override> overrides()
    {
        Site site;
        site.id = QStringLiteral("s1");
        site.name = QStringLiteral("Harbour Cycles");
        // The clock is a plain member of the fixture, so the shared pointer gets a deleter that
        // does nothing; an ordinary one would try to delete an object that was never allocated on
        // the heap.
        return {clockProvider.overrideWith([this](Ref&) { return std::shared_ptr<Clock>(&clock, [](Clock*) {}); }),
                currentSiteProvider.overrideWithValue(std::optional<Site>(site)),
                currentUserProvider.overrideWithValue(std::optional<AppUser>()),
                localEventLogProvider.overrideWithValue(log),
                auditServiceProvider.overrideWithValue(std::shared_ptr<AuditService>(audit)),
                dynamoServiceProvider.overrideWith([this](Ref&) {
                    // The name is copied into the inner lambda, so the service can ask for it at
                    // any time without reaching back into the fixture.
                    const QString name = table.name();
                    // The client's address is the line's, leading on to the relay. That is why one
                    // cut stops the traffic of every service that uses this client, and why the
                    // relay's rules see their transactions.
                    return DynamoService(test::localDynamoClient(line.urlFor(relay.url())), [name] { return name; });
                }),
                // The orders as the till's module gives them to laybys.
                laybyOrdersProvider.overrideWith([this](Ref& ref) {
                    // The hooks run long after this callback has returned, so they hold the
                    // container, which outlives them, and not the ref. Reading the repository
                    // inside each hook also puts off its creation until it is needed.
                    ProviderContainer& container = ref.container();
                    return LaybyOrders{
                        .fetchCart = [&container](QString id) {
                            return container.read(cartsRemoteRepositoryProvider).fetchCart(std::move(id));
                        },
                        .unlinkLaybyUpdate = [&container](QString id) {
                            return container.read(cartsRemoteRepositoryProvider).unlinkLaybyUpdate(id);
                        },
                        .releaseCurrentCart = [](QString) -> QCoro::Task<void> { co_return; },
                        .currentCart = []() -> QCoro::Task<std::optional<Cart>> { co_return std::nullopt; },
                        .openOrder = [](QString) -> QCoro::Task<void> { co_return; },
                        .linkCurrentCart = [this](QString id) -> QCoro::Task<void> {
                            // Checked at each call, not when the container is built, so a test can
                            // switch the failure on and off between two dialogs. A failed link
                            // records nothing in the list.
                            if (linkFails)
                                throw AppException(QStringLiteral("The sale could not be saved"));
                            linked.append(id);
                            co_return;
                        },
                        .setCurrentCustomer = [](Customer) -> QCoro::Task<void> { co_return; },
                    };
                })};
    }
    void SetUp() override
    {
        // A fixed starting time keeps each run the same. It is set before anything is seeded or
        // created, since payments and laybys take their times from this clock.
        clock.setNow(QDateTime(QDate(2026, 12, 14), QTime(21, 0), Qt::UTC));
        container.read(currentSiteIdProvider.notifier()).set(QStringLiteral("s1"));
        container.read(currentUserIdProvider.notifier()).set(QStringLiteral("u1"));
        container.read(currentSiteAccountIdProvider.notifier()).set(QStringLiteral("acc"));
        // Creating a layby needs a stored customer with a phone number, so c1 is there for every
        // test; tests that want a refusal seed or name another customer.
        seedCustomer("c1", QStringLiteral("021 555 0199"));
    }

    // Writes the item as it stands, past the repositories and their checks. A second put with the
    // same pk and sk replaces the whole item, as DynamoDB does.
    void put(const QJsonObject& item)
    {
        test::dynamoCall("PutItem", {{"TableName", table.name()}, {"Item", jsonToDdb(item)}});
    }
    // Passing no phone leaves the field unset, while a blank text is stored as given. Both have to
    // be refused when a layby is created, and separate tests cover the two.
    void seedCustomer(const QString& id, std::optional<QString> phone)
    {
        Customer customer{.id = id, .name = "Ana Smith", .timestamp = "2026-12-01T09:00:00+13:00"};
        customer.phone = std::move(phone);
        put(customeritems::customerItem(customer, "s1"));
    }
    // A bare order holding little more than its link to the layby. That is enough for a cancel,
    // which needs the order to exist in the table and takes the link off it.
    void seedOrder(const QString& id, const QString& laybyId)
    {
        put(QJsonObject{{"pk", "SITE#s1"}, {"sk", "ORDER#" + id}, {"id", id}, {"laybyId", laybyId}});
    }
    // A cart with one line of quantity 1, so its total is simply the price. With paidBefore above
    // 0 it also carries one cash payment stamped with the clock's present time; at 0 it has no
    // payments. Calls that keep the default id all mean the same order, and so the same layby.
    Cart cartOf(double price, double paidBefore = 0, QString id = "20261214205500#ORDER001")
    {
        Cart cart{.id = id};
        CartItem line{.id = "l1", .productId = "p1", .name = "Bike", .basePrice = price, .price = price, .quantity = 1};
        cart.items = {line};
        if (paidBefore > 0)
            cart.payments = {CartPayment::make(paidBefore, PaymentType::cash, clock)};
        return cart;
    }
    Layby create(const Cart& cart)
    {
        // The customer passed here has no phone, yet the create succeeds: the phone that counts is
        // the one on the stored customer, not the one in this argument.
        return test::runTask(service().createLayby(cart, Customer{.id = "c1", .name = "Ana Smith"}));
    }
    LaybyService& service() { return container.read(laybyServiceProvider); }
    LaybysRemoteRepository& laybys() { return container.read(laybysRemoteRepositoryProvider); }
    // Read through the line: the first read after it came back may still meet a connection the cut
    // dropped ("Connection closed"), which is tried again as a till would.
    Layby stored(const Layby& layby)
    {
        // At most three tries. Only transport failures are tried again, and the third one is
        // passed on to the test; any other exception leaves at once.
        for (int attempt = 1;; ++attempt) {
            try {
                // The result is dereferenced unchecked, so the layby must already be in the table.
                return *test::runTask(laybys().fetchLayby(layby.id));
            } catch (const HttpTransportException&) {
                if (attempt == 3)
                    throw;
            }
        }
    }
    // Fetches all the layby's entries and keeps those of one type in the order they came, which is
    // newest first. An empty list means that no such entry was written.
    QList<LaybyTransaction> entriesOf(const Layby& layby, LaybyEventType type)
    {
        QList<LaybyTransaction> found;
        for (const LaybyTransaction& entry : test::runTask(laybys().fetchLaybyTransactions(layby.id)))
            if (entry.type == type)
                found.append(entry);
        return found;
    }
    // One send of a queued paid total, as the queue makes it.
    void send(const Layby& layby, double cartTotalPaid)
    {
        // The event goes straight to the repository without passing through the queue, so an
        // exception from the sync reaches the test instead of leaving a pending change. The data
        // carries a running total for the whole cart, not the amount of a single payment.
        SyncEvent event;
        event.siteId = QStringLiteral("s1");
        event.entityType = LaybyPaymentSyncRepository::entityType;
        event.data = QJsonObject{{"laybyId", layby.id}, {"cartTotalPaid", cartTotalPaid}};
        // If this throws, the clock is not advanced, so a repeated send happens at the same time
        // as the refused one.
        test::runTask(container.read(laybyPaymentSyncRepositoryProvider).syncToRemote(event, {}));
        clock.advance(std::chrono::seconds(1));   // entries sort by their time
    }
    template <typename T>
    QString refusal(QCoro::Task<T> task)
    {
        // The task has to be run inside the try, because that is where its exception comes out.
        // Only app exceptions count as a refusal; anything else goes on and fails the test.
        try {
            test::runTask(std::move(task));
        } catch (const AppException& refused) {
            return refused.userMessage();
        }
        // Returned as text so that a missing refusal shows up as a readable mismatch in the
        // comparison.
        return QStringLiteral("(not refused)");
    }
    // Runs `write` once, just before our next transaction reaches the table.
    void beforeNextTransaction(std::function<void()> write)
    {
        // The rule is called for every request through the relay, but acts only on the first
        // transactional write. Plain reads and single-item writes pass untouched, so the code
        // under test has already read its layby when the other write happens.
        relay.answerWith([write = std::move(write), done = false](const test::RecordedRequest& request) mutable
                         -> std::optional<test::HttpRelay::Answer> {
            if (!done && request.header("X-Amz-Target").endsWith(".TransactWriteItems")) {
                // Set before the write runs, so nothing the write sends can set it off a second
                // time.
                done = true;
                write();
            }
            // No answer of the relay's own: our request still goes on to the table and meets the
            // state the write has just left.
            return std::nullopt;
        });
    }

    // Waits up to 40 seconds for a visible alert under the window and gives null if none appears.
    // With several visible at once, the last one found wins, so callers expecting a particular
    // alert also check its text.
    AlertDialog* shownAlert()
    {
        AlertDialog* alert = nullptr;
        test::waitUntil([&] {
            for (AlertDialog* shown : window.findChildren<AlertDialog*>())
                if (shown->isVisible())
                    alert = shown;
            return alert != nullptr;
        }, std::chrono::seconds(40));
        return alert;
    }
    // Visibility is judged relative to the root, so a label hidden inside it does not count, while
    // the root itself need not be on screen.
    static bool says(QWidget* root, const QString& part)
    {
        for (QLabel* label : root->findChildren<QLabel*>())
            if (label->isVisibleTo(root) && label->text().contains(part))
                return true;
        return false;
    }

    // Ids of the laybys put on the sale, in order and with repeats kept.
    QStringList linked;
    bool linkFails = false;  // the till cannot put the layby on its sale
    // Parent of the pages and dialogs. Being declared above the container it is destroyed after
    // it, which is why the tests delete their widgets themselves.
    QWidget window;
    test::FakeClock clock;
    test::TestTable table;
    // Declaration order matters from here on: the relay needs the table's endpoint, and the line
    // needs the relay's host and port.
    test::HttpRelay relay{table.endpoint()};
    test::TcpRelay line{relay.url().host(), static_cast<quint16>(relay.url().port())};
    // Declared before the database so that the directory is removed only once the database file
    // has been closed.
    QTemporaryDir directory;
    std::unique_ptr<DocumentDatabase> database = DocumentDatabase::open(directory.filePath("brelvo-local.db"));
    std::shared_ptr<LocalEventLog> log = std::make_shared<LocalEventLog>(*database, clock);
    std::shared_ptr<test::RecordingAudit> audit = std::make_shared<test::RecordingAudit>();
    // Last on purpose: it is built when all it refers to exists, and destroyed first, while those
    // members are still alive.
    ProviderContainer container{overrides()};
};

TEST_F(LaybysTableTest, QueuedPaidTotalsSentTwiceApplyOnlyWhatIsMissing)
{
    // Totals 20, 20, 50 and 50 against a layby of 100: the first adds 20, the repeat adds nothing,
    // the third adds the missing 30 and the last nothing. That leaves 50 paid, 50 owing and two
    // entries.
    const Layby layby = create(cartOf(100));
    EXPECT_EQ(layby.totalAmount, 100);
    for (const double total : {20.0, 20.0, 50.0, 50.0})
        send(layby, total);
    EXPECT_EQ(stored(layby).amountPaid, 50);
    const QList<LaybyTransaction> payments = entriesOf(layby, LaybyEventType::payment);
    ASSERT_EQ(payments.size(), 2);
    EXPECT_EQ(payments[0].amount, 30);   // newest first
    EXPECT_EQ(payments[0].balanceAfter, 50);
    EXPECT_EQ(payments[1].amount, 20);
    // Below what the layby has: nothing written.
    send(layby, 40);
    EXPECT_EQ(stored(layby).amountPaid, 50);
}

// Each till queues the payments its copy of the order holds: 20 taken on one till, 30 on
// another that was offline and never saw the 20. Each payment counts once, whichever change
// carries it and however often it is sent; one paid before the layby was made counts only once.
TEST_F(LaybysTableTest, PaymentsTakenOnTwoTillsAllCountOnce)
{
    Cart order = cartOf(100, 10);
    const CartPayment before = order.payments.front();
    // Puts the 10 already paid clearly earlier than the layby. It is part of the layby's starting
    // amount and must not be added again when later changes carry it.
    clock.advance(std::chrono::seconds(5));
    const Layby layby = create(order);
    EXPECT_EQ(layby.amountPaid, 10);
    clock.advance(std::chrono::seconds(5));
    const CartPayment first = CartPayment::make(20, PaymentType::cash, clock);
    const CartPayment second = CartPayment::make(30, PaymentType::card, clock);
    SyncCoordinator& queue = container.read(syncCoordinatorProvider);
    ProviderSubscription registered = registerListenedRepository(container, queue, LaybyPaymentSyncRepository::entityType,
                                                                 laybyPaymentSyncRepositoryProvider);
    // Queues a copy of the order holding just the payments one till knows of; the shared order
    // itself is not touched.
    const auto queuePayments = [&](QList<CartPayment> payments) {
        Cart copy = order;
        copy.payments = std::move(payments);
        test::runTask(container.read(laybyPaymentSyncRepositoryProvider).record(layby.id, copy));
    };
    // Adds only the 20, as the 10 is already counted: 10 + 20 = 30.
    queuePayments({before, first});   // this till, online
    test::runTask(queue.drain(true));
    EXPECT_EQ(stored(layby).amountPaid, 30);
    line.cut();
    queuePayments({before, second});  // the other till, offline
    // With the line cut this drain delivers nothing but does not throw; the change stays queued
    // for the drain after the restore.
    test::runTask(queue.drain(true));
    line.restore();
    test::runTask(queue.drain(true));
    // All three payments are already counted, so the total stays at 10 + 20 + 30 = 60.
    queuePayments({before, first, second});   // a till that later read the whole order
    test::runTask(queue.drain(true));
    EXPECT_TRUE(queue.getPending().isEmpty());
    EXPECT_EQ(stored(layby).amountPaid, 60);
    const QList<LaybyTransaction> payments = entriesOf(layby, LaybyEventType::payment);
    ASSERT_EQ(payments.size(), 2);
    // Both payments carry the same clock time, so the order of their entries is not something to
    // rely on; the two id lists are sorted before they are compared.
    QStringList paid{*payments[0].paymentId, *payments[1].paymentId};
    paid.sort();
    QStringList taken{first.id, second.id};
    taken.sort();
    EXPECT_EQ(paid, taken);
}

// A layby an earlier release paid by totals keeps counting by totals: its entries hold sums,
// so the payments of a newer change count only past them.
TEST_F(LaybysTableTest, ALaybyPaidByTotalsIsNotPaidTwiceByItsPayments)
{
    const Layby layby = create(cartOf(100));
    clock.advance(std::chrono::seconds(1));
    const CartPayment first = CartPayment::make(20, PaymentType::cash, clock);
    const CartPayment second = CartPayment::make(30, PaymentType::cash, clock);
    // Leaves an entry for a sum of 20 that names no payment. The two payments that follow add up
    // to 50, of which 20 is covered, so 30 is added. Counting them by id alone would give 70.
    send(layby, 20);
    EXPECT_TRUE(test::runTask(container.read(laybySyncServiceProvider).syncLaybyPayments(layby.id, QStringLiteral("s1"),
                                                                                          {first, second})));
    EXPECT_EQ(stored(layby).amountPaid, 50);
}

// Another till's payment lands between this one's reading and its write: this one's payment
// still lands, on what the other left.
TEST_F(LaybysTableTest, AQueuedPaymentRacingAnotherTillsLandsOnWhatItLeft)
{
    const Layby layby = create(cartOf(100));
    clock.advance(std::chrono::seconds(1));
    // The other till's write sets the paid amount to 30 directly, after our read and before our
    // transaction.
    beforeNextTransaction([&] {
        test::dynamoCall("UpdateItem", {{"TableName", table.name()},
                                        {"Key", jsonToDdb(QJsonObject{{"pk", "SITE#s1"}, {"sk", "LAYBY#" + layby.id}})},
                                        {"UpdateExpression", "SET paid = :p"},
                                        {"ExpressionAttributeValues", jsonToDdb(QJsonObject{{":p", 30}})}});
    });
    const CartPayment ours = CartPayment::make(20, PaymentType::cash, clock);
    // One call is enough here: it ends with 30 + 20 = 50. A queued total in the same race throws
    // instead and has to be sent again.
    EXPECT_TRUE(test::runTask(container.read(laybySyncServiceProvider).syncLaybyPayments(layby.id, QStringLiteral("s1"), {ours})));
    EXPECT_EQ(stored(layby).amountPaid, 50);
}

TEST_F(LaybysTableTest, CentsThatAddUpJustShortStillCompleteTheLayby)
{
    const Layby layby = create(cartOf(99.95));
    send(layby, 0.07);
    // As doubles, 0.07 + 99.88 comes out one step below 99.95, so a plain comparison would leave
    // the layby active with nothing visible owing. The stored amount must be exactly 99.95 and the
    // last balance exactly 0.
    send(layby, 0.07 + 99.88);
    const Layby paid = stored(layby);
    EXPECT_EQ(paid.status, LaybyStatus::completed);
    EXPECT_EQ(paid.amountPaid, 99.95);
    const QList<LaybyTransaction> complete = entriesOf(layby, LaybyEventType::complete);
    ASSERT_EQ(complete.size(), 1);
    EXPECT_EQ(complete[0].balanceAfter, 0);
    EXPECT_EQ(refusal(service().takePayment(layby.id, "p9", std::nullopt, 1)),
              "Cannot take payment on layby with status: completed");
}

TEST_F(LaybysTableTest, WhatWasPaidBeforeTheLaybyCountsTowardsIt)
{
    // The total stays the full price; the 20 counts as paid, leaving a balance of 80. The cart
    // total of 100 sent below includes that 20, so it adds only 80 and completes the layby.
    const Layby layby = create(cartOf(100, 20));
    EXPECT_EQ(layby.totalAmount, 100);
    EXPECT_EQ(layby.amountPaid, 20);
    // Taking value(0) gives a default entry when the list is empty, so a missing entry fails the
    // comparison instead of crashing the test.
    EXPECT_EQ(entriesOf(layby, LaybyEventType::create).value(0).balanceAfter, 80);
    send(layby, 100);
    EXPECT_EQ(stored(layby).status, LaybyStatus::completed);
    EXPECT_EQ(stored(layby).amountPaid, 100);
}

TEST_F(LaybysTableTest, APaymentRacingACancelLeavesTheLaybyCancelled)
{
    const Layby layby = create(cartOf(100));
    beforeNextTransaction([&] {
        // The name goes in through a placeholder because status is a reserved word in DynamoDB
        // expressions.
        test::dynamoCall("UpdateItem", {{"TableName", table.name()},
                                        {"Key", jsonToDdb(QJsonObject{{"pk", "SITE#s1"}, {"sk", "LAYBY#" + layby.id}})},
                                        {"UpdateExpression", "SET #status = :s"},
                                        {"ExpressionAttributeNames", QJsonObject{{"#status", "status"}}},
                                        {"ExpressionAttributeValues", jsonToDdb(QJsonObject{{":s", "cancelled"}})}});
    });
    // The first send has read an active layby and finds out only when its transaction is refused,
    // so neither the amount nor an entry is written. The second reads the cancelled status before
    // writing, hence the different exception.
    EXPECT_THROW(send(layby, 20), LaybyChangedException);
    EXPECT_EQ(stored(layby).status, LaybyStatus::cancelled);
    EXPECT_EQ(stored(layby).amountPaid, 0);
    EXPECT_TRUE(entriesOf(layby, LaybyEventType::payment).isEmpty());
    // Sent again, the fresh read refuses it outright.
    EXPECT_THROW(send(layby, 20), LaybyPaymentException);
}

TEST_F(LaybysTableTest, TwoPaymentsFromOneReadingNeverBothLand)
{
    const Layby layby = create(cartOf(100));
    // Another till takes 30 between our read and our write.
    beforeNextTransaction([&] {
        test::dynamoCall("UpdateItem", {{"TableName", table.name()},
                                        {"Key", jsonToDdb(QJsonObject{{"pk", "SITE#s1"}, {"sk", "LAYBY#" + layby.id}})},
                                        {"UpdateExpression", "SET paid = :p"},
                                        {"ExpressionAttributeValues", jsonToDdb(QJsonObject{{":p", 30}})}});
    });
    // The refused send must not overwrite the other till's 30 with 20.
    EXPECT_THROW(send(layby, 20), LaybyChangedException);
    EXPECT_EQ(stored(layby).amountPaid, 30);
    // The total of 50 now stands for both tills' money: 50 less the 30 already there applies 20.
    send(layby, 50);   // sent again: the fresh read applies what is missing
    EXPECT_EQ(stored(layby).amountPaid, 50);
}

TEST_F(LaybysTableTest, PaymentsOutsideTheBalanceAreRefused)
{
    const Layby layby = create(cartOf(100));
    EXPECT_EQ(refusal(service().takePayment(layby.id, "p1", std::nullopt, 0)), "Payment amount must be greater than 0");
    // One cent above the balance is already too much; the message shows both amounts with two
    // decimals.
    EXPECT_EQ(refusal(service().takePayment(layby.id, "p1", std::nullopt, 100.01)),
              "Payment amount ($100.01) exceeds remaining balance ($100.00)");
    EXPECT_EQ(refusal(service().takePayment("nope", "p1", std::nullopt, 5)), "Layby not found: nope");
    EXPECT_TRUE(entriesOf(layby, LaybyEventType::payment).isEmpty());
}

TEST_F(LaybysTableTest, CreatingIsRefusedWithoutWhatALaybyNeeds)
{
    // Spaces alone do not count as a phone number.
    seedCustomer("c2", QStringLiteral("   "));
    const Cart cart = cartOf(100);
    struct Case {
        Cart cart;
        Customer customer;
        const char* refused;
    };
    // Each case lacks a single thing: items, a customer id, a stored customer, a usable phone. The
    // check after the loop shows that none of the refusals left a layby behind.
    const QList<Case> cases{{Cart{.id = "empty"}, {.id = "c1"}, "Cart must have items to create a layby"},
                            {cart, {.id = ""}, "Customer is required for layby"},
                            {cart, {.id = "nobody"}, "Customer not found"},
                            {cart, {.id = "c2"}, "Customer must have a phone number for laybys"}};
    for (const Case& c : cases)
        EXPECT_EQ(refusal(service().createLayby(c.cart, c.customer)), c.refused);
    EXPECT_TRUE(test::runTask(laybys().fetchAllLaybys()).isEmpty());
}

TEST_F(LaybysTableTest, TwoCreatesForOneCartMakeOneLaybyAndBothAnswerIt)
{
    const Cart cart = cartOf(100);
    // The states are shared with the driving coroutines, so they stay valid until both have
    // finished.
    auto first = std::make_shared<test::detail::TaskState<Layby>>();
    auto second = std::make_shared<test::detail::TaskState<Layby>>();
    // Both creates are started before either is waited for, so they overlap; running one to its
    // end first would never test the race.
    auto a = test::detail::drive<Layby>(service().createLayby(cart, Customer{.id = "c1"}), first);
    auto b = test::detail::drive<Layby>(service().createLayby(cart, Customer{.id = "c1"}), second);
    ASSERT_TRUE(test::waitUntil([&] { return first->done && second->done; }, std::chrono::seconds(20)));
    ASSERT_FALSE(first->error);
    ASSERT_FALSE(second->error);
    EXPECT_EQ(first->value->id, second->value->id);
    EXPECT_EQ(test::runTask(laybys().fetchAllLaybys()).size(), 1);
    // Asked again later, even once cancelled: the same layby.
    seedOrder(cart.id, first->value->id);
    // The cancel needs the order in the table, which is why it was seeded just above. A cancelled
    // layby still holds its order, so the create that follows answers the old one and makes no new
    // one.
    test::runTask(service().cancelLayby(first->value->id, QStringLiteral("u1")));
    EXPECT_EQ(create(cart).id, first->value->id);
}

TEST_F(LaybysTableTest, LaybysPastOneResultPageAreStillFoundAndListed)
{
    // Laybys made before orders were claimed, each heavy with notes: together well past the
    // table's 1 MB result page.
    const QString notes(30000, QLatin1Char('n'));
    // 45 laybys with 30,000 characters of notes each come to about 1.35 MB, so the last of them
    // lies beyond the first page. For i = 44 the id is 20260101000044#Lay00044, and its reference
    // is the part before the #.
    for (int i = 0; i < 45; ++i) {
        Layby layby{.id = QStringLiteral("2026010100%1#Lay%2").arg(i, 4, 10, QLatin1Char('0')).arg(i, 5, 10, QLatin1Char('0')),
                    .customerId = "c1",
                    .customerName = "Ana Smith",
                    .orderId = QStringLiteral("old-%1").arg(i),
                    .items = {{.productId = "p1", .name = "Bike", .qty = 1, .price = 10}},
                    .totalAmount = 10,
                    .createdAt = "2026-01-01T00:00:00.000Z",
                    .notes = notes};
        // Odd numbers are completed: 22 of them, which leaves the 23 even ones from 0 to 44
        // active. At 10 each with nothing paid, 230 is outstanding.
        if (i % 2 == 1)
            layby.status = LaybyStatus::completed;
        put(LaybysRemoteRepository::laybyItem(layby, "s1", layby.createdAt));
    }
    const std::optional<Layby> last = test::runTask(laybys().fetchLaybyByOrderId("old-44"));
    ASSERT_TRUE(last.has_value());
    EXPECT_EQ(Layby::referenceFor(last->id), "20260101000044");
    const QList<Layby> active = test::runTask(laybys().fetchActiveLaybys());
    ASSERT_EQ(active.size(), 23);
    // Number 44 is both active and last in the list, so a listing that stopped at the first page
    // would miss it.
    EXPECT_EQ(active.last().orderId, "old-44");
    EXPECT_EQ(test::runTask(container.read(laybyReportingServiceProvider).fetchActiveSummary()),
              (LaybySummary{.activeCount = 23, .outstandingTotal = 230}));
    // A create for that order's cart answers the stored layby.
    EXPECT_EQ(create(cartOf(10, 0, "old-44")).id, last->id);
}

TEST_F(LaybysTableTest, ACancelUnlinksTheOrderInTheSameTransaction)
{
    const Layby layby = create(cartOf(100, 20));
    // The order is not in the cloud yet: nothing is written, no stub order appears.
    EXPECT_EQ(refusal(service().cancelLayby(layby.id, QStringLiteral("u1"))), LaybyOrderMissingException().userMessage());
    EXPECT_EQ(stored(layby).status, LaybyStatus::active);
    EXPECT_FALSE(table.item("SITE#s1", "ORDER#" + layby.orderId).has_value());
    EXPECT_TRUE(entriesOf(layby, LaybyEventType::cancel).isEmpty());
    EXPECT_TRUE(audit->events.empty());

    seedOrder(layby.orderId, layby.id);
    // No note is given, so the default text is used. The balance of 80 is the 100 less the 20 paid
    // before the layby.
    const LaybyTransaction cancel = test::runTask(service().cancelLayby(layby.id, QStringLiteral("u1")));
    EXPECT_EQ(cancel.note, "Cancelled by user");
    EXPECT_EQ(cancel.balanceAfter, 80);
    const QJsonObject order = ddbToJson(*table.item("SITE#s1", "ORDER#" + layby.orderId));
    EXPECT_FALSE(order.contains("laybyId"));
    EXPECT_TRUE(order.contains("edit"));
    const Layby cancelled = stored(layby);
    EXPECT_EQ(cancelled.status, LaybyStatus::cancelled);
    // The layby and its cancel entry carry the very same time.
    EXPECT_EQ(cancelled.cancelledAt, cancel.timestamp);
    ASSERT_EQ(audit->events.size(), 1u);
    EXPECT_EQ(audit->events[0].action, AuditAction::laybyCancelled);
    // The audit holds the amounts as text with one decimal, not as numbers.
    EXPECT_EQ(audit->events[0].details, (QJsonObject{{"orderId", layby.orderId},
                                                     {"customerId", "c1"},
                                                     {"amountPaid", "20.0"},
                                                     {"amountRemaining", "80.0"},
                                                     {"note", "Cancelled by user"}}));
    EXPECT_EQ(refusal(service().cancelLayby(layby.id, QStringLiteral("u1"))),
              "Cannot cancel layby with status: cancelled. Only active laybys can be cancelled.");
}

TEST_F(LaybysTableTest, APaymentQueuedWhileCutLandsOnceTheLineIsBack)
{
    const Layby layby = create(cartOf(100));
    SyncCoordinator& queue = container.read(syncCoordinatorProvider);
    ProviderSubscription registered = registerListenedRepository(container, queue, LaybyPaymentSyncRepository::entityType,
                                                                 laybyPaymentSyncRepositoryProvider);
    line.cut();
    Cart order = cartOf(100);
    order.payments = {CartPayment::make(40, PaymentType::cash, clock)};
    test::runTask(container.read(laybyPaymentSyncRepositoryProvider).record(layby.id, order));
    test::runTask(queue.drain(true));
    // The failed attempt keeps exactly one change, neither dropped nor doubled.
    EXPECT_EQ(queue.getPending().size(), 1);
    line.restore();
    test::runTask(queue.drain(true));
    EXPECT_TRUE(queue.getPending().isEmpty());
    EXPECT_EQ(stored(layby).amountPaid, 40);
    // A queued payment has no delete to apply, so asking for one is refused.
    EXPECT_THROW(container.read(laybyPaymentSyncRepositoryProvider).applyDelete({}), AppException);
}

// The layby page against the table: a cancel while the line is cut leaves the layby active and
// says so; once back it cancels, and the page reads the layby cancelled without its actions.
TEST_F(LaybysTableTest, TheLaybyPageCancelsOnlineAndSaysWhyNotWhenTheLineIsCut)
{
    window.resize(1000, 800);
    window.show();
    auto* missing = new LaybyDetailScreen(container, "20261299000000#MISSING1", {}, &window);
    missing->show();
    // The page settles on its missing state and reports the failed sync separately; both are
    // waited for, as they need not arrive together.
    ASSERT_TRUE(test::waitUntil([&] {
        SnackBar* bar = window.findChild<SnackBar*>();
        return missing->shownBody() == "missing" && bar && bar->text().startsWith("Could not sync layby: ");
    }, std::chrono::seconds(20)));
    EXPECT_EQ(window.findChild<SnackBar*>()->text(), "Could not sync layby: Layby not found: 20261299000000#MISSING1");
    delete missing;

    const Layby layby = create(cartOf(100, 20));
    // Without this order the later cancel would be refused even with the line up.
    seedOrder(layby.orderId, layby.id);
    auto* page = new LaybyDetailScreen(container, layby.id, {}, &window);
    page->resize(window.size());
    page->show();
    // Waiting for the sync to end as well keeps the cut below from hitting the page's first load
    // instead of the cancel.
    ASSERT_TRUE(test::waitUntil([&] { return page->shownBody() == "layby" && !page->syncing(); }, std::chrono::seconds(20)));
    ASSERT_TRUE(page->actionBar()->isVisibleTo(page));

    line.cut();
    // The task cannot finish until its dialogs are answered, so it is started here and run to its
    // end only after the clicks. Waiting for it now would hang.
    QCoro::Task<void> cancelling = page->showCancelConfirmation();
    AlertDialog* ask = shownAlert();
    ASSERT_NE(ask, nullptr);
    ask->defaultButton()->click();   // "Cancel Layby"
    AlertDialog* why = nullptr;
    // The alert must be a different one from the question and carry the failure text, so that the
    // question still closing is not taken for the answer.
    ASSERT_TRUE(test::waitUntil([&] {
        why = shownAlert();
        return why && why != ask && says(why, "Could not cancel");
    }, std::chrono::seconds(60)));
    EXPECT_TRUE(says(why, "No connection. Check the till is online and try again."));
    why->defaultButton()->click();
    test::runTask(std::move(cancelling));
    line.restore();
    EXPECT_EQ(stored(layby).status, LaybyStatus::active);

    cancelling = page->showCancelConfirmation();
    ask = nullptr;
    // Recognised by its text, as an earlier alert may still be among the window's children.
    ASSERT_TRUE(test::waitUntil([&] {
        ask = shownAlert();
        return ask && says(ask, "Cancel Layby?");
    }));
    ask->defaultButton()->click();
    test::runTask(std::move(cancelling));
    EXPECT_EQ(stored(layby).status, LaybyStatus::cancelled);
    // The page has to show the cancelled layby by itself, with no reload from the test; the hidden
    // action bar is the sign that it did.
    ASSERT_TRUE(test::waitUntil([&] { return page->shownBody() == "layby" && !page->actionBar()->isVisibleTo(page); }));
    SnackBar* bar = window.findChild<SnackBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->text(), "Layby cancelled successfully");
    delete page;
}

// The create dialog over the table: a customer without a phone is refused with the way to fix it;
// with one the layby is made and the cart linked, and a second create for the cart gives the first.
TEST_F(LaybysTableTest, TheCreateDialogMakesOneLaybyForTheCartAndLinksIt)
{
    seedCustomer("c2", std::nullopt);
    Cart cart = cartOf(100);
    cart.account = Customer{.id = "c2", .name = "Ana Smith"};
    window.resize(1000, 800);
    window.show();
    auto* dialog = new LaybyCreateDialog(container, cart, &window);
    dialog->show();
    // Runs the dialog's create directly, without a click, so the test can wait for it to finish.
    test::runTask(dialog->createLayby());
    EXPECT_EQ(dialog->errorText(), "Customer must have a phone number for laybys");
    EXPECT_TRUE(dialog->fixContactButton()->isVisibleTo(dialog));
    EXPECT_FALSE(dialog->created());
    EXPECT_TRUE(linked.isEmpty());
    delete dialog;

    cart.account = Customer{.id = "c1", .name = "Ana Smith"};
    // The link takes the layby's id, so it fails only after the create has answered. The dialog
    // must then not claim success, and since the contact is not the cause, the button for fixing
    // it stays hidden.
    linkFails = true;
    dialog = new LaybyCreateDialog(container, cart, &window);
    dialog->show();
    test::runTask(dialog->createLayby());
    EXPECT_EQ(dialog->errorText(), "Failed to create layby: The sale could not be saved");
    EXPECT_FALSE(dialog->fixContactButton()->isVisibleTo(dialog));
    EXPECT_FALSE(dialog->created());
    delete dialog;
    linkFails = false;

    QStringList made;
    // Two fresh dialogs for the same cart, following the attempt whose link failed. Each must
    // report success and link the sale, giving two equal ids.
    for (int attempt = 0; attempt < 2; ++attempt) {
        dialog = new LaybyCreateDialog(container, cart, &window);
        dialog->show();
        test::runTask(dialog->createLayby());
        ASSERT_TRUE(dialog->created()) << dialog->errorText().toStdString();
        EXPECT_TRUE(dialog->closeButton()->isVisibleTo(dialog));
        EXPECT_TRUE(says(dialog, dialog->created()->reference()));
        EXPECT_TRUE(says(dialog, "Balance: $100.00"));
        made.append(dialog->created()->id);
        delete dialog;
    }
    EXPECT_EQ(made[0], made[1]) << "the cart's layby, not a second one";
    // Exactly one link per successful attempt; the failed one added none.
    EXPECT_EQ(linked, made);
    EXPECT_EQ(test::runTask(laybys().fetchAllLaybys()).size(), 1);
}

}  // namespace
