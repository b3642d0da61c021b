/*
 * Checks the cart line drawer, from the functions that decide its body and footer up to the widget
 * itself. The first tests pass facts or a line to those functions and compare what they return.
 * The widget tests open a drawer over a cart fixture, click and type in it, and wait for the cart
 * or the action button to follow. A shared shop supplies the site, the products and the recorded
 * moves to payment; its product list is read live, so a test can change a product and invalidate
 * its provider. The last tests show the drawer inside the whole screen and take screenshots.
 */
#include "features/payments/payment_fixture.h"
#include "screen_check.h"
#include "approving_pin_opener.h"
#include "till_fixture.h"

#include "common_widgets/panel_prefs.h"
#include "common_widgets/primary_button.h"
#include "common_widgets/reduced_motion.h"
#include "common_widgets/status_pill.h"
#include "common_widgets/theme_controller.h"
#include "core/connectivity/staff_sentence.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "exceptions/app_exception.h"
#include "features/auth/ui/pin_code_dialog.h"
#include "features/payments/ui/payment_navigation.h"
#include "features/pos/pos_module.h"
#include "features/pos/services/cart_line_drawer_view.h"
#include "features/pos/ui/cart_list/cart_note_field.h"
#include "features/pos/ui/line_drawer/cart_line_drawer.h"
#include "features/pos/ui/line_drawer_scrim.h"
#include "features/pos/ui/options/size_picker.h"
#include "features/pos/ui/pos_screen.h"
#include "features/pos/ui/products_grid.h"
#include "features/products/data/product_merge.h"
#include "features/products/data/products_cached_repository.h"
#include "features/settings/data/local_settings_repository.h"
#include "utils/currency_formatter.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace brelvo;
using namespace brelvo::test;

namespace {

// The drawer's body from what is known of the product and the line.
TEST(DrawerBodyView, TheBodyFollowsTheProductThenTheLine)
{
    using Kind = DrawerBody::Kind;
    using ProductRead = AsyncValue<std::optional<Product>>;
    using LineRead = AsyncValue<CartItem>;
    // Takes the failure by value in its own type, so the exception pointer holds an AppException
    // or a runtime_error as such and the code under test can tell them apart.
    const auto failed = [](auto failure) { return std::make_exception_ptr(failure); };
    // An AsyncValue made without data or error counts as still loading; notYet below is the same
    // for the line.
    const ProductRead loading;
    const ProductRead found = ProductRead::data(Product{.id = QStringLiteral("p1"), .name = QStringLiteral("Latte")});
    const ProductRead gone = ProductRead::data(std::nullopt);
    // The text of an AppException is shown as it stands. The disk error after it is replaced by a
    // general sentence, and the refused connection by the offline sentence.
    const ProductRead refused = ProductRead::error(failed(AppException(QStringLiteral("This product was archived."))));
    const ProductRead broken = ProductRead::error(failed(std::runtime_error("sqlite: disk I/O error")));
    const ProductRead offline = ProductRead::error(failed(std::runtime_error("Connection refused")));
    const LineRead made = LineRead::data(CartItem{.id = QStringLiteral("l1")});
    const LineRead notYet;
    const LineRead lineBroken = LineRead::error(failed(std::runtime_error("no such size")));
    struct Case {
        const char* name;
        bool pastOrderLine;
        ProductRead product;
        bool layby;
        LineRead line;
        DrawerBody body;
        bool editsLine;
    };
    // The rows show which fact wins. A past order's line is shown even while the product loads;
    // next the product's own state decides; then a layby wins over a line that is already made;
    // and only then does the line's state count. Editing is on once the product is found for a
    // line that is neither past nor layby, and it stays on while that line is loading or has
    // failed.
    const Case cases[] = {
        {"a past order's line, read as it was", true, loading, false, notYet, {Kind::orderLine}, false},
        {"the product still loading", false, loading, false, notYet, {Kind::loading}, false},
        {"the product refused", false, refused, false, notYet, {Kind::productFailed, "This product was archived."}, false},
        {"the product failed", false, broken, false, notYet, {Kind::productFailed, "Couldn't load this product."}, false},
        {"the product failed offline", false, offline, false, notYet, {Kind::productFailed, offlineSentence()}, false},
        {"the product is gone", false, gone, false, notYet, {Kind::productMissing, "Product\n\"p1\"\nnot found"}, false},
        {"a layby's line", false, found, true, made, {Kind::layby}, false},
        {"the line still being made", false, found, false, notYet, {Kind::loading}, true},
        {"the line made", false, found, false, made, {Kind::editor}, true},
        {"the line failed", false, found, false, lineBroken, {Kind::lineFailed, "Couldn't open this line."}, true},
    };
    for (const Case& c : cases) {
        const DrawerFacts facts{.pastOrderLine = c.pastOrderLine,
                                .product = c.product,
                                .productId = QStringLiteral("p1"),
                                .laybyLine = c.layby,
                                .line = c.line};
        const DrawerBody body = drawerBodyOf(facts);
        EXPECT_EQ(int(body.kind), int(c.body.kind)) << c.name;
        EXPECT_EQ(body.message, c.body.message) << c.name;
        EXPECT_EQ(drawerEditsLine(facts), c.editsLine) << c.name;
    }
}

// The footer's rows as the drawer shows them, from the line and whether its details and note are open.
TEST(DrawerFooterView, RowsFollowTheLinesPartsDiscountAndAdjustments)
{
    using Row = DrawerFooterRow;
    using Kind = DrawerFooterRow::Kind;
    const Row add{Kind::addButtons};
    // The fourth value is a flag whose meaning depends on the row: here it says that the note is
    // open, and on an adjustment row it marks a surcharge.
    const Row addWithNote{Kind::addButtons, {}, {}, true};
    // The copies below change basePrice and leave price at 4, so the expected amounts show what
    // the rows are worked out from: 15 % of 10.00 is the $1.50 of the surcharged line, where 15 %
    // of price would be $0.60.
    CartItem plain{.id = "l1", .name = "Scone", .basePrice = 4, .price = 4, .quantity = 1};
    CartItem withOptions = plain;
    withOptions.name = "Flat white";
    withOptions.basePrice = 5;
    // Hot has no price, and its row reads a bare 0 instead of a currency amount. The price of each
    // is 5.00 + 0.80 = 5.80.
    withOptions.options = {CartItemOption{"o1", "Oat", std::nullopt, 0.8},
                           CartItemOption{"o2", "Hot", std::nullopt, std::nullopt}};
    CartItem percentOff = plain;
    percentOff.discount = 10;
    CartItem amountOff = plain;
    amountOff.discount = 1.5;
    amountOff.discountType = DiscountType::amount;
    CartItem surcharged = plain;
    surcharged.basePrice = 10;
    surcharged.adjustments = {CartItemAdjustment{"Sunday", 15}};
    CartItem staffRate = plain;
    staffRate.basePrice = 9;
    // A reduction gets a plain row, 10 % of 9.00 as -$0.90, with no button row after it, while a
    // surcharge is followed by a row for removing it.
    staffRate.adjustments = {CartItemAdjustment{"Staff", -10}};
    struct Case {
        const char* name;
        CartItem line;
        bool details;
        bool noteOpen;
        DrawerFooter footer;
    };
    // A footer is two lists. The top one ends with the add buttons, after the detail rows when
    // these are open; the bottom one holds the discount and adjustments, which show even with the
    // details closed. The row with the line's own name and base price appears only where there are
    // options to list under it.
    const Case cases[] = {
        {"plain, closed", plain, false, false, {{add}, {}}},
        {"plain, note open", plain, false, true, {{addWithNote}, {}}},
        {"plain, details", plain, true, false, {{{Kind::eachPrice, "Price (each) ", "$4.00"}, add}, {}}},
        {"options, details",
         withOptions,
         true,
         false,
         {{{Kind::part, "Flat white", "$5.00"},
           {Kind::option, "Oat", "$0.80"},
           {Kind::option, "Hot", "0"},
           {Kind::eachPrice, "Price (each) ", "$5.80"},
           add},
          {}}},
        {"options, closed", withOptions, false, false, {{add}, {}}},
        {"percent off", percentOff, false, false, {{add}, {{Kind::discount, "Discount 10.0% (incl)", "-$0.40"}}}},
        {"amount off", amountOff, false, false, {{add}, {{Kind::discount, "Discount ($1.50 off) (incl)", "-$1.50"}}}},
        {"surcharge",
         surcharged,
         false,
         false,
         {{add}, {{Kind::adjustment, "Sunday", "$1.50", true}, {Kind::removeSurcharge}}}},
        {"staff rate", staffRate, false, false, {{add}, {{Kind::adjustment, "Staff", "-$0.90", false}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DrawerFooter footer = drawerFooterOf(c.line, c.details, c.noteOpen, CurrencyFormatter());
        // Ends the test on a difference in length, so the loop below cannot index past the end of
        // the shorter list.
        ASSERT_EQ(footer.top.size(), c.footer.top.size());
        for (qsizetype i = 0; i < footer.top.size(); ++i)
            EXPECT_TRUE(footer.top[i] == c.footer.top[i])
                << i << " " << footer.top[i].label.toStdString() << " " << footer.top[i].value.toStdString();
        ASSERT_EQ(footer.bottom.size(), c.footer.bottom.size());
        for (qsizetype i = 0; i < footer.bottom.size(); ++i)
            EXPECT_TRUE(footer.bottom[i] == c.footer.bottom[i])
                << i << " " << footer.bottom[i].label.toStdString() << " " << footer.bottom[i].value.toStdString();
    }
}

// Counts the moves to payment in place of making them, so a test can check that one did or did not
// happen.
struct RecordedMoves {
    int toPay = 0;
};

// A café whose drinks carry a 15 % surcharge: a flat white with an extra shot and a milk
// choice, a smoothie in sizes of two dimensions, and a soda whose one size is off sale.
struct DrawerShop {
    // Members are built in this order and destroyed in reverse: the database file needs the
    // directory, and the settings repository holds on to the database, so neither may be moved
    // below what uses it.
    QTemporaryDir directory;
    std::unique_ptr<DocumentDatabase> database = DocumentDatabase::open(directory.filePath("settings.db"));
    std::shared_ptr<LocalSettingsRepository> settings = std::make_shared<LocalSettingsRepository>(*database);
    std::shared_ptr<ApprovingPinOpener> pin = std::make_shared<ApprovingPinOpener>();
    std::shared_ptr<RecordedMoves> moves = std::make_shared<RecordedMoves>();
    // The providers search this list through a captured this each time they run. A changed product
    // is therefore seen once its provider is invalidated, and the shop has to stay in place for as
    // long as the container lives.
    QList<Product> products;
    Site site;

    DrawerShop()
    {
        site.id = QStringLiteral("A");
        site.name = QStringLiteral("Harbour Cafe");
        site.registers.push_back(openRegister());
        Category drinks;
        drinks.id = QStringLiteral("drinks");
        drinks.name = QStringLiteral("Drinks");
        drinks.swatch = QStringLiteral("sky");
        site.categories = {drinks};
        site.adjustments = {
            Adjustment{.id = "a1", .name = "Surcharge", .percent = 15, .enabled = true, .categories = {"drinks"}}};

        Product coffee;
        coffee.id = QStringLiteral("p1");
        coffee.name = QStringLiteral("Flat white");
        coffee.categoryId = QStringLiteral("drinks");
        coffee.price = 5;
        coffee.options = {makeOption("extra", "Extra shot", 0.8),
                          ProductOption{.id = "milk",
                                        .name = "Milk",
                                        .options = {makeOption("oat", "Oat", 0.5), makeOption("soy", "Soy")}}};
        products.push_back(coffee);

        Product smoothie;
        smoothie.id = QStringLiteral("p2");
        smoothie.name = QStringLiteral("Smoothie");
        smoothie.categoryId = QStringLiteral("drinks");
        smoothie.price = 7;
        smoothie.variantDims = {VariantDim{"Size", {"Small", "Large"}}, VariantDim{"Milk", {"Full", "Oat"}}};
        // Values stand in the order of variantDims. Small with Oat has no variant, and Large has
        // two, so one dimension alone does not always settle the size.
        smoothie.variants = {ProductVariant{.id = "v1", .values = {"Small", "Full"}},
                             ProductVariant{.id = "v2", .values = {"Large", "Full"}, .price = 9},
                             ProductVariant{.id = "v3", .values = {"Large", "Oat"}, .price = 9.5}};
        smoothie.options = coffee.options;
        products.push_back(smoothie);

        Product soda;
        soda.id = QStringLiteral("p3");
        soda.name = QStringLiteral("Soda");
        // Has no category, unlike the two drinks, so the surcharge for drinks does not apply to
        // it.
        soda.price = 3;
        soda.variantDims = {VariantDim{"Size", {"Can"}}};
        soda.variants = {ProductVariant{.id = "v9", .values = {"Can"}, .active = false}};
        products.push_back(soda);
    }

    // Returns a copy, so each read of the provider gives a new product object, as a refreshed
    // catalogue would. An unknown id gives an empty result instead of an error.
    std::optional<Product> find(const QString& id) const
    {
        for (const Product& product : products)
            if (product.id == id)
                return product;
        return std::nullopt;
    }

    // The pos module's own bindings (option buttons, option editor), then the shop's.
    std::vector<Override> overrides()
    {
        // The site is copied into its override when this runs, so changing site later has no
        // effect on a container already made, unlike changes to products.
        std::vector<Override> bound;
        posModule.addOverrides(bound);
        std::vector<Override> shop{
            currentSiteProvider.overrideWithValue(std::optional<Site>(site)),
            localSettingsRepositoryProvider.overrideWithValue(settings),
            pinCodeDialogProvider.overrideWithValue(std::static_pointer_cast<PinCodeDialogOpener>(pin)),
            productsListSearchProvider.overrideWith(
                [this](Ref&, const ProductSearch& search) -> QCoro::Task<QList<Product>> {
                    co_return filterProducts(products, search.categories, search.query);
                }),
            productFutureProvider.overrideWith(
                [this](Ref&, const QString& id) -> QCoro::Task<std::optional<Product>> { co_return find(id); }),
            paymentNavigationProvider.overrideWith([this](Ref&) {
                PaymentNavigation moving;
                moving.goToPay = [this](const QWidget*) { ++moves->toPay; };
                return moving;
            }),
        };
        for (Override& override : shop)
            bound.push_back(std::move(override));
        return bound;
    }
};

class CartLineDrawerTest : public testing::Test {
protected:
    // Applies to the whole suite and to the suites derived from this fixture, so that checks do
    // not race with animations. It is cleared afterwards because the setting is shared by the
    // program and would reach suites that run later.
    static void SetUpTestSuite() { ReducedMotion::setOverride(true); }
    static void TearDownTestSuite() { ReducedMotion::setOverride(std::nullopt); }

    // Returns once the drawer has both an action button and a line, so it suits lines that can be
    // edited; a body without them would run into the time limit. Calls to onClose are counted in
    // closed unless the test brings its own handler. The reference is good until the next call,
    // which replaces the drawer.
    CartLineDrawer& open(CartLineDrawerInputs inputs)
    {
        if (!inputs.onClose)
            inputs.onClose = [this] { ++closed; };
        drawer = std::make_unique<CartLineDrawer>(*till.container, std::move(inputs));
        drawer->resize(460, 700);
        drawer->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(drawer.get()));
        EXPECT_TRUE(waitUntil([this] { return drawer->actionButton() && drawer->line().has_value(); }));
        return *drawer;
    }
    // A line of the flat white at its own price, in the cart.
    CartItem addCoffeeLine(const QString& id, double price)
    {
        // addLine takes no product, so the line is read back, given the flat white's id and
        // written again. The wait is for the product id to appear, since a line with this id is in
        // the cart already. The copy returned is read afterwards and so matches the cart.
        till.addLine(id, price);
        CartItem line = cartLine(id);
        line.productId = QStringLiteral("p1");
        runTask(till.carts().setItem(line));
        till.cartBecomes([&id](const Cart& cart) {
            return std::any_of(cart.items.begin(), cart.items.end(),
                               [&id](const CartItem& item) { return item.id == id && item.productId; });
        });
        return cartLine(id);
    }
    // Gives a copy of the line as the cart holds it now. Changing it does nothing until it is
    // written back, and a missing id throws and fails the test.
    CartItem cartLine(const QString& id)
    {
        for (const CartItem& line : till.cart().items)
            if (line.id == id)
                return line;
        throw std::logic_error("no such line");
    }

    // The order matters here too. The shop must exist before till, whose overrides refer to it,
    // and the drawer comes last so that it is destroyed while the container it uses is still
    // there.
    DrawerShop shop;
    PaymentFixture till{{openRegister()}, std::nullopt, shop.overrides()};
    std::unique_ptr<CartLineDrawer> drawer;
    int closed = 0;
};

TEST_F(CartLineDrawerTest, AddToCartWaitsForAWholeSizeAndAddsThatSize)
{
    std::vector<std::pair<CartItem, QRect>> added;
    CartLineDrawer& shown = open({.productId = QStringLiteral("p2"),
                                  .presentation = DrawerPresentation::beside,
                                  .onAdded = [&](const CartItem& line, const QRect& box) { added.emplace_back(line, box); }});
    auto* sizes = shown.findChild<SizePicker*>();
    ASSERT_NE(sizes, nullptr);
    EXPECT_EQ(shown.actionButton()->text(), QString("Choose a size"));
    EXPECT_FALSE(shown.actionButton()->isEnabled());
    // A choice's id is the index of its dimension and its value. Large alone still fits both v2
    // and v3, so the button stays off until the second dimension is picked.
    sizes->pick(0, QStringLiteral("size-0:Large"));
    EXPECT_FALSE(shown.actionButton()->isEnabled());
    sizes->pick(1, QStringLiteral("size-1:Oat"));
    ASSERT_TRUE(shown.actionButton()->isEnabled());
    EXPECT_EQ(shown.actionButton()->text(), QString("Add to cart"));
    EXPECT_EQ(shown.line()->variantId, QString("v3"));
    EXPECT_EQ(shown.line()->name, QString("Smoothie \u00B7 Large \u00B7 Oat"));
    EXPECT_TRUE(till.cart().items.isEmpty());   // a new line is not in the cart before it is added

    // One click has to do three things: put the line in the cart, ask the drawer to close once,
    // and report the line through onAdded once.
    QTest::mouseClick(shown.actionButton(), Qt::LeftButton);
    ASSERT_TRUE(till.cartBecomes([](const Cart& cart) { return cart.items.size() == 1; }));
    EXPECT_EQ(till.cart().items.first().variantId, QString("v3"));
    EXPECT_DOUBLE_EQ(*till.cart().items.first().price, 10.93);   // 9.50 + 15 %
    EXPECT_EQ(closed, 1);
    ASSERT_EQ(added.size(), 1u);
    // The box reported with the line has the button's size; its position is not checked.
    EXPECT_EQ(added[0].second.size(), shown.actionButton()->size());

    // Every size off sale: no picker, and the line can go in at once.
    CartLineDrawer& soda = open({.productId = QStringLiteral("p3"), .presentation = DrawerPresentation::beside});
    // The second open has destroyed the first drawer, so shown and sizes must not be used from
    // here on. A picker that exists but is hidden is as good as none.
    EXPECT_TRUE(soda.findChild<SizePicker*>() == nullptr || !soda.findChild<SizePicker*>()->isVisibleTo(&soda));
    EXPECT_TRUE(soda.actionButton()->isEnabled());
}

TEST_F(CartLineDrawerTest, RefundAsksForTheRefundRightFirstAndPayDoesNot)
{
    // A single line of -5.00 makes the cart's total negative, which turns the action button from
    // paying to refunding.
    const CartItem back = addCoffeeLine("back", -5);
    till.pin.approve = false;
    CartLineDrawer& shown = open({.item = back, .presentation = DrawerPresentation::page});
    ASSERT_EQ(shown.actionButton()->text(), QString("Refund $5.00"));
    QTest::mouseClick(shown.actionButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([this] { return till.pin.asked == 1; }));
    // The question has been refused by now. Another turn of the event loop gives a mistaken move
    // to payment the chance to happen before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(shop.moves->toPay, 0);

    // 12.00 - 5.00 = 7.00: the button states the total of the whole cart and not of the line in
    // the drawer, and changes from refund to pay as that total rises above zero.
    till.addLine("cake", 12);
    ASSERT_TRUE(waitUntil([&] { return shown.actionButton()->text() == QString("Pay $7.00"); }));
    QTest::mouseClick(shown.actionButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([this] { return shop.moves->toPay == 1; }));
    // Still the one question from the refund, so paying did not ask.
    EXPECT_EQ(till.pin.asked, 1);
}

// An existing line: the quantity set, the catalogue read again (a new product object, as the
// refresh gives), then a note: the line keeps its quantity.
TEST_F(CartLineDrawerTest, AnEditedLineKeepsItsQuantityWhenTheProductIsReadAgain)
{
    const CartItem given = addCoffeeLine("l1", 5);
    CartLineDrawer& shown = open({.item = given, .presentation = DrawerPresentation::page});
    auto* plus = shown.findChild<QToolButton*>(QStringLiteral("increment"));
    ASSERT_NE(plus, nullptr);
    QTest::mouseClick(plus, Qt::LeftButton);
    // The button is looked up afresh, so the second click does not depend on the first pointer
    // surviving a redraw. Two steps take the quantity from 1 to 3.
    QTest::mouseClick(shown.findChild<QToolButton*>(QStringLiteral("increment")), Qt::LeftButton);
    ASSERT_TRUE(till.cartBecomes([](const Cart& cart) { return cart.items.first().quantity == 3; }));

    // The list is changed before the provider is invalidated, so that the next read finds the new
    // name and the added option.
    shop.products[0].name = QStringLiteral("Flat white (refreshed)");
    shop.products[0].options.push_back(makeOption("cinnamon", "Cinnamon", 0.2));
    till.container->invalidate(productFutureProvider(QStringLiteral("p1")));
    ASSERT_TRUE(waitUntil([&] { return shown.findChild<QWidget*>("line-drawer-options") != nullptr; }));
    QCoreApplication::processEvents();

    QTest::mouseClick(shown.findChild<QPushButton*>(QStringLiteral("line-drawer-add-note")), Qt::LeftButton);
    auto* note = shown.findChild<CartNoteField*>();
    ASSERT_NE(note, nullptr);
    ASSERT_TRUE(waitUntil([&] { return note->isVisible(); }));
    note->edit()->setFocus();
    QTest::keyClicks(note->edit(), QStringLiteral("no ice"));
    // Taking the focus away from the field ends the typing; the note is then expected in the cart
    // without any key to confirm it.
    shown.actionButton()->setFocus();
    ASSERT_TRUE(till.cartBecomes([](const Cart& cart) { return cart.items.first().note == QString("no ice"); }));
    // Both copies are checked: the cart could be right while the drawer shows an old quantity, or
    // the other way round.
    EXPECT_EQ(cartLine("l1").quantity, 3);
    EXPECT_EQ(shown.line()->quantity, 3);
}

struct FooterCase {
    const char* name;
    // Holds only what the case is about; the test fills in the id, the product, the name and the
    // price.
    CartItem line;
    QString total;
    QString discount;   // empty: no discount row
    bool removeSurcharge;
    const char* adjustment = nullptr;  // the line's adjustment pill, and its tone
    StatusTone tone = StatusTone::neutral;
};

// The fixture already derives from testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class LineDrawerFooter : public CartLineDrawerTest, public testing::WithParamInterface<FooterCase> {};

TEST_P(LineDrawerFooter, StatesQuantityDiscountAndSurcharges)
{
    CartItem line = GetParam().line;
    line.id = QStringLiteral("f1");
    line.productId = QStringLiteral("p1");
    line.name = QStringLiteral("Flat white");
    // Worked out from the case's base price, discount, quantity and adjustments, so that the cart
    // and the drawer start from one agreed amount.
    line.price = line.totalPrice();
    runTask(till.carts().addItem(line));
    till.cartBecomes([](const Cart& cart) { return !cart.items.isEmpty(); });
    CartLineDrawer& shown = open({.item = line, .presentation = DrawerPresentation::page});
    const QWidget* total = shown.findChild<QWidget*>(QStringLiteral("line-drawer-total"));
    ASSERT_NE(total, nullptr);
    // The first label in the row is the caption with the quantity, not the amount.
    EXPECT_EQ(total->findChildren<QLabel*>().first()->text(), GetParam().total);
    const QWidget* discount = shown.findChild<QWidget*>(QStringLiteral("line-drawer-discount-row"));
    if (GetParam().discount.isEmpty()) {
        EXPECT_EQ(discount, nullptr);
    } else {
        ASSERT_NE(discount, nullptr);
        EXPECT_EQ(discount->findChildren<QLabel*>().first()->text(), GetParam().discount);
    }
    EXPECT_EQ(shown.findChild<QPushButton*>(QStringLiteral("line-drawer-remove-surcharge")) != nullptr,
              GetParam().removeSurcharge);
    if (GetParam().adjustment) {
        // The pill's object name ends in the adjustment's own name, so a renamed adjustment in a
        // case needs the same text in both fields.
        const auto* pill = shown.findChild<StatusPill*>(QStringLiteral("line-drawer-adjustment-")
                                                        + QString::fromLatin1(GetParam().adjustment));
        ASSERT_NE(pill, nullptr);
        EXPECT_EQ(pill->tone(), GetParam().tone);
    }
}

// A single unit gets no count in the caption, and 2.5 is written with three decimals. Late at +10
// brings the remove button, Members at -5 does not. The two Members cases expect different tones,
// actionRequired on 4.00 without a discount and neutral on 1.50 with 2.00 off, so the tone does
// not follow from the percent alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineDrawerFooter,
    testing::Values(FooterCase{"One", CartItem{.basePrice = 4, .quantity = 1}, "Total ", "", false},
                    FooterCase{"Fraction", CartItem{.basePrice = 4, .quantity = 2.5}, "Total (x2.500)", "", false},
                    FooterCase{"PercentOff",
                               CartItem{.basePrice = 4, .discount = 10, .quantity = 1, .adjustments = {{"Late", 10}}},
                               "Total ", "Discount 10.0% (incl)", true, "Late", StatusTone::neutral},
                    FooterCase{"AmountOff",
                               CartItem{.basePrice = 1.5,
                                        .discount = 2,
                                        .discountType = DiscountType::amount,
                                        .quantity = 1,
                                        .adjustments = {{"Members", -5}}},
                               "Total ", "Discount ($2.00 off) (incl)", false, "Members", StatusTone::neutral},
                    FooterCase{"MemberRate", CartItem{.basePrice = 4, .quantity = 1, .adjustments = {{"Members", -5}}},
                               "Total ", "", false, "Members", StatusTone::actionRequired}),
    [](const testing::TestParamInfo<FooterCase>& info) { return std::string(info.param.name); });

// A step of the quantity changes the footer's amounts where they stand: the total, the price
// and a percentage discount's amount follow the new quantity, going up and back down.
TEST_F(CartLineDrawerTest, AStepOfTheQuantityRedrawsTheFootersAmounts)
{
    // The line has its own base price of 4.00 and no adjustments, although the flat white costs
    // 5.00 and drinks carry a surcharge. The $3.60 expected below, 4.00 less ten percent,
    // therefore shows that opening an existing line does not reprice it.
    CartItem line{.id = QStringLiteral("s1"), .productId = QStringLiteral("p1"), .name = QStringLiteral("Flat white"),
                  .basePrice = 4, .discount = 10, .quantity = 1};
    line.price = line.totalPrice();
    runTask(till.carts().addItem(line));
    till.cartBecomes([](const Cart& cart) { return !cart.items.isEmpty(); });
    CartLineDrawer& shown = open({.item = line, .presentation = DrawerPresentation::page});
    // Looks the widgets up on each call, because a redraw may replace rows. It gives the total's
    // caption, the price and the discount's amount, with an empty text for a price or discount
    // that is not there, so a lost row shows as a difference and not as a crash.
    const auto footer = [&] {
        const auto text = [&](const char* name) {
            const QWidget* part = shown.findChild<QWidget*>(QLatin1String(name));
            return part ? part->findChildren<QLabel*>().last()->text() : QString();
        };
        const auto* price = shown.findChild<QLabel*>(QStringLiteral("line-drawer-price"));
        return QStringList{shown.findChild<QWidget*>(QStringLiteral("line-drawer-total"))->findChildren<QLabel*>().first()->text(),
                           price ? price->text() : QString(), text("line-drawer-discount-row")};
    };
    ASSERT_EQ(footer(), (QStringList{"Total ", "$3.60", "-$0.40"}));
    // Kept to compare addresses after the step: a footer rebuilt from scratch would hold another
    // widget here.
    QWidget* addRow = shown.findChild<QWidget*>(QStringLiteral("line-drawer-add-row"));
    ASSERT_NE(addRow, nullptr);
    QTest::mouseClick(shown.findChild<QToolButton*>(QStringLiteral("increment")), Qt::LeftButton);
    // Checked straight after the click, without waiting for the cart: 2 x 4.00 = 8.00, less 0.80
    // is 7.20.
    EXPECT_EQ(footer(), (QStringList{"Total (x2)", "$7.20", "-$0.80"}));
    // The rows whose texts stay are the same rows.
    EXPECT_EQ(shown.findChild<QWidget*>(QStringLiteral("line-drawer-add-row")), addRow);
    // The first step must have reached the cart before the second click, or the wait for a
    // quantity of 1 could be met by the cart's state from before either step.
    ASSERT_TRUE(till.cartBecomes([](const Cart& cart) { return cart.items.first().quantity == 2; }));
    QTest::mouseClick(shown.findChild<QToolButton*>(QStringLiteral("decrement")), Qt::LeftButton);
    ASSERT_TRUE(till.cartBecomes([](const Cart& cart) { return cart.items.first().quantity == 1; }));
    EXPECT_EQ(footer(), (QStringList{"Total ", "$3.60", "-$0.40"}));
}

// Pictures for a person to look at: the drawer beside the grid and as the side panel's page.
class LineDrawerLooks : public CartLineDrawerTest, public testing::WithParamInterface<std::pair<const char*, bool>> {};

TEST_P(LineDrawerLooks, BesideTheGridAndAsAPage)
{
    const auto [preset, dark] = GetParam();
    // Starts each picture from new panel preferences, so that nothing set by an earlier test
    // affects the layout.
    PanelPrefs::setShared(std::make_shared<PanelPrefs>());
    // Stays outside the loop, so the one installed theme serves both window sizes.
    ThemeController theme;
    const PosTokensPtr tokens = presetFor(preset, dark).tokens();
    theme.install(buildPosTheme(tokens));
    // Puts a line in the cart, so the screen is not drawn with an empty one.
    till.addLine("l1", 4.5);
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    // The wide size is for the drawer beside the grid and the narrow one for the page. Each turn
    // makes its own window, which is destroyed with everything in it before the next.
    for (const QSize size : {QSize(1280, 720), QSize(480, 800)}) {
        QWidget window;
        paintCanvas(window, tokens->canvas);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        // Created without a parent; adding it to the layout makes the window its owner, which then
        // deletes it.
        auto* screen = new PosScreen(*till.container, nullptr, AreaGo{});
        layout->addWidget(screen);
        window.resize(size);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The smoothie has sizes to choose from, so asking to add it opens the drawer.
        runTask(screen->handleAddProductToCart(QStringLiteral("p2")));
        // The drawer may be made before it is shown or has its line, so all three are waited for
        // before a size is picked.
        ASSERT_TRUE(waitUntil([&] {
            auto* shown = window.findChild<CartLineDrawer*>();
            return shown && shown->isVisible() && shown->line().has_value();
        }));
        auto* shown = window.findChild<CartLineDrawer*>();
        // Only the first dimension is picked, so the picture shows the drawer with its size half
        // chosen.
        shown->findChild<SizePicker*>()->pick(0, QStringLiteral("size-0:Large"));
        QTest::qWait(400);
        // The name carries the preset and the width, for example line_drawer_paper_1280, which
        // keeps the four pictures apart.
        brelvo::test::expectScreenshot(window, QStringLiteral("line_drawer_%1_%2").arg(preset).arg(size.width()));
    }
}

// Tests are named after the preset alone. Adding the same preset both light and dark would give
// two tests one name, which GoogleTest does not accept, and their pictures would share a name as
// well.
INSTANTIATE_TEST_SUITE_P(Presets, LineDrawerLooks, testing::Values(std::pair{"paper", false}, std::pair{"dusk", true}),
                         [](const auto& info) { return std::string(info.param.first); });

}  // namespace
