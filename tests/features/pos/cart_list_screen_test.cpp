/*
 * Runs the cart list screen against a payment fixture whose clock, PIN prompt and permissions the
 * tests control, and checks what the rows, dialogs and snack bar show. The screen tests mostly
 * build a cart, store it through storeCart, and then reach the screen through tile() or lines(),
 * which create it on first use. Gestures go in as mouse events sent straight to a row, and
 * settle() moves the fake clock on so that the slide can finish. Results are read both from the
 * widgets and from fixture.cart(), with waitUntil where a change arrives later. Two tests call the
 * title and split marker functions without a window, and the last ones save pictures of the panel.
 */
#include "features/payments/payment_fixture.h"
#include "features/pos/till_fixture.h"
#include "screen_check.h"

#include "common_widgets/alert_dialog.h"
#include "common_widgets/reduced_motion.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/theme_controller.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "common_widgets/status_pill.h"
#include "features/inventory/services/stock/stock_providers.h"
#include "features/payments/ui/payment_page.h"
#include "features/pos/model/docket_delta.h"
#include "features/pos/services/cart_line_look.h"
#include "features/pos/ui/cart_list/cart_lines_area.h"
#include "features/pos/ui/cart_list/cart_list_screen.h"
#include "features/products/data/products_cached_repository.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

// The id doubles as the name, so a test can look a row up by the same text it expects in the
// title. The price is worked out here from the base price and quantity alone, so a test that adds
// options or adjustments afterwards must set it again from totalPrice().
CartItem cartLine(const QString& id, double price, double quantity = 1)
{
    CartItem line{.id = id, .name = id, .basePrice = price, .quantity = quantity};
    line.price = line.totalPrice();
    return line;
}

void storeCart(test::PaymentFixture& fixture, const Cart& cart)
{
    // The cart goes into the local repository, not into the screen, so the next line waits until
    // the fixture's current cart equals the stored one. A test that went on sooner could still see
    // the previous cart.
    test::runTask(fixture.container->read(currentCartLocalRepositoryProvider).setCart(cart));
    fixture.cartBecomes([&cart](const Cart& c) { return c == cart; });
}

// Drags the line from near its end most of the way towards its start, as a finger would.
void swipe(CartLineTile& tile)
{
    const QPointF from(tile.width() - 10, tile.height() / 2.0);
    // Qt takes both a local and a global position for a mouse event, hence the mapping. The last
    // argument is the set of buttons still down after the event, which is why the release passes
    // NoButton.
    const auto send = [&tile](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, tile.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(&tile, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    // Moves go in steps of 20 pixels so that the row sees a drag and not one jump. On a row 400
    // wide the press is at 390, the moves run 390, 370 and so on to 30, and the release comes at
    // 10, a drag of 380 pixels.
    for (double x = from.x(); x > 10; x -= 20)
        send(QEvent::MouseMove, {x, from.y()}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {10, from.y()}, Qt::NoButton);
}

// Only a visible dialog counts, since a closed one may still be a child of the window. Null
// therefore means that no question is on show, which some tests expect.
AlertDialog* shownAlert(QWidget& window)
{
    for (AlertDialog* alert : window.findChildren<AlertDialog*>())
        if (alert->isVisible())
            return alert;
    return nullptr;
}

class CartListScreenTest : public ::testing::Test {
protected:
    // Further overrides reach the container before anything reads from it, which is how a derived
    // fixture swaps a provider. The window is shown here because isVisible() on a child stays
    // false while its parent is hidden.
    explicit CartListScreenTest(std::vector<Override> more = {}) : fixture({test::openRegister()}, std::nullopt, std::move(more))
    {
        window.resize(420, 700);
        window.show();
    }
    CartListScreen& screen()
    {
        // Creation waits for the first call, so a test can store its cart and set its permissions
        // before the screen exists. Later calls return the same screen.
        if (!m_screen) {
            m_screen = new CartListScreen(*fixture.container,
                                          CartListScreen::Inputs{
                                              .onItemTap = [this](const CartItem& line) { tapped.append(*line.id); },
                                              .onOpenHistory = [this](const QString& id) { history.append(id); },
                                          },
                                          &window);
            // No layout manages the screen, so it takes its size by hand. A child added to a
            // window that is already visible also stays hidden until its own show().
            m_screen->resize(window.size());
            m_screen->show();
        }
        return *m_screen;
    }
    CartLinesArea& lines()
    {
        // The lines area is null until the screen has a cart to show, so the wait comes before the
        // dereference. Use this, and tile(), only in tests that have a current cart.
        screen();
        EXPECT_TRUE(test::waitUntil([&] { return screen().linesArea() != nullptr; }));
        return *screen().linesArea();
    }
    // Searches the rows afresh on each call and gives null when no row has the id. Tests call it
    // again after a change instead of keeping a pointer, as the row they held may be gone.
    CartLineTile* tile(const QString& id)
    {
        for (CartLineTile* shown : lines().tiles())
            if (shown->line().id == id)
                return shown;
        return nullptr;
    }
    // Lets the swipe's slide run out on the fake clock.
    void settle()
    {
        // Thirty steps of 16 ms make 480 ms of fake time. Events are processed after each step, so
        // work queued by one step is done before the next.
        for (int i = 0; i < 30; ++i) {
            fixture.clock.advance(std::chrono::milliseconds(16));
            QApplication::processEvents();
        }
    }
    // A missing or hidden bar reads as empty text, so a wait can poll this before the first
    // message appears.
    QString snackText()
    {
        auto* bar = window.findChild<SnackBar*>();
        return bar && bar->isVisible() ? bar->text() : QString();
    }

    // The fixture is declared before the window, so it is destroyed after it. The window owns the
    // screen, which was built on the fixture's container, so the screen goes while that container
    // still exists. Keep this order.
    test::PaymentFixture fixture;
    QWidget window;
    QStringList tapped;
    QStringList history;
    CartListScreen* m_screen = nullptr;
};

TEST_F(CartListScreenTest, ARefusedRemovalOnAnUnlockedLaybyOrderRestoresTheRowAndSaysWhy)
{
    Cart cart = Cart::make(fixture.clock);
    cart.laybyId = QStringLiteral("lb1");
    cart.items = {cartLine("tea", 4), cartLine("cake", 6)};
    // The deposit is what brings up the question after the swipe; the next test has no payments
    // and expects none. With 2 paid on a bill of 10, the cart is only partly paid.
    cart.payments = {CartPayment{.timestamp = cart.timestamp, .type = PaymentType::laybyDeposit, .amount = 2}};
    storeCart(fixture, cart);
    ASSERT_NE(tile("cake"), nullptr);

    swipe(*tile("cake"));
    settle();
    ASSERT_TRUE(test::waitUntil([&] { return shownAlert(window) != nullptr; }));
    shownAlert(window)->defaultButton()->click();   // "Delete"

    ASSERT_TRUE(test::waitUntil([&] { return snackText() == "Cannot remove items from a layby order"; }));
    // The refusal is already on show, but the row may still be sliding back, so the clock runs on
    // before the offset is expected to be 0.
    settle();
    ASSERT_NE(tile("cake"), nullptr);
    EXPECT_TRUE(tile("cake")->isVisible());
    EXPECT_EQ(tile("cake")->swipeOffset(), 0);
    EXPECT_EQ(fixture.cart().items.size(), 2);
}

TEST_F(CartListScreenTest, ASwipedLineLeavesThroughTheCartService)
{
    Cart cart = Cart::make(fixture.clock);
    cart.items = {cartLine("tea", 4), cartLine("cake", 6)};
    storeCart(fixture, cart);

    swipe(*tile("tea"));
    settle();
    EXPECT_EQ(shownAlert(window), nullptr);   // no payments: no question
    // The cart itself is checked before the rows, because the rows follow the cart and are waited
    // for separately.
    ASSERT_TRUE(fixture.cartBecomes([](const Cart& c) { return c.items.size() == 1; }));
    EXPECT_EQ(fixture.cart().items.first().id, "cake");
    ASSERT_TRUE(test::waitUntil([&] { return lines().tiles().size() == 1; }));
    EXPECT_EQ(tile("tea"), nullptr);
}

TEST_F(CartListScreenTest, WithoutTheVoidRightAndNoOverrideTheLineSpringsBackUnasked)
{
    // Voiding a line now needs a manager, and the PIN prompt is set to refuse. The swipe must then
    // ask for a PIN exactly once and leave both the row and the cart as they were.
    fixture.permissions.service.requirements[Capability::voidLineItem] = Permissions::manager;
    fixture.pin.approve = false;
    Cart cart = Cart::make(fixture.clock);
    cart.items = {cartLine("tea", 4)};
    storeCart(fixture, cart);

    swipe(*tile("tea"));
    settle();
    ASSERT_TRUE(test::waitUntil([&] { return fixture.pin.asked == 1; }));
    settle();
    EXPECT_EQ(shownAlert(window), nullptr);
    EXPECT_EQ(tile("tea")->swipeOffset(), 0);
    EXPECT_EQ(fixture.cart().items.size(), 1);
}

TEST_F(CartListScreenTest, TheSentMarkGoesWhenTheQuantityChanges)
{
    Cart cart = Cart::make(fixture.clock);
    cart.items = {cartLine("tea", 4)};
    // The cart starts with a kitchen copy that matches its only line, so the line shows as sent.
    // Setting the same id to quantity 2 makes the line differ from that copy, and the mark has to
    // go.
    cart.sent = {kitchenCopy(cart.items.first())};
    storeCart(fixture, cart);
    EXPECT_TRUE(tile("tea")->look().sent);

    test::runTask(fixture.carts().setItem(cartLine("tea", 4, 2)));
    // The row is looked up again inside the wait and tested for null, so the check holds even if
    // the rows are replaced during the update.
    ASSERT_TRUE(test::waitUntil([&] { return tile("tea") && !tile("tea")->look().sent; }));
    EXPECT_EQ(tile("tea")->look().title, "tea (x2)");
}

TEST_F(CartListScreenTest, ANewLineFlashesForASecondAndAChangedOneDoesNot)
{
    Cart cart = Cart::make(fixture.clock);
    cart.items = {cartLine("tea", 4)};
    storeCart(fixture, cart);
    // The screen must exist while tea is the only line. Otherwise tile("cake") would create it
    // with both lines already in the cart, and it would see nothing arrive.
    lines();

    fixture.addLine("cake", 6);
    ASSERT_TRUE(test::waitUntil([&] { return tile("cake") != nullptr; }));
    EXPECT_EQ(screen().flashedLineId(), "cake");
    EXPECT_TRUE(tile("cake")->look().highlighted);
    EXPECT_FALSE(tile("tea")->look().highlighted);
    // Advancing by exactly flashMs must be enough to end the flash, and the checks below follow
    // with no wait.
    fixture.clock.advance(std::chrono::milliseconds(CartListScreen::flashMs));
    EXPECT_FALSE(screen().flashedLineId());
    EXPECT_FALSE(tile("cake")->look().highlighted);

    // Tea is already in the cart, so this changes its quantity and adds no row. The flashed id
    // must stay empty even after the new title has arrived.
    test::runTask(fixture.carts().setItem(cartLine("tea", 4, 3)));
    ASSERT_TRUE(test::waitUntil([&] { return tile("tea")->look().title == "tea (x3)"; }));
    EXPECT_FALSE(screen().flashedLineId());
}

TEST_F(CartListScreenTest, ALockedCartShowsTheLockMarkAndCannotBeSwiped)
{
    Cart cart = Cart::make(fixture.clock);
    cart.items = {cartLine("tea", 4)};
    storeCart(fixture, cart);
    EXPECT_FALSE(lines().showsLockMark());
    // The lock is set after the rows are on show, so this also covers a screen that is locked
    // while open. The mark and the disabled swipe are expected at once, without a wait.
    fixture.container->read(isCartScreenLockedProvider.notifier()).set(true);
    EXPECT_TRUE(lines().showsLockMark());
    EXPECT_FALSE(tile("tea")->look().swipeEnabled);
    swipe(*tile("tea"));
    settle();
    EXPECT_EQ(tile("tea")->swipeOffset(), 0);
    EXPECT_EQ(fixture.cart().items.size(), 1);
}

TEST_F(CartListScreenTest, AnEmptyCartShowsNoItemsAndATapOpensTheHistory)
{
    // A cart without items is still a current cart, so the lines area exists and shows its empty
    // state. Having no cart at all is a different case, held by MissingCartTest.
    Cart cart = Cart::make(fixture.clock);
    storeCart(fixture, cart);
    EXPECT_TRUE(lines().showsNoItems());
    QWidget* link = screen().findChild<QWidget*>("cart-history-link");
    ASSERT_NE(link, nullptr);
    QTest::mouseClick(link, Qt::LeftButton);
    EXPECT_EQ(history, QStringList{cart.id});
}

// Replaces cartProvider with an empty optional, so the screen finds no current cart. Tests here go
// through screen() alone, since lines() and tile() wait for an area that does not come.
class MissingCartTest : public CartListScreenTest {
protected:
    MissingCartTest() : CartListScreenTest({cartProvider.overrideWithValue(std::optional<Cart>())}) {}
};

TEST_F(MissingCartTest, NoCurrentCartShowsCartNotFound)
{
    auto* notFound = screen().findChild<QLabel*>("cart-not-found");
    ASSERT_TRUE(test::waitUntil([&] { return notFound->isVisible(); }));
    EXPECT_EQ(notFound->text(), "Cart not found");
    EXPECT_EQ(screen().linesArea(), nullptr);
}

TEST(CartLineLook, TheQuantityFollowsTheNameUnlessItIsOne)
{
    EXPECT_EQ(cartLineTitle(cartLine("Tea", 4)), "Tea");
    EXPECT_EQ(cartLineTitle(cartLine("Tea", 4, 2)), "Tea (x2)");
    // A quantity that is not whole is written with three decimals, so 0.5 becomes x0.500, while 2
    // stays x2.
    EXPECT_EQ(cartLineTitle(cartLine("Tea", 4, 0.5)), "Tea (x0.500)");
}

TEST(CartLineLook, SplitMarkersFollowTheBill)
{
    Cart cart;
    cart.id = QStringLiteral("c1");
    cart.items = {cartLine("a", 4), cartLine("b", 6)};
    using Kind = SplitMarkerLook::Kind;
    EXPECT_EQ(SplitMarkerLook::of(cart, cart.items[0], std::nullopt).kind, Kind::none);
    // The split names cart c1 and holds only line b, so a gets an empty tick box and b a ticked
    // one. A split that names another cart leaves no marker.
    const SplitPayment choosing{.cart = "c1", .items = {"b"}};
    EXPECT_EQ(SplitMarkerLook::of(cart, cart.items[0], choosing), (SplitMarkerLook{Kind::tickBox, false}));
    EXPECT_EQ(SplitMarkerLook::of(cart, cart.items[1], choosing), (SplitMarkerLook{Kind::tickBox, true}));
    EXPECT_EQ(SplitMarkerLook::of(cart, cart.items[0], SplitPayment{.cart = "other"}).kind, Kind::none);

    // A payment that names line b marks it as paid, and line a then gets a tick box even with no
    // split being chosen.
    cart.payments = {CartPayment{.type = PaymentType::cash, .amount = 6, .paidItemIds = QStringList{"b"}}};
    EXPECT_EQ(SplitMarkerLook::of(cart, cart.items[1], std::nullopt).kind, Kind::paid);
    EXPECT_EQ(SplitMarkerLook::of(cart, cart.items[0], std::nullopt).kind, Kind::tickBox);
    // This payment names no lines, but 6 and 4 together cover the bill of 10, so line a counts as
    // paid too.
    cart.payments.append(CartPayment{.type = PaymentType::cash, .amount = 4});
    EXPECT_EQ(SplitMarkerLook::of(cart, cart.items[0], std::nullopt).kind, Kind::paid);   // nothing owing
}

TEST(CartPanelOnThePaymentPage, ThePageShowsTheTillsPanel)
{
    test::PaymentFixture fixture({test::openRegister()});
    PaymentPage page(*fixture.container, nullptr);
    EXPECT_NE(page.findChild<CartListScreen*>(), nullptr);
}

// A picture for a person to look at, not a pass or fail.
TEST(CartListScreenLooks, AFewLinesOnThePaperPreset)
{
    // Set before any widget is built, so that motion does not change what the picture catches.
    ReducedMotion::setOverride(true);
    ThemeController theme;
    theme.install(buildPosTheme(presetFor("paper", false).tokens()));
    Site site;
    site.id = QStringLiteral("A");
    Category drinks;
    drinks.id = QStringLiteral("drinks");
    drinks.name = QStringLiteral("Drinks");
    drinks.swatch = QStringLiteral("sky");
    site.categories = {drinks};
    // The site supplies the Drinks category, which the flat white refers to by id. The roll and
    // the juice have no category.
    test::PaymentFixture fixture({test::openRegister()}, std::nullopt,
                                 {currentSiteProvider.overrideWithValue(std::optional<Site>(site))});
    Cart cart = Cart::make(fixture.clock);
    cart.customer = QStringLiteral("Table 4 - Aroha");
    CartItem flatWhite = cartLine("Flat white", 5.5, 2);
    flatWhite.categoryId = QStringLiteral("drinks");
    flatWhite.options = {CartItemOption{.name = "Oat milk", .price = 0.8}, CartItemOption{.name = "Extra shot", .price = 1}};
    // cartLine priced the line before its options were added, so the price is worked out again.
    // The roll needs the same after its surcharge: 12 plus 10 percent is 13.2.
    flatWhite.price = flatWhite.totalPrice();
    CartItem roll = cartLine("Bacon roll", 12);
    roll.note = QStringLiteral("  no sauce  ");
    roll.adjustments = {CartItemAdjustment{.name = "Weekend surcharge", .percent = 10}};
    roll.price = roll.totalPrice();
    cart.items = {flatWhite, roll, cartLine("Orange juice", 6.5)};
    // The copy is taken once the roll has its note, surcharge and final price, so that it matches
    // the line in the cart.
    cart.sent = {kitchenCopy(roll)};
    storeCart(fixture, cart);
    QWidget window;
    window.resize(400, 640);
    auto* screen = new CartListScreen(*fixture.container, {.onItemTap = [](const CartItem&) {},
                                                           .onOpenHistory = [](const QString&) {},
                                                           .selectedItemId = QStringLiteral("Flat white")},
                                      &window);
    screen->resize(window.size());
    window.show();
    ASSERT_TRUE(test::waitUntil([&] { return screen->linesArea() && screen->linesArea()->tiles().size() == 3; }));
    QApplication::processEvents();
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    brelvo::test::expectScreenshot(window, QStringLiteral("cart_panel"));
}

// The last can on the shelf, rung up: the note under its line says so, in both themes and widths.
class CartStockNoteLooks : public testing::TestWithParam<std::tuple<const char*, bool, int>> {};

// The note depends on a chain of ids: the line names product cola, the product uses 1 of stock
// item cola, and the summary for site A has 1 on hand. If one of these ids differs from the rest,
// the chain breaks and the pill does not appear.
TEST_P(CartStockNoteLooks, TheLastOneOfAnItemIsNotedUnderItsLine)
{
    const auto [preset, dark, width] = GetParam();
    ReducedMotion::setOverride(true);
    ThemeController theme;
    const PosTokensPtr tokens = presetFor(preset, dark).tokens();
    theme.install(buildPosTheme(tokens));
    Product cola;
    cola.id = QStringLiteral("cola");
    cola.name = QStringLiteral("Cola can");
    cola.consumes = {Consumption{.stockItemId = "cola", .qtyBase = 1}};
    StockItem can;
    can.id = QStringLiteral("cola");
    can.name = QStringLiteral("Cola can");
    const QString siteId = QStringLiteral("A");
    can.siteSettings.insert(siteId, StockSiteSettings{.track = true, .reorderPoint = 4});
    StockSummary summary = StockSummary::empty(siteId, QStringLiteral("cola"));
    summary.onHand = 1;
    test::PaymentFixture fixture(
        {test::openRegister()}, std::nullopt,
        {stockItemsListFutureProvider.overrideWith([can](Ref&) -> QCoro::Task<QList<StockItem>> { co_return {can}; }),
         stockSummariesListFutureProvider.overrideWith(
             [summary](Ref&) -> QCoro::Task<QList<StockSummary>> { co_return {summary}; }),
         productsListFutureProvider.overrideWith([cola](Ref&) -> QCoro::Task<QList<Product>> { co_return {cola}; })});
    // The site id must be the one used in the stock settings and the summary, or the stock figures
    // belong to a site that is not current.
    fixture.container->read(currentSiteIdProvider.notifier()).set(siteId);
    Cart cart = Cart::make(fixture.clock);
    CartItem line = cartLine("Cola can", 3.5);
    line.productId = QStringLiteral("cola");
    cart.items = {cartLine("Flat white", 5.5), line};
    storeCart(fixture, cart);
    QWidget window;
    test::paintCanvas(window, tokens->canvas);
    window.resize(width, 640);
    auto* screen = new CartListScreen(*fixture.container, {.onItemTap = [](const CartItem&) {},
                                                           .onOpenHistory = [](const QString&) {}},
                                      &window);
    screen->resize(window.size());
    window.show();
    const auto pillTexts = [&] {
        QStringList texts;
        for (const StatusPill* pill : window.findChildren<StatusPill*>())
            texts.append(pill->label());
        return texts;
    };
    // The products and stock lists come from coroutines, so the pill can appear after the rows do.
    // On a timeout the message lists the pills that were found.
    ASSERT_TRUE(test::waitUntil([&] { return pillTexts().contains(QStringLiteral("last one")); }))
        << pillTexts().join(", ").toStdString();
    // The flat white has no product id and so no stock to run out of, which leaves one note in the
    // panel.
    EXPECT_EQ(pillTexts().count(QStringLiteral("last one")), 1);
    QApplication::processEvents();
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    // Preset and width are both in the file name, so the four runs do not overwrite one another.
    EXPECT_TRUE(window.grab().save((BRELVO_ARTIFACTS_DIR + "/cart_stock_note_%1_%2.png").arg(preset).arg(width)));
}

INSTANTIATE_TEST_SUITE_P(Themes, CartStockNoteLooks,
                         testing::Values(std::tuple{"paper", false, 1280}, std::tuple{"paper", false, 480},
                                         std::tuple{"dusk", true, 1280}, std::tuple{"dusk", true, 480}),
                         [](const auto& info) {
                             // GoogleTest needs unique names made of letters, digits and
                             // underscores, such as paper_1280.
                             return std::string(std::get<0>(info.param)) + "_" + std::to_string(std::get<2>(info.param));
                         });

}  // namespace
