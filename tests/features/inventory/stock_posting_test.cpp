/*
 * Puts carts and hand adjustments through a till's stock posting and checks what they leave in
 * three places: the till's local mirror, its record of what each order has posted, and the ledger
 * in DynamoDB Local. Saving a cart compares what the order uses once paid with what it has already
 * posted, and queues the difference as movements. Those reach the table when the queue is sent, so
 * the tests call sendAll before they read the ledger back. The last fixture takes the same path
 * from the cart service, with a relay that can cut the connection.
 */
#include "dynamo_table.h"
#include "features/payments/payment_fixture.h"
#include "http_relay.h"
#include "inventory_till.h"
#include "refusing_outbox.h"

#include "features/pos/services/cart_service.h"

#include "features/inventory/services/stock/stock_adjustment_service.h"
#include "features/inventory/services/stock/stock_list_view.h"
#include "features/inventory/services/stock/stock_posting_service.h"
#include "features/inventory/services/stock/work_list_service.h"
#include "features/products/data/products_local_repository.h"
#include "utils/dynamo_attributes.h"

#include <gtest/gtest.h>

namespace brelvo {
namespace {

using namespace std::chrono_literals;

// The id itself holds a "#", so a movement id built on it reads "20260302090000#a1B2c3D4#mince".
// Code that takes such an id apart can't split at the first "#".
const QString kOrder = QStringLiteral("20260302090000#a1B2c3D4");

// A pie whose recipe takes 200 g of mince at 80 % yield and one pastry case.
Product pie()
{
    Product made;
    made.id = QStringLiteral("pie");
    made.name = QStringLiteral("Mince pie");
    // Yield raises what is taken from stock: 200 g at 80 % is 200 / 0.8 = 250 g a pie. A yield of
    // 0 counts as no loss rather than as a divisor, so a pie takes exactly 1 case. The expected
    // quantities of the pie tests are multiples of 250 and 1.
    made.consumes = {Consumption{.stockItemId = "mince", .qtyBase = 200, .yieldPct = 80},
                     Consumption{.stockItemId = "case", .qtyBase = 1, .yieldPct = 0}};
    return made;
}

CartItem pieLine(const QString& id, double quantity)
{
    // The price is for the whole line, not for one pie: a quantity of 2 gives 12.
    return CartItem{.id = id, .productId = QStringLiteral("pie"), .price = 6 * quantity, .quantity = quantity};
}

CartPayment cash(double amount)
{
    CartPayment payment;
    // The id comes from the amount, so two payments of one cart differ as long as their amounts
    // do: 18 gives "pay-18" and a refund of 6 gives "pay--6".
    payment.id = QStringLiteral("pay-%1").arg(amount);
    payment.type = PaymentType::cash;
    payment.amount = amount;
    return payment;
}

// With paid set, one cash payment covers the exact sum of the line prices. Every line must have a
// price, since the sum dereferences it unchecked. The cart gets kOrder as its id, so a test that
// needs a second order has to replace the id afterwards.
Cart cartOf(QList<CartItem> lines, bool paid)
{
    Cart cart;
    cart.id = kOrder;
    cart.items = std::move(lines);
    double total = 0;
    for (const CartItem& line : cart.items)
        total += *line.price;
    if (paid)
        cart.payments = {cash(total)};
    return cart;
}

void withProducts(DocumentDatabase& database, const Clock& clock, std::vector<Override>& bindings)
{
    bindings.push_back(
        productsLocalRepositoryProvider.overrideWithValue(std::make_shared<ProductsLocalRepository>(database, clock)));
}

// A till of site s1 selling pies at 09:30 on 2 March 2026.
void openShop(test::InventoryTill& till)
{
    // Auckland is 13 hours ahead of UTC on this date, so the till's 09:30 on 2 March is 20:30 on 1
    // March in UTC. Ids stamped in UTC therefore carry the day before, as the hand adjustment's
    // does.
    till.clock.setNow(QDateTime(QDate(2026, 3, 2), QTime(9, 30), QTimeZone("Pacific/Auckland")));
    till.container->read(productsLocalRepositoryProvider).write("s1", {pie()});
}

LedgerStockPosting& postingOf(test::InventoryTill& till)
{
    // The cast is to a reference, so a container that provides another implementation fails here
    // with std::bad_cast instead of handing back a null pointer.
    return dynamic_cast<LedgerStockPosting&>(till.container->read(stockPostingServiceProvider));
}

// id → quantity of every movement in the ledger of the day.
QMap<QString, double> ledgerOf(test::InventoryTill& till)
{
    QMap<QString, double> moved;
    // The day runs from midnight to midnight in the shop's time zone. A UTC day would cut at 13:00
    // local time.
    const QDateTime day(QDate(2026, 3, 2), QTime(0, 0), QTimeZone("Pacific/Auckland"));
    for (const StockMovement& movement :
         test::runTask(till.container->read(stockLedgerRepositoryProvider).fetchWindow("s1", day, day.addDays(1)))) {
        // A map keeps one value per key, so a movement listed twice would vanish in the insert
        // below. Checking first makes the duplicate fail the test.
        EXPECT_FALSE(moved.contains(movement.movementId)) << movement.movementId.toStdString();
        moved.insert(movement.movementId, movement.qtyBase);
    }
    return moved;
}

// What the ledger holds of one order's item, all its postings together.
double orderTotal(const QMap<QString, double>& ledger, const QString& orderId, const QString& itemId)
{
    double total = 0;
    // An order's first posting of an item is "order#item" and later ones are "order#item#adj1",
    // "#adj2" and so on. The closing "#" in the prefix keeps out an item whose id merely begins
    // with the same letters.
    for (auto it = ledger.constBegin(); it != ledger.constEnd(); ++it)
        if (it.key() == orderId + "#" + itemId || it.key().startsWith(orderId + "#" + itemId + "#"))
            total += it.value();
    return total;
}

// An order without a record is read from an empty object, which gives a record with no items and
// nothing pending. Callers can't tell that from a stored record that is empty, and the tests use
// it to show that nothing was posted.
PostedStock postedRecordOf(test::InventoryTill& till, const QString& orderId)
{
    return PostedStock::fromJson(till.container->read(inventoryMetaRepositoryProvider)
                                     .get(InventoryMetaRepository::postedKey("s1", orderId))
                                     .value_or(QJsonObject()));
}

// Sales of site s1 posted through one till's change queue to DynamoDB Local.
class SalesStockPosting : public testing::Test {
protected:
    // The table stands before the till because the till is built from its endpoint and name, and
    // because members are destroyed in reverse order, which stops the till while its table still
    // exists.
    test::TestTable table;
    test::InventoryTill till{table.endpoint(), table.name(), QStringLiteral("s1"), QStringLiteral("u1"), &withProducts};

    void SetUp() override { openShop(till); }
    LedgerStockPosting& posting() { return postingOf(till); }
    // Returns once onCartPersisted has ended, which doesn't mean that the movements were sent. A
    // run the outbox refuses raises nothing here either: it shows in the record's pending part,
    // whereas postSale throws.
    void save(const Cart& cart) { test::runTask(posting().onCartPersisted(cart)); }
    QMap<QString, double> ledger() { return ledgerOf(till); }
    PostedStock postedRecord() { return postedRecordOf(till, kOrder); }
    // The ledger once the order's pie and a second sale's two pies are both posted.
    static QMap<QString, double> bothPosted(const Cart& second)
    {
        return {{kOrder + "#mince", -250},
                {kOrder + "#case", -1},
                {second.id + "#mince", -500},
                {second.id + "#case", -2}};
    }
};

// Follows one order through unpaid, paid, changed and unpaid again. Each paid save posts the new
// need less what is already posted, and the count per item numbers the ids, so an id is never used
// twice even when the same quantity comes round again.
TEST_F(SalesStockPosting, ACartsLifePostsOnlyItsDifferencesUnderIdsThatCount)
{
    const QString o = kOrder + "#";
    for (int i = 0; i < 3; ++i)
        save(cartOf({pieLine("l1", 1), pieLine("l2", 2)}, false));
    // Three unpaid saves leave the queue empty: stock moves when an order is paid, not while it is
    // rung up.
    EXPECT_EQ(till.pending(), 0);

    save(cartOf({pieLine("l1", 1), pieLine("l2", 2)}, true));   // paid: 750 g and 3 cases
    save(cartOf({pieLine("l1", 1), pieLine("l2", 1)}, true));   // one pie taken off
    save(cartOf({pieLine("l1", 1), pieLine("l2", 2)}, true));   // and put back
    save(cartOf({pieLine("l1", 1), pieLine("l2", 2)}, false));  // no longer paid: all given back
    ASSERT_NO_FATAL_FAILURE(till.sendAll());

    // For mince the needs are 750, 500, 750 and 0 g, so the postings are -750, +250, -250 and
    // +750. They sum to 0, but all four stay in the ledger, since a correction is a new movement
    // and not a change to an old one.
    const QMap<QString, double> expected{
        {o + "mince", -750},         {o + "case", -3},         {o + "mince#adj1", 250}, {o + "case#adj1", 1},
        {o + "mince#adj2", -250},    {o + "case#adj2", -1},    {o + "mince#adj3", 750}, {o + "case#adj3", 3}};
    EXPECT_EQ(ledger(), expected);
    // No stock item tracks the pie's ingredients here: posted, yet no summary moves.
    EXPECT_FALSE(till.localSummaries().fetchOne("s1", "mince"));
    EXPECT_FALSE(table.item("ACCOUNT#acc", "STOCK#s1#mince"));
    const OrderStockState cloud =
        test::runTask(till.container->read(stockLedgerRepositoryProvider).fetchOrderStock("s1", kOrder));
    EXPECT_EQ(cloud.qty.value("mince"), 0);
    EXPECT_EQ(cloud.count.value("case"), 4);
    const PostedStock posted = postedRecord();
    // Giving everything back empties the quantities but keeps the counts. If the counts went too,
    // paying again would reuse the id "mince", which the ledger already holds, in place of
    // "mince#adj4".
    EXPECT_TRUE(posted.items.isEmpty());
    EXPECT_EQ(posted.count.value("mince"), 4);
    EXPECT_FALSE(posted.pending);

    // Paid again: the counts go on.
    save(cartOf({pieLine("l1", 1)}, true));
    ASSERT_NO_FATAL_FAILURE(till.sendAll());
    EXPECT_EQ(ledger().value(o + "mince#adj4"), -250);
}

TEST_F(SalesStockPosting, AMovementOfThePaidSaleCarriesItsLinesCostAndUser)
{
    save(cartOf({pieLine("l1", 1), CartItem{.id = "gift", .productId = "pie", .productType = ProductType::giftVoucher,
                                            .price = 10},
                 pieLine("l3", 2)},
                true));
    ASSERT_NO_FATAL_FAILURE(till.sendAll());
    const QDateTime day(QDate(2026, 3, 2), QTime(0, 0), QTimeZone("Pacific/Auckland"));
    const QList<StockMovement> moved =
        test::runTask(till.container->read(stockLedgerRepositoryProvider).fetchWindow("s1", day, day.addDays(1)));
    ASSERT_EQ(moved.size(), 2);
    for (const StockMovement& movement : moved) {
        EXPECT_EQ(movement.type, StockMovementType::sold);
        EXPECT_EQ(movement.ref, (StockMovementRef{"order", kOrder, QStringLiteral("0,2")}));
        EXPECT_EQ(movement.userId, QStringLiteral("u1"));
    }
}

TEST_F(SalesStockPosting, ARunCutShortIsFinishedAtTheNextStartWithoutAnotherSave)
{
    // The stored target runs its items in key order: the case, then the mince.
    std::optional<test::RefusingOutbox> refusing;
    // Refusing the mince, the later of the two items, stops the run halfway: the case is queued
    // and counted, the mince is neither. That is the state a crash between two items would leave.
    refusing.emplace(till.coordinator(), till.movements(), kOrder + "#mince");
    save(cartOf({pieLine("l1", 1)}, true));
    EXPECT_TRUE(postedRecord().pending);
    EXPECT_EQ(postedRecord().count.value("case"), 1);
    EXPECT_FALSE(postedRecord().count.contains("mince"));

    // The next start: the outbox as it always is, and the inventory's refreshers.
    refusing.reset();
    inventoryModule.startRefreshers(*till.container, till.kept);
    // No cart is saved again here, so the finished record can come only from the refreshers
    // picking up the stored target. The case was already counted and must not be posted a second
    // time, which the expected single -1 checks.
    ASSERT_TRUE(test::waitUntil([&] { return !postedRecord().pending; }, 10s));
    ASSERT_NO_FATAL_FAILURE(till.sendAll());
    const QMap<QString, double> expected{{kOrder + "#mince", -250}, {kOrder + "#case", -1}};
    EXPECT_EQ(ledger(), expected);
}

TEST_F(SalesStockPosting, TwoCartsPostOneAfterTheOtherAndTheFirstFailingDoesNotStopTheSecond)
{
    test::RefusingOutbox refusing(till.coordinator(), till.movements(), kOrder + "#mince");
    Cart second = cartOf({pieLine("l1", 2)}, true);
    second.id = QStringLiteral("20260302090100#zZ9y8X7w");
    // Both tasks are started before either is waited for, since a QCoro task runs from the call
    // until it first suspends. The second sale thus has to queue behind a run that is going to
    // fail, and the failure must reach the first caller alone.
    QCoro::Task<void> first = posting().postSale(cartOf({pieLine("l1", 1)}, true));
    QCoro::Task<void> next = posting().postSale(second);
    EXPECT_THROW(test::runTask(std::move(first)), AppException);
    test::runTask(std::move(next));
    ASSERT_NO_FATAL_FAILURE(till.sendAll());
    // The second run first finished what the first left.
    EXPECT_EQ(ledger(), bothPosted(second));
    EXPECT_FALSE(postedRecord().pending);
}

// After a restart what the cut-short run left is known only to the store: the fresh start's
// first sale still finishes it before its own.
TEST_F(SalesStockPosting, ARunCutShortBeforeARestartIsFinishedByTheNextSale)
{
    {
        // The inner block puts the normal outbox back before the restart, so what is left to
        // finish is the stored record and not a refusal still in force.
        test::RefusingOutbox refusing(till.coordinator(), till.movements(), kOrder + "#mince");
        save(cartOf({pieLine("l1", 1)}, true));
    }
    ASSERT_TRUE(postedRecord().pending);
    till.restart();
    Cart second = cartOf({pieLine("l1", 2)}, true);
    second.id = QStringLiteral("20260302090100#zZ9y8X7w");
    save(second);
    ASSERT_NO_FATAL_FAILURE(till.sendAll());
    EXPECT_EQ(ledger(), bothPosted(second));
    EXPECT_FALSE(postedRecord().pending);
}

// Shows that the local summary and the cloud's each count a movement once, even when the same run
// is repeated before anything was sent.
TEST_F(SalesStockPosting, AnOfflineSaleMovesTheMirrorAtOnceAndReachesTheLedgerOnce)
{
    StockItem mince;
    mince.id = QStringLiteral("mince");
    mince.name = QStringLiteral("Mince");
    mince.baseUnit = BaseUnit::g;
    // Tracking the item at the site is what gives it a summary to move. The case has no stock
    // item, so it gets a ledger movement but no summary.
    mince.siteSettings.insert("s1", StockSiteSettings{.track = true});
    till.localItems().upsert("acc", mince);
    till.goOffline();
    save(cartOf({pieLine("l1", 2)}, true));
    EXPECT_EQ(till.localSummaries().fetchOne("s1", "mince")->onHand, -500);
    // The same run again, as after a crash before its record was written: counted once.
    till.container->read(inventoryMetaRepositoryProvider).put(InventoryMetaRepository::postedKey("s1", kOrder), {});
    save(cartOf({pieLine("l1", 2)}, true));
    EXPECT_EQ(till.localSummaries().fetchOne("s1", "mince")->onHand, -500);

    ASSERT_NO_FATAL_FAILURE(till.sendAll());
    EXPECT_EQ(ledger().value(kOrder + "#mince"), -500);
    EXPECT_EQ(ledger().size(), 2);
    const std::optional<QJsonObject> summary = table.item("ACCOUNT#acc", "STOCK#s1#mince");
    ASSERT_TRUE(summary);
    EXPECT_EQ(ddbToJson(*summary).value("onHand").toDouble(), -500);
}

// The order is opened on a second till, which adds a pie; back on this till a pie is taken off,
// leaving it overpaid, and its price refunded.
TEST_F(SalesStockPosting, TwoTillsOnOneOrderLeaveTheLedgerAtWhatTheFinalOrderUses)
{
    // A second till on the same table with its own store and user. It knows nothing of the first
    // till's record, so what the order has posted can reach it only through the cloud.
    test::InventoryTill other(table.endpoint(), table.name(), QStringLiteral("s1"), QStringLiteral("u2"),
                              &withProducts);
    openShop(other);
    save(cartOf({pieLine("l1", 2)}, true));
    ASSERT_NO_FATAL_FAILURE(till.sendAll());

    Cart added = cartOf({pieLine("l1", 2), pieLine("l2", 1)}, true);
    // The edit mark ends in the other till's user, here u1 on the till of u2, and shows that the
    // cart was last changed elsewhere. The till then has to start from the cloud's order state:
    // 750 g needed less 500 g posted gives one movement of -250 g.
    added.lastEdit = QStringLiteral("2026-03-02T09:31:00.000+13:00#u1");
    test::runTask(postingOf(other).onCartPersisted(added));
    ASSERT_NO_FATAL_FAILURE(other.sendAll());

    Cart fewer = cartOf({pieLine("l1", 2)}, false);
    // Three pies were paid with 18 and two now cost 12, so the order is overpaid by 6 and doesn't
    // count as settled until the refund.
    fewer.payments = added.payments;
    fewer.lastEdit = QStringLiteral("2026-03-02T09:32:00.000+13:00#u2");
    save(fewer);
    Cart refunded = fewer;
    refunded.payments.append(cash(-6));
    ASSERT_TRUE(refunded.shouldLock());
    save(refunded);
    ASSERT_NO_FATAL_FAILURE(till.sendAll());

    const QMap<QString, double> moved = ledger();
    // The mince postings are -500 from this till, -250 from the other, +750 when the overpaid cart
    // no longer counts as paid, and -500 after the refund. That makes -500 in all and the count of
    // 4 checked below. If this till had numbered on from its own record, its next id would have
    // clashed with the other till's "adj1".
    EXPECT_EQ(orderTotal(moved, kOrder, "mince"), -500) << QStringList(moved.keys()).join(", ").toStdString();
    EXPECT_EQ(orderTotal(moved, kOrder, "case"), -2);
    const OrderStockState cloud =
        test::runTask(till.container->read(stockLedgerRepositoryProvider).fetchOrderStock("s1", kOrder));
    // The order state holds what the order uses as a positive number, while ledger movements out
    // of stock are negative: 500 here against -500 above.
    EXPECT_EQ(cloud.qty.value("mince"), 500);
    EXPECT_EQ(cloud.count.value("mince"), 4);
    // A cart being rung up reads nothing of the cloud.
    Cart ringing = cartOf({pieLine("l1", 1)}, false);
    ringing.id = QStringLiteral("20260302093500#nEw00001");
    save(ringing);
    EXPECT_TRUE(postedRecordOf(till, ringing.id).isEmpty());
    EXPECT_FALSE(postedRecordOf(till, ringing.id).pending);
}

// Dough received at $0.008 a gram; a loaf takes 200 g at 70 % yield, so seven loaves use what
// came in up to the last bits, which the till's sums and the cloud's decimal sums leave apart.
TEST_F(SalesStockPosting, ASellOutLeavesNothingOnHandAndTheNextSaleIsCostedAtTheItemsCost)
{
    Product loaf;
    loaf.id = QStringLiteral("loaf");
    loaf.name = QStringLiteral("Loaf");
    // 200 g at 70 % is 285.714… g a loaf, which no binary or decimal number holds exactly. Seven
    // loaves come to 2000 g, but the rounded sums can end a hair above or below zero.
    loaf.consumes = {Consumption{.stockItemId = "dough", .qtyBase = 200, .yieldPct = 70}};
    till.container->read(productsLocalRepositoryProvider).write("s1", {loaf});
    StockItem dough;
    dough.id = QStringLiteral("dough");
    dough.name = QStringLiteral("Dough");
    dough.baseUnit = BaseUnit::g;
    dough.typedCost = 0.008;
    dough.siteSettings.insert("s1", StockSiteSettings{.track = true});
    till.localItems().upsert("acc", dough);
    test::runTask(
        till.movements().record(StockMovement::create("rcv#1#dough", "s1", "dough", StockMovementType::received, 2000,
                                                      0.008, StockMovementRef{"receipt", "rcv", std::nullopt},
                                                      till.clock.now()),
                                true));
    const auto sell = [&](int n) {
        Cart cart;
        // The number fills in the minutes and seconds, from 3000 to 3007, so each sale is an order
        // of its own and not another save of the same one.
        cart.id = QStringLiteral("2026030209%1#lOaF0000").arg(3000 + n);
        cart.items = {CartItem{.id = "l1", .productId = QStringLiteral("loaf"), .price = 5, .quantity = 1}};
        cart.payments = {cash(5)};
        save(cart);
        return cart.id;
    };
    // Asks both places that show negative stock, the filtered list and the work list. They must
    // agree that a rounding remainder is not a shortage, so a change to the tolerance of one has
    // to be made in the other too.
    const auto listedBelowZero = [&] {
        const std::optional<StockSummary> summary = till.localSummaries().fetchOne("s1", "dough");
        const bool listed = isVisible(StockRow{dough, summary}, StockNarrowing{.filter = StockFilter::negatives}, "s1");
        const WorkList work =
            WorkListService().build({dough}, std::nullopt, till.clock.now(), {}, {}, {}, {}, {}, {}, SiteSettings{},
                                    "s1", summary ? QList<StockSummary>{*summary} : QList<StockSummary>{});
        const bool worked = std::any_of(work.items.begin(), work.items.end(), [](const WorkItem& item) {
            return item.kind == WorkKind::negatives && !item.ids.isEmpty();
        });
        return listed || worked;
    };
    for (int n = 0; n < 7; ++n)
        sell(n);
    EXPECT_NEAR(till.localSummaries().fetchOne("s1", "dough")->onHand, 0, 1e-9);
    EXPECT_FALSE(listedBelowZero()) << till.localSummaries().fetchOne("s1", "dough")->onHand;
    ASSERT_NO_FATAL_FAILURE(till.sendAll());
    // After the refresh the same question is put to the cloud's sum, whose remainder can differ
    // from the till's in size and sign.
    test::runTask(till.summaries().refresh());
    EXPECT_FALSE(listedBelowZero()) << till.localSummaries().fetchOne("s1", "dough")->onHand;

    // The eighth loaf is sold with next to nothing on hand. Dividing a leftover value by a
    // leftover quantity could give any cost at all, so the movement must carry the item's 0.008.
    // The sale itself leaves about -285.7 g, which the tolerance must not hide.
    const QString last = sell(7);
    ASSERT_NO_FATAL_FAILURE(till.sendAll());
    const std::optional<QJsonObject> stored =
        table.item("SITE#s1", "MOVEID#" + LedgerStockPosting::movementId(last, "dough", 0));
    ASSERT_TRUE(stored);
    const QDateTime day(QDate(2026, 3, 2), QTime(0, 0), QTimeZone("Pacific/Auckland"));
    for (const StockMovement& movement :
         test::runTask(till.container->read(stockLedgerRepositoryProvider).fetchWindow("s1", day, day.addDays(1))))
        if (movement.movementId == LedgerStockPosting::movementId(last, "dough", 0))
            EXPECT_DOUBLE_EQ(movement.unitCost, 0.008);
    EXPECT_TRUE(listedBelowZero()) << "a loaf sold from nothing is below zero";
}

TEST_F(SalesStockPosting, AHandAdjustmentCarriesTheSignedInUserAndAnOpeningCountsOnce)
{
    StockItem flour;
    flour.id = QStringLiteral("flour");
    flour.name = QStringLiteral("Flour");
    // A bag of 12 units last bought at 30 gives the opening count its unit cost: 30 / 12 = 2.5.
    flour.packs = {StockPack{.name = "Bag", .qtyBase = 12, .defaultBuy = true, .lastCost = 30}};
    StockAdjustmentService& adjustments = till.container->read(stockAdjustmentServiceProvider);
    test::runTask(adjustments.post(flour, MovementReason::staffMeal, "s1", -2, 1.5));
    test::runTask(adjustments.postOpening(flour, "s1", 10));
    // An item's opening has the fixed id "opening#flour", so posting it again adds neither a
    // movement nor stock. The summary ends at 10 - 2 = 8, not 18.
    test::runTask(adjustments.postOpening(flour, "s1", 10));
    ASSERT_NO_FATAL_FAILURE(till.sendAll());

    const QDateTime day(QDate(2026, 3, 2), QTime(0, 0), QTimeZone("Pacific/Auckland"));
    const QList<StockMovement> moved =
        test::runTask(till.container->read(stockLedgerRepositoryProvider).fetchWindow("s1", day, day.addDays(1)));
    ASSERT_EQ(moved.size(), 2);
    // The two movements share one clock time, so the test finds them by id and doesn't rely on
    // their order in the window.
    const StockMovement& opening = moved.at(0).movementId == "opening#flour" ? moved.at(0) : moved.at(1);
    const StockMovement& byHand = moved.at(0).movementId == "opening#flour" ? moved.at(1) : moved.at(0);
    EXPECT_EQ(opening.unitCost, 2.5);
    EXPECT_EQ(opening.reason, QStringLiteral("opening"));
    EXPECT_TRUE(byHand.movementId.startsWith("adj#20260301203000#")) << byHand.movementId.toStdString();
    EXPECT_EQ(byHand.ref, (StockMovementRef{"adjust", byHand.movementId, std::nullopt}));
    EXPECT_EQ(byHand.reason, QStringLiteral("staff_meal"));
    EXPECT_FALSE(byHand.note);
    const std::optional<QJsonObject> stored = table.item("SITE#s1", byHand.sk());
    ASSERT_TRUE(stored);
    EXPECT_EQ(ddbToJson(*stored).value("user").toString(), QStringLiteral("u1"));
    EXPECT_EQ(ddbToJson(*table.item("ACCOUNT#acc", "STOCK#s1#flour")).value("onHand").toDouble(), 8);
}

// A paid sale of an order another till opened, and an unpaid one, both waiting on a read of
// the cloud that hangs; a sale rung up here meanwhile; then the app goes and starts again.
TEST(SalesStockPostingRestart, APaidSaleBehindHangingReadsComesOffOnceAfterAFreshStart)
{
    test::TestTable table;
    test::HttpRelay cloud(table.endpoint());
    bool hanging = true;
    // Holds just the single-item reads of an order's posted state. The dot before GetItem leaves
    // BatchGetItem out, and writes pass, so the till can still send while the two orders wait.
    cloud.holdWhen([&hanging](const test::RecordedRequest& request) {
        return hanging && request.header("X-Amz-Target").endsWith(".GetItem") && request.body.contains("ORDSTOCK#");
    });
    test::InventoryTill till(cloud.url(), table.name(), QStringLiteral("s1"), QStringLiteral("u1"), &withProducts);
    openShop(till);
    const auto order = [](const QString& id, double pies, bool paid, bool fromCloud) {
        Cart cart = cartOf({pieLine("l1", pies)}, paid);
        cart.id = id;
        // The edit mark of another user makes a sale read the cloud before posting. An order
        // without it, like the one rung up here, goes straight through.
        if (fromCloud)
            cart.lastEdit = QStringLiteral("2026-03-02T09:20:00.000+13:00#u2");
        return cart;
    };
    const QString unpaidId = QStringLiteral("20260302091000#uNpAiD01");
    const QString behindId = QStringLiteral("20260302091500#bEhInD01");
    const QString hereId = QStringLiteral("20260302092900#hErE0001");
    QCoro::Task<void> unpaid = postingOf(till).onCartPersisted(order(unpaidId, 1, false, true));
    QCoro::Task<void> behind = postingOf(till).onCartPersisted(order(behindId, 2, true, true));
    test::runTask(postingOf(till).onCartPersisted(order(hereId, 1, true, false)));
    // Two reads are held, one for each order opened elsewhere. The unpaid one reads as well, since
    // another till may have posted for it and that would have to be given back.
    EXPECT_EQ(cloud.held(), 2);
    EXPECT_EQ(postedRecordOf(till, hereId).count.value("mince"), 1) << "no read held it up";
    // The target, 2 × 250 = 500 g, must be in the store before the read begins. Kept in memory
    // alone, it would be lost with the restart and the paid sale would never come off stock.
    ASSERT_TRUE(postedRecordOf(till, behindId).pending) << "stored before it waited";
    EXPECT_EQ(postedRecordOf(till, behindId).pending->needed.value("mince"), 500);

    // The first start's sends of the paid sale end before it stops: only the held reads are cut.
    test::runTask(till.coordinator().drain());
    // Reads must pass again before the restart, or the fresh start would hang on the same request.
    // The old tasks are then run to their end, so that no coroutine of the first start is left
    // behind.
    hanging = false;
    till.restart();
    test::runTask(std::move(unpaid));
    test::runTask(std::move(behind));
    inventoryModule.startRefreshers(*till.container, till.kept);
    ASSERT_TRUE(test::waitUntil([&] { return !postedRecordOf(till, behindId).pending; }, 10s));
    ASSERT_NO_FATAL_FAILURE(till.sendAll());
    const QMap<QString, double> moved = ledgerOf(till);
    const QMap<QString, double> expected{{behindId + "#mince", -500},
                                         {behindId + "#case", -2},
                                         {hereId + "#mince", -250},
                                         {hereId + "#case", -1}};
    EXPECT_EQ(moved, expected);
    EXPECT_FALSE(postedRecordOf(till, unpaidId).pending);
}

}  // namespace
}  // namespace brelvo

namespace brelvo {
namespace {

using namespace std::chrono_literals;

// A can of cola sold at a till of site A through its cart service while DynamoDB Local is cut.
class TillSaleStock : public testing::Test {
protected:
    test::TestTable table;
    test::TcpRelay relay{table.endpoint().host(), static_cast<quint16>(table.endpoint().port())};
    std::unique_ptr<test::PaymentFixture> till;
    KeptAlive kept;

    void SetUp() override
    {
        // Each factory looks up the database when its provider is first read, not when the
        // override is made. That matters because till is still null while the fixture's arguments
        // are built, so none of these providers may be read before the assignment is done.
        const auto stores = [this](auto make) { return [this, make](Ref&) { return make(*till->database); }; };
        till = std::make_unique<test::PaymentFixture>(
            std::vector<Register>{test::openRegister()}, std::nullopt,
            std::vector<Override>{
                dynamoServiceProvider.overrideWith([this](Ref&) {
                    const QString name = table.name();
                    // The client talks to the relay and not to the table's own address, so cutting
                    // the relay takes this till offline while the table keeps running.
                    return DynamoService(test::localDynamoClient(relay.urlFor(table.endpoint())), [name] { return name; });
                }),
                stockItemsLocalRepositoryProvider.overrideWith(
                    stores([](DocumentDatabase& db) { return std::make_unique<StockItemsLocalRepository>(db); })),
                stockSummariesLocalRepositoryProvider.overrideWith(
                    stores([](DocumentDatabase& db) { return std::make_unique<StockSummariesLocalRepository>(db); })),
                inventoryMetaRepositoryProvider.overrideWith(
                    stores([](DocumentDatabase& db) { return std::make_unique<InventoryMetaRepository>(db); })),
                suppliersLocalRepositoryProvider.overrideWith(
                    stores([](DocumentDatabase& db) { return std::make_unique<SuppliersLocalRepository>(db); })),
                purchasesLocalRepositoryProvider.overrideWith(
                    stores([](DocumentDatabase& db) { return std::make_unique<PurchasesLocalRepository>(db); })),
                productsLocalRepositoryProvider.overrideWith(
                    stores([](DocumentDatabase& db) { return std::make_unique<ProductsLocalRepository>(db); })),
            });
        ProviderContainer& container = *till->container;
        container.read(currentSiteAccountIdProvider.notifier()).set(QStringLiteral("acc"));
        inventoryModule.registerEntityTypes(container, container.read(syncCoordinatorProvider), kept);
        Product cola;
        cola.id = QStringLiteral("cola");
        cola.name = QStringLiteral("Cola can");
        cola.consumes = {Consumption{.stockItemId = "cola", .qtyBase = 1}};
        container.read(productsLocalRepositoryProvider).write("A", {cola});
        StockItem can;
        can.id = QStringLiteral("cola");
        can.name = QStringLiteral("Cola can");
        can.typedCost = 1.2;
        can.siteSettings.insert("A", StockSiteSettings{.track = true});
        container.read(stockItemsLocalRepositoryProvider).upsert("acc", can);
    }
    void TearDown() override
    {
        // What was kept alive belongs to the till's container, so it is let go before the till and
        // its container are destroyed.
        kept.clear();
        till.reset();
    }
    // Empty means that no summary exists yet, which is not the same as 0 on hand. A wait for -1
    // simply goes on until the first movement has made one.
    std::optional<double> onHand()
    {
        const std::optional<StockSummary> summary =
            till->container->read(stockSummariesLocalRepositoryProvider).fetchOne("A", "cola");
        return summary ? std::optional<double>(summary->onHand) : std::nullopt;
    }
};

TEST_F(TillSaleStock, ASalePaidOfflineMovesTheMirrorAtOnceAndReachesTheLedgerOnceBack)
{
    relay.cut();
    CartItem can{.id = "l1", .productId = "cola", .name = "Cola can", .basePrice = 3.5, .quantity = 1};
    can.price = can.totalPrice();
    test::runTask(till->carts().addItem(can));
    CartPayment payment;
    payment.id = QStringLiteral("pay1");
    payment.type = PaymentType::cash;
    payment.amount = 3.5;
    test::runTask(till->carts().addPayment(payment));
    // The cart service posts the stock by itself after the payment, so the test waits for the
    // mirror instead of a task. The payment equals the price of 3.5, which settles the cart.
    ASSERT_TRUE(test::waitUntil([&] { return onHand() == -1; }, 10s)) << onHand().value_or(0);
    const QString cartId = till->cart().id;

    relay.restore();
    StockLedgerRepository& ledger = till->container->read(stockLedgerRepositoryProvider);
    const QDateTime now = till->clock.now();
    QList<StockMovement> moved;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            // Wakes the queue on each try, so that sending starts again soon after the connection
            // is back. The window of a minute either side of the till's clock takes in the sale.
            till->container->read(syncCoordinatorProvider).wake();
            moved = test::runTask(ledger.fetchWindow("A", now.addSecs(-60), now.addSecs(60)));
            return !moved.isEmpty();
        },
        20s));
    ASSERT_EQ(moved.size(), 1);
    EXPECT_EQ(moved.at(0).movementId, cartId + "#cola");
    EXPECT_EQ(moved.at(0).qtyBase, -1);
    EXPECT_EQ(moved.at(0).unitCost, 1.2);
    // Still -1 after the movement reached the ledger: sending it must not count the can a second
    // time in the mirror.
    EXPECT_EQ(onHand(), -1);
}

}  // namespace
}  // namespace brelvo
