/*
 * Drives the customer activity screen on a till that has a sale in progress, and checks that a
 * past order opened from the account ledger shows read-only beside that sale without changing it.
 * The fixture stores the past order in the test table, gives the fake customers a ledger that
 * names it, then builds the current sale through the cart service. The tests call open(), tap
 * ledger entries through handleTapped() and poll panelShows(), because an order is fetched through
 * a relay the test can cut. The fake clock drives the page slide, so its steps need no real time.
 */
#include "features/customers/fake_loyalty.h"
#include "online_till.h"
#include "screen_check.h"

#include "common_widgets/master_detail_page.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/reduced_motion.h"
#include "common_widgets/sliding_pages.h"
#include "common_widgets/theme_controller.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "features/customers/ui/widgets/activity_row.h"
#include "features/customers/ui/customers/customer_activity_screen.h"
#include "features/customers/ui/customer_order_hooks.h"
#include "features/pos/services/cart_providers.h"
#include "features/pos/services/cart_service.h"
#include "features/pos/ui/cart_list/cart_line_tile.h"
#include "features/pos/ui/cart_list/cart_lines_area.h"
#include "features/pos/ui/cart_list/cart_list_screen.h"
#include "features/pos/ui/customer_order_panels.h"
#include "features/pos/ui/till_hooks.h"
#include "utils/date_extensions.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace brelvo;
using namespace std::chrono_literals;

namespace {

// The id doubles as the name, so shown names can be compared with ids. The price is set from the
// line's own total: the two past lines, 5.5 x 2 and 7 x 1, come to the 18 that the ledger debits.
CartItem pastLine(const QString& id, double price, double quantity = 1)
{
    CartItem line{.id = id, .name = id, .basePrice = price, .quantity = quantity};
    line.price = line.totalPrice();
    return line;
}

// A till of site A with a sale in progress, reaching DynamoDB Local through a line the test can
// cut; a customer whose account ledger names one past order in the table.
class CustomerOrderPanelsTest : public ::testing::Test {
protected:
    CustomerOrderPanelsTest()
    {
        // The balance repeats that of the newest ledger entry below, -18, so customer and ledger
        // agree.
        customers.cloud = {Customer{.id = "c1", .name = "Ann Lee", .balance = -18, .accountEnabled = true}};
        past.id = QStringLiteral("20261210013000#PASTORD1");
        // The same moment as the digits that open the id: 14:30 at +13:00 is 01:30 in UTC.
        past.timestamp = QStringLiteral("2026-12-10T14:30:00.000+13:00");
        past.customer = QStringLiteral("Ann Lee");
        past.items = {pastLine("Flat white", 5.5, 2), pastLine("Bacon roll", 7)};
        // Stored under site A, the till's own, before any screen opens; a later tap has to find it
        // in the table.
        test::runTask(till.cloud().upsertCart(past, std::nullopt, {}, QStringLiteral("A")));
        // The tests pick entries by index: 0 is the debit that names the order, 1 is the override
        // that names none.
        customers.ledger = {
            CustomerTransaction{.id = "20261210013000#ENTRY001", .type = TransactionType::debit, .customerId = "c1",
                                .orderId = past.id, .amount = 18, .balance = -18, .timestamp = "2026-12-10T01:30:00.000Z"},
            CustomerTransaction{.id = "20261201000000#ENTRY000", .type = TransactionType::override, .customerId = "c1",
                                .note = "Opening balance", .balance = 0, .timestamp = "2026-12-01T00:00:00.000Z"}};
        CartService& sales = till.container->read(cartServiceProvider);
        test::runTask(sales.addItem(pastLine("Muffin", 4.5)));
        test::runTask(sales.addItem(pastLine("Long black", 5)));
        // A reference copy of the sale as the device holds it, taken after both lines are in.
        // Later checks compare the till's cart with this copy by id and by items.
        sale = test::runTask(till.container->read(currentCartLocalRepositoryProvider).fetchCart());
        // Held for the whole test so that cartProvider stays listened to between the reads in
        // currentCart(). The callback is empty because the tests poll.
        kept = till.container->listen(cartProvider, [](const auto&) {});
        new QVBoxLayout(&window);
        window.layout()->setContentsMargins(0, 0, 0, 0);
        window.resize(1280, 800);
    }
    ~CustomerOrderPanelsTest() override
    {
        // The screen goes first, then the subscription, both while the till's container still
        // stands. Deleting null does nothing, so a test that opened no screen passes through here
        // too.
        delete screen;
        kept = {};
    }
    // The window owns the screen through its layout, so an earlier screen must be deleted before
    // this is called again. It returns once both ledger entries have become rows, which lets a
    // test tap at once.
    CustomerActivityScreen* open()
    {
        screen = new CustomerActivityScreen(*till.container, "c1");
        window.layout()->addWidget(screen);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_TRUE(test::waitUntil([&] { return screen->rows().size() == 2; }));
        return screen;
    }
    std::optional<Cart> currentCart()
    {
        // The pointer is null while the provider has no value, and the optional is empty when
        // there is no cart; both come back as nullopt.
        const std::optional<Cart>* cart = till.container->read(cartProvider).latestValue();
        return cart ? *cart : std::nullopt;
    }
    QStringList shownLines()
    {
        QStringList names;
        if (!screen->pager())
            return names;
        // Page 0 holds the order. The cast gives null for another kind of page, and the list then
        // stays empty instead of failing, so a caller sees a plain mismatch.
        auto* panel = qobject_cast<CartListScreen*>(screen->pager()->page(0));
        if (panel && panel->linesArea())
            for (CartLineTile* tile : panel->linesArea()->tiles())
                names.append(tile->line().name.value_or(QString()));
        return names;
    }

    // The table, clock and fakes stand before the till because its construction uses them; members
    // are destroyed in reverse order, so they also outlive it.
    test::TestTable table;
    test::FakeClock clock{QDateTime(QDate(2026, 12, 14), QTime(10, 30), QTimeZone("Pacific/Auckland"))};
    test::FakeCustomers customers;
    test::FakeLoyalty loyalty;
    test::OnlineTill till{table, clock, QStringLiteral("u1"), true,
                          [this] {
                              // This runs while the till is being built, so it may use only
                              // members declared above it.
                              std::vector<Override> more = customers.bindings();
                              more.push_back(loyalty.binding());
                              // Puts the till's own order panels behind the provider that the
                              // customer screen asks for them.
                              more.push_back(customerOrderPanelsProvider.overrideWith(
                                  [](Ref& ref) { return tillCustomerOrderPanels(ref.container()); }));
                              return more;
                          }()};
    Cart past;
    Cart sale;
    ProviderSubscription kept;
    QWidget window;
    CustomerActivityScreen* screen = nullptr;
};

TEST_F(CustomerOrderPanelsTest, AnOrderOpensReadOnlyBesideTheSaleAndALostLineShowsARetry)
{
    ASSERT_EQ(sale.items.size(), 2);
    ASSERT_TRUE(test::waitUntil([&] { return currentCart() && currentCart()->items.size() == 2; }));
    open();
    screen->handleTapped(ActivityEvent::account(customers.ledger[0], clock.timeZone()));
    ASSERT_TRUE(test::waitUntil([&] { return screen->panelShows() == CustomerActivityScreen::PanelShows::order; }, 20s));
    EXPECT_EQ(shownLines(), (QStringList{"Flat white", "Bacon roll"}));
    auto* panel = qobject_cast<CartListScreen*>(screen->pager()->page(0));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->linesArea()->showsLockMark());
    EXPECT_EQ(panel->footer(), nullptr);   // nothing to pay or send
    // The sale on the till is as it was.
    ASSERT_TRUE(currentCart().has_value());
    EXPECT_EQ(currentCart()->id, sale.id);
    EXPECT_EQ(currentCart()->items, sale.items);

    // A line opens read-only on its own page.
    QTest::mouseClick(panel->linesArea()->tiles()[1], Qt::LeftButton);
    EXPECT_EQ(screen->sidePanelRoute(), CustomerActivityScreen::SidePanelRoute::item);
    // The pages slide over 200 ms.
    EXPECT_TRUE(screen->pager()->isMoving());
    // 96 of 200 ms is near the middle of the slide; the wide bounds leave room for easing.
    clock.advance(std::chrono::milliseconds(96));
    EXPECT_GT(screen->pager()->offset(), 0.2);
    EXPECT_LT(screen->pager()->offset(), 0.8);
    // 96 + 112 = 208 ms, just past the end, so the offset must be exactly 1.
    clock.advance(std::chrono::milliseconds(112));
    EXPECT_EQ(screen->pager()->offset(), 1);
    QWidget* item = screen->pager()->targetPage();
    ASSERT_TRUE(test::waitUntil([&] { return item->findChild<QWidget*>("line-drawer-read-only") != nullptr; }));
    EXPECT_EQ(currentCart()->items, sale.items);

    // The line is cut: the panel says so and offers a retry, which after the line is back shows
    // the order.
    till.relay.cut();
    screen->handleTapped(ActivityEvent::account(customers.ledger[0], clock.timeZone()));
    ASSERT_TRUE(test::waitUntil([&] { return screen->panelShows() == CustomerActivityScreen::PanelShows::failed; }, 30s));
    ASSERT_NE(screen->retryButton(), nullptr);
    till.relay.restore();
    screen->retryButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return screen->panelShows() == CustomerActivityScreen::PanelShows::order; }, 20s));
    EXPECT_EQ(shownLines(), (QStringList{"Flat white", "Bacon roll"}));
    // The line's page opened earlier has given way to the order itself.
    EXPECT_EQ(screen->sidePanelRoute(), CustomerActivityScreen::SidePanelRoute::cart);

    // An override belongs to no order; an order no longer in the table is said to be gone.
    screen->handleTapped(ActivityEvent::account(customers.ledger[1], clock.timeZone()));
    // No wait is needed: without an order id there is nothing to fetch, and the panel answers
    // within the tap.
    EXPECT_EQ(screen->panelShows(), CustomerActivityScreen::PanelShows::noOrder);
    CustomerTransaction gone = customers.ledger[0];
    gone.orderId = QStringLiteral("20261209000000#GONE0001");
    screen->handleTapped(ActivityEvent::account(gone, clock.timeZone()));
    ASSERT_TRUE(test::waitUntil([&] { return screen->panelShows() == CustomerActivityScreen::PanelShows::notFound; }, 20s));
    EXPECT_EQ(currentCart()->id, sale.id);

    // The chosen order is the screen's provider, and goes with the screen.
    EXPECT_EQ(till.container->read(activitySelectedCartProvider), gone.orderId);
    // Deleting the screen stands for leaving it. The container lives on, so the reads below show
    // whether the choice was dropped with the screen.
    delete screen;
    screen = nullptr;
    open();
    EXPECT_EQ(till.container->read(activitySelectedCartProvider), std::nullopt);
    EXPECT_EQ(screen->panelShows(), CustomerActivityScreen::PanelShows::none);
}

TEST_F(CustomerOrderPanelsTest, ScreenshotsWithAnOrderOpenInPaperAndDusk)
{
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    ReducedMotion::setOverride(true);   // the panel stands open at once
    for (const auto& [preset, dark] : {std::pair{"paper", false}, std::pair{"dusk", true}}) {
        ThemeController theme;
        theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
        for (const int width : {1280, 480}) {
            SCOPED_TRACE(QString("%1 %2").arg(preset).arg(width).toStdString());
            // The canvas colour is read from the window after the theme is installed; painted
            // earlier, it would be that of the previous preset.
            test::paintCanvas(window, PosTokensContext::of(&window).canvas);
            window.resize(width, 800);
            open();
            screen->handleTapped(ActivityEvent::account(customers.ledger[0], clock.timeZone()));
            ASSERT_TRUE(test::waitUntil([&] { return screen->panelShows() == CustomerActivityScreen::PanelShows::order; }, 20s));
            ASSERT_TRUE(test::waitUntil([&] { return screen->page()->shownPanel() == screen->pager(); }, 5s));
            QTest::qWait(300);
            EXPECT_EQ(shownLines(), (QStringList{"Flat white", "Bacon roll"}));
            // Narrow, the panel floats over the list as a page of its own.
            EXPECT_EQ(screen->page()->isDocked(), width != 480);
            test::expectScreenshot(window, QStringLiteral("customer_activity_%1_%2").arg(preset).arg(width));
            // Each width starts from a new screen. The pointer is cleared so that the fixture's
            // destructor does not delete it a second time.
            delete screen;
            screen = nullptr;
        }
    }
    ReducedMotion::setOverride(std::nullopt);
}

}  // namespace
