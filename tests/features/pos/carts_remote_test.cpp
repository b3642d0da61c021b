/*
 * Runs the orders repository against a local DynamoDB table and checks both what it stores and
 * what it reads back. A test writes through one or more repositories made by till(), then reads
 * through another one or fetches the raw item with stored(). The repositories in a test share the
 * table, the service and a fake clock, but each has its own memory of the orders it has seen, and
 * merging depends on that memory or on the OrderEdit sent along. The clock stands still until a
 * test advances it, which is done between competing writes so that they carry different times. The
 * last test needs no table: it converts an order to its stored form and back and compares the
 * result with a golden file.
 */
#include "dynamo_table.h"
#include "fake_clock.h"
#include "json_dump.h"
#include "local_cloud.h"
#include "print_transcript.h"
#include "run_task.h"

#include "features/pos/data/carts_remote_repository.h"
#include "utils/dynamo_attributes.h"

#include <QJsonArray>
#include <QTest>
#include <QTimeZone>

#include <algorithm>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

// One table, and as many tills on it as a test wants, each with its own repository.
class CartsRemoteTest : public ::testing::Test {
protected:
    // Members are built in the order they are declared, and the service's initializer calls
    // table.endpoint() and takes the clock, so both must stay above it.
    test::TestTable table;
    test::FakeClock clock;
    DynamoService service{test::localDynamoClient(table.endpoint()), [this] { return table.name(); }, clock};

    // Each call makes a new repository that remembers nothing, even for the same user. A test that
    // needs the writer to know what it last read or wrote must hold on to one object; a test of a
    // restarted till calls this again. The user id is captured by value because the lambda
    // outlives the parameter.
    CartsRemoteRepository till(const QString& userId = "u1")
    {
        return CartsRemoteRepository(service, [userId] { return OrderWriter{userId, "Ana"}; }, clock,
                                     [] { return std::optional<QString>("s1"); });
    }

    // Goes round the repository, so a mistake made the same way in its writing and its reading
    // still shows. DynamoDB reads are eventually consistent unless asked otherwise, hence
    // ConsistentRead: without it a row just written might be missed. The sort key is given whole,
    // such as "ORDER#" followed by the order's id.
    std::optional<QJsonObject> stored(const QString& sk) const
    {
        const QJsonObject answer =
            test::dynamoCall("GetItem", {{"TableName", table.name()},
                                         {"ConsistentRead", true},
                                         {"Key", QJsonObject{{"pk", QJsonObject{{"S", "SITE#s1"}}},
                                                             {"sk", QJsonObject{{"S", sk}}}}}});
        // DynamoDB answers a read of a missing key without an error, just without an Item.
        if (!answer.contains("Item"))
            return std::nullopt;
        return ddbToJson(answer.value("Item").toObject());
    }
    // Puts the whole row, so any earlier balance is replaced. A test that leaves this out has no
    // customer c1 on the table.
    void seedCustomer(double balance) const
    {
        test::dynamoCall("PutItem", {{"TableName", table.name()},
                                     {"Item", jsonToDdb({{"pk", "SITE#s1"}, {"sk", "CUST#c1"}, {"bal", balance}})}});
    }
    // Dereferences without a check, so the customer must have been seeded first.
    double balance() const { return stored("CUST#c1")->value("bal").toDouble(); }

    // The id is a UTC time, a '#' and a tail, and together with the register it forms the payment
    // row's sort key. The timestamp stays the same whatever id is passed, so tests that depend on
    // time vary the id.
    CartPayment payment(const QString& id, double amount, PaymentType type = PaymentType::cash) const
    {
        CartPayment paid;
        paid.id = id;
        paid.timestamp = "2026-03-02T09:00:00.000+13:00";
        paid.type = type;
        paid.amount = amount;
        paid.registerId = "r1";
        return paid;
    }
    // The id's prefix is the timestamp in UTC: 09:00 on 2 March at +13:00 is 20:00 on 1 March, so
    // 20260301200000. Passing another id changes that prefix but not the timestamp.
    Cart order(const QString& id = "20260301200000#ABCDEFGH") const
    {
        Cart cart;
        cart.id = id;
        cart.timestamp = "2026-03-02T09:00:00.000+13:00";
        CartItem line;
        line.id = "l1";
        line.productId = "p1";
        line.name = "Flat white";
        line.basePrice = 5.5;
        line.price = 11;
        line.quantity = 2;
        line.options = {CartItemOption{"o1", "Oat", std::nullopt, 0.8}};
        cart.items = {line};
        return cart;
    }
    // The amount is what the entry moves, and after is the balance the till worked out for itself.
    // The two are passed separately so that a test can let a till work from an outdated balance.
    CustomerTransaction charge(const QString& id, double amount, double after) const
    {
        CustomerTransaction entry;
        entry.id = id;
        entry.type = TransactionType::debit;
        entry.customerId = "c1";
        entry.orderId = "20260301200000#ABCDEFGH";
        entry.paymentId = "20260301200100#PAYACCNT";
        entry.note = "Order";
        entry.amount = amount;
        entry.balance = after;
        entry.timestamp = "2026-03-02T09:01:00.000+13:00";
        return entry;
    }
};

// One upsert has to leave an order item, a row for each payment, an account entry and a moved
// customer balance. The raw rows are checked before the order is read back by a till that never
// saw the write.
TEST_F(CartsRemoteTest, AnOrderWithPaymentsAndAnAccountEntryIsWrittenAndReadBack)
{
    seedCustomer(100);
    Cart cart = order();
    cart.account = Customer{"c1", "Jo Bloggs"};
    cart.table = RestaurantTable{"t1", "Table 1"};
    cart.discount = 2;
    cart.discountType = DiscountType::amount;
    cart.status = OrderStatus::accepted;
    cart.source = OrderSource::pos;
    cart.fulfilment = Fulfilment{FulfilmentType::delivery, Address{"1 Main St"}};
    cart.offer = CartOffer{"SAVE", DiscountType::percent, 10, std::nullopt, {"cat1"}, {}, true, "CAMPUSE#save#1", cart.id};
    cart.sent = {cart.items.first()};
    cart.payments = {payment("20260301200000#PAYCASH1", 5),
                     payment("20260301200100#PAYACCNT", 4, PaymentType::account)};
    cart.payments[1].paidItemIds = QStringList{"l1"};

    CartsRemoteRepository repository = till();
    const Cart written = test::runTask(repository.upsertCart(cart, charge("20260301200100#ENTRY001", 4, 96), {}, "s1"));

    const QJsonObject item = *stored("ORDER#" + cart.id);
    // The returned cart carries the same edit stamp as the stored item, so the caller's copy
    // matches the table without another read.
    EXPECT_EQ(item.value("edit").toString(), written.lastEdit);
    EXPECT_TRUE(written.lastEdit->endsWith("#u1"));
    EXPECT_EQ(item.value("discType").toString(), "AMT");
    EXPECT_FALSE(item.value("kit").toArray().first().toObject().contains("base"));
    const QJsonObject cash = *stored("PAYMENT#r1#20260301200000#PAYCASH1");
    EXPECT_EQ(cash.value("ordId").toString(), cart.id);
    // The index key begins with the kind of payment, here CASH, and goes on with the payment's id.
    EXPECT_EQ(cash.value("gsi2_sk").toString(), "CASH#20260301200000#PAYCASH1");
    // The register is already in the sort key, PAYMENT#r1#, and is not stored a second time.
    EXPECT_FALSE(cash.contains("regId"));
    const QJsonObject entry = *stored("ACCOUNT_TX#c1#20260301200100#ENTRY001");
    EXPECT_EQ(entry.value("gsi2_sk").toString(), "ACCOUNT#20260301200100#ENTRY001");
    EXPECT_EQ(entry.value("user").toString(), "u1#Ana");
    // The seeded 100 less the charge of 4.
    EXPECT_EQ(balance(), 96);

    const Cart read = *test::runTask(till("u2").fetchCart(cart.id));
    Cart expected = cart;
    expected.lastEdit = written.lastEdit;
    expected.sent.first().basePrice.reset();   // a kitchen line keeps no prices
    expected.sent.first().price.reset();
    expected.sent.first().options.first().price.reset();
    // The cart built here has no total, while the one read back does. It is copied over so that
    // the whole carts can be compared, and its sale is then checked on its own against
    // totalSale().
    expected.total = read.total;
    EXPECT_EQ(read, expected);
    EXPECT_EQ(read.total->sale, cart.totalSale());
    // An order that does not exist is an empty result, not an exception.
    EXPECT_EQ(test::runTask(till().fetchCart("20260301200000#MISSING0")), std::nullopt);
}

TEST_F(CartsRemoteTest, TwoTillsPayingOneBillKeepBothPayments)
{
    CartsRemoteRepository first = till("u1");
    test::runTask(first.upsertCart(order(), std::nullopt, {}, "s1"));
    CartsRemoteRepository second = till("u2");
    // Both tills read the order before either adds a payment, so neither copy knows of the
    // other's.
    Cart there = *test::runTask(second.fetchCart(order().id));
    Cart here = *test::runTask(first.fetchCart(order().id));

    here.payments = {payment("20260301200000#PAYHERE1", 5)};
    clock.advance(std::chrono::seconds(1));
    test::runTask(first.upsertCart(here, std::nullopt, {}, "s1"));
    clock.advance(std::chrono::seconds(1));
    there.payments = {payment("20260301200000#PAYTHERE", 6)};
    // This copy holds PAYTHERE alone, and the stored order has gained PAYHERE1 since it was read.
    // Writing the copy as it stands would lose the 5 already paid; the merge has to return and
    // store both.
    const Cart merged = test::runTask(second.upsertCart(there, std::nullopt, {}, "s1"));

    const Cart read = *test::runTask(till().fetchCart(order().id));
    ASSERT_EQ(read.payments.size(), 2);
    EXPECT_EQ(read.payments, merged.payments);
    EXPECT_EQ(read.items, order().items);

    // The first till's next change, from its own copy, keeps the other till's payment too; a
    // payment it took off itself stays off.
    here.note = "window seat";
    clock.advance(std::chrono::seconds(1));
    test::runTask(first.upsertCart(here, std::nullopt, {}, "s1"));
    EXPECT_EQ(test::runTask(till().fetchCart(order().id))->payments.size(), 2);
    // The copy held PAYHERE1 and never PAYTHERE, so clearing the list removes just the one this
    // till knew. Two stored payments become one.
    here.payments.clear();
    clock.advance(std::chrono::seconds(1));
    test::runTask(first.upsertCart(here, std::nullopt, {}, "s1"));
    const Cart last = *test::runTask(till().fetchCart(order().id));
    ASSERT_EQ(last.payments.size(), 1);
    EXPECT_EQ(last.payments[0].id, "20260301200000#PAYTHERE");
}

// The three field updates change one part of a stored order without sending the rest. A till still
// holding an older copy must then not undo them with its next full write.
TEST_F(CartsRemoteTest, FieldUpdatesNeedTheOrderAndSurviveTheNextFullWrite)
{
    CartsRemoteRepository here = till("u1");
    EXPECT_THROW(test::runTask(here.updateOrderStatus("20260301200000#MISSING0", OrderStatus::accepted)),
                 DynamoException);
    // In DynamoDB an update of a missing key creates the item unless a condition forbids it.
    // Without one, a bare status would be left behind as an order.
    EXPECT_FALSE(stored("ORDER#20260301200000#MISSING0"));

    Cart cart = order();
    cart.status = OrderStatus::submitted;
    cart.laybyId = "L1";
    test::runTask(here.upsertCart(cart, std::nullopt, {}, "s1"));
    Cart local = *test::runTask(here.fetchCart(cart.id));

    clock.advance(std::chrono::seconds(1));
    CartsRemoteRepository there = till("u2");
    test::runTask(there.updateOrderStatus(cart.id, OrderStatus::accepted, {.acceptedAt = "2026-03-02T09:05:00.000+13:00"}));
    test::runTask(there.updateKitchenCopy(cart.id, {}));
    test::runTask(there.unlinkLayby(cart.id));
    const QJsonObject updated = *stored("ORDER#" + cart.id);
    EXPECT_EQ(updated.value("stat").toString(), "accepted");
    EXPECT_EQ(updated.value("acptAt").toString(), "2026-03-02T09:05:00.000+13:00");
    EXPECT_FALSE(updated.contains("rejRsn"));
    // An empty kitchen copy is stored as an empty list, whereas unlinking the layby removes its
    // field altogether.
    EXPECT_EQ(updated.value("kit").toArray(), QJsonArray());
    EXPECT_FALSE(updated.contains("laybyId"));
    EXPECT_TRUE(updated.value("edit").toString().endsWith("#u2"));

    // The local copy still says submitted and L1, as it did when this till read it. Measured
    // against that earlier read, the note is its one change, so the note is written and the other
    // till's status and unlinking stay.
    local.note = "extra hot";
    clock.advance(std::chrono::seconds(1));
    test::runTask(here.upsertCart(local, std::nullopt, {}, "s1"));
    const Cart read = *test::runTask(till().fetchCart(cart.id));
    EXPECT_EQ(read.note, "extra hot");
    EXPECT_EQ(read.status, OrderStatus::accepted);
    EXPECT_EQ(read.laybyId, std::nullopt);

    // This till's own status change wins over the stored one.
    local.status = OrderStatus::completed;
    clock.advance(std::chrono::seconds(1));
    test::runTask(here.upsertCart(local, std::nullopt, {}, "s1"));
    EXPECT_EQ(test::runTask(till().fetchCart(cart.id))->status, OrderStatus::completed);
}

TEST_F(CartsRemoteTest, ARegisterReadsOnlyItsOwnPaymentRows)
{
    // The r2 payment falls inside the time range as well, so it is the register that keeps it out.
    Cart cart = order();
    cart.payments = {payment("20260301200000#PAYCASH1", 5), payment("20260301200500#PAYCASH2", 6),
                     payment("20260301200000#OTHERREG", 7)};
    cart.payments[2].registerId = "r2";
    test::runTask(till().upsertCart(cart, std::nullopt, {}, "s1"));
    const QDateTime from = QDateTime::fromString("2026-03-01T20:00:00Z", Qt::ISODate);
    // The range is 20:00 to 21:00 UTC and takes in payments at 20:00 and 20:05. They come back
    // newest first, so the 20:05 one leads.
    const QList<CartPayment> paid =
        test::runTask(till().fetchPayments("r1", {from, from.addSecs(3600)}));
    ASSERT_EQ(paid.size(), 2);
    EXPECT_EQ(paid[0].id, "PAYCASH2");   // a payment row keeps only the id's tail
    EXPECT_EQ(paid[0].registerId, "r1");
    EXPECT_EQ(paid[1].amount, 5);
}

// The interval runs on the fake clock, so the test steps ten seconds without waiting for them. The
// real waits let the event loop deliver a read that should not have happened, which a check made
// straight away would miss.
TEST_F(CartsRemoteTest, AWatchedListReadsAtOnceThenEveryTenSecondsUntilLeft)
{
    CartsRemoteRepository repository = till();
    test::runTask(repository.upsertCart(order(), std::nullopt, {}, "s1"));
    const QDateTime from = QDateTime::fromString("2026-03-01T00:00:00Z", Qt::ISODate);
    // The listener writes to these by reference. They are declared before the handle, so if an
    // ASSERT returns early the handle is destroyed first.
    int lists = 0;
    bool done = false;
    // watchCarts returns a function that takes the listener, and calling it starts the reads. The
    // listener stays subscribed for as long as the returned handle is held.
    std::shared_ptr<void> listening = repository.watchCarts({from, from.addDays(2)}, [] { return true; }, "s1")(
        CartListListener{[&](const QList<Cart>& carts) {
                             ++lists;
                             EXPECT_EQ(carts.size(), 1);
                         },
                         {}, [&] { done = true; }, {}});
    ASSERT_TRUE(test::waitUntil([&] { return lists == 1; }));
    clock.advance(std::chrono::seconds(9));
    QTest::qWait(200);
    EXPECT_EQ(lists, 1);
    // Nine seconds gave no second read; this tenth one makes it due.
    clock.advance(std::chrono::seconds(1));
    ASSERT_TRUE(test::waitUntil([&] { return lists == 2; }));
    // Letting go of the handle is how a listener leaves. Another full interval then passes and the
    // count must stay at 2.
    listening.reset();
    clock.advance(std::chrono::seconds(10));
    QTest::qWait(200);
    EXPECT_EQ(lists, 2);
    EXPECT_FALSE(done);   // a listener that left is told nothing more
}

// Each till works out its entry from a balance of 100 and knows nothing of the other's charge. The
// stored balance therefore has to move by the amounts, 100 - 30 - 20 = 50; taking over the second
// till's own figure would give 80 and lose the first charge.
TEST_F(CartsRemoteTest, TheBalanceMovesByEachChargeAndOnlyOncePerEntry)
{
    seedCustomer(100);
    CartsRemoteRepository first = till("u1");
    CartsRemoteRepository second = till("u2");
    test::runTask(first.upsertCart(order("20260301200000#ORDERONE"), charge("20260301200000#ENTRYONE", 30, 70), {}, "s1"));
    test::runTask(second.upsertCart(order("20260301200000#ORDERTWO"), charge("20260301200000#ENTRYTWO", 20, 80), {}, "s1"));
    EXPECT_EQ(balance(), 50);

    // A resend after a lost answer: the entry is already booked.
    const CustomerTransaction again = charge("20260301200000#ENTRYTWO", 20, 80);
    test::runTask(second.upsertCart(order("20260301200000#ORDERTWO"), again, {}, "s1"));
    // Applying the resent 20 again would give 30. The entry's id is what marks it as booked
    // already.
    EXPECT_EQ(balance(), 50);
    // The entry row keeps the 80 its till sent, while the customer's balance is 50.
    EXPECT_EQ(stored("ACCOUNT_TX#c1#20260301200000#ENTRYTWO")->value("bal").toDouble(), 80);
}

TEST_F(CartsRemoteTest, EveryEntrysBalanceIsTheStoredBalanceAfterIt)
{
    seedCustomer(20);
    CartsRemoteRepository repository = till();
    // The rows build on one another, so their order matters. A debit takes its amount off and a
    // credit adds it, whatever the sign: 20 - 5 = 15, 15 + 8 = 23, 23 - 5 = 18, 18 + 50 = 68. The
    // last row repeats the entry id before it and so must leave 68, not 118.
    const struct Row {
        const char* what;
        TransactionType type;
        double amount;
        double after;
        const char* entryId;
        const char* orderId;
    } rows[] = {
        {"a charge", TransactionType::debit, 5, 15, "20260301200000#CHARGE01", "20260301200000#ORDERONE"},
        {"an account refund", TransactionType::debit, -8, 23, "20260301200100#REFUND01", "20260301200100#ORDERTWO"},
        {"a credit line of -5.00", TransactionType::credit, -5, 18, "20260301200200#CREDIT01", "20260301200200#ORDERTRE"},
        {"a top-up's first tender", TransactionType::credit, 50, 68, "20260301200300#TOPUP001", "20260301200300#ORDERFOR"},
        {"its second tender, the same entry", TransactionType::credit, 50, 68, "20260301200300#TOPUP001",
         "20260301200300#ORDERFOR"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CustomerTransaction entry = charge(row.entryId, row.amount, row.after);
        entry.type = row.type;
        entry.orderId = row.orderId;
        clock.advance(std::chrono::seconds(1));
        test::runTask(repository.upsertCart(order(row.orderId), OrderEdit{.entries = {entry}}, "s1"));
        EXPECT_EQ(balance(), row.after);
        EXPECT_EQ(stored(QStringLiteral("ACCOUNT_TX#c1#") + row.entryId)->value("bal").toDouble(), row.after);
    }
}

// No customer is seeded. The refusal has to cover the whole write: no order may be stored without
// its charge, and moving the balance must not bring the customer back as a row holding little
// else.
TEST_F(CartsRemoteTest, AnEntryForACustomerDeletedMeanwhileIsRefusedAsUnwritable)
{
    EXPECT_THROW(test::runTask(till().upsertCart(order(), OrderEdit{.entries = {charge("20260301200000#ENTRY001", 4, 96)}}, "s1")),
                 OrderNotWritableException);
    EXPECT_FALSE(stored("CUST#c1"));
    EXPECT_FALSE(stored("ORDER#" + order().id));
}

TEST_F(CartsRemoteTest, ACopysLinesGoOverTheStoredOrderByWhatItChanged)
{
    // Another till doubled l1 and added l2 after this till read the order; this till adds l3. A
    // change queued before lines were merged carries no line changes: its lines go, none removed.
    struct Case {
        QString orderId;
        std::optional<OrderEdit::LineChanges> lines;
        double l1Quantity;
    };
    // The first list in LineChanges names the lines to write, the second those to remove. In the
    // first case just l3 goes over, so l1 keeps the other till's 4. In the second, the lines the
    // copy holds are all written and l1 falls back to 2, while l2, which the copy never had, is
    // still kept.
    for (const Case& run : {Case{"20260301200000#LINESNEW", OrderEdit::LineChanges{{"l3"}, {}}, 4},
                            Case{"20260301200000#LINESOLD", std::nullopt, 2}}) {
        SCOPED_TRACE(run.orderId.toStdString());
        const Cart first = test::runTask(till().upsertCart(order(run.orderId), OrderEdit{}, "s1"));
        Cart other = first;
        other.items[0].quantity = 4;
        // Copied after the quantity was raised, so l2 has 4 as well; the same object later becomes
        // l3 under a new id.
        CartItem added = other.items[0];
        added.id = "l2";
        other.items.append(added);
        clock.advance(std::chrono::seconds(1));
        // This repository is new and has no earlier read to compare with, so the edit has to say
        // what changed. linesBetween works it out from the copy before and after: l1 altered, l2
        // added.
        test::runTask(till("u2").upsertCart(other,
                                            OrderEdit{.changed = QStringList{},
                                                      .lines = OrderEdit::linesBetween(first.items, other.items)},
                                            "s1"));

        Cart mine = first;
        added.id = "l3";
        mine.items.append(added);
        clock.advance(std::chrono::seconds(1));
        test::runTask(till("u3").upsertCart(mine, OrderEdit{.changed = QStringList{}, .lines = run.lines}, "s1"));
        const Cart read = *test::runTask(till().fetchCart(run.orderId));
        // Stored lines keep their places and a new line goes after them, hence l1, l2, l3.
        ASSERT_EQ(read.items.size(), 3);
        EXPECT_EQ(read.items[0].quantity, run.l1Quantity);
        EXPECT_EQ(read.items[1].id, "l2");
        EXPECT_EQ(read.items[2].id, "l3");
    }
}

// Both payments would be stored under the same sort key, so they are one payment. The cart
// returned has to drop the repeat too, or the till's copy would count 10 paid instead of 5.
TEST_F(CartsRemoteTest, APaymentIdHeldTwiceIsStoredOnce)
{
    Cart cart = order();
    cart.payments = {payment("20260301200000#PAYCARD1", 5), payment("20260301200000#PAYCARD1", 5)};
    const Cart written = test::runTask(till().upsertCart(cart, OrderEdit{}, "s1"));
    EXPECT_EQ(written.payments.size(), 1);
    EXPECT_EQ(test::runTask(till().fetchCart(cart.id))->payments.size(), 1);
}

// A queued change may be sent by a repository that never read the order. The list from
// changedBetween stands in for the lost memory and tells the writer which of the copy's fields are
// its own edits.
TEST_F(CartsRemoteTest, AFreshWriterMergesAQueuedCopyAsTheFirstWouldHave)
{
    Cart cart = order();
    cart.laybyId = "L1";
    const Cart first = test::runTask(till().upsertCart(cart, OrderEdit{}, "s1"));
    // Another till stamps the order meanwhile, so the copy's write meets a newer order.
    clock.advance(std::chrono::seconds(1));
    test::runTask(till("u2").updateOrderStatus(cart.id, OrderStatus::accepted, {}));

    // After a restart: this till sent its kitchen copy and unlinked the layby, on the copy it read.
    Cart edited = first;
    edited.sent = {edited.items.first()};
    edited.laybyId.reset();
    clock.advance(std::chrono::seconds(1));
    // Between the two copies the kitchen lines and the layby differ, so those are taken from this
    // copy. The status is the same in both and is left as the other till stored it.
    test::runTask(till().upsertCart(edited, OrderEdit{.changed = OrderEdit::changedBetween(first, edited)}, "s1"));
    const Cart read = *test::runTask(till().fetchCart(cart.id));
    EXPECT_EQ(read.sent.size(), 1);
    EXPECT_EQ(read.laybyId, std::nullopt);
    EXPECT_EQ(read.status, OrderStatus::accepted);   // not this copy's to change
}

TEST_F(CartsRemoteTest, AnOrderTheWriterNoLongerKeepsIsMergedWithTheStoredOrderWhenRefused)
{
    // The last argument limits how many orders the writer remembers, here 2. Three orders are
    // written below, so the first is forgotten and its next write has no remembered edit to build
    // on.
    CartsRemoteRepository first(service, [] { return OrderWriter{"u1", "Ana"}; }, clock,
                                [] { return std::optional<QString>("s1"); }, 2);
    const Cart sent = test::runTask(first.upsertCart(order(), OrderEdit{}, "s1"));
    for (const char* other : {"20260301200500#SECONDAA", "20260301201000#THIRDAAA"}) {
        clock.advance(std::chrono::seconds(1));
        test::runTask(first.upsertCart(order(other), OrderEdit{}, "s1"));
    }
    EXPECT_EQ(first.knownEdit(sent.id), std::nullopt);   // the oldest went
    EXPECT_TRUE(first.knownEdit("20260301201000#THIRDAAA"));

    // Another till adds a line and a payment meanwhile.
    CartsRemoteRepository second = till("u2");
    Cart there = *test::runTask(second.fetchCart(sent.id));
    CartItem scone = there.items.first();
    scone.id = "l2";
    scone.name = "Scone";
    there.items.append(scone);
    there.payments = {payment("20260301200000#PAYTHERE", 6)};
    clock.advance(std::chrono::seconds(1));
    test::runTask(second.upsertCart(there, OrderEdit{}, "s1"));

    // This till's queued change of its own copy: refused on its stamp, read again and merged.
    Cart here = sent;
    here.note = "window seat";
    clock.advance(std::chrono::seconds(1));
    // The note alone is listed as changed. This copy has neither the scone nor the payment, and
    // since the writer no longer knows what the copy once held, their absence must not be taken as
    // a removal.
    test::runTask(first.upsertCart(here, OrderEdit{.changed = OrderEdit::changedBetween(sent, here)}, "s1"));
    const Cart read = *test::runTask(till().fetchCart(sent.id));
    EXPECT_EQ(read.note, "window seat");
    ASSERT_EQ(read.items.size(), 2);
    EXPECT_EQ(read.items[1].name, "Scone");
    ASSERT_EQ(read.payments.size(), 1);
    EXPECT_EQ(read.payments[0].id, "20260301200000#PAYTHERE");
}

// Two queued copies arrive in the wrong order: the one with both payments first, then the one that
// has just PAYCASH1. Each is sent by a new repository, so nothing shows that PAYCASH2 was ever
// taken off, and it has to stay.
TEST_F(CartsRemoteTest, AnOlderCopySentAfterANewerOneKeepsEveryPayment)
{
    Cart older = test::runTask(till().upsertCart(order(), OrderEdit{}, "s1"));
    older.payments = {payment("20260301200000#PAYCASH1", 5)};
    Cart newer = older;
    newer.payments.append(payment("20260301200100#PAYCASH2", 6));
    clock.advance(std::chrono::seconds(1));
    test::runTask(till().upsertCart(newer, OrderEdit{.changed = QStringList{}}, "s1"));
    clock.advance(std::chrono::seconds(1));
    test::runTask(till().upsertCart(older, OrderEdit{.changed = QStringList{}}, "s1"));
    const Cart read = *test::runTask(till().fetchCart(older.id));
    ASSERT_EQ(read.payments.size(), 2);
    // The payment has a row of its own beside the order, and the late copy must not delete that
    // either.
    EXPECT_TRUE(stored("PAYMENT#r1#20260301200100#PAYCASH2"));
}

TEST_F(CartsRemoteTest, AnOrderOfThirtyPaymentsIsWrittenWhole)
{
    seedCustomer(0);
    Cart cart = order();
    // The number is padded to five digits, so the ids run from PAY00000 to PAY00029. The last
    // one's row is looked up below to show that the end of the list was written too.
    for (int n = 0; n < 30; ++n)
        cart.payments.append(payment(QStringLiteral("20260301200000#PAY%1").arg(n, 5, 10, QLatin1Char('0')), 1));
    test::runTask(till().upsertCart(cart, charge("20260301200000#ENTRY001", 5, -5), {}, "s1"));
    EXPECT_EQ(test::runTask(till().fetchCart(cart.id))->payments.size(), 30);
    EXPECT_TRUE(stored("PAYMENT#r1#20260301200000#PAY00029"));
    // The account starts at 0, so a charge of 5 takes it below zero; the write is not refused for
    // that.
    EXPECT_EQ(balance(), -5);
}

TEST_F(CartsRemoteTest, APaymentWithoutRegisterIsRefusedBeforeAnythingIsSent)
{
    Cart cart = order();
    cart.payments = {payment("20260301200000#PAYCASH1", 5)};
    // The register is part of the payment row's key, so without one the row has no place to go.
    cart.payments[0].registerId.reset();
    try {
        test::runTask(till().upsertCart(cart, std::nullopt, {}, "s1"));
        // FAIL returns from the test instead of throwing, so the catch below sees nothing but the
        // repository's own exception.
        FAIL();
    } catch (const AppException& failure) {
        EXPECT_EQ(failure.userMessage(), "Missing regId");
    }
    // The order itself must be absent as well, or it would list a payment that has no row.
    EXPECT_FALSE(stored("ORDER#" + cart.id));
}

TEST_F(CartsRemoteTest, ADayAtAHalfHourOffsetHoldsExactlyItsOwnOrders)
{
    const QTimeZone darwin("Australia/Darwin");   // +09:30, no daylight saving
    // 2026-03-02 local runs from 2026-03-01T14:30Z to 2026-03-02T14:29:59Z.
    for (const char* id : {"20260301142959#BEFORE00", "20260301143000#FIRST000", "20260302142959#LAST0000",
                              "20260302143000#AFTER000"})
        test::runTask(till().upsertCart(order(id), std::nullopt, {}, "s1"));
    // The four orders share one timestamp, so the UTC prefix of the id decides the day. Midnight
    // less 9:30 is 14:30 on the day before, which lets in FIRST000 and leaves out BEFORE00, one
    // second earlier. The end of the range counts as inside: 23:59:59 local is 14:29:59 UTC, the
    // very second of LAST0000.
    const QDateTime from(QDate(2026, 3, 2), QTime(0, 0), darwin);
    const QDateTime to(QDate(2026, 3, 2), QTime(23, 59, 59), darwin);
    const QList<Cart> day = test::runTask(till().fetchCarts({from, to}, "s1"));
    ASSERT_EQ(day.size(), 2);
    EXPECT_EQ(day[0].id, "20260302142959#LAST0000");
    EXPECT_EQ(day[1].id, "20260301143000#FIRST000");
}

TEST_F(CartsRemoteTest, ADayOfMoreThanAPageIsReadWholeNewestFirst)
{
    // 2026-03-02 in Auckland runs from 2026-03-01T11:00Z; orders of 150 KB fill several pages.
    const QString note(150 * 1024, QLatin1Char('n'));
    // Ten ids in rising order, each ending in its position padded to eight digits. The first is
    // local midnight and the last 23:59:59. At 150 KB each they come to about 1.5 MB, and a
    // DynamoDB query returns at most 1 MB at a time.
    QStringList ids;
    for (const char* time : {"20260301110000", "20260301115959", "20260301120000", "20260301130001", "20260301130002",
                             "20260301171500", "20260301230000", "20260302005959", "20260302080000", "20260302105959"})
        ids.append(QStringLiteral("%1#%2").arg(time).arg(ids.size(), 8, 10, QLatin1Char('0')));
    // The two extra orders lie one second outside the day on either side. They stay out of ids, so
    // reading either one fails the comparison at the end.
    for (const QString& id : ids + QStringList{"20260301105959#BEFORE00", "20260302110000#AFTER000"}) {
        Cart cart = order(id);
        cart.note = note;
        test::runTask(till().upsertCart(cart, std::nullopt, {}, "s1"));
    }
    const QTimeZone auckland("Pacific/Auckland");
    const QDateTime from(QDate(2026, 3, 2), QTime(0, 0), auckland);
    const QDateTime to(QDate(2026, 3, 2), QTime(23, 59, 59), auckland);
    QStringList read;
    for (const Cart& cart : test::runTask(till().fetchCarts({from, to}, "s1"))) {
        read.append(cart.id);
        // Compared as a plain condition, so a failure prints the order's id and not two notes of
        // 150 KB.
        EXPECT_TRUE(cart.note == note) << cart.id.toStdString();
    }
    // The list was built oldest first and the read returns newest first.
    std::reverse(ids.begin(), ids.end());
    EXPECT_EQ(read, ids);
}

}  // namespace

// An order of every part a till or the online shop stores, written and read back, with what older
// writers and other programs leave in an item: the golden file holds the stored item and the
// order read from it as they are today, so a faster read provably reads the same order.
TEST(StoredOrders, AnOrderOfEveryPartIsStoredAndReadAsItAlwaysHas)
{
    Cart cart;
    cart.id = "20260301200000#ABCDEFGH";
    cart.timestamp = "2026-03-02T09:00:00.000+13:00";
    cart.lastEdit = "2026-03-02T09:05:00.000+13:00#u1";
    cart.customer = "Mere";
    cart.account = Customer{.id = "c1", .name = "Mere Tane"};
    RestaurantTable table;
    table.id = "t4";
    table.name = "Window 4";
    cart.table = table;
    cart.note = "Birthday";
    cart.discount = 10;
    cart.discountType = DiscountType::percent;
    cart.cashout = 20;
    cart.defaultTax = 15;
    cart.laybyId = "L1";
    cart.status = OrderStatus::preparing;
    cart.source = OrderSource::online;
    cart.statusToken = "tok";
    cart.sourceRef = "WEB-17";
    cart.acceptedAt = "2026-03-02T09:01:00.000+13:00";
    cart.acceptedBy = "u2";
    cart.refundedAmount = 2.5;
    cart.refundedAt = "2026-03-02T10:00:00.000+13:00";
    cart.termsAcceptedAt = "2026-03-02T08:59:00.000+13:00";
    cart.termsHash = "abc123";
    Fulfilment fulfilment;
    fulfilment.type = FulfilmentType::delivery;
    fulfilment.address = Address{.line1 = "1 Queen St", .city = "Auckland", .postcode = "1010"};
    fulfilment.wantedBy = "2026-03-02T12:00:00.000+13:00";
    fulfilment.phone = "021 555 0101";
    cart.fulfilment = fulfilment;
    CartOffer offer;
    offer.code = "summer";
    offer.type = DiscountType::amount;
    offer.value = 2.5;
    offer.minSpend = 20;
    offer.cats = {"c1", "c2"};
    offer.counted = true;
    offer.marker = "m1";
    cart.offer = offer;
    CartItem line;
    line.id = "l1";
    line.productId = "p1";
    line.categoryId = "c1";
    line.name = "Flat white";
    line.staffName = "FW";
    line.note = "extra hot";
    line.basePrice = 5.5;
    line.price = 6.3;
    line.quantity = 2;
    line.discount = 0.5;
    line.discountType = DiscountType::amount;
    // The second option has nothing but a name, so the stored form is also tested with its other
    // parts absent.
    line.options = {CartItemOption{"o1", "Oat", "OAT", 0.8},
                    CartItemOption{std::nullopt, "No lid", std::nullopt, std::nullopt}};
    line.adjustments = {CartItemAdjustment{"Surcharge", 15}};
    line.variantId = "v2";
    line.variantLabel = "Large";
    line.course = Course::main;
    // A weighed line has a fractional quantity, which has to come back from its stored text as
    // exactly 0.125.
    CartItem weighed;
    weighed.id = "l2";
    weighed.name = "Olives";
    weighed.price = 32.9;
    weighed.quantity = 0.125;
    CartItem free;
    free.id = "l3";
    free.name = "Cookie";
    // A price of 0 is a value and not the same as no price, so it has to survive the round trip.
    free.price = 0;
    free.loyaltyProgramId = "prog1";
    cart.items = {line, weighed, free};
    cart.sent = {line};
    CartPayment cash;
    cash.id = "20260301200100#PAYCASH1";
    cash.timestamp = "2026-03-02T09:01:00.000+13:00";
    cash.type = PaymentType::cash;
    cash.received = 20;
    cash.amount = 10.05;
    cash.registerId = "r1";
    cash.rounding = -0.02;
    cash.cashout = 20;
    // Copied from the cash payment to share its time and register. What belongs to the cash one,
    // the sum received, the rounding and the cashout, has to be cleared again below.
    CartPayment card = cash;
    card.id = "20260301200200#PAYCARD1";
    card.type = PaymentType::card;
    card.received.reset();
    card.amount = 4.15;
    card.cardFee = 0.06;
    card.rounding.reset();
    card.cashout.reset();
    card.apiData = R"({"ok":true})";
    card.transactionId = "T99";
    card.paidItemIds = QStringList{"l2"};
    cart.payments = {cash, card};
    cart.loyaltyRewards = {CartLoyaltyReward{3, "prog1", "Tenth coffee"},
                           CartLoyaltyReward{1.5, "prog2", std::nullopt}};

    const QJsonObject written = CartsRemoteRepository::staticToDdb(cart, "s1");
    // A separate copy: the inserts below leave written as it was, and it is still needed for
    // comparison.
    QJsonObject stored = written;
    // What older writers and other programs leave: nulls, numbers in other texts, kinds this
    // reader does not know, and fields of an older form.
    stored.insert("note", QJsonObject{{"NULL", true}});
    stored.insert("disc", QJsonObject{{"N", "10.0"}});
    stored.insert("cashout", QJsonObject{{"S", "20"}});
    stored.insert("extra", QJsonObject{{"SS", QJsonArray{"a"}}});
    stored.insert("bin", QJsonObject{{"B", "AAE="}});
    // Reading a nested value out of a QJsonObject gives a copy, so the inner map is taken out,
    // changed and then put back in its wrapper.
    QJsonObject total = stored.value("total").toObject().value("M").toObject();
    total.insert("tax", QJsonObject{{"N", "1.5e0"}});
    stored.insert("total", QJsonObject{{"M", total}});

    QString transcript = QStringLiteral("written:\n") + test::dumpJson(written);
    // The same steps run on the order as written and on the altered item, so the golden file shows
    // side by side what the alterations change in the order read.
    for (const QJsonObject& item : {written, stored}) {
        const Cart read = CartsRemoteRepository::cartFromDdb(item);
        transcript += QStringLiteral("read (id %1):\n").arg(read.id) + test::dumpJson(read.toMap());
        ASSERT_TRUE(read.total);
        // Seventeen significant digits are enough to tell any two doubles apart, so even a
        // difference in the last bit of a total changes the transcript.
        transcript += QStringLiteral("totals: sale %1, disc %2, tax %3, bal %4, items %5\n")
                          .arg(read.total->sale, 0, 'g', 17)
                          .arg(read.total->discount, 0, 'g', 17)
                          .arg(read.total->tax, 0, 'g', 17)
                          .arg(read.total->balance, 0, 'g', 17)
                          .arg(read.total->items, 0, 'g', 17);
        // The right side is true for the first item and false for the second. An untouched order
        // must be stored again exactly as it was, while the altered one must come out different,
        // since its "Birthday" note, for one, is gone.
        EXPECT_EQ(CartsRemoteRepository::staticToDdb(read, "s1") == written, item == written);
    }
    transcript += QStringLiteral("payment rows:\n");
    // The payment rows are derived from the order's stored item and not from the cart. Each is
    // recorded both raw and as the payment read from it.
    for (const QJsonObject& row : CartsRemoteRepository::paymentRows(written)) {
        transcript += test::dumpJson(row);
        transcript += QStringLiteral("read: ") + test::dumpJson(CartsRemoteRepository::paymentFromRow(row).toMap());
    }
    // Compared once, after both reads and the payment rows are in, so the golden file covers the
    // whole path and a change to either the stored form or the reading shows up as a difference.
    test::expectGolden("features/pos/golden/stored_order.txt", transcript);
}
