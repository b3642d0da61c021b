/*
 * Drives the till screen through taps, scans, resizes and route builds, then checks what reaches
 * the cart, the line drawer and the side panel. TillCatalogue holds a site and its products and
 * turns them into provider overrides; a PaymentFixture builds a container from those overrides,
 * and the screens read that container. Cart changes and provider updates arrive asynchronously, so
 * the tests act, wait for a condition and then assert. Reduced motion and the panel preferences
 * are process-wide state, set before a screen is built. The last suite fills a busy till and takes
 * screenshots of it in two presets.
 */
#include "features/payments/payment_fixture.h"
#include "screen_check.h"
#include "approving_pin_opener.h"
#include "till_fixture.h"

#include "common_widgets/connectivity_dot.h"
#include "common_widgets/master_detail_page.h"
#include "common_widgets/panel_prefs.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/reduced_motion.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/theme_controller.h"
#include "core/order_qr_links.h"
#include "core/session/current_staff_id.h"
#include "core/session/current_user.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "base/random_source.h"
#include "features/auth/services/default_site_factory.h"
#include "features/auth/ui/pin_code_dialog.h"
#include "features/pos/model/till_line.h"
#include "features/customers/services/customers/customer_account_service.h"
#include "features/pos/pos_module.h"
#include "features/pos/services/products_grid_state.h"
#include "features/pos/ui/cart_flight.h"
#include "features/pos/ui/cart_list/cart_list_screen.h"
#include "features/pos/ui/line_drawer_scrim.h"
#include "features/pos/ui/options/mod_button.h"
#include "features/pos/ui/pos_screen.h"
#include "features/pos/ui/product_button.h"
#include "features/pos/ui/products_grid.h"
#include "features/products/data/product_merge.h"
#include "features/products/data/products_cached_repository.h"
#include "features/products/ui/home_app_bar/home_app_bar.h"
#include "features/settings/data/local_settings_repository.h"
#include "features/tables/services/shop_has_tables_provider.h"
#include "layout/account_button.h"
#include "layout/screen_registry.h"
#include "routing/screen_names.h"
#include "utils/asset_bundle.h"

#include <QDir>
#include <QLabel>
#include <QStackedWidget>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace brelvo;
using namespace brelvo::test;

namespace {

// Lets chips fly for one test; the suite asks for less motion.
struct MotionAllowed {
    // The override is global, and the destructor puts back true, not the unset state. Use this
    // inside a suite that has already asked for less motion, and create it before the click that
    // should launch a chip.
    MotionAllowed() { ReducedMotion::setOverride(false); }
    ~MotionAllowed() { ReducedMotion::setOverride(true); }
};

// Options, variants and barcode are left at their defaults, so a product straight from here is the
// plain kind that a fast-add tap puts in the cart without opening the drawer. Callers add the rest
// afterwards.
Product tillProduct(const QString& id, const QString& name, std::optional<QString> category, double price)
{
    Product made;
    made.id = id;
    made.name = name;
    made.categoryId = std::move(category);
    made.price = price;
    return made;
}

// A site that adds at once, two of whose three adjustments apply to its drinks, and a
// catalogue of a plain drink, a drink with options, a sized one and a plain pie.
struct TillCatalogue {
    // The order of these members matters. The database file lives in the directory and the
    // settings repository refers to the database, so they are built in this order and torn down in
    // reverse, with the directory removed last.
    QTemporaryDir directory;
    std::unique_ptr<DocumentDatabase> database = DocumentDatabase::open(directory.filePath("settings.db"));
    std::shared_ptr<LocalSettingsRepository> settings = std::make_shared<LocalSettingsRepository>(*database);
    // Shared with the container through overrides(), so a test can read from here what the screen
    // asked the PIN dialog for.
    std::shared_ptr<ApprovingPinOpener> pin = std::make_shared<ApprovingPinOpener>();
    QList<Product> products;
    Site site;

    TillCatalogue()
    {
        site.id = QStringLiteral("A");
        site.name = QStringLiteral("Harbour Cafe");
        // Fast add is on by default here. A test that wants it off must change it before calling
        // overrides(), which copies the site.
        site.settings.fastAdd = true;
        site.registers.push_back(openRegister());
        Category drinks;
        drinks.id = QStringLiteral("drinks");
        drinks.name = QStringLiteral("Drinks");
        drinks.swatch = QStringLiteral("sky");
        Category food;
        food.id = QStringLiteral("food");
        food.name = QStringLiteral("Food");
        food.swatch = QStringLiteral("terracotta");
        site.categories = {drinks, food};
        // The first adjustment is tied to drinks, the second names no category and so applies to
        // all, and the third is disabled. A drink therefore gets 10 and 15 percent in that order,
        // while a product without a category gets just the 15.
        site.adjustments = {
            Adjustment{.id = "a1", .name = "Drinks levy", .percent = 10, .enabled = true, .categories = {"drinks"}},
            Adjustment{.id = "a2", .name = "Sunday", .percent = 15, .enabled = true},
            Adjustment{.id = "a3", .name = "Off", .percent = 50, .enabled = false},
        };
        products.push_back(tillProduct("p1", "Flat white", QStringLiteral("drinks"), 5));
        Product withOptions = tillProduct("p2", "Chai latte", QStringLiteral("drinks"), 6);
        // One option is enough to change what a tap does: the line is still added at once, but its
        // drawer opens so that the option can be chosen.
        withOptions.options.push_back(ProductOption{.id = QStringLiteral("o1"), .name = QStringLiteral("Milk")});
        products.push_back(withOptions);
        Product sized = tillProduct("p3", "Orange juice", QStringLiteral("drinks"), 4);
        sized.variantDims = {VariantDim{QStringLiteral("Size"), {QStringLiteral("S"), QStringLiteral("L")}}};
        // The barcodes sit on the sizes and not on the product, so a scan can settle the size by
        // itself. L also has its own price of 6.5, which replaces the product's 4 on the line.
        sized.variants = {ProductVariant{.id = QStringLiteral("v-s"),
                                         .values = {QStringLiteral("S")},
                                         .barcode = QStringLiteral("9400001")},
                          ProductVariant{.id = QStringLiteral("v-l"),
                                         .values = {QStringLiteral("L")},
                                         .barcode = QStringLiteral("9400002"),
                                         .price = 6.5}};
        products.push_back(sized);
        Product pie = tillProduct("p4", "Mince pie", QStringLiteral("food"), 7);
        // This barcode belongs to the product itself, so scanning it takes the same path as a tap
        // on the tile, in contrast to the juice's size barcodes.
        pie.barcode = QStringLiteral("9400004");
        products.push_back(pie);
    }

    // The seeded shop's starter products and its categories, then enough more to fill the grid's
    // first two rows at 1280: what a busy till shows.
    void addStarterShop()
    {
        // A fixed seed makes the random choices repeat from run to run, which pictures compared
        // between runs depend on.
        SeededRandomSource random(20261216);
        ResourceAssetBundle assets;
        const DefaultSiteFactory factory(Clock::system(), assets, random);
        const Site seeded = factory.createDefaultSite("account-1", "owner@harbourcafe.nz", {}, site.name, "user-1", site.id);
        // The seeded categories must join the site along with the seeded products, since the
        // products are made for the seeded site and refer to its categories. Call this before
        // overrides(): the site is copied there, and categories added later would not reach the
        // screen.
        site.categories += seeded.categories;
        products += runTask(factory.createDefaultProducts(seeded));
        const QList<std::tuple<const char*, const char*, const char*, double>> more{
            {"p5", "Long black", "drinks", 4.5},   {"p6", "Hot chocolate", "drinks", 5.5},
            {"p7", "Banana bread", "food", 6},     {"p8", "Croissant", "food", 5},
            {"p9", "Bacon roll", "food", 9.5},     {"p10", "Iced tea", "drinks", 5},
            {"p11", "Ham toastie", "food", 10.5},  {"p12", "Mochaccino", "drinks", 6.2},
        };
        // The ids carry on from the constructor's p1 to p4. Keep them unique, because find()
        // returns the first match and the tiles are looked up by product id.
        for (const auto& [id, name, category, price] : more)
            products.push_back(tillProduct(id, name, QString::fromLatin1(category), price));
    }

    std::optional<Product> find(const QString& key) const
    {
        // A key is either a product id or "bc:" followed by a barcode. "p3" is compared with the
        // ids, while "bc:9400002" loses its first three characters and matches the juice through
        // its L size. The whole product comes back in both cases, not the size, and an unknown key
        // gives nullopt.
        for (const Product& product : products) {
            if (key.startsWith(QStringLiteral("bc:")) ? shelfItemForBarcode(product, key.mid(3)).has_value()
                                                      : product.id == key)
                return product;
        }
        return std::nullopt;
    }

    std::vector<Override> overrides()
    {
        // The site is copied into its override, so later changes to it go unseen by containers
        // already built. The product lambdas capture this instead and read the current list on
        // each run, so the catalogue must outlive the container and must not be moved.
        return {
            currentSiteProvider.overrideWithValue(std::optional<Site>(site)),
            localSettingsRepositoryProvider.overrideWithValue(settings),
            pinCodeDialogProvider.overrideWithValue(std::static_pointer_cast<PinCodeDialogOpener>(pin)),
            productsListSearchProvider.overrideWith(
                [this](Ref&, const ProductSearch& search) -> QCoro::Task<QList<Product>> {
                    // The search runs the real filter over the in-memory list, so category and
                    // text filtering behave as in the app without a products repository behind
                    // them.
                    co_return filterProducts(products, search.categories, search.query);
                }),
            productFutureProvider.overrideWith(
                [this](Ref&, const QString& key) -> QCoro::Task<std::optional<Product>> { co_return find(key); }),
            // The drawer draws the options with the till's own option buttons.
            modButtonFactoryProvider.overrideWith([](Ref& ref) {
                return std::shared_ptr<ModButtonFactory>(std::make_shared<TillModButtons>(ref.container()));
            }),
        };
    }
};

// Each test gets its own catalogue, container and screen. The fixture's container is built with
// fast add on, so tests that need other overrides build a second PaymentFixture of their own.
class PosScreenTest : public testing::Test {
protected:
    // Less motion is the rule for the whole suite, so no chips are in flight while other things
    // are checked. The teardown clears the override so that later suites start from the unset
    // state.
    static void SetUpTestSuite() { ReducedMotion::setOverride(true); }
    static void TearDownTestSuite() { ReducedMotion::setOverride(std::nullopt); }

    // Panel preferences are shared across the process. A new object for each test keeps a panel
    // collapsed or resized in one test from changing the layout of the next.
    void SetUp() override { PanelPrefs::setShared(std::make_shared<PanelPrefs>()); }

    // The till as the route "/" builds it, shown at `size`.
    PosScreen& show(QSize size = QSize(1280, 720), PosScreenInputs inputs = {})
    {
        // The screen takes a default AreaGo, so these tests do not follow navigation; a test that
        // does passes its own. The returned reference is good until show() is called again or the
        // fixture goes.
        screen = std::make_unique<PosScreen>(*till.container, nullptr, AreaGo{}, std::move(inputs));
        screen->resize(size);
        screen->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
        QCoreApplication::processEvents();
        return *screen;
    }

    // Products come from an asynchronous search, so a tile may not exist right after show(). The
    // lookup is repeated on each poll, and a tile counts only once it is visible and can take a
    // click. If the wait runs out, the result may be null or a hidden tile.
    ProductButton* tile(const QString& productId)
    {
        ProductButton* found = nullptr;
        waitUntil([&] {
            found = screen->findChild<ProductButton*>(QStringLiteral("product-button-") + productId);
            return found != nullptr && found->isVisible();
        });
        return found;
    }

    // Returned by value, so each call reads the cart afresh. Copy a line out, as the tests do, and
    // do not keep a reference into the temporary list.
    QList<CartItem> lines() { return till.cart().items; }

    // The catalogue comes first because the till's container is built from its overrides, which
    // point back into it. The screen comes last so that it is destroyed before the container it
    // reads.
    TillCatalogue catalogue;
    PaymentFixture till{{openRegister()}, std::nullopt, catalogue.overrides()};
    std::unique_ptr<PosScreen> screen;
};

TEST(TillLine, CarriesTheAdjustmentsOfItsCategoryInOrderAndPricesThem)
{
    TillCatalogue catalogue;
    // Shelf items follow the order of the variants, so index 0 is S and index 1 is L.
    const QList<ShelfItem> juice = shelfItemsOf(*catalogue.find("p3"));
    const CartItem large = tillLine(juice[1], catalogue.site, "line-1");
    EXPECT_EQ(large.name, QString("Orange juice \u00B7 L"));
    EXPECT_EQ(large.variantId, QString("v-l"));
    EXPECT_EQ(large.variantLabel, QString("L"));
    EXPECT_EQ(large.basePrice, 6.5);
    EXPECT_EQ(large.quantity, 1);
    // "Off" is missing because it is disabled, and the order is that of the site's list. The price
    // is checked against totalPrice() and for being above 6.5, so this test does not settle
    // whether the percentages are summed (8.125) or compounded (8.2225).
    EXPECT_EQ(large.adjustments, (QList<CartItemAdjustment>{{"Drinks levy", 10}, {"Sunday", 15}}));
    EXPECT_DOUBLE_EQ(*large.price, large.totalPrice());
    EXPECT_GT(*large.price, 6.5);

    // A product without a category takes only the adjustments of every category; no site, none.
    const CartItem loose = tillLine(shelfItemsOf(tillProduct("p9", "Loose", std::nullopt, 3))[0], catalogue.site, "l2");
    EXPECT_EQ(loose.adjustments, (QList<CartItemAdjustment>{{"Sunday", 15}}));
    EXPECT_FALSE(loose.variantId.has_value());
    // Without a site there is nowhere to take adjustments from, yet the line is still made.
    EXPECT_TRUE(tillLine(juice[0], std::nullopt, "l3").adjustments.isEmpty());
}

TEST(ScannedOrderLinks, AreRecognisedOnBothHostsOnly)
{
    const QString https = QStringLiteral("https://");
    EXPECT_EQ(scannedOrderId(https + orderHost() + "/orders/ord42"), QString("ord42"));
    // A round trip: whatever the receipt's QR code holds must read back to the same order id, so
    // the writer and the reader have to change together.
    EXPECT_EQ(scannedOrderId(orderQrPayload("c-7")), QString("c-7"));
    // The printed link encodes the id's "#"; a raw one, as older receipts print it, reads too.
    EXPECT_EQ(orderQrPayload("20260301200000#ORDER001"), https + orderHost() + "/orders/20260301200000%23ORDER001");
    EXPECT_EQ(scannedOrderId(orderQrPayload("20260301200000#ORDER001")), QString("20260301200000#ORDER001"));
    // In a URL a bare "#" starts the fragment, so a reader that looked at the path alone would
    // return "20260301200000" and lose the rest of the id.
    EXPECT_EQ(scannedOrderId(https + orderHost() + "/orders/20260301200000#ORDER001"), QString("20260301200000#ORDER001"));
    // The two hosts use different paths: the second takes the singular "/order/" and refuses
    // "/orders/".
    EXPECT_EQ(scannedOrderId(https + orderSecondHost() + "/order/xyz"), QString("xyz"));
    EXPECT_EQ(scannedOrderId(https + orderSecondHost() + "/orders/xyz"), std::nullopt);
    EXPECT_EQ(scannedOrderId("http://" + orderHost() + "/orders/ord42"), std::nullopt);
    EXPECT_EQ(scannedOrderId(https + "example.com/orders/ord42"), std::nullopt);
    // A link with nothing after the last slash gives no id, not an empty one, so a caller can rely
    // on a returned id having content.
    EXPECT_EQ(scannedOrderId(https + orderHost() + "/orders/"), std::nullopt);
    // A product barcode must not be taken for an order, since both kinds of code arrive through
    // the same scan handler.
    EXPECT_EQ(scannedOrderId("9400001"), std::nullopt);
}

TEST_F(PosScreenTest, AFastAddClickOnAPlainProductAddsOneLineWithItsCategoryAdjustmentsAndFlies)
{
    MotionAllowed motion;
    // This local name hides the fixture's till, so the container side is reached as this->till for
    // the rest of the test.
    PosScreen& till = show();
    QTest::mouseClick(tile("p1"), Qt::LeftButton);
    // The click returns before the cart has changed, so the test waits for the line before reading
    // it.
    ASSERT_TRUE(this->till.cartBecomes([](const Cart& cart) { return cart.items.size() == 1; }));
    const CartItem line = lines().first();
    EXPECT_EQ(line.productId, QString("p1"));
    EXPECT_EQ(line.categoryId, QString("drinks"));
    EXPECT_EQ(line.quantity, 1);
    EXPECT_EQ(line.adjustments, (QList<CartItemAdjustment>{{"Drinks levy", 10}, {"Sunday", 15}}));
    EXPECT_DOUBLE_EQ(*line.price, line.totalPrice());
    EXPECT_EQ(line.id->size(), 14);
    const QList<CartFlightChip*> chips = till.findChildren<CartFlightChip*>();
    ASSERT_EQ(chips.size(), 1);
    const CartFlightLaunch& flight = chips.first()->flight();
    EXPECT_EQ(flight.label, QString("Flat white"));
    EXPECT_EQ(flight.target.size(), QSizeF(40, 24));
    EXPECT_GT(flight.target.left(), flight.origin.right());   // over the cart panel, right of the tile
    // It lands and goes.
    QPointer<CartFlightChip> chip = chips.first();
    // The flight runs on the fixture's clock, not real time: up to 30 steps of 16 ms, 480 ms in
    // all. Deferred deletes are normally handled by an event loop, which is not running here, so
    // they are sent by hand; the QPointer turns null once the chip is really gone.
    for (int frame = 0; frame < 30 && chip; ++frame) {
        this->till.clock.advance(std::chrono::milliseconds(16));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(chip.isNull());
    EXPECT_FALSE(till.lineIsOpen());
    EXPECT_EQ(till.sidePanelRoute(), SidePanelRoute::cart);
    EXPECT_FALSE(till.page()->isCollapsed());

    // Every tap is a line of its own.
    QTest::mouseClick(tile("p1"), Qt::LeftButton);
    // Two taps give two lines of quantity 1 and not one line of quantity 2, so their ids must
    // differ for the cart to tell them apart.
    ASSERT_TRUE(this->till.cartBecomes([](const Cart& cart) { return cart.items.size() == 2; }));
    EXPECT_NE(lines()[0].id, lines()[1].id);
}

TEST_F(PosScreenTest, WithLessMotionAskedForAddingAProductShowsNoChip)
{
    PosScreen& till = show();
    QTest::mouseClick(tile("p1"), Qt::LeftButton);
    // Waiting for the line first gives the check below its meaning: the add has gone through, so a
    // chip would have had its chance to appear.
    ASSERT_TRUE(this->till.cartBecomes([](const Cart& cart) { return cart.items.size() == 1; }));
    EXPECT_TRUE(till.findChildren<CartFlightChip*>().isEmpty());
}

TEST_F(PosScreenTest, AFastAddTapOpensTheDrawerForOptionsAndForSizes)
{
    PosScreen& till = show();
    // The handler is called directly and run to its end, which leaves tiles and mouse events out
    // of this test.
    runTask(till.handleAddProductToCart("p2"));
    ASSERT_TRUE(this->till.cartBecomes([](const Cart& cart) { return cart.items.size() == 1; }));
    // The chai already has its line in the cart, and the drawer edits that line. Its id links
    // three places: the open line, the selected row of the cart list and the drawer's object name.
    ASSERT_TRUE(till.openLine().has_value());
    EXPECT_EQ(till.openLine()->id, lines().first().id);
    EXPECT_EQ(till.drawerPresentation(), DrawerPresentation::beside);
    EXPECT_EQ(till.cartList()->inputs().selectedItemId, lines().first().id);
    ASSERT_NE(till.scrim()->drawer(), nullptr);
    EXPECT_EQ(till.scrim()->drawer()->objectName(), "line-" + *lines().first().id);

    // A sized product adds nothing yet: the drawer builds its line.
    runTask(till.handleAddProductToCart("p3"));
    // A line cannot be made until a size is chosen, so the screen remembers the product and not a
    // line. The drawer is named after the product id, the cart list selects nothing, and the
    // single line in the cart is still the chai.
    EXPECT_EQ(till.newLineProduct(), QString("p3"));
    EXPECT_FALSE(till.openLine().has_value());
    EXPECT_EQ(till.scrim()->drawer()->objectName(), QString("line-p3"));
    EXPECT_EQ(till.cartList()->inputs().selectedItemId, std::nullopt);
    EXPECT_EQ(lines().size(), 1);

    // Below 600 the drawer becomes the side panel's item page, and back beside when wider.
    till.resize(480, 720);
    // At 480 wide the drawer's content moves into the side panel under the same object name, and
    // the scrim must let go of it. The unfinished juice has to survive the move both ways, as
    // nothing in the cart records it yet.
    ASSERT_TRUE(waitUntil([&] { return till.sidePanelRoute() == SidePanelRoute::item; }));
    EXPECT_EQ(till.scrim()->drawer(), nullptr);
    EXPECT_EQ(till.sidePanel()->currentWidget()->objectName(), QString("line-p3"));
    till.resize(1280, 720);
    ASSERT_TRUE(waitUntil([&] { return till.sidePanelRoute() == SidePanelRoute::cart; }));
    ASSERT_NE(till.scrim()->drawer(), nullptr);

    // Tapping the dimmed area closes the line.
    QTest::mouseClick(till.scrim(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(till.lineIsOpen());
    EXPECT_EQ(till.scrim()->drawer(), nullptr);
}

TEST_F(PosScreenTest, AWedgeScanAddsTheSizeEvenWithoutFastAddAndAPlainBarcodeActsAsATap)
{
    // This must come before overrides(), which copies the site. The fixture's own till was built
    // earlier with fast add on, so a second one is needed.
    catalogue.site.settings.fastAdd = false;
    PaymentFixture slow{{openRegister()}, std::nullopt, catalogue.overrides()};
    // The local screen hides the fixture's member of that name. It is declared after the container
    // it uses, so it is destroyed first.
    auto screen = std::make_unique<PosScreen>(*slow.container, nullptr, AreaGo{});
    screen->resize(1280, 720);
    screen->show();
    screen->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    QCoreApplication::processEvents();
    // A wedge scanner types like a keyboard: the digits arrive as key presses and Return ends the
    // code. They are sent to the window and not to a field, so the screen must gather them itself.
    for (QChar c : QStringLiteral("9400002"))
        QTest::keyClick(screen->windowHandle(), c.toLatin1());
    QTest::keyClick(screen->windowHandle(), Qt::Key_Return);
    ASSERT_TRUE(slow.cartBecomes([](const Cart& cart) { return cart.items.size() == 1; }));
    const CartItem line = slow.cart().items.first();
    EXPECT_EQ(line.variantId, QString("v-l"));
    EXPECT_EQ(line.name, QString("Orange juice \u00B7 L"));
    EXPECT_EQ(line.basePrice, 6.5);
    // The barcode has already settled the size, so the line goes straight into the cart even
    // though a tap would have opened the drawer.
    EXPECT_EQ(screen->sidePanelRoute(), SidePanelRoute::cart);

    // Without fast add the pie's own barcode opens its drawer, as a tap would; an unknown code does nothing.
    runTask(screen->handleBarcodeScanned("9400004"));
    EXPECT_EQ(screen->newLineProduct(), QString("p4"));
    // The pie's drawer is still open from the scan before, so an unchanged "p4" and a single cart
    // line show that the unknown code disturbed neither.
    runTask(screen->handleBarcodeScanned("0000000"));
    EXPECT_EQ(screen->newLineProduct(), QString("p4"));
    EXPECT_EQ(slow.cart().items.size(), 1);
}

TEST_F(PosScreenTest, AScannedOrderLinkOpensThatOrderAsTheCurrentCart)
{
    Cart order;
    order.id = QStringLiteral("ord-77");
    order.timestamp = QStringLiteral("2026-12-16T09:00:00.000+13:00");
    order.items = {
        CartItem{.id = "l1", .productId = "p4", .name = "Mince pie", .basePrice = 7, .price = 7, .quantity = 1}};
    // The order is put in the local cache under the site's id before the scan, so the screen can
    // find it there.
    runTask(till.container->read(ordersLocalCacheProvider).put(catalogue.site.id, order));
    PosScreen& screen = show();
    // A drawer is left open on another cart's line on purpose: opening the order must close it, or
    // the drawer would go on editing a line the current cart does not hold.
    runTask(screen.handleAddProductToCart("p2"));
    ASSERT_TRUE(screen.lineIsOpen());
    runTask(screen.handleBarcodeScanned(QStringLiteral("https://") + orderHost() + "/orders/ord-77"));
    ASSERT_TRUE(till.cartBecomes([](const Cart& cart) { return cart.id == "ord-77"; }));
    EXPECT_EQ(lines().size(), 1);
    EXPECT_EQ(lines().first().name, QString("Mince pie"));
    EXPECT_FALSE(screen.lineIsOpen());
    EXPECT_EQ(screen.sidePanelRoute(), SidePanelRoute::cart);
}

TEST_F(PosScreenTest, AWaitingCardPaymentRefusesNewLinesWithTheNotice)
{
    PosScreen& screen = show();
    runTask(screen.handleAddProductToCart("p1"));
    ASSERT_TRUE(till.cartBecomes([](const Cart& cart) { return cart.items.size() == 1; }));
    const QString cartId = till.cart().id;
    CartPayment pending = CartPayment::make(5, PaymentType::pending, till.clock);
    // The payment is tied to the cart by its id. That link is what makes the current cart the one
    // waiting for the card.
    pending.orderId = cartId;
    pending.transactionId = QStringLiteral("T1");
    runTask(till.pending().insertPayment("T1", pending));
    ASSERT_TRUE(waitUntil([&] {
        // latestValue() gives a pointer that is null until the provider has a value, so it is
        // tested before it is read. Adding before the provider turns true would not be refused.
        const bool* waiting = till.container->read(cardWaitingProvider).latestValue();
        return waiting && *waiting;
    }));
    // addLine() reports a refusal by returning nullopt, and the notice tells the user why. The
    // cart keeps the one line it had before the payment began.
    const std::optional<CartItem> refused = runTask(screen.addLine(shelfItemsOf(*catalogue.find("p4"))[0]));
    EXPECT_FALSE(refused.has_value());
    const auto* bar = screen.findChild<SnackBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->text(), PosScreen::cardWaitingNotice);
    EXPECT_EQ(lines().size(), 1);
}

TEST_F(PosScreenTest, SigningTheStaffMemberOutLocksTheTill)
{
    // A member of staff is signed in before the screen is built, so that clearing the id
    // afterwards is a change the screen's listener sees. The empty list after show() proves that
    // no PIN was asked for while somebody was signed in.
    till.container->read(currentStaffIdProvider.notifier()).set(QStringLiteral("s1"), true);
    show();
    EXPECT_TRUE(catalogue.pin->asked.empty());
    till.container->read(currentStaffIdProvider.notifier()).set(std::nullopt, true);
    ASSERT_TRUE(waitUntil([&] { return catalogue.pin->asked.size() == 1; }));
    EXPECT_TRUE(catalogue.pin->asked[0].lock);
    EXPECT_EQ(catalogue.pin->asked[0].debugCallerInfo, "PosScreen.staffIdListener");
    EXPECT_FALSE(catalogue.pin->asked[0].key.isEmpty());
}

TEST_F(PosScreenTest, ARegisterThatOpensOnTablesSendsTheTillThereOnlyOnce)
{
    std::vector<Override> overrides = catalogue.overrides();
    overrides.push_back(tillOpensOnTablesProvider.overrideWithValue(true));
    PaymentFixture tables{{openRegister()}, std::nullopt, std::move(overrides)};
    QStringList went;
    const AreaGo go = [&went](const QString& name, const QMap<QString, QString>&) { went.push_back(name); };
    {
        // The screen lives in its own block so that it is gone before the next one is built. What
        // lasts between them is the container, where landedOnTablesProvider records that the move
        // was made.
        PosScreen first(*tables.container, nullptr, go);
        first.show();
        ASSERT_TRUE(waitUntil([&] { return !went.isEmpty(); }));
    }
    EXPECT_TRUE(tables.container->read(landedOnTablesProvider));
    PosScreen again(*tables.container, nullptr, go);
    again.show();
    // There is no event to wait for when nothing should happen, so the second screen gets 50 ms in
    // which to navigate before the list is checked for a single entry.
    QTest::qWait(50);
    EXPECT_EQ(went, QStringList{"tableView"});
}

TEST_F(PosScreenTest, RemovingTheOpenLineFromTheCartClosesItsDrawer)
{
    PosScreen& screen = show();
    runTask(screen.handleAddProductToCart("p2"));
    ASSERT_TRUE(screen.openLine().has_value());
    // The line is removed through the cart service and not through the screen, so the drawer
    // closes because the screen watches the cart.
    runTask(till.carts().removeItem(*screen.openLine()));
    ASSERT_TRUE(waitUntil([&] { return !screen.lineIsOpen(); }));
    EXPECT_EQ(screen.scrim()->drawer(), nullptr);
}

TEST_F(PosScreenTest, TheRouteOfANewCartStartsAFreshCartAndAnOpenedLineOpensItsDrawer)
{
    // The cart needs a line first, otherwise an empty cart afterwards would say nothing about
    // newCart.
    till.addLine("l1", 4);
    const QString before = till.cart().id;
    ScreenRegistry registry;
    posModule.registerScreens(registry, *till.container);
    // Built through the registry with route arguments, as navigation does, so the module's reading
    // of newCart and openCartItem is tested too. No parent is passed, so the unique_ptr owns the
    // widget.
    std::unique_ptr<QWidget> fresh(
        registry.buildScreen(ScreenRequest{screens::posScreen, {{"newCart", true}}}, RouteState{}, nullptr));
    fresh->resize(1280, 720);
    fresh->show();
    ASSERT_TRUE(till.cartBecomes([&](const Cart& cart) { return cart.id != before && cart.items.isEmpty(); }));
    // The first screen goes before the cart changes again, so it cannot react to the lines added
    // for the second one.
    fresh.reset();

    till.addLine("l2", 4);
    // The cart is the fresh one, so its first item is the "l2" just added. With newCart false the
    // route keeps this cart, and the line passed along must be in it for the drawer to stay open.
    const CartItem line = till.cart().items.first();
    std::unique_ptr<QWidget> opened(
        registry.buildScreen(ScreenRequest{screens::posScreen,
                                           {{"newCart", false}, {"openCartItem", QVariant::fromValue(line)}}},
                             RouteState{}, nullptr));
    auto* screen = qobject_cast<PosScreen*>(opened.get());
    ASSERT_NE(screen, nullptr);
    opened->resize(1280, 720);
    opened->show();
    ASSERT_TRUE(waitUntil([&] { return screen->scrim()->drawer() != nullptr; }));
    EXPECT_EQ(screen->scrim()->drawer()->objectName(), "line-" + *line.id);
}

TEST_F(PosScreenTest, TheTillsAppBarNamesTheSiteAndEndsWithTheAccountButton)
{
    ScreenRegistry registry;
    posModule.registerScreens(registry, *till.container);
    std::unique_ptr<QWidget> built(
        registry.buildScreen(ScreenRequest{screens::posScreen, {{"newCart", false}}}, RouteState{}, nullptr));
    auto* screen = qobject_cast<PosScreen*>(built.get());
    ASSERT_NE(screen, nullptr);
    auto* bar = qobject_cast<HomeAppBar*>(screen->appBar());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->objectName(), QString("HomeAppBar"));
    screen->resize(1280, 720);
    ASSERT_TRUE(waitUntil([&] { return bar->title() == "Brelvo: Harbour Cafe"; }));
    QList<QWidget*> shown;
    // Walks the toolbar in action order, skipping actions that have no widget, so the comparisons
    // below are about order in the bar and not about pixels.
    for (QAction* action : bar->actions())
        if (QWidget* widget = bar->widgetForAction(action))
            shown.append(widget);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_NE(qobject_cast<AccountButton*>(shown.last()), nullptr);
    // The connection dot opens the actions, before the shortcuts of a signed-in user.
    EXPECT_LT(shown.indexOf(bar->connectivityDot()), shown.indexOf(bar->cartIcon()));
    EXPECT_GT(shown.indexOf(bar->connectivityDot()), shown.indexOf(static_cast<QWidget*>(bar->titleLabel())));
}

// An account payment as the customer's account page starts it, through the till's own binding:
// a fresh sale for the customer with an "Account Credit" line of what they owe, which the till
// opens in its line drawer.
TEST(PosAccountPayment, ACustomerOwing3750GetsTheCreditLineOpenedInTheDrawer)
{
    // A plain TEST has no fixture, so it does the suite's setup itself and clears the motion
    // override at the end.
    ReducedMotion::setOverride(true);
    PanelPrefs::setShared(std::make_shared<PanelPrefs>());
    TillCatalogue catalogue;
    std::vector<Override> more = catalogue.overrides();
    // The module's own overrides are added to the catalogue's, because the account service needs
    // the till's binding to start a sale.
    posModule.addOverrides(more);
    PaymentFixture till{{openRegister()}, std::nullopt, std::move(more)};
    till.addLine("l1", 4);
    const QString before = till.cart().id;
    // A negative balance is money owed: -37.5 becomes a payment option priced 37.5, and the line's
    // price follows it.
    const Customer owing{.id = "c1", .name = "Ann Lee", .balance = -37.5, .accountEnabled = true};

    const CartItem line = runTask(till.container->read(customerAccountServiceProvider).createAccountPaymentCart(owing));
    EXPECT_EQ(line.name, "Account Credit");
    EXPECT_EQ(line.productId, "SYS#ACCOUNT_CREDIT");
    ASSERT_EQ(line.options.size(), 1);
    EXPECT_EQ(line.options[0].name, "Payment Amount");
    EXPECT_DOUBLE_EQ(*line.options[0].price, 37.5);
    EXPECT_DOUBLE_EQ(*line.price, 37.5);
    const Cart cart = till.cart();
    // The payment starts a new cart and leaves the one with "l1" alone, so the credit line is the
    // only item in it.
    EXPECT_NE(cart.id, before);
    ASSERT_TRUE(cart.account.has_value());
    EXPECT_EQ(cart.account->id, "c1");
    ASSERT_EQ(cart.items.size(), 1);

    ScreenRegistry registry;
    posModule.registerScreens(registry, *till.container);
    std::unique_ptr<QWidget> opened(registry.buildScreen(
        ScreenRequest{screens::posScreen, {{"newCart", false}, {"openCartItem", QVariant::fromValue(line)}}},
        RouteState{}, nullptr));
    auto* screen = qobject_cast<PosScreen*>(opened.get());
    ASSERT_NE(screen, nullptr);
    opened->resize(1280, 720);
    opened->show();
    ASSERT_TRUE(waitUntil([&] { return screen->scrim()->drawer() != nullptr; }));
    EXPECT_EQ(screen->scrim()->drawer()->objectName(), "line-" + *line.id);

    // No owing, no amount: the line comes without the option.
    const CartItem plain = CustomerAccountService::accountPaymentLine(Customer{.balance = 12}, "x1");
    EXPECT_TRUE(plain.options.isEmpty());
    EXPECT_DOUBLE_EQ(*plain.price, 0);
    // A customer whose balance and accountEnabled are left at their defaults cannot start an
    // account payment: the service throws instead of returning a line.
    EXPECT_THROW(runTask(till.container->read(customerAccountServiceProvider)
                             .createAccountPaymentCart(Customer{.id = "c2", .name = "Bo"})),
                 AppException);
    ReducedMotion::setOverride(std::nullopt);
}

// Pictures for a person to look at: a busy till wide and below 600 px, in a light and a dark
// preset. The seeded shop's products and more fill the grid; the cart holds eight lines, some
// with options, one discounted, a discount on the order and a note.
class PosScreenLooks : public testing::TestWithParam<std::pair<const char*, bool>> {
protected:
    static void SetUpTestSuite() { ReducedMotion::setOverride(true); }
    static void TearDownTestSuite() { ReducedMotion::setOverride(std::nullopt); }
    void SetUp() override { PanelPrefs::setShared(std::make_shared<PanelPrefs>()); }

    // The seeded shop's products and more, with a member of staff signed in.
    static std::vector<Override> busy(TillCatalogue& catalogue)
    {
        // The starter shop is added before overrides() copies the site. The other order would
        // leave the screen without the seeded categories.
        catalogue.addStarterShop();
        std::vector<Override> overrides = catalogue.overrides();
        overrides.push_back(currentUserProvider.overrideWithValue(
            std::optional<AppUser>(AppUser{.email = "ana@example.com", .name = "Ana", .id = "u1"})));
        return overrides;
    }
    void fillTheCart()
    {
        // The price is optional because some options cost nothing extra: "Tomato relish" has none,
        // while "Add egg" adds 2.
        const auto option = [](const char* id, const char* name, std::optional<double> price = std::nullopt) {
            return CartItemOption{.id = QString::fromLatin1(id), .name = QString::fromLatin1(name), .price = price};
        };
        const QList<CartItem> lines{
            {.id = "c1", .productId = "p1", .name = "Flat white", .basePrice = 5, .quantity = 2,
             .options = {option("o1", "Oat milk", 0.8), option("o2", "Extra shot", 1)}},
            {.id = "c2", .productId = "p3", .name = "Orange juice \u00B7 L", .basePrice = 6.5, .quantity = 1,
             .variantId = "v-l", .variantLabel = "L"},
            {.id = "c3", .productId = "p4", .name = "Mince pie", .note = "Warmed", .basePrice = 7, .quantity = 3},
            {.id = "c4", .productId = "p9", .name = "Bacon roll", .basePrice = 9.5, .quantity = 1,
             .options = {option("o3", "Add egg", 2), option("o4", "Tomato relish")}},
            {.id = "c5", .productId = "p6", .name = "Hot chocolate", .basePrice = 5.5, .discount = 10, .quantity = 1},
            {.id = "c6", .productId = "p7", .name = "Banana bread", .basePrice = 6, .quantity = 2},
            {.id = "c7", .productId = "p2", .name = "Chai latte", .basePrice = 6, .quantity = 1,
             .options = {option("o5", "Soy milk", 0.8)}},
            {.id = "c8", .productId = "p12", .name = "Mochaccino", .basePrice = 6.2, .quantity = 1},
        };
        for (CartItem line : lines) {
            // The literals above leave the price unset. It is worked out here, from the line's own
            // base price, options, discount and quantity, before the line is stored. The loop
            // takes each line by value because the list is const.
            line.price = line.totalPrice();
            runTask(till.carts().addItem(line));
        }
        runTask(till.carts().setDiscount(5, DiscountType::percent));
        runTask(till.carts().setNote(QStringLiteral("Table by the window, bring the pie first")));
        // The note is written last, so waiting for it together with the eight lines means the cart
        // is complete. A failed ASSERT here returns from this helper alone, which is why the test
        // wraps the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(till.cartBecomes([](const Cart& cart) { return cart.items.size() == 8 && cart.note.has_value(); }));
    }

    TillCatalogue catalogue;
    PaymentFixture till{{openRegister()}, std::nullopt, busy(catalogue)};
};

TEST_P(PosScreenLooks, WideAndNarrow)
{
    const auto [preset, dark] = GetParam();
    ThemeController theme;
    const PosTokensPtr tokens = presetFor(preset, dark).tokens();
    // The theme goes in before the screen is built, so its widgets are created with the preset's
    // tokens. The controller is a local that lasts for the whole test.
    theme.install(buildPosTheme(tokens));
    ASSERT_NO_FATAL_FAILURE(fillTheCart());
    ScreenRegistry registry;
    posModule.registerScreens(registry, *till.container);
    std::unique_ptr<QWidget> built(
        registry.buildScreen(ScreenRequest{screens::posScreen, {{"newCart", false}}}, RouteState{}, nullptr));
    // The unique_ptr gives up the screen here. The layout below makes it a child of the window,
    // which then deletes it.
    auto* screen = qobject_cast<PosScreen*>(built.release());
    QWidget window;
    paintCanvas(window, tokens->canvas);
    auto* layout = new QVBoxLayout(&window);
    // Without margins the screen is as wide as the window, so the 480 case really falls below the
    // 600 limit and the wide cases get their full width.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen);
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    // Two sizes show the drawer-beside layout and one the narrow layout. With two presets that
    // makes six pictures, told apart by preset and width, so two sizes of equal width would share
    // a name.
    for (const QSize size : {QSize(1280, 720), QSize(1024, 768), QSize(480, 800)}) {
        window.resize(size);
        window.show();
        // The grid has no view until the products have loaded, so the null check comes first. A
        // shot taken earlier would show an empty grid.
        ASSERT_TRUE(
            waitUntil([&] { return screen->grid()->gridView() && !screen->grid()->gridView()->tiles().isEmpty(); }));
        QTest::qWait(400);
        brelvo::test::expectScreenshot(window, QStringLiteral("till_screen_%1_%2").arg(preset).arg(size.width()));
    }
}

// The preset's name becomes the test's suffix, and test names must be unique. Adding the same
// preset with the other dark flag would need the flag in this name and in the picture's name too.
INSTANTIATE_TEST_SUITE_P(Presets, PosScreenLooks, testing::Values(std::pair{"paper", false}, std::pair{"dusk", true}),
                         [](const auto& info) { return std::string(info.param.first); });

}  // namespace
