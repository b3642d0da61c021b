/*
 * Checks an order's history page and its payments page, first as plain row and tile data and then
 * as real screens. Events or payments go in, are sorted by the instant they happened and are shown
 * in local time: history oldest first, payments newest first. The history tests log through the
 * audit trail with the connection cut and restored, so that stored and queued events are shown
 * together. The payments tests store a cart and wait for the page to follow it. The last test
 * takes pictures of both pages.
 */
#include "audit_trail_peer.h"
#include "screen_check.h"
#include "features/payments/payment_fixture.h"

#include "common_widgets/reduced_motion.h"
#include "common_widgets/theme_controller.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "features/pos/services/cart_providers.h"
#include "features/pos/ui/order_pages/cart_history_look.h"
#include "features/pos/ui/order_pages/cart_history_screen.h"
#include "features/pos/ui/order_pages/cart_payments_look.h"
#include "features/pos/ui/order_pages/cart_payments_screen.h"
#include "features/pos/ui/till_hooks.h"
#include "features/print/ui/previews/print_preview_screen.h"
#include "utils/currency_formatter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

using namespace std::chrono_literals;

// Collects the texts of the labels with this object name anywhere below the widget. They come in
// the order of the object tree, which the tests read as rows from top to bottom.
QStringList labelTexts(const QWidget& root, const QString& name)
{
    QStringList texts;
    for (const QLabel* label : root.findChildren<QLabel*>(name))
        texts.append(label->text());
    return texts;
}

// ---- What a history row says of an event --------------------------------------------------

TEST(CartHistoryLook, SummariesReadTheLoggedKindsAndTheTableTextsAlike)
{
    struct Case {
        AuditAction action;
        QJsonObject metadata;
        QString summary;
    };
    const std::vector<Case> cases{
        {AuditAction::cartItemAdded,
         {{"quantity", 2}, {"productName", "Flat white"}, {"price", 4.5}},
         "2x Flat white ($4.50)"},
        {AuditAction::cartItemAdded,
         {{"quantity", "2"}, {"productName", "Flat white"}, {"price", "4.5"}},
         "2x Flat white ($4.50)"},
        {AuditAction::cartItemUpdated, {{"quantity", 2}, {"productName", "Flat white"}}, "2x Flat white"},
        {AuditAction::cartItemDeleted, {{"cartId", "c1"}, {"price", QJsonValue()}}, "1x Unknown Item"},
        {AuditAction::discountApplied,
         {{"discountValue", 10}, {"discountType", "percentage"}, {"productName", "Scone"}},
         "10% on Scone"},
        {AuditAction::discountApplied, {{"discountValue", "5"}, {"discountType", "amount"}}, "5$"},
        {AuditAction::paymentCompleted, {{"amount", 12}, {"paymentType", "CARD"}}, "$12.00 via CARD"},
        {AuditAction::paymentVoided, {{"amount", "12"}, {"paymentType", "CARD"}}, "$12.00 via CARD"},
        {AuditAction::paymentVoided, {{"amount", "n/a"}}, "$n/a via Unknown"},
        {AuditAction::tableAssigned, {{"tableName", "Table 4"}, {"removed", true}}, "Removed from Table 4"},
        {AuditAction::tableAssigned, {{"tableName", "Table 4"}, {"removed", "true"}}, "Removed from Table 4"},
        {AuditAction::tableAssigned, {{"tableName", "Table 4"}, {"removed", false}}, "Table 4"},
        {AuditAction::customerAssigned, {{"customerName", "Aroha"}}, "Aroha"},
        {AuditAction::noteAdded, {{"note", "no onion"}}, "\"no onion\""},
        {AuditAction::cashoutAdded, {{"amount", 20}}, "$20.00"},
        {AuditAction::convertedToLayby, {{"laybyId", "L7"}}, "Ref: L7"},
        {AuditAction::docketPrinted, {{"printerId", "p1"}}, "Printer: Unknown"},
        {AuditAction::receiptPrinted, {{"printerName", "Bar"}}, "Printer: Bar"},
        // Without a summary of its own: the first three keys that are no id and no time stamp.
        {AuditAction::voucherVoided, {{"cartId", "c1"}, {"voucherID", "v"}, {"timestamp", "t"}}, ""},
        {AuditAction::priceOverridden,
         {{"a", 1}, {"b", "two"}, {"c", true}, {"d", 4}, {"orderId", "o"}},
         "a: 1, b: two, c: true"},
    };
    // In the last case a QJsonObject gives its keys in sorted order, so a, b and c are the first
    // three. "d" is one too many and "orderId" is skipped as an id. The voucher case has nothing
    // but ids and a time, so its summary is empty.
    for (const Case& c : cases)
        EXPECT_EQ(auditMetadataSummary(c.action, c.metadata), c.summary) << auditActionCode(c.action).toStdString();
}

// The events are passed in as second, third and first. The one written in UTC is 20:15:01, which
// is 09:15:01 in Auckland and one second before the event at 09:15:02+13:00, so it must lead and
// show as 09:15.
TEST(CartHistoryLook, RowsAreOldestFirstByInstantWithTheirLocalTime)
{
    const QTimeZone auckland("Pacific/Auckland");
    AuditEvent later;
    later.timestamp = QStringLiteral("2026-03-02T09:15:02+13:00");
    later.action = AuditAction::noteAdded;
    later.actorName = QStringLiteral("Mia");
    AuditEvent earlier = later;
    earlier.timestamp = QStringLiteral("2026-03-01T20:15:01.000Z");
    earlier.action = AuditAction::cartCreated;
    AuditEvent newer = later;
    newer.timestamp = QStringLiteral("2026-03-02T09:20:00+13:00");
    newer.action = AuditAction::unknown;
    // A code the program does not know is kept as text and shown in the label, so the row still
    // says what was logged.
    newer.unknownCode = QStringLiteral("till_exploded");
    const QList<CartHistoryRowLook> rows = CartHistoryRowLook::of({later, newer, earlier}, auckland);
    ASSERT_EQ(rows.size(), 3);
    // No metadata at all: the label and the actor only.
    EXPECT_EQ(rows[0], (CartHistoryRowLook{"09:15", "Created new cart", "", "By: Mia"}));
    EXPECT_EQ(rows[1].label, "Added note");
    EXPECT_EQ(rows[2].label, "Unknown action (till_exploded)");
}

// ---- The history page over the real trail ---------------------------------------------------

class CartHistoryScreenTest : public testing::Test, protected test::AuditTrailPeer {
protected:
    // start() makes assertions of its own, and a fatal failure there would end only start(). The
    // wrapper stops the test as well.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(start()); }

    // Opens the page as the till does: the order's events read afresh.
    std::unique_ptr<CartHistoryScreen> open(const QString& orderId)
    {
        // Without this a second opening could show a result kept from before, without the events
        // logged since.
        container->invalidate(cartAuditEventsProvider(orderId));
        auto screen = std::make_unique<CartHistoryScreen>(*container, orderId, [this] { ++backs; });
        screen->resize(380, 700);
        // The page fills in later, with either rows or the empty note, so both end the wait.
        // EXPECT is used because ASSERT needs a function that returns nothing.
        EXPECT_TRUE(test::waitUntil(
            [&] {
                return !screen->findChildren<QWidget*>("cart-history-row").isEmpty()
                       || screen->findChild<QWidget*>("cart-history-empty");
            },
            10s));
        return screen;
    }
    int backs = 0;
};

TEST_F(CartHistoryScreenTest, SentAndQueuedEventsShowTheirSummariesTheNewestHundredOldestFirst)
{
    logOrderEvent("o1", AuditAction::cartCreated, QJsonObject{});  // the oldest: past the hundred
    clock.advance(1min);
    logOrderEvent("o1", AuditAction::cartItemAdded,
                  QJsonObject{{"quantity", 2}, {"productName", "Flat white"}, {"price", 4.5}});
    clock.advance(1min);
    logOrderEvent("o1", AuditAction::tableAssigned, QJsonObject{{"tableName", "Table 4"}, {"removed", true}});
    ASSERT_NO_FATAL_FAILURE(drainAll());  // these three come back from the table, their values as texts
    // From here on events cannot be sent and stay in the queue, so the page has to join them with
    // the three already in the table.
    relay.cut();
    // 98 payments on top of the first three events make 101, one more than the page shows. The
    // amounts run from 12 to 109, so each row can be told from the others.
    for (int i = 0; i < 98; ++i) {
        clock.advance(1min);
        logOrderEvent("o1", AuditAction::paymentCompleted, QJsonObject{{"amount", 12 + i}, {"paymentType", "CARD"}});
    }
    // The cut has to be noticed before the connection is restored, or the events might never have
    // been queued. It is restored before the page opens, so that the table can be read.
    ASSERT_NO_FATAL_FAILURE(waitForOffline());
    relay.restore();

    const std::unique_ptr<CartHistoryScreen> screen = open("o1");
    const QStringList labels = labelTexts(*screen, "cart-history-label");
    // The newest hundred are kept, which drops the creation event, and they are then shown oldest
    // first. Row 0 is therefore the added item.
    ASSERT_EQ(labels.size(), 100);
    EXPECT_EQ(labels[0], "Added item to cart");
    EXPECT_EQ(labels[1], "Assigned table");
    EXPECT_EQ(labels[2], "Completed payment");
    const QStringList summaries = labelTexts(*screen, "cart-history-summary");
    ASSERT_EQ(summaries.size(), 100);
    EXPECT_EQ(summaries[0], "2x Flat white ($4.50)");
    EXPECT_EQ(summaries[1], "Removed from Table 4");
    EXPECT_EQ(summaries[2], "$12.00 via CARD");
    // Row 2 is the first payment, so row 99 is the one with i = 97, and 12 + 97 = 109.
    EXPECT_EQ(summaries[99], "$109.00 via CARD");
    const QStringList times = labelTexts(*screen, "cart-history-time");
    // The clock moves one minute before each event after the first. The added item is at 09:01 and
    // the first payment at 09:03, so the last one, 97 minutes later, is at 10:40.
    EXPECT_EQ(times[0], "09:01");
    EXPECT_EQ(times[99], "10:40");
    EXPECT_EQ(labelTexts(*screen, "cart-history-by")[0], "By: Ana Ruiz");
    EXPECT_EQ(screen->findChild<QToolButton*>("order-page-back")->toolTip(), "Back to cart");
    screen->findChild<QToolButton*>("order-page-back")->click();
    EXPECT_EQ(backs, 1);

    // Nothing was logged for this order, so events of the other one must not appear, and the page
    // shows its empty note.
    const std::unique_ptr<CartHistoryScreen> other = open("o2");
    EXPECT_NE(other->findChild<QWidget*>("cart-history-empty"), nullptr);
    EXPECT_EQ(labelTexts(*other, "").filter("No history found").size(), 1);
}

TEST_F(CartHistoryScreenTest, OnTheNightTheClocksGoBackEventsShowInTheOrderOfTheirInstants)
{
    // 2026-04-05 in Auckland: 03:00 daylight time becomes 02:00 standard time.
    clock.setNow(QDateTime(QDate(2026, 4, 4), QTime(13, 30), QTimeZone::utc()));
    // Cut before anything is logged, so both events stay in the queue, where their time stamps can
    // be read.
    relay.cut();
    logOrderEvent("o1", AuditAction::cartCreated, QJsonObject{});
    // 13:30 UTC is 02:30 at +13:00. Forty minutes later it is 14:10 UTC, but the clocks have gone
    // back by then and show 02:10 at +12:00.
    clock.advance(40min);
    logOrderEvent("o1", AuditAction::cartItemAdded, QJsonObject{{"productName", "Scone"}});
    ASSERT_NO_FATAL_FAILURE(waitForOffline());
    const QList<AuditEvent> queued = waiting();
    // Checks the ground the test stands on: each time stamp carries the offset that held at its
    // moment. Without the offsets the two times could not be put in order.
    ASSERT_EQ(queued[0].timestamp, "2026-04-05T02:30:00+13:00");
    ASSERT_EQ(queued[1].timestamp, "2026-04-05T02:10:00+12:00");
    relay.restore();

    const std::unique_ptr<CartHistoryScreen> screen = open("o1");
    // The later event shows the earlier clock time. Sorting by the text or by the local time would
    // swap these rows.
    EXPECT_EQ(labelTexts(*screen, "cart-history-time"), QStringList({"02:30", "02:10"}));
    EXPECT_EQ(labelTexts(*screen, "cart-history-label"), QStringList({"Created new cart", "Added item to cart"}));
}

// ---- The payments page ----------------------------------------------------------------------

CartPayment takenPayment(std::optional<PaymentType> type, double amount, const QString& at,
                         std::optional<QStringList> lines = std::nullopt)
{
    // The time also serves as the id, so payments in one cart need different times. Without lines
    // the payment is not tied to particular items, which is not the same as an empty list.
    CartPayment payment{.id = at, .timestamp = at, .type = type, .amount = amount};
    payment.paidItemIds = std::move(lines);
    return payment;
}

// One piece whose id is also its name, so the ids listed in a payment read the same as the names
// shown on the page.
CartItem paidLine(const QString& id, double price)
{
    return CartItem{.id = id, .name = id, .basePrice = price, .price = price, .quantity = 1};
}

TEST(CartPaymentsLook, TilesAreNewestFirstByInstantAndSayWhatEachPaymentWas)
{
    Cart cart;
    cart.items = {paidLine("Scone", 6), paidLine("Latte", 5), paidLine("Tea", 4)};
    // In UTC the cash payment is at 13:30, the card refund at 14:10 and the one without a type at
    // 12:00. Newest first that gives card, cash, no type. A time that cannot be read goes last and
    // is shown as empty.
    cart.payments = {
        takenPayment(PaymentType::cash, 10, "2026-04-05T02:30:00+13:00", QStringList{"Tea", "Scone"}),
        takenPayment(PaymentType::card, -5, "2026-04-05T02:10:00+12:00"),  // forty minutes later
        takenPayment(std::nullopt, 3, "2026-04-05T01:00:00+13:00"),
        takenPayment(PaymentType::pending, 8, "not a time"),
    };
    const QList<CartPaymentTileLook> tiles =
        CartPaymentTileLook::of(cart, CurrencyFormatter(), QTimeZone("Pacific/Auckland"));
    ASSERT_EQ(tiles.size(), 4);
    // The negative amount makes it a refund, and the sign stands before the currency symbol.
    EXPECT_EQ(tiles[0].title, "CARD Refund");
    EXPECT_EQ(tiles[0].amount, "-$5.00");
    EXPECT_EQ(tiles[0].when, "02:10");
    EXPECT_EQ(tiles[1].title, "CASH Payment");
    EXPECT_EQ(tiles[1].when, "02:30");
    EXPECT_EQ(tiles[1].lines, "Scone, Tea");  // in the cart's order
    // Without a type the word "Payment" takes its place, and the usual ending follows it.
    EXPECT_EQ(tiles[2].title, "Payment Payment");
    EXPECT_EQ(tiles[2].lines, "");
    EXPECT_EQ(tiles[3].title, "PENDING Payment");
    EXPECT_EQ(tiles[3].when, "");
    EXPECT_TRUE(tiles[3].pending);
    EXPECT_FALSE(tiles[0].pending);
}

class CartPaymentsScreenTest : public testing::Test {
protected:
    CartPaymentsScreenTest() : fixture({test::openRegister()}) {}

    // Stores the cart and then waits until the providers give the same cart back. Without the wait
    // a test could go on while the page still sees the old one.
    void store(const Cart& cart)
    {
        test::runTask(fixture.container->read(currentCartLocalRepositoryProvider).setCart(cart));
        fixture.cartBecomes([&cart](const Cart& c) { return c == cart; });
    }
    // Searches below every top-level widget, because the test holds no pointer to the window in
    // which a preview opens.
    static QList<PrintPreviewScreen*> previews()
    {
        QList<PrintPreviewScreen*> shown;
        for (QWidget* top : QApplication::topLevelWidgets())
            shown.append(top->findChildren<PrintPreviewScreen*>());
        return shown;
    }
    // Looks the tiles up anew on each call. The page is redrawn when payments change, so a tile
    // pointer should not be kept across store().
    QList<QAbstractButton*> tiles(const QWidget& screen)
    {
        return screen.findChildren<QAbstractButton*>("cart-payment-tile");
    }

    test::PaymentFixture fixture;
};

TEST_F(CartPaymentsScreenTest, ASplitPaymentOpensTheReceiptOfItsLinesAndAPendingOneOpensNothing)
{
    Cart cart = fixture.cart();
    cart.items = {paidLine("Scone", 6), paidLine("Latte", 5), paidLine("Tea", 4)};
    cart.payments = {takenPayment(PaymentType::cash, 8, "2026-03-02T09:05:00+13:00", QStringList{"Scone", "Tea"}),
                     takenPayment(PaymentType::pending, 5, "2026-03-02T09:06:00+13:00")};
    store(cart);
    QWidget window;
    auto* screen = tillOrderPayments(*fixture.container, [] {});
    // The window takes ownership here. The screen is put in before the window is shown, so it
    // appears along with it; a child added to a visible window would need a show() of its own.
    screen->setParent(&window);
    window.resize(380, 600);
    screen->resize(window.size());
    window.show();
    ASSERT_TRUE(test::waitUntil([&] { return tiles(*screen).size() == 2; }));

    // Newest first, so the pending payment of 09:06 comes before the cash payment of 09:05.
    QAbstractButton* pending = tiles(*screen)[0];
    EXPECT_FALSE(pending->isEnabled());
    EXPECT_EQ(pending->findChild<QLabel*>("cart-payment-waiting")->text(), "Awaiting the terminal");
    EXPECT_EQ(pending->findChild<QWidget*>("cart-payment-print"), nullptr);
    // A click on a disabled button does nothing. The check that there are no previews, made before
    // the other tile is clicked, confirms it.
    pending->click();

    QAbstractButton* split = tiles(*screen)[1];
    EXPECT_EQ(split->findChild<QLabel*>("cart-payment-lines")->text(), "Scone, Tea");
    EXPECT_TRUE(previews().isEmpty());
    split->click();
    ASSERT_TRUE(test::waitUntil([&] { return !previews().isEmpty(); }));
    // There must be exactly one before it is indexed below; a second would mean that one click
    // opened two receipts.
    ASSERT_EQ(previews().size(), 1);
    const PrintPreviewScreen& preview = *previews()[0];
    EXPECT_EQ(preview.printType(), PrintType::receipt);
    // The receipt is for a cart cut down to this payment: the same order id, two of the three
    // lines and one of the two payments.
    const Cart& receipt = preview.cart();
    EXPECT_EQ(receipt.id, cart.id);
    ASSERT_EQ(receipt.items.size(), 2);
    EXPECT_EQ(receipt.items[0].id, "Scone");
    EXPECT_EQ(receipt.items[1].id, "Tea");
    ASSERT_EQ(receipt.payments.size(), 1);
    EXPECT_EQ(receipt.payments[0].amount, 8);
    // Scone at 6 and Tea at 4 make 10, but 8 was paid, so the difference of 2 is shown as a
    // discount and the receipt adds up to what was taken.
    EXPECT_EQ(receipt.discount, 2);  // the lines cost 10
    EXPECT_EQ(labelTexts(*screen, "order-page-title"), QStringList{"Payments"});

    // A payment that arrives redraws the page.
    cart.payments.append(takenPayment(PaymentType::card, 5, "2026-03-02T09:07:00+13:00"));
    store(cart);
    // The open page follows the cart by itself; nothing is reopened. The new payment of 09:07 is
    // the latest and so takes the first place.
    ASSERT_TRUE(test::waitUntil([&] { return tiles(*screen).size() == 3; }));
    EXPECT_EQ(tiles(*screen)[0]->findChild<QLabel*>("cart-payment-title")->text(), "CARD Payment");
}

TEST(OrderPagesOfTheTill, TheTillOffersOtherScreensItsHistoryAndPaymentsPages)
{
    test::PaymentFixture fixture({test::openRegister()});
    // The hooks return plain widgets without a parent, so the caller owns them and the smart
    // pointer deletes them. The casts check which page is behind each one.
    const std::unique_ptr<QWidget> history(tillOrderHistory(*fixture.container, "o1", [] {}));
    EXPECT_NE(qobject_cast<CartHistoryScreen*>(history.get()), nullptr);
    const std::unique_ptr<QWidget> payments(tillOrderPayments(*fixture.container, [] {}));
    EXPECT_NE(qobject_cast<CartPaymentsScreen*>(payments.get()), nullptr);
}

TEST_F(CartPaymentsScreenTest, AnOrderWithoutPaymentsSaysSo)
{
    fixture.cart();
    CartPaymentsScreen screen(*fixture.container, [] {});
    // The empty note must come without any payment being stored. The wait allows for a page that
    // fills in after it is built.
    ASSERT_TRUE(test::waitUntil([&] { return screen.findChild<QWidget*>("cart-payments-empty") != nullptr; }));
    EXPECT_EQ(labelTexts(screen, "").filter("No payments yet").size(), 1);
    EXPECT_TRUE(tiles(screen).isEmpty());
}

}  // namespace

namespace {

// Builds an event without the audit trail. The time doubles as the id, so events in one list need
// different times.
AuditEvent sampleEvent(AuditAction action, const QString& at, QJsonObject metadata, const QString& actor = "Mia Tane")
{
    AuditEvent event;
    event.id = at;
    event.timestamp = at;
    event.action = action;
    event.metadata = std::move(metadata);
    event.actorName = actor;
    return event;
}

// Pictures for a person to look at, not a pass or fail.
TEST(OrderPagesLooks, TheHistoryAndThePaymentsOfAnOrderOnThePaperPreset)
{
    // With motion reduced, the picture does not depend on the moment at which an animation is
    // caught.
    ReducedMotion::setOverride(true);
    ThemeController theme;
    theme.install(buildPosTheme(presetFor("paper", false).tokens()));
    const QList<AuditEvent> events{
        sampleEvent(AuditAction::cartCreated, "2026-03-02T09:01:00+13:00", {}),
        sampleEvent(AuditAction::cartItemAdded, "2026-03-02T09:01:30+13:00",
                    {{"quantity", 2}, {"productName", "Flat white"}, {"price", 5.5}}),
        sampleEvent(AuditAction::discountApplied, "2026-03-02T09:02:10+13:00",
                    {{"discountValue", 10}, {"discountType", "percentage"}, {"productName", "Bacon roll"}}),
        sampleEvent(AuditAction::tableAssigned, "2026-03-02T09:02:40+13:00", {{"tableName", "Table 4"}}),
        sampleEvent(AuditAction::docketPrinted, "2026-03-02T09:03:00+13:00", {{"printerName", "Kitchen"}}),
        sampleEvent(AuditAction::paymentCompleted, "2026-03-02T09:20:00+13:00",
                    {{"amount", "18.5"}, {"paymentType", "CARD"}}, "Ana Ruiz"),
    };
    // The history is replaced by the fixed list above, whatever order is asked for, so the page
    // has rows to draw without anything being logged.
    test::PaymentFixture fixture({test::openRegister()}, std::nullopt,
                                 {cartAuditEventsProvider.overrideWith(
                                     [events](Ref&, const QString&) -> QCoro::Task<QList<AuditEvent>> {
                                         co_return events;
                                     })});
    Cart cart = fixture.cart();
    cart.items = {paidLine("Flat white", 11), paidLine("Bacon roll", 10.8), paidLine("Orange juice", 6.5)};
    // One tile of each kind: a payment for certain lines, a plain one, a refund and one still
    // pending.
    cart.payments = {takenPayment(PaymentType::card, 18.5, "2026-03-02T09:20:00+13:00",
                                  QStringList{"Flat white", "Orange juice"}),
                     takenPayment(PaymentType::cash, 10.8, "2026-03-02T09:24:00+13:00"),
                     takenPayment(PaymentType::card, -2.5, "2026-03-02T09:31:00+13:00"),
                     takenPayment(PaymentType::pending, 4, "2026-03-02T09:32:00+13:00")};
    test::runTask(fixture.container->read(currentCartLocalRepositoryProvider).setCart(cart));
    // Both pages are built from this cart, so it has to have arrived before the first one is made.
    fixture.cartBecomes([&cart](const Cart& c) { return c == cart; });

    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    QWidget historyWindow;
    historyWindow.resize(380, 640);
    auto* history = new CartHistoryScreen(
        *fixture.container, cart.id, [] {}, &historyWindow);
    history->resize(historyWindow.size());
    historyWindow.show();
    // The rows arrive after the window is shown. Waiting for all six, one for each event, keeps a
    // half-filled page out of the picture.
    ASSERT_TRUE(test::waitUntil([&] { return history->findChildren<QWidget*>("cart-history-row").size() == 6; }));
    QApplication::processEvents();
    brelvo::test::expectScreenshot(historyWindow, QStringLiteral("order_history"));

    QWidget paymentsWindow;
    paymentsWindow.resize(380, 640);
    auto* payments = new CartPaymentsScreen(
        *fixture.container, [] {}, &paymentsWindow);
    payments->resize(paymentsWindow.size());
    paymentsWindow.show();
    // Four payments, four tiles: the pending one and the refund have their own tiles too.
    ASSERT_TRUE(test::waitUntil([&] { return payments->findChildren<QWidget*>("cart-payment-tile").size() == 4; }));
    QApplication::processEvents();
    brelvo::test::expectScreenshot(paymentsWindow, QStringLiteral("order_payments"));
}

}  // namespace
