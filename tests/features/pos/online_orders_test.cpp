/*
 * Seeds web orders in one cloud table and lets one or more tills decide them, then checks both the
 * stored order and what the deciding till did next. The stored status settles who decided: a till
 * whose accept goes through prints the docket, posts the stock and updates its held cart, while a
 * till that comes second gets an exception and does neither. Tills in a test share the table and
 * the clock but have their own device store, printer and stock recorder. Seeding and checking go
 * through the fixture's own till, which has a direct connection, so they still work while another
 * till's relay loses answers.
 */
#include "online_till.h"

#include "base/clock_provider.h"
#include "core/clients/cloud_table.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/session/current_user.h"
#include "features/inventory/services/stock/stock_posting_service.h"
#include "features/pos/data/carts_remote_repository.h"
#include "features/pos/data/current_cart_local_repository.h"
#include "features/pos/data/orders_local_cache.h"
#include "features/pos/services/cart_printer_service/cart_printer_service.h"
#include "features/pos/services/cart_service.h"
#include "features/pos/services/order_acceptance_service.h"
#include "features/pos/services/pending_online_orders_provider.h"
#include "features/print/services/printers/esc_pos_printer.h"
#include "layout/app_menu_providers.h"
#include "utils/date_extensions.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace brelvo {
namespace {

using namespace std::chrono_literals;

using test::OnlineTill;
using test::selfOrderShop;

// Members are declared in the order they depend on each other. The till keeps references to the
// table and the clock, so both must be built before it and destroyed after it.
class OnlineOrders : public testing::Test {
protected:
    // Saves an order as the web shop would and returns the copy that was sent. The defaults give
    // an undecided online order; the pending list test varies source and status to get orders that
    // must be left out.
    Cart webOrder(const QString& reference, std::optional<OrderSource> source = OrderSource::online,
                  OrderStatus status = OrderStatus::submitted)
    {
        Cart cart;
        // The id uses UTC while the timestamp keeps the shop's zone: at 10:30 on 14 December in
        // Auckland (+13:00) the id is 20261213213000#WEBORDR1. The clock stands still between
        // calls, so two orders in one test differ by their reference alone and must not share one.
        cart.id = QStringLiteral("%1#%2").arg(clock.nowUtc().toString("yyyyMMddhhmmss"), reference);
        cart.timestamp = toIso8601WithTz(clock.now());
        cart.customer = QStringLiteral("Web customer");
        cart.source = source;
        cart.status = status;
        test::runTask(till.cloud().upsertCart(cart, std::nullopt, {}, QStringLiteral("A")));
        return cart;
    }
    // Reads the order afresh from the table, because accept and reject are not given the test's
    // copy to change. The result is dereferenced directly, so the order must have been saved
    // first.
    Cart stored(const Cart& order) { return *test::runTask(till.cloud().fetchCart(order.id)); }

    test::TestTable table;
    // A December date puts Auckland in daylight time, which is what makes the stamped offset
    // +13:00 in the first test.
    test::FakeClock clock{QDateTime(QDate(2026, 12, 14), QTime(10, 30), QTimeZone("Pacific/Auckland"))};
    OnlineTill till{table, clock};
};

TEST_F(OnlineOrders, AcceptingStampsTheOrderPostsItsStockAndPrintsItsDocket)
{
    const Cart order = webOrder("WEBORDR1");
    test::runTask(till.container->read(currentCartLocalRepositoryProvider).setCart(order));  // the till holds it

    // An empty result means the order was accepted and no docket failed. A printing problem comes
    // back as text, while a decision that could not be made is thrown.
    const std::optional<QString> printFailure = test::runTask(till.orders().accept(order));
    EXPECT_FALSE(printFailure);
    EXPECT_EQ(OrderAcceptanceService::acceptedText(printFailure), "Order accepted");
    const Cart accepted = stored(order);
    EXPECT_EQ(accepted.status, OrderStatus::accepted);
    EXPECT_EQ(accepted.acceptedBy, "u1");
    EXPECT_EQ(accepted.acceptedAt, toIso8601WithTz(clock.now()));
    EXPECT_TRUE(accepted.acceptedAt->endsWith("+13:00"));
    // The docket crosses a real loopback socket, so its bytes have to be waited for before they
    // are read.
    ASSERT_TRUE(till.printer.listener.waitForBytes(10));
    EXPECT_TRUE(till.printer.listener.received().contains("DOCKET WEBORDR1"));
    // The posting is polled for instead of being assumed finished when accept returns. Comparing
    // the whole list also proves the order was posted once and not twice.
    ASSERT_TRUE(test::waitUntil([&] { return till.stock.posted == QStringList{order.id}; }));
    // The cart saved on the device before the accept must now carry the decision too, or the till
    // would go on showing the order as undecided.
    const Cart held = test::runTask(till.container->read(currentCartLocalRepositoryProvider).fetchCart());
    EXPECT_EQ(held.status, OrderStatus::accepted);
    EXPECT_EQ(held.acceptedBy, "u1");
}

TEST_F(OnlineOrders, AFailedDocketLeavesTheOrderAcceptedAndAnUnsignedTillStampsNoOne)
{
    // An empty user id leaves the till with nobody signed in, so the accept goes through with no
    // name to stamp.
    OnlineTill unsigned_{table, clock, QString()};
    const Cart order = webOrder("WEBORDR2");
    // The printer notes the order and then throws this text, which must come back as a warning and
    // not undo the accept.
    unsigned_.printer.failWith = QStringLiteral("Print failed with: Kitchen: Error. Printer connection timeout");
    const std::optional<QString> printFailure = test::runTask(unsigned_.orders().accept(order));
    EXPECT_EQ(OrderAcceptanceService::acceptedText(printFailure),
              QString::fromUtf8("Order accepted \u2014 docket print failed: Print failed with: Kitchen: Error. Printer "
                                "connection timeout"));
    EXPECT_EQ(stored(order).status, OrderStatus::accepted);
    EXPECT_EQ(stored(order).acceptedBy, std::nullopt);

    // Editing the site is not enough, because the provider holds the copy it loaded earlier.
    // Invalidating it makes it load again, and the wait keeps the next accept from seeing the old
    // setting.
    unsigned_.site.settings.autoPrintOnlineOrders = false;
    unsigned_.container->invalidate(currentSiteProvider);
    test::waitUntil([&] { return !unsigned_.container->read(currentSiteProvider).isLoading(); });
    const Cart quiet = webOrder("WEBORDR3");
    // The printer is still set to fail, so an empty result here shows that no docket was attempted
    // at all.
    EXPECT_EQ(test::runTask(unsigned_.orders().accept(quiet)), std::nullopt);
    // The first order is listed although its docket failed, since the fake printer records the
    // request before it throws. The quiet order is missing because it was never sent to the
    // printer.
    EXPECT_EQ(unsigned_.printer.printed, QStringList{order.id});
}

TEST_F(OnlineOrders, OfTwoTillsAcceptingOneOrderOnlyTheFirstPrintsAndPostsStock)
{
    // A second signed-in till over the same table, with its own printer and stock recorder, so its
    // side effects can be told from the first till's.
    OnlineTill second{table, clock, QStringLiteral("u2")};
    const Cart order = webOrder("WEBORDR4");
    EXPECT_EQ(test::runTask(till.orders().accept(order)), std::nullopt);

    // The exception is kept as a pointer because failureText takes one. Catching just this type
    // means another kind of error would end the test as a failure instead of passing for a lost
    // race.
    std::exception_ptr failure;
    try {
        test::runTask(second.orders().accept(order));
    } catch (const OrderAlreadyDecidedException&) {
        failure = std::current_exception();
    }
    ASSERT_TRUE(failure);
    EXPECT_EQ(OrderAcceptanceService::failureText(OrderAcceptanceService::Decision::accept, failure),
              "Failed to accept order: this order was already decided on another till.");
    // Being second counts against either decision: a reject is refused after an accept just as
    // another accept is.
    EXPECT_THROW(test::runTask(second.orders().reject(order, "too late")), OrderAlreadyDecidedException);
    // Moving the fake clock gives anything scheduled on it a chance to run before the checks that
    // nothing was printed or posted.
    clock.advance(1s);
    EXPECT_TRUE(second.printer.printed.isEmpty());
    EXPECT_TRUE(second.stock.posted.isEmpty());
    // Counting connections at the socket catches a docket that was opened but not finished, which
    // the list of requested dockets would not show.
    EXPECT_EQ(second.printer.listener.connectionCount(), 0);
    EXPECT_EQ(stored(order).acceptedBy, "u1");
    EXPECT_EQ(stored(order).rejectReason, std::nullopt);

    // Moving an accepted order on needs only the order to be there.
    test::runTask(second.orders().advance(order, OrderStatus::ready));
    EXPECT_EQ(stored(order).status, OrderStatus::ready);
}

TEST_F(OnlineOrders, AnAcceptWhoseAnswerIsLostFinishesOnceOnTheNextTry)
{
    // The last argument sends this till's table traffic through its relay. It is signed in as u1,
    // so the retry below comes from the same user and the same till.
    OnlineTill relayed{table, clock, QStringLiteral("u1"), true};
    const Cart order = webOrder("WEBORDR7");
    // The relay lets the write reach the table and drops the reply, so the till sees an error for
    // a decision that was in fact stored.
    relayed.relay.loseFirstAnswerTo("TransactWriteItems");
    EXPECT_ANY_THROW(test::runTask(relayed.orders().accept(order)));
    ASSERT_EQ(relayed.relay.answersLost(), 1);
    relayed.relay.restore();
    const Cart landed = stored(order);
    EXPECT_EQ(landed.status, OrderStatus::accepted);   // the write landed, its answer did not
    // Without an answer the till cannot know that the order is its own, so it must not print yet.
    EXPECT_TRUE(relayed.printer.printed.isEmpty());

    // Time moves on so that a second stamp would show: the accept landed at 10:30:00 and the retry
    // runs at 10:30:30. The stored time must stay the first one.
    clock.advance(30s);
    // The retry finds the order already accepted, but by this till's own unanswered attempt, so it
    // carries on with the docket and the stock instead of reporting a lost race.
    EXPECT_EQ(test::runTask(relayed.orders().accept(order)), std::nullopt);
    ASSERT_TRUE(relayed.printer.listener.waitForBytes(10));
    ASSERT_TRUE(test::waitUntil([&] { return relayed.stock.posted == QStringList{order.id}; }));
    EXPECT_EQ(relayed.printer.printed, QStringList{order.id});
    EXPECT_EQ(stored(order).acceptedAt, landed.acceptedAt);
    // Another till's decision still reads as one.
    OnlineTill second{table, clock, QStringLiteral("u2")};
    EXPECT_THROW(test::runTask(second.orders().accept(order)), OrderAlreadyDecidedException);
}

// Covers the three ways a decision can be left open: an accept that landed, a reject that landed
// and an accept that never reached the table.
TEST_F(OnlineOrders, DecisionsWhoseAnswersWereLostAreFinishedAfterARestart)
{
    OnlineTill relayed{table, clock, QStringLiteral("u1"), true};
    const Cart accepted = webOrder("WEBORDR8");
    const Cart rejected = webOrder("WEBORDR9");
    const Cart neverSent = webOrder("WEBORD10");
    // The till holds the order that will be rejected, so that finishing the reject can be seen in
    // the held cart as well as in the table.
    test::runTask(relayed.container->read(currentCartLocalRepositoryProvider).setCart(rejected));
    relayed.relay.loseFirstAnswerTo("TransactWriteItems");
    EXPECT_ANY_THROW(test::runTask(relayed.orders().accept(accepted)));
    // The relay is put back to normal before each new fault, so every decision meets just the
    // fault meant for it.
    relayed.relay.restore();
    relayed.relay.loseFirstAnswerTo("TransactWriteItems");
    EXPECT_ANY_THROW(test::runTask(relayed.orders().reject(rejected, "Closed early")));
    relayed.relay.restore();
    // Here the connection is cut before the request, so unlike the two orders above this one stays
    // undecided in the table.
    relayed.relay.cut();
    EXPECT_ANY_THROW(test::runTask(relayed.orders().accept(neverSent)));
    relayed.relay.restore();
    ASSERT_EQ(stored(accepted).status, OrderStatus::accepted);
    ASSERT_EQ(stored(rejected).status, OrderStatus::rejected);
    EXPECT_TRUE(relayed.printer.printed.isEmpty());

    // What start-up does once the site is open again.
    relayed.restart();
    // The restart threw away the container and its services, so the open decisions can be found
    // again only from what outlived them, the device store and the table.
    test::runTask(relayed.orders().finishUnanswered());
    ASSERT_TRUE(relayed.printer.listener.waitForBytes(10));
    ASSERT_TRUE(test::waitUntil([&] { return relayed.stock.posted == QStringList{accepted.id}; }));
    EXPECT_EQ(relayed.printer.printed, QStringList{accepted.id});
    const Cart held = test::runTask(relayed.container->read(currentCartLocalRepositoryProvider).fetchCart());
    EXPECT_EQ(held.status, OrderStatus::rejected);
    EXPECT_EQ(held.rejectReason, "Closed early");
    // The accept that never arrived is dropped and not sent again, leaving the order free to be
    // decided by staff.
    EXPECT_EQ(stored(neverSent).status, OrderStatus::submitted);
    // Settled and dropped decisions are both removed from the device store; an entry left behind
    // would be taken up again at the next start.
    EXPECT_EQ(relayed.database->count(OrderAcceptanceService::unansweredStore.name), 0);

    // Finished once: a later start does nothing again, and the order never sent is decided afresh.
    relayed.restart();
    test::runTask(relayed.orders().finishUnanswered());
    EXPECT_EQ(test::runTask(relayed.orders().accept(neverSent)), std::nullopt);
    // The printer and stock recorders survive a restart, so their lists span all runs. Two entries
    // mean one for each accepted order, with nothing repeated for the first.
    ASSERT_TRUE(test::waitUntil([&] { return relayed.stock.posted.size() == 2; }));
    EXPECT_EQ(relayed.printer.printed, (QStringList{accepted.id, neverSent.id}));
}

// Three spaces trim down to nothing and are stored as no reason at all, not as an empty text. In a
// real reason only the outer spaces go.
TEST_F(OnlineOrders, RejectingStoresTheTrimmedReasonOrNone)
{
    const Cart blank = webOrder("WEBORDR5");
    test::runTask(till.orders().reject(blank, "   "));
    EXPECT_EQ(stored(blank).status, OrderStatus::rejected);
    EXPECT_EQ(stored(blank).rejectReason, std::nullopt);
    EXPECT_EQ(stored(blank).rejectedAt, toIso8601WithTz(clock.now()));

    const Cart reasoned = webOrder("WEBORDR6");
    test::runTask(till.orders().reject(reasoned, "  Out of milk "));
    EXPECT_EQ(stored(reasoned).rejectReason, "Out of milk");
    EXPECT_TRUE(till.printer.printed.isEmpty());
}

// One order qualifies and each of the others breaks a single condition: taken at the till, already
// accepted, or placed yesterday.
TEST_F(OnlineOrders, ThePendingListHoldsTodaysSubmittedWebOrdersWhileTheShopSelfOrders)
{
    const Cart waiting = webOrder("WEBORDR7");
    webOrder("POSORDR1", OrderSource::pos);
    webOrder("WEBORDR8", OrderSource::online, OrderStatus::accepted);
    const QDateTime now = clock.now();
    // webOrder takes both the id and the timestamp from the clock, so setting it back a day makes
    // a genuine order of yesterday. The clock must be put back before the list is read.
    clock.setNow(now.addDays(-1));
    webOrder("OLDORDR1");
    clock.setNow(now);

    // The subscription lasts to the end of the test, so the menu inputs have a listener while they
    // are polled.
    const auto badge = till.container->listen(menuInputsProvider, [](const MenuInputs&) {});
    ASSERT_TRUE(test::waitUntil([&] { return till.container->read(menuInputsProvider).pendingOnlineOrders == 1; }));
    const QList<Cart>* pending = till.container->read(pendingOnlineOrdersProvider).valueOrNull();
    ASSERT_TRUE(pending);
    ASSERT_EQ(pending->size(), 1);
    EXPECT_EQ(pending->first().id, waiting.id);

    // The orders stay in the table untouched, so the list can become empty only because the shop
    // no longer takes self-orders. The invalidation is what makes the till load the changed site.
    till.site = selfOrderShop(false);
    till.container->invalidate(currentSiteProvider);
    ASSERT_TRUE(test::waitUntil([&] { return till.container->read(menuInputsProvider).pendingOnlineOrders == 0; }));
    EXPECT_TRUE(till.container->read(pendingOnlineOrdersProvider).value().isEmpty());
}

// A failed decision is told by its own lead, then the error's text whatever kind it is.
TEST(OrderDecisionFailure, EachDecisionsLeadIsFollowedByTheError)
{
    using Decision = OrderAcceptanceService::Decision;
    // A plain standard exception stands for errors the app does not define itself; its text must
    // come through unchanged behind the lead.
    const std::exception_ptr failure = std::make_exception_ptr(std::runtime_error("ConditionalCheckFailed"));
    for (const auto& [decision, expected] :
         {std::pair{Decision::accept, "Failed to accept order: ConditionalCheckFailed"},
          std::pair{Decision::reject, "Failed to reject order: ConditionalCheckFailed"},
          std::pair{Decision::advance, "Failed to update order: ConditionalCheckFailed"}})
        EXPECT_EQ(OrderAcceptanceService::failureText(decision, failure), expected);
}

}  // namespace
}  // namespace brelvo
