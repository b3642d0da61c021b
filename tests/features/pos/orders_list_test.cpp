/*
 * Checks how a day's orders are filtered, badged and listed, and how the online order banner and
 * bars behave on screen. The rule tests build carts in memory with orderOf and call the filter,
 * badge and row functions directly. The banner tests push lists into a stream that BannerFixture
 * captures from its provider. The screen tests write carts through an OnlineTill into a test
 * table, show a widget over the till's container, and wait until the widget or the stored order
 * reaches the expected state. A fake clock fixed at 10:30 on 14 December 2026 in Auckland decides
 * the ids, the timestamps and which day counts as today, so carts and ranges must be made from
 * that clock.
 */
#include "online_till.h"
#include "screen_check.h"

#include "common_widgets/pos_chip.h"
#include "common_widgets/reduced_motion.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/theme_controller.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "features/pos/model/fulfilment_text.h"
#include "features/pos/model/orders_filter.h"
#include "features/pos/services/cart_service.h"
#include "features/pos/services/carts_list_current_date.h"
#include "features/pos/services/carts_list_providers.h"
#include "features/pos/services/payment_cart.h"
#include "features/pos/services/pending_online_orders_provider.h"
#include "features/pos/services/pick_delivery_print_service.h"
#include "features/pos/ui/cart_list/cart_list_screen.h"
#include "features/pos/ui/orders/carts_page.h"
#include "features/pos/ui/orders/carts_pane.h"
#include "features/pos/ui/orders/online_order_banner.h"
#include "features/pos/ui/orders/online_order_bars.h"
#include "features/pos/ui/orders/order_fulfilment_card.h"
#include "features/pos/ui/orders/order_rows.h"
#include "routing/area_go_from.h"
#include "utils/beep_sound_manager.h"
#include "utils/currency_formatter.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTcpServer>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

using namespace std::chrono_literals;

CartItem orderLine(const QString& id, double price, double quantity = 1)
{
    // The line total is worked out from the fields just set, so price and quantity have to be in
    // place before totalPrice is called. A base price of 5.5 with quantity 2 makes a line of 11.
    CartItem line{.id = id, .name = id, .basePrice = price, .quantity = quantity};
    line.price = line.totalPrice();
    return line;
}

CartPayment cashPaid(double amount)
{
    // The id ends in the amount in cents, so cashPaid(12.5) ends in PAY1250 and two payments of
    // the same amount share an id. The digits in front are UTC: 21:30 on the 13th is the 10:30 on
    // the 14th that the +13:00 timestamp shows.
    return CartPayment{.id = QStringLiteral("20261213213000#PAY%1").arg(int(amount * 100)),
                       .timestamp = QStringLiteral("2026-12-14T10:30:00.000+13:00"),
                       .type = PaymentType::cash,
                       .amount = amount,
                       .registerId = QStringLiteral("r1")};
}

// ---- filters, badges and the next step ----

QLabel* labelReading(const QWidget& root, const QString& text)
{
    // Matches the whole text exactly and returns the first hit. The pointer is what callers need,
    // since comparing it before and after an update shows whether the same label object was kept.
    for (QLabel* label : root.findChildren<QLabel*>())
        if (label->text() == text)
            return label;
    return nullptr;
}

// An order that changes while its card shows keeps the label of each line that stays: a line
// that went leaves, and a new one takes its place in the order the lines read.
TEST(OrderFulfilmentCardLines, AChangedOrderKeepsTheLabelsOfTheLinesThatStay)
{
    const QTimeZone zone("Pacific/Auckland");
    Cart order;
    order.id = "20261214083000#AB12CD34";
    order.source = OrderSource::online;
    order.fulfilment = Fulfilment{.type = FulfilmentType::delivery,
                                  .address = Address{.line1 = "1 Quay St", .city = "Auckland"},
                                  .phone = "021 555 0101"};
    OrderFulfilmentCard card(zone);
    card.setCart(order);
    // The expected lines come from the same function after each change, so the card is checked
    // against the order and not against a copied list. The literal texts below pin down the lines
    // that matter.
    const QStringList before = fulfilmentDetailLines(order, zone);
    ASSERT_EQ(card.detailLines(), before);
    QLabel* street = labelReading(card, "1 Quay St");
    QLabel* phone = labelReading(card, "Phone: 021 555 0101");
    ASSERT_TRUE(street && phone);

    // One line changes its text and one is added, while the street line is untouched. That covers
    // a label that goes, a label that is new and a label that stays in a single update.
    order.fulfilment->phone = "022 000 1111";
    order.fulfilment->email = "mere@example.nz";
    card.setCart(order);
    EXPECT_EQ(card.detailLines(), fulfilmentDetailLines(order, zone));
    EXPECT_EQ(card.detailLines().last(), "Email: mere@example.nz");
    EXPECT_EQ(labelReading(card, "1 Quay St"), street);
    // Searches by pointer value alone and never reads through phone, because the label it pointed
    // to may already be destroyed.
    EXPECT_FALSE(card.findChildren<QLabel*>().contains(phone));

    // An order without fulfilment has no detail lines, so a card that showed some has to drop
    // them.
    order.fulfilment.reset();
    card.setCart(order);
    EXPECT_EQ(card.detailLines(), QStringList());
}

TEST(OrdersFilterWire, OnlyTheExactWireNameChoosesAFilter)
{
    // Matching is by exact case and punctuation: "new-online" is found, but "NEW-ONLINE" and
    // "to_fulfil" are not. Unknown, empty and null text fall back to the open filter instead of
    // failing.
    const std::vector<std::pair<QString, OrdersFilter>> cases{
        {"NEW-ONLINE", OrdersFilter::open}, {"", OrdersFilter::open},          {QString(), OrdersFilter::open},
        {"to-fulfil", OrdersFilter::toFulfil}, {"new-online", OrdersFilter::newOnline}, {"rejected", OrdersFilter::rejected},
        {"all", OrdersFilter::all},        {"to_fulfil", OrdersFilter::open},
    };
    for (const auto& [text, filter] : cases)
        EXPECT_EQ(OrdersFilters::fromWire(text), filter) << text.toStdString();
}

// One order with what each rule should say about it. A filter missing from passes is expected to
// reject the order, so the list must be complete. An unset balance means the row has no balance
// line, and an unset next means there is no further step to offer.
struct OrderCase {
    const char* name;
    Cart cart;
    QList<OrdersFilter> passes;
    QString badge;                   // empty: none
    std::optional<QString> balance;  // the row's balance line
    std::optional<OrderStatus> next;
};

// Builds a one-line cart whose state follows from price, paid and refunded. The id, time and item
// are the same on each call, so a test that needs to tell orders apart must set the ids itself.
Cart orderOf(std::optional<OrderSource> source, std::optional<OrderStatus> status, double price, double paid,
             std::optional<FulfilmentType> fulfilment = std::nullopt, double refunded = 0)
{
    Cart cart;
    cart.id = QStringLiteral("20261213213000#ORDER001");
    cart.timestamp = QStringLiteral("2026-12-14T10:30:00.000+13:00");
    cart.source = source;
    cart.status = status;
    cart.items = {orderLine("flat-white", price)};
    // A paid amount of zero leaves the payment list empty instead of adding a zero payment. In the
    // same way, a refund of zero leaves refundedAmount unset.
    if (paid > 0)
        cart.payments = {cashPaid(paid)};
    if (fulfilment)
        cart.fulfilment = Fulfilment{.type = *fulfilment};
    if (refunded > 0)
        cart.refundedAmount = refunded;
    return cart;
}

TEST(OrdersFilterRules, EachOrderPassesItsFiltersAndShowsItsBadge)
{
    using F = OrdersFilter;
    const auto online = OrderSource::online;
    // The cases pair states that are easy to confuse. A price of 7 with 10 paid is still open,
    // because 3 must go back. A rejected walk-in keeps the badge Unpaid, while a rejected web
    // order reads Rejected. Refunding 10 of 10 takes a ready order out of the to-fulfil filter,
    // but refunding 4 of 10 does not, and both still have completed as their next step. An
    // accepted delivery goes straight to completed, while a pickup being prepared goes to ready
    // first.
    const std::vector<OrderCase> cases{
        {"settled walk-in", orderOf(OrderSource::pos, std::nullopt, 10, 10), {F::all}, "", std::nullopt, std::nullopt},
        {"walk-in owing", orderOf(std::nullopt, std::nullopt, 12.5, 0), {F::open, F::all}, "Unpaid", "Owing $12.50",
         std::nullopt},
        {"walk-in overpaid", orderOf(OrderSource::pos, std::nullopt, 7, 10), {F::open, F::all}, "Refund due",
         "Refund $3.00", std::nullopt},
        {"rejected walk-in owing", orderOf(OrderSource::pos, OrderStatus::rejected, 12.5, 0),
         {F::open, F::rejected, F::all}, "Unpaid", "Owing $12.50", std::nullopt},
        {"waiting web order", orderOf(online, OrderStatus::submitted, 10, 10), {F::newOnline, F::all}, "New",
         std::nullopt, std::nullopt},
        {"accepted delivery", orderOf(online, OrderStatus::accepted, 10, 10, FulfilmentType::delivery),
         {F::toFulfil, F::all}, "Accepted", std::nullopt, OrderStatus::completed},
        {"preparing pickup", orderOf(online, OrderStatus::preparing, 10, 10, FulfilmentType::pickup),
         {F::toFulfil, F::all}, "Preparing", std::nullopt, OrderStatus::ready},
        {"ready", orderOf(online, OrderStatus::ready, 10, 10), {F::toFulfil, F::all}, "Ready", std::nullopt,
         OrderStatus::completed},
        {"ready but refunded", orderOf(online, OrderStatus::ready, 10, 10, FulfilmentType::pickup, 10), {F::all},
         "Refunded", std::nullopt, OrderStatus::completed},
        {"ready, part refunded", orderOf(online, OrderStatus::ready, 10, 10, std::nullopt, 4), {F::toFulfil, F::all},
         "Part refunded", std::nullopt, OrderStatus::completed},
        {"rejected web order", orderOf(online, OrderStatus::rejected, 10, 0), {F::open, F::rejected, F::all},
         "Rejected", "Owing $10.00", std::nullopt},
        {"completed", orderOf(online, OrderStatus::completed, 10, 10), {F::all}, "Complete", std::nullopt,
         std::nullopt},
        {"cancelled", orderOf(online, OrderStatus::cancelled, 10, 10), {F::all}, "Cancelled", std::nullopt,
         std::nullopt},
    };
    const CurrencyFormatter money;
    const QTimeZone zone("Pacific/Auckland");
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Runs each listed filter over a list holding just this cart, so the result size is 1 when
        // it passes and 0 when it does not. This catches a filter that lets too much through as
        // well as one that lets too little.
        for (OrdersFilter filter : OrdersFilters::all)
            EXPECT_EQ(applyOrdersFilter({c.cart}, filter).size(), c.passes.contains(filter) ? 1 : 0)
                << OrdersFilters::wireName(filter).toStdString();
        const std::optional<OrderBadge> badge = orderBadgeFor(c.cart);
        // A missing badge becomes a null string, which Qt compares as equal to the empty text in
        // the table.
        EXPECT_EQ(badge ? badge->label : QString(), c.badge);
        const OrderRowLook row = OrderRowLook::of(c.cart, money, zone);
        EXPECT_EQ(row.balance, c.balance);
        // The same text is expected for each case because orderOf fixes the time and the item. The
        // time is shown in the zone passed in.
        EXPECT_EQ(row.when, QString::fromUtf8("10:30 am \u00b7 flat-white"));
        EXPECT_EQ(nextLifecycleStep(c.cart), c.next);
    }
}

TEST(OrdersFilterRules, AllGivesTheListItselfAndOthersKeepTheOrder)
{
    // Two unpaid carts stand on either side of a settled one, so the open filter has to drop the
    // middle one and keep A before C.
    Cart first = orderOf(std::nullopt, std::nullopt, 5, 0);
    first.id = QStringLiteral("A");
    Cart settled = orderOf(std::nullopt, std::nullopt, 5, 5);
    settled.id = QStringLiteral("B");
    Cart second = orderOf(std::nullopt, std::nullopt, 6, 0);
    second.id = QStringLiteral("C");
    const QList<Cart> day{first, settled, second};
    // Compares cart by cart, so the filter for all orders must neither drop, reorder nor alter any
    // of them.
    EXPECT_EQ(applyOrdersFilter(day, OrdersFilter::all), day);
    const QList<Cart> open = applyOrdersFilter(day, OrdersFilter::open);
    ASSERT_EQ(open.size(), 2);
    EXPECT_EQ(open[0].id, "A");
    EXPECT_EQ(open[1].id, "C");
}

// ---- the banner ----

struct CountingBeep : BeepSound {
    // Makes no sound and just counts, so a test can tell one beep from two.
    void play() override { ++played; }
    int played = 0;
};

struct RecordedGo {
    QString name;
    QueryParameters query;
};

// A container whose waiting list the test feeds.
class BannerFixture {
public:
    // Builds a container with a fixed site, a captured stream, the counting beep and a recorder
    // for navigation. The overrides hold this, so the fixture has to stay where it was built for
    // as long as the container lives.
    explicit BannerFixture(bool alert)
    {
        site.id = QStringLiteral("A");
        site.settings.newOrderSoundAlert = alert;
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            currentSiteProvider.overrideWithValue(std::optional<Site>(site)),
            pendingOnlineOrdersProvider.overrideWith([this](Ref&, StreamSink<QList<Cart>> into) {
                // Runs when the provider is first used, not when the container is made. The sink
                // therefore stays empty until a banner has been built on the container.
                sink.emplace(into);
                return detail::noMoreValues<QList<Cart>>();
            }),
            beepSoundProvider.overrideWithValue(std::shared_ptr<BeepSound>(&beep, [](BeepSound*) {})),
            areaGoFromProvider.overrideWithValue(AreaGoFrom(
                [this](const QWidget*, const QString& name, const PathParameters&, const QueryParameters& query) {
                    // Records the name and query of the request instead of opening a screen.
                    gone.push_back({name, query});
                })),
        });
        // The subscription lasts as long as the fixture, and the wait lets the site get its value
        // before a test builds a banner that depends on it.
        keep = container->listen(currentSiteProvider, [](const auto&) {});
        test::waitUntil([&] { return container->read(currentSiteProvider).hasValue(); });
    }
    // Replaces the whole waiting list with count orders, and processes events so the banner has
    // reacted before the test looks at it. A banner must exist first, because sink is
    // dereferenced. The orders share one id, so the number shown comes from the length of the list
    // and not from distinct ids.
    void waiting(int count)
    {
        QList<Cart> orders;
        for (int i = 0; i < count; ++i)
            orders.append(orderOf(OrderSource::online, OrderStatus::submitted, 10, 10));
        sink->add(orders);
        QApplication::processEvents();
    }

    Site site;
    // The container gets this object through a shared pointer with an empty deleter, so the
    // fixture stays its owner. Members are destroyed from last to first: keep goes before
    // container, and container goes before the beep and the records it refers to.
    CountingBeep beep;
    std::vector<RecordedGo> gone;
    std::optional<StreamSink<QList<Cart>>> sink;
    std::unique_ptr<ProviderContainer> container;
    ProviderSubscription keep;
};

void tap(QWidget& widget)
{
    // Sends a real press and release to the middle of the widget, so the widget's own mouse
    // handling is exercised.
    QTest::mouseClick(&widget, Qt::LeftButton, Qt::NoModifier, widget.rect().center());
}

TEST(OnlineOrderBannerSound, OnlyAGrowingWaitingListBeepsAndOnlyWhenTheShopAsks)
{
    BannerFixture shop(true);
    OnlineOrderBanner banner(*shop.container);
    // Building the banner is what starts the waiting list provider, and the calls to waiting below
    // rely on that.
    ASSERT_TRUE(shop.sink);
    EXPECT_TRUE(banner.isHidden());

    // Follows the count through 0, 2, 3, 3, 2, 1 and 0. Only the steps up to 2 and up to 3 beep,
    // so the total stays at 2 while the list repeats and shrinks.
    shop.waiting(2);
    EXPECT_EQ(shop.beep.played, 1);   // none before counts as none waiting
    EXPECT_EQ(banner.text(), QString::fromUtf8("\U0001F534 2 new online orders"));
    shop.waiting(3);
    EXPECT_EQ(shop.beep.played, 2);
    shop.waiting(3);   // the same list polled again
    shop.waiting(2);
    EXPECT_EQ(shop.beep.played, 2);
    shop.waiting(1);
    EXPECT_EQ(banner.text(), QString::fromUtf8("\U0001F534 1 new online order"));
    EXPECT_FALSE(banner.isHidden());
    shop.waiting(0);
    EXPECT_TRUE(banner.isHidden());

    // With the site's sound setting off, growth from 0 to 2 to 3 stays silent, yet the banner
    // still shows.
    BannerFixture quiet(false);
    OnlineOrderBanner silent(*quiet.container);
    quiet.waiting(2);
    quiet.waiting(3);
    EXPECT_EQ(quiet.beep.played, 0);
    EXPECT_FALSE(silent.isHidden());
}

// A banner given a callback runs it and does not navigate. A banner without one asks to go to the
// orders list with the filter in its query, using the same wire name that OrdersFilters::fromWire
// accepts.
TEST(OnlineOrderBannerSound, ATapReviewsHereOrOpensTheOrdersListOnTheWaitingOrders)
{
    BannerFixture shop(true);
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    // Both banners sit on the same container, so the single call to waiting below shows them both.
    // The layout hands them to the window, which is declared after the fixture and so is destroyed
    // before the container they use.
    auto* till = new OnlineOrderBanner(*shop.container);
    int reviewed = 0;
    auto* orders = new OnlineOrderBanner(*shop.container, [&reviewed] { ++reviewed; });
    column->addWidget(till);
    column->addWidget(orders);
    window.resize(600, 200);
    window.show();
    shop.waiting(1);

    tap(*till);
    ASSERT_EQ(shop.gone.size(), 1u);
    EXPECT_EQ(shop.gone[0].name, "carts");
    EXPECT_EQ(shop.gone[0].query, (QueryParameters{{"filter", "new-online"}}));
    tap(*orders);
    EXPECT_EQ(reviewed, 1);
    // The count is still 1 from the first tap, which shows that the second banner did not navigate
    // as well.
    EXPECT_EQ(shop.gone.size(), 1u);
}

// ---- the bars against DynamoDB Local ----

QString shownSnack(QWidget& window)
{
    // Gives a null string both when there is no snack bar and when it is hidden, so callers can
    // treat either as nothing shown. A widget counts as visible only once its window is shown, so
    // tests must show the window first.
    auto* bar = window.findChild<SnackBar*>();
    return bar && bar->isVisible() ? bar->text() : QString();
}

// Gives each test its own table, clock and signed-in till, with helpers to store a web order and
// read it back.
class OnlineOrderScreens : public testing::Test {
protected:
    // Stores a fully paid web order placed minutesAgo before the clock's time and returns the cart
    // as it was sent. The returned copy does not follow later changes, so use stored to see those.
    Cart webOrder(const QString& reference, OrderStatus status = OrderStatus::submitted,
                  std::optional<FulfilmentType> fulfilment = std::nullopt, int minutesAgo = 0)
    {
        Cart cart;
        const QDateTime at = clock.now().addSecs(-60 * minutesAgo);
        // The id starts with the UTC time, so with no offset WEBORDR1 becomes
        // 20261213213000#WEBORDR1 although the day in Auckland is the 14th.
        cart.id = QStringLiteral("%1#%2").arg(at.toUTC().toString("yyyyMMddhhmmss"), reference);
        cart.timestamp = toIso8601WithTz(at);
        cart.customer = QStringLiteral("Web customer ") + reference.right(1);
        cart.source = OrderSource::online;
        cart.status = status;
        cart.items = {orderLine("Flat white", 5.5, 2), orderLine("Bacon roll", 12)};
        // The first 15 characters of the order id are the 14 digits of the time and the # sign, so
        // the payment id shares the order's prefix. The amount settles the two lines: 2 x 5.5 + 12
        // = 23.
        cart.payments = {CartPayment{.id = cart.id.left(15) + QStringLiteral("PAYWEB01"),
                                     .timestamp = cart.timestamp,
                                     .type = PaymentType::online,
                                     .amount = 23,
                                     .registerId = QStringLiteral("r1")}};
        if (fulfilment)
            cart.fulfilment = Fulfilment{.type = *fulfilment, .phone = QStringLiteral("021 555 0101")};
        test::runTask(till.cloud().upsertCart(cart, std::nullopt, {}, QStringLiteral("A")));
        return cart;
    }
    // Reads the order from the table, so a check shows what was saved and not what a widget
    // believes. The order must exist, since the result is dereferenced.
    Cart stored(const Cart& order) { return *test::runTask(till.cloud().fetchCart(order.id)); }
    // The range is the key of the list provider. It has to equal the one the pane listens to, in
    // day and in site, or invalidating it would refresh a different list.
    OrdersRange today() const
    {
        const QDateTime now = clock.now();
        return OrdersRange{startOfDay(now), endOfDay(now), QStringLiteral("A")};
    }

    // The till is built from the table and the clock, so they are declared before it: members are
    // created in this order and destroyed in reverse.
    test::TestTable table;
    test::FakeClock clock{QDateTime(QDate(2026, 12, 14), QTime(10, 30), QTimeZone("Pacific/Auckland"))};
    test::OnlineTill till{table, clock, QStringLiteral("u1"), true};
};

TEST_F(OnlineOrderScreens, AcceptSaysSoAndASecondTillDecidingTheSameOrderIsToldWhy)
{
    // A second till with another user shares the table and the clock, so the two compete for the
    // same stored order.
    test::OnlineTill second{table, clock, QStringLiteral("u2")};
    const Cart order = webOrder("WEBORDR1");
    QWidget here;
    QWidget there;
    auto* mine = new OnlineOrderAcceptBar(*till.container, order, &here);
    auto* theirs = new OnlineOrderAcceptBar(*second.container, order, &there);
    for (QWidget* window : {&here, &there}) {
        window->resize(420, 200);
        window->show();
    }
    mine->resize(400, 60);
    theirs->resize(400, 60);

    // The bar is busy as soon as the click returns, before the write has finished. Reject is
    // disabled meanwhile, so one till cannot send both decisions.
    mine->acceptButton()->click();
    EXPECT_TRUE(mine->running());
    EXPECT_FALSE(mine->rejectButton()->isEnabled());
    ASSERT_TRUE(test::waitUntil([&] { return shownSnack(here) == "Order accepted"; }, 15s));
    EXPECT_FALSE(mine->running());
    EXPECT_EQ(stored(order).status, OrderStatus::accepted);

    // This bar still holds the cart as submitted, so it offers to accept it. The refusal comes
    // from the stored status, which the first till has already changed.
    theirs->acceptButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !theirs->running(); }, 15s));
    EXPECT_EQ(shownSnack(there), "Failed to accept order: this order was already decided on another till.");
    EXPECT_EQ(there.findChild<SnackBar*>()->tone(), SnackBar::Tone::danger);
    // After a failure the button can be used again, and the stored order still names the first
    // till's user. The second till printed nothing for an order it did not win.
    EXPECT_TRUE(theirs->acceptButton()->isEnabled());
    EXPECT_EQ(stored(order).acceptedBy, "u1");
    EXPECT_TRUE(second.printer.printed.isEmpty());
}

TEST_F(OnlineOrderScreens, RejectAsksFirstAndAReasonOfOnlySpacesStoresNone)
{
    const Cart order = webOrder("WEBORDR2");
    QWidget window;
    window.resize(420, 240);
    auto* bar = new OnlineOrderAcceptBar(*till.container, order, &window);
    bar->resize(400, 120);
    window.show();

    // The first click only opens the confirmation with its reason field. The order stays submitted
    // until confirmRejectButton is clicked.
    bar->rejectButton()->click();
    EXPECT_TRUE(bar->confirming());
    EXPECT_TRUE(bar->reasonField()->isVisible());
    EXPECT_EQ(bar->reasonField()->placeholderText(), "e.g. key item sold out");
    EXPECT_EQ(stored(order).status, OrderStatus::submitted);   // nothing sent yet
    // Typed before cancelling, so the test can show that the text survives closing and reopening
    // the confirmation and then that spaces count as no reason.
    QTest::keyClicks(bar->reasonField(), "   ");
    bar->cancelButton()->click();
    EXPECT_FALSE(bar->confirming());
    bar->rejectButton()->click();
    EXPECT_EQ(bar->reasonField()->text(), "   ");   // the typed reason stays

    bar->confirmRejectButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return shownSnack(window) == "Order rejected"; }, 15s));
    const Cart rejected = stored(order);
    EXPECT_EQ(rejected.status, OrderStatus::rejected);
    EXPECT_EQ(rejected.rejectReason, std::nullopt);
    OrderFulfilmentCard card(clock.timeZone());
    card.setCart(rejected);
    EXPECT_EQ(card.rejectedLine(), QString());
    EXPECT_EQ(card.title(), "Online order");

    // The notice is timed by the fake clock, so moving it on by the notice's full duration hides
    // the bar without any real waiting.
    clock.advance(OnlineOrderAcceptBar::rejectedNoticeFor);
    EXPECT_EQ(shownSnack(window), QString());
}

TEST_F(OnlineOrderScreens, TheFollowUpBarStepsAnOrderOnAndOpensTheOldestOtherWaitingOrder)
{
    // Three orders wait at 1, 20 and 5 minutes old, stored out of age order, so the 20-minute one
    // must be sorted to the front. The pickup is 30 minutes old but already accepted, so it is not
    // one of the three.
    const Cart newest = webOrder("WEBORDR3", OrderStatus::submitted, std::nullopt, 1);
    const Cart oldest = webOrder("WEBORDR4", OrderStatus::submitted, std::nullopt, 20);
    webOrder("WEBORDR5", OrderStatus::submitted, std::nullopt, 5);
    const Cart pickup = webOrder("WEBORDR6", OrderStatus::accepted, FulfilmentType::pickup, 30);
    QWidget window;
    window.resize(420, 200);
    auto* bar = new OnlineOrderFollowUpBar(*till.container, pickup, &window);
    bar->resize(400, 60);
    window.show();
    ASSERT_TRUE(test::waitUntil([&] { return bar->othersWaiting().size() == 3; }, 15s));
    // The step offered depends on the order: an accepted pickup is marked ready before it can be
    // completed.
    EXPECT_EQ(bar->stepButton()->text(), "Mark ready");
    EXPECT_EQ(bar->nextButton()->text(), "Next new (3)");
    EXPECT_EQ(bar->othersWaiting().first().id, oldest.id);

    bar->stepButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return shownSnack(window) == "Order marked ready"; }, 15s));
    EXPECT_EQ(stored(pickup).status, OrderStatus::ready);

    // Opening the next order makes it the current cart of the till, which is read from the
    // container because the bar itself does not show it.
    bar->nextButton()->click();
    ASSERT_TRUE(test::waitUntil([&] {
        const std::optional<Cart> current = currentCartNow(*till.container);
        return current && current->id == oldest.id;
    }, 15s));

    // A waiting order is the accept bar's; the till's own sale has neither bar.
    bar->setCart(newest);
    EXPECT_TRUE(bar->isHidden());
    Cart walkIn = orderOf(OrderSource::pos, std::nullopt, 5, 5);
    bar->setCart(walkIn);
    EXPECT_TRUE(bar->isHidden());
}

// ---- the orders list ----

TEST_F(OnlineOrderScreens, OfflineTheListKeepsTheOrdersOfThisTillAndSaysSo)
{
    for (const char* reference : {"POSORDR1", "POSORDR2", "POSORDR3"}) {
        Cart sale;
        // The three sales share the same second and differ only in the reference after the # sign,
        // which is what keeps their ids distinct.
        sale.id = QStringLiteral("%1#%2").arg(clock.nowUtc().toString("yyyyMMddhhmmss"), reference);
        sale.timestamp = toIso8601WithTz(clock.now());
        sale.items = {orderLine("Scone", 4)};
        sale.payments = {cashPaid(4)};
        test::runTask(till.cloud().upsertCart(sale, std::nullopt, {}, QStringLiteral("A")));
    }
    QWidget window;
    window.resize(600, 700);
    std::vector<OrdersFilter> tapped;
    auto* pane = new CartsPane(*till.container, [](const Cart&) {}, OrdersFilter::open,
                               [&tapped](OrdersFilter filter) { tapped.push_back(filter); }, &window);
    pane->resize(window.size());
    window.show();
    // dayOrders holds the day's orders before filtering. It reaches 3 while the open filter shows
    // none, because each sale of 4 is paid with 4. Waiting on it tells an empty result apart from
    // a list that has not loaded yet.
    ASSERT_TRUE(test::waitUntil([&] { return pane->dayOrders().size() == 3; }, 15s));
    EXPECT_EQ(pane->shows(), CartsPane::Shows::empty);
    EXPECT_EQ(pane->noticeText(), "Everything on this day is settled");
    EXPECT_EQ(pane->chipText(OrdersFilter::newOnline), "New online");
    EXPECT_EQ(pane->dayText(), "Today, 14 Dec");
    // A tap on a chip both changes the pane's own filter and reports it to the callback, so both
    // effects are checked.
    window.findChild<PosChip*>("orders-filter-all")->click();
    EXPECT_EQ(tapped, std::vector<OrdersFilter>{OrdersFilter::all});
    EXPECT_EQ(pane->shows(), CartsPane::Shows::rows);
    EXPECT_EQ(pane->rows().rowCount(), 3);
    EXPECT_EQ(pane->stripText(), QString());

    // The connection is cut before the list is refreshed; in the other order the refresh could
    // still succeed and the offline strip might not appear. The rows must outlast the failed
    // refresh.
    till.relay.cut();
    till.container->invalidate(cartsListStreamProvider(today()));
    ASSERT_TRUE(test::waitUntil([&] { return !pane->stripText().isEmpty(); }, 20s));
    EXPECT_EQ(pane->stripText(), QString::fromUtf8("Offline \u2014 showing the orders kept on this till"));
    EXPECT_EQ(pane->shows(), CartsPane::Shows::rows);
    EXPECT_EQ(pane->rows().rowCount(), 3);

    // A day this till keeps nothing of.
    pane->stepDay(-1);
    // A day other than today is written with its weekday and year, and the button that leads back
    // to today appears.
    EXPECT_EQ(pane->dayText(), "Sun, 13 Dec 2026");
    EXPECT_FALSE(pane->todayButton()->isHidden());
    // With nothing kept for the day, the offline state takes the place of the list. The strip is
    // then empty, as it would claim to show kept orders, and there is nothing to print.
    ASSERT_TRUE(test::waitUntil([&] { return pane->shows() == CartsPane::Shows::offline; }, 20s));
    EXPECT_EQ(pane->stripText(), QString());
    EXPECT_FALSE(pane->printingButton()->isEnabled());
}

// A printer that cannot be reached: the notice names the list, then why.
TEST_F(OnlineOrderScreens, AListThatCannotBePrintedNamesTheListAndWhy)
{
    webOrder("WEBORDR1", OrderStatus::submitted, FulfilmentType::delivery);
    PrintTarget gone{PrintJob::create(PrintJobKind::docket, QStringLiteral("Kitchen")),
                     PrinterDevice{.id = QStringLiteral("k0"), .name = QStringLiteral("Kitchen"), .paperWidth = 80}};
    {
        // Listening without a port number makes the system pick a free one. The server closes at
        // the end of the block, so the address is valid but nothing answers there.
        QTcpServer taken;
        taken.listen(QHostAddress::LocalHost);
        gone.printer.address = QStringLiteral("127.0.0.1:%1").arg(taken.serverPort());
    }
    // The print service is replaced by one whose only target is that address. The target is copied
    // into the lambda, so its address must be set before this point.
    test::OnlineTill printing{
        table, clock, QStringLiteral("u1"), false, {pickDeliveryPrintServiceProvider.overrideWith([this, gone](Ref&) {
            return std::make_shared<PickDeliveryPrintService>([gone] { return QList<PrintTarget>{gone}; }, clock);
        })}};
    QWidget window;
    window.resize(600, 700);
    auto* pane = new CartsPane(
        *printing.container, [](const Cart&) {}, OrdersFilter::all, [](OrdersFilter) {}, &window);
    pane->resize(window.size());
    window.show();
    ASSERT_TRUE(test::waitUntil([&] { return pane->dayOrders().size() == 1; }, 15s));
    ASSERT_TRUE(pane->printingButton()->isEnabled());
    const struct {
        const char* action;
        const char* said;
    } cases[] = {
        {"Print pick list", "Pick list print failed: Print failed with: "},
        {"Print delivery list", "Delivery list print failed: Print failed with: "},
    };
    for (const auto& c : cases) {
        // The notice of the previous round has to go first, or the wait below would end at once on
        // the old text. findChildren returns its own list, so deleting while looping over it is
        // sound.
        for (SnackBar* shown : window.findChildren<SnackBar*>())
            delete shown;
        QAction* print = nullptr;
        for (QAction* action : pane->printingButton()->menu()->actions())
            if (action->text() == QLatin1String(c.action))
                print = action;
        ASSERT_NE(print, nullptr) << c.action;
        print->trigger();
        ASSERT_TRUE(test::waitUntil([&] { return !shownSnack(window).isEmpty(); }, 15s)) << c.action;
        // Only the start is compared, since the rest is the reason for the failed connection and
        // can differ between systems.
        EXPECT_TRUE(shownSnack(window).startsWith(QLatin1String(c.said))) << shownSnack(window).toStdString();
    }
}

TEST_F(OnlineOrderScreens, ARefreshOfTwoHundredOrdersKeepsTheScrollAndTheCurrentRow)
{
    QList<Cart> sales;
    for (int i = 0; i < 200; ++i) {
        Cart sale;
        // Orders are 20 seconds apart, so the last is 199 x 20 = 3980 seconds old, at 9:23:40. All
        // 200 therefore fall on the same day.
        const QDateTime at = clock.now().addSecs(-20 * i);
        sale.id = QStringLiteral("%1#POS%2").arg(at.toUTC().toString("yyyyMMddhhmmss")).arg(i, 5, 10, QChar(u'0'));
        sale.timestamp = toIso8601WithTz(at);
        sale.customer = QStringLiteral("Customer %1").arg(i);
        sale.items = {orderLine("Scone", 4)};
        sale.payments = {cashPaid(4)};
        test::runTask(till.cloud().upsertCart(sale, std::nullopt, {}, QStringLiteral("A")));
        sales.append(sale);
    }
    QWidget window;
    window.resize(600, 700);
    auto* pane = new CartsPane(*till.container, [](const Cart&) {}, OrdersFilter::all, [](OrdersFilter) {}, &window);
    pane->resize(window.size());
    window.show();
    ASSERT_TRUE(test::waitUntil([&] { return pane->rows().rowCount() == 200; }, 20s));
    QListView& list = *pane->list();
    const QModelIndex chosen = pane->rows().index(120);
    const QString chosenId = pane->rows().record(120).order.id;
    // Centring row 120 puts the view well away from the top. The check that the scroll value is
    // above zero matters, because a list thrown back to the top could not be noticed otherwise.
    list.scrollTo(chosen, QAbstractItemView::PositionAtCenter);
    list.setCurrentIndex(chosen);
    QApplication::processEvents();
    const int scrolled = list.verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    int resets = 0;
    // A model reset would drop the current row and the scroll position, so the refresh must reach
    // the view as changes to single rows.
    QObject::connect(&pane->rows(), &QAbstractItemModel::modelReset, [&resets] { ++resets; });

    // Another till adds a line to a settled order above: it gains a balance line and the rows stay.
    const QString changedId = pane->rows().record(118).order.id;
    ASSERT_FALSE(pane->rows().record(118).balance);
    // Finds the original sale by id, so the test does not depend on how the pane sorts its rows.
    Cart added = *std::find_if(sales.begin(), sales.end(), [&](const Cart& sale) { return sale.id == changedId; });
    // The new line brings the total to 4 + 3 = 7 against 4 paid, which gives the row the balance
    // of $3.00 checked below.
    added.items.append(orderLine("Flat white", 3));
    test::runTask(till.cloud().upsertCart(added, std::nullopt, {}, QStringLiteral("A")));
    till.container->invalidate(cartsListStreamProvider(today()));
    ASSERT_TRUE(test::waitUntil([&] { return pane->rows().record(118).balance.has_value(); }, 20s));
    // Lets the view finish its layout for the changed row before its scroll position and row
    // heights are read.
    QApplication::processEvents();

    EXPECT_EQ(resets, 0);
    EXPECT_EQ(list.verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(list.currentIndex().row(), 120);
    EXPECT_EQ(pane->rows().record(120).order.id, chosenId);
    EXPECT_EQ(pane->rows().record(118).balance, QStringLiteral("Owing $3.00"));
    // The grown row is laid out at its new height.
    EXPECT_EQ(list.visualRect(pane->rows().index(118)).height(),
              list.itemDelegate()->sizeHint(QStyleOptionViewItem(), pane->rows().index(118)).height());
}

// Pictures for a person to look at: the orders list wide and narrow, and the banner, in a light
// and a dark preset.
class OrdersListLooks : public OnlineOrderScreens, public testing::WithParamInterface<std::pair<const char*, bool>> {};

TEST_P(OrdersListLooks, WideNarrowAndTheBanner)
{
    // Set before any widget is made, so the pictures do not depend on how far an animation has
    // got.
    ReducedMotion::setOverride(true);
    const auto [preset, dark] = GetParam();
    ThemeController theme;
    const PosTokensPtr tokens = presetFor(preset, dark).tokens();
    theme.install(buildPosTheme(tokens));
    const Cart waiting = webOrder("WEBORDR7", OrderStatus::submitted, FulfilmentType::pickup, 2);
    webOrder("WEBORDR8", OrderStatus::submitted, FulfilmentType::delivery, 9);
    webOrder("WEBORDR9", OrderStatus::ready, FulfilmentType::pickup, 40);
    // A sale with no payment and no source, so it owes its full 24.50 + 5 = 29.50. Together with
    // the three web orders it makes the 4 rows that the loop waits for.
    Cart owing;
    owing.id = QStringLiteral("%1#POSORDR9").arg(clock.nowUtc().addSecs(-3600).toString("yyyyMMddhhmmss"));
    owing.timestamp = toIso8601WithTz(clock.now().addSecs(-3600));
    owing.customer = QStringLiteral("Table 4 - Aroha");
    owing.items = {orderLine("Eggs benedict", 24.5), orderLine("Long black", 5)};
    test::runTask(till.cloud().upsertCart(owing, std::nullopt, {}, QStringLiteral("A")));

    QWidget window;
    // The window paints its own background in the theme's canvas colour, so areas the page leaves
    // bare match the preset in the picture.
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, tokens->canvas);
    window.setPalette(palette);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* page = new CartsPage(*till.container, OrdersFilter::all);
    layout->addWidget(page);
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    // The narrow size comes first, while no order has been selected yet. The wide pass then
    // selects one and leaves it selected.
    for (const QSize size : {QSize(480, 800), QSize(1280, 720)}) {
        window.resize(size);
        window.show();
        ASSERT_TRUE(test::waitUntil([&] { return page->pane()->rows().rowCount() == 4 && !page->banner()->isHidden(); },
                                    15s));
        // Wide, the chosen order beside the list; narrow, the list alone.
        if (size.width() >= 600) {
            page->selectOrder(waiting);
            ASSERT_TRUE(test::waitUntil([&] {
                const std::optional<Cart> current = currentCartNow(*till.container);
                return current && current->id == waiting.id;
            }, 15s));
        }
        // Gives the event loop a short real-time pause, so that pending layout and painting are
        // done before the picture is taken.
        QTest::qWait(300);
        brelvo::test::expectScreenshot(window, QStringLiteral("orders_list_%1_%2").arg(preset).arg(size.width()));
    }
    // Taken after the loop, so the banner is pictured at the width it has in the 1280 window.
    brelvo::test::expectScreenshot(*page->banner(), QStringLiteral("online_order_banner_%1").arg(preset));
}

// The preset name serves as the test's suffix as well as part of the picture's file name. It must
// be unique among the pairs and hold only characters that GoogleTest allows in a test name.
INSTANTIATE_TEST_SUITE_P(Presets, OrdersListLooks, testing::Values(std::pair{"paper", false}, std::pair{"dusk", true}),
                         [](const auto& info) { return std::string(info.param.first); });

}  // namespace
}  // namespace brelvo
