/*
 * Drives the till's cart panel in a real window and checks what it shows, stores and prints. A
 * test builds a cart, writes it through the local repository, lets the panel be created on first
 * use, then polls until the widgets have followed, because cart changes and provider results reach
 * them later. Time is the fixture's fake clock, so ages and notices move only when a test moves
 * them. Data such as payment settings, campaigns and the print setup sits in fixture members that
 * provider overrides read when they run, so set them before the panel exists or invalidate the
 * provider afterwards. Later tests call the totals and button functions directly, and the last
 * ones take screenshots.
 */
#include "features/payments/payment_fixture.h"
#include "dynamo_table.h"
#include "local_cloud.h"
#include "core/clients/cloud_table.h"
#include "utils/dynamo_attributes.h"
#include "screen_check.h"
#include "print_setup_records.h"
#include "tcp_listener.h"

#include "common_widgets/alert_dialog.h"
#include "common_widgets/primary_button.h"
#include "common_widgets/reduced_motion.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/theme_controller.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "features/online/data/campaign_providers.h"
#include "features/online/data/pay_config_providers.h"
#include "features/pos/model/docket_delta.h"
#include "features/pos/services/cart_printer_service/network_cart_printer_service.h"
#include "features/pos/ui/cart_list/cart_actions_menu.h"
#include "features/pos/ui/cart_list/cart_footer.h"
#include "features/pos/ui/cart_list/cart_list_screen.h"
#include "features/pos/ui/cart_list/cart_note_field.h"
#include "features/pos/services/cart_totals_look.h"
#include "features/products/data/products_cached_repository.h"
#include "utils/date_extensions.h"
#include "utils/url_opener_provider.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace brelvo;
using namespace std::chrono_literals;

namespace {

// Uses the id as the name too, so a test can look for one short word in both places.
CartItem saleLine(const QString& id, double price, double quantity = 1)
{
    CartItem line{.id = id, .name = id, .basePrice = price, .quantity = quantity};
    // The stored price is worked out once, here. A test that later changes what the total depends
    // on, such as an adjustment, has to set the price again.
    line.price = line.totalPrice();
    return line;
}

struct RecordingUrlOpener : UrlOpener {
    QCoro::Task<bool> openExternal(QUrl address) override
    {
        // The address is recorded before the answer is given, so a refused opening (`takes` false)
        // can still be checked for where it pointed.
        opened.append(address);
        co_return takes;
    }
    void copyToClipboard(const QString&) override {}
    QList<QUrl> opened;
    bool takes = true;
};

// The till's cart panel over a real cart service, a print setup the test writes and, where a
// test asks for it, the real network printing service.
class CartFooterTest : public ::testing::Test {
protected:
    // `storedPayConfig`: the payment settings are read from the table, not from `payConfig`.
    explicit CartFooterTest(bool realPrinter = false, std::vector<Override> extra = {}, bool storedPayConfig = false)
        : fixture({registerWithDocketsFirst()}, std::nullopt, overrides(realPrinter, std::move(extra), storedPayConfig))
    {
        // Many checks use isVisible(), which is false for any child of a window that is not shown,
        // so the window is up before a test body starts.
        window.resize(420, 900);
        window.show();
    }

    // Static because the constructor calls it while the members are still being built.
    static Register registerWithDocketsFirst()
    {
        Register till = test::openRegister();
        // With this off, a sale with money still to take is offered Send before it is paid, even
        // without a table.
        till.docketsWhenPaid = false;
        return till;
    }

    // Runs while `fixture` is being constructed, before `setup`, `payConfig` and `opener` exist.
    // It may therefore only capture `this` or take an address; the values are read when a provider
    // runs. Reading a member directly here would use an object that has not been built.
    std::vector<Override> overrides(bool realPrinter, std::vector<Override> extra, bool storedPayConfig)
    {
        // The opener is a member of the test, so its shared_ptr gets a deleter that does nothing;
        // the default one would try to delete part of the fixture.
        std::vector<Override> more{
            printSetupNowProvider.overrideWith([this](Ref&) { return setup; }),
            productsListFutureProvider.overrideWith([](Ref&) -> QCoro::Task<QList<Product>> { co_return {}; }),
            urlOpenerProvider.overrideWithValue(std::shared_ptr<UrlOpener>(&opener, [](UrlOpener*) {})),
        };
        // Leaving this override out is what lets the real provider go to the table.
        if (!storedPayConfig)
            more.push_back(sitePayConfigProvider.overrideWith([this](Ref&, const QString&) -> QCoro::Task<std::optional<PayConfig>> {
                co_return payConfig;
            }));
        // The service is given the fixture's own container, so it works from the same overridden
        // print setup as the panel.
        if (realPrinter)
            more.push_back(cartPrinterServiceProvider.overrideWith([](Ref& ref) -> std::shared_ptr<CartPrinterService> {
                return std::make_shared<NetworkCartPrinterService>(ref.container());
            }));
        // The overrides are moved out of `extra`, which is a by-value parameter, so the caller
        // loses nothing.
        for (Override& override : extra)
            more.push_back(std::move(override));
        return more;
    }

    void docketPrinterAt(const QString& address)
    {
        PrinterDevice printer = PrinterDevice::create(QStringLiteral("Kitchen"), address);
        PrintJob job = PrintJob::create(PrintJobKind::docket, QStringLiteral("Kitchen"));
        // The job finds its printer by id; the shared name "Kitchen" does not connect them.
        job.printerIds = {printer.id};
        setup = PrintSetup({printer}, {job});
        // Has to come after the assignment above: the provider returns a copy of `setup` as it
        // stands when it runs, so without this a value already read would stay in use.
        fixture.container->invalidate(printSetupNowProvider);
    }

    // Returns once the fixture's current cart equals the one written. The result of the wait is
    // not checked here, so a cart that does not arrive shows up as a failure in the calling test.
    // The panel may still be behind when this returns, which is why tests wait again on what it
    // shows.
    void storeCart(const Cart& cart)
    {
        test::runTask(fixture.container->read(currentCartLocalRepositoryProvider).setCart(cart));
        fixture.cartBecomes([&cart](const Cart& c) { return c == cart; });
    }
    Cart cartOf(QList<CartItem> lines)
    {
        Cart cart = Cart::make(fixture.clock);
        cart.items = std::move(lines);
        return cart;
    }

    // Builds the panel on the first call and returns the same one afterwards, so `inputs` count
    // only on that first call. Creating it late lets a test set its data first. Callbacks left
    // empty are filled in: item taps do nothing and history requests are recorded in `history`.
    CartListScreen& screen(CartListScreen::Inputs inputs = {})
    {
        if (!m_screen) {
            if (!inputs.onItemTap)
                inputs.onItemTap = [](const CartItem&) {};
            if (!inputs.onOpenHistory)
                inputs.onOpenHistory = [this](const QString& id) { history.append(id); };
            // The window owns the panel as its parent, so the plain pointer in `m_screen` must not
            // be deleted.
            m_screen = new CartListScreen(*fixture.container, std::move(inputs), &window);
            m_screen->resize(window.size());
            m_screen->show();
        }
        return *m_screen;
    }
    CartFooter& footer()
    {
        screen();
        // The panel can exist before its footer does, so each call waits for a footer and then
        // returns the panel's present one.
        EXPECT_TRUE(test::waitUntil([&] { return screen().footer() != nullptr; }));
        return *screen().footer();
    }
    // The label and value of each row of the totals, as shown.
    QList<QPair<QString, QString>> totals()
    {
        QList<QPair<QString, QString>> rows;
        QWidget* box = footer().findChild<QWidget*>("cart-totals");
        // Only direct children are taken, otherwise the labels inside a row would be counted as
        // rows themselves.
        for (QWidget* row : box->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            // Children without an object name are not totals rows and would have no label to read.
            if (row->objectName().isEmpty())
                continue;
            // A row may have no value label, in which case its text is reported as empty.
            auto* value = row->findChild<QLabel*>("value");
            rows.append({row->findChild<QLabel*>("label")->text(), value ? value->text() : QString()});
        }
        return rows;
    }
    QList<QWidget*> rowsNamed(const QString& name)
    {
        QList<QWidget*> found;
        for (QWidget* row : footer().findChildren<QWidget*>(name))
            found.append(row);
        return found;
    }
    QString snackText()
    {
        auto* bar = window.findChild<SnackBar*>();
        // A bar that exists but is hidden counts as no notice, so an empty result means that
        // nothing is on show.
        return bar && bar->isVisible() ? bar->text() : QString();
    }
    AlertDialog* shownAlert()
    {
        // Alerts that are hidden but still in the widget tree are passed over.
        for (AlertDialog* alert : window.findChildren<AlertDialog*>())
            if (alert->isVisible())
                return alert;
        return nullptr;
    }
    // Moves the fake clock over the printing service's short waits while `condition` waits.
    template <typename Condition>
    bool printsUntil(Condition condition)
    {
        return test::waitUntil(
            [&] {
                // Steps only to a timer that is due within a second. One due in 300 ms moves the
                // clock by 300 ms; one due in 4 s leaves it alone, so a longer-lived notice is not
                // run out before the condition has seen it.
                if (const auto due = fixture.clock.nextDueIn(); due && *due <= 1000ms)
                    fixture.clock.advance(*due);
                return condition();
            },
            20s);
    }

    // Declared first so that it is destroyed last: the window, and the panel inside it, go while
    // the container they use is still there.
    test::PaymentFixture fixture;
    PrintSetup setup;
    std::optional<PayConfig> payConfig;
    RecordingUrlOpener opener;
    QWidget window;
    QStringList history;
    CartListScreen* m_screen = nullptr;
};

TEST_F(CartFooterTest, TenPercentOffFiftyShowsTheDiscountAndWhatIsLeftToPay)
{
    Cart cart = cartOf({saleLine("tea", 20), saleLine("cake", 30)});
    cart.discount = 10;
    cart.discountType = DiscountType::percent;
    storeCart(cart);

    // Waits for the discount label itself, as the box can be empty or still show an earlier cart.
    // 10% of 20 + 30 is 5.00, which leaves 45.00 for both the total row and the Pay button.
    ASSERT_TRUE(test::waitUntil([&] { return !totals().isEmpty() && totals().first().first == "Discount 10.0%"; }));
    const QList<QPair<QString, QString>> rows = totals();
    EXPECT_EQ(rows.first().second, "-$5.00");
    EXPECT_EQ(rows[1].first, "Tax (included)");
    EXPECT_EQ(rows.last(), (QPair<QString, QString>{"Cart Total", "$45.00"}));
    EXPECT_EQ(footer().payButton()->text(), "Pay $45.00");
}

TEST_F(CartFooterTest, APendingCardPaymentTurnsToTheDangerColourAfterFifteenSecondsAndOffersRetry)
{
    Cart cart = cartOf({saleLine("tea", 20)});
    storeCart(cart);
    // Ages a payment by dating it back from the fake clock instead of moving the clock, so two
    // payments of different age can exist side by side. The order id must be that of the stored
    // cart, since it is what ties the payment to this sale.
    const auto waiting = [&](const QString& id, std::chrono::seconds age) {
        CartPayment payment = CartPayment::make(12, PaymentType::pending, fixture.clock);
        payment.orderId = cart.id;
        payment.timestamp = toIso8601WithTz(fixture.clock.now().addSecs(-age.count()));
        test::runTask(fixture.pending().insertPayment(id, payment));
    };
    // 20 s is past the limit of fifteen, and the 10 s one added further down is short of it.
    waiting(QStringLiteral("t-old"), 20s);
    footer();
    ASSERT_TRUE(test::waitUntil([&] { return rowsNamed("cart-pending-payment").size() == 1; }));
    QWidget* late = rowsNamed("cart-pending-payment").first();
    EXPECT_EQ(late->findChild<QLabel*>("label")->text(), "PENDING Payment");
    EXPECT_EQ(late->findChild<QLabel*>("label")->property("textTone").toString(), "danger");
    auto* retry = late->findChild<QToolButton*>("cart-payment-retry");
    ASSERT_NE(retry, nullptr);
    EXPECT_EQ(retry->toolTip(), "Retry");
    // Only the label takes the danger colour; the amount stays muted even when the payment is
    // late.
    EXPECT_EQ(late->findChild<QLabel*>("value")->property("textTone").toString(), "muted");

    waiting(QStringLiteral("t-new"), 10s);
    ASSERT_TRUE(test::waitUntil([&] { return rowsNamed("cart-pending-payment").size() == 2; }));
    QStringList tones;
    for (QWidget* row : rowsNamed("cart-pending-payment"))
        tones.append(row->findChild<QLabel*>("label")->property("textTone").toString());
    // Sorting makes the check independent of the order of the rows: "danger" comes before "ink"
    // whichever payment is listed first.
    tones.sort();
    EXPECT_EQ(tones, (QStringList{"danger", "ink"}));
}

TEST_F(CartFooterTest, OnlyAPaymentIntentGetsTheDashboardButton)
{
    payConfig = PayConfig{.acct = QStringLiteral("acct_1"), .mode = PayMode::live};
    Cart cart = cartOf({saleLine("tea", 20)});
    CartPayment tricked = CartPayment::make(10, PaymentType::online, fixture.clock);
    // Starts like a payment intent but holds slashes, which would change the path of the address
    // the id is put into. Such an id must get no button.
    tricked.transactionId = QStringLiteral("pi_x/../y");
    CartPayment intent = CartPayment::make(10, PaymentType::online, fixture.clock);
    intent.transactionId = QStringLiteral("pi_3Abc9");
    cart.payments = {tricked, intent};
    storeCart(cart);
    footer();
    // Waits for the button and not just for two rows, because the payment settings come from a
    // coroutine and may arrive after the rows are drawn.
    ASSERT_TRUE(test::waitUntil([&] {
        const QList<QWidget*> rows = rowsNamed("cart-payment");
        return rows.size() == 2 && rows[1]->findChild<QToolButton*>("cart-payment-dashboard");
    }));
    const QList<QWidget*> rows = rowsNamed("cart-payment");
    EXPECT_EQ(rows[0]->findChild<QToolButton*>("cart-payment-dashboard"), nullptr);
    auto* open = rows[1]->findChild<QToolButton*>("cart-payment-dashboard");
    EXPECT_EQ(open->toolTip(), "View in Stripe (to refund)");

    // Makes the opener report failure, so one click covers both the address and the notice shown
    // when the device cannot open it.
    opener.takes = false;
    open->click();
    ASSERT_TRUE(test::waitUntil([&] { return snackText() == "Could not open Stripe on this device"; }));
    EXPECT_EQ(opener.opened, QList<QUrl>{QUrl("https://dashboard.stripe.com/payments/pi_3Abc9")});
    // The notice runs on the fake clock, so it is gone after this step without any real waiting.
    fixture.clock.advance(4s);
    EXPECT_EQ(snackText(), "");
}

TEST_F(CartFooterTest, ThePrintingMenuFollowsWhatTheKitchenHasHad)
{
    Cart cart = cartOf({saleLine("tea", 20)});
    storeCart(cart);
    // "&&" is how a menu shows one "&": a lone one would be dropped as a shortcut mark.
    EXPECT_EQ(footer().printMenuEntries(), (QStringList{"Preview && Email", "Receipt", "Docket"}));

    // With a kitchen copy of the only line, nothing is new, so the plain docket entry turns into a
    // reprint.
    cart.sent = {kitchenCopy(cart.items.first())};
    storeCart(cart);
    ASSERT_TRUE(test::waitUntil([&] { return footer().printMenuEntries().contains("Print docket again"); }));
    EXPECT_EQ(footer().printMenuEntries(), (QStringList{"Preview && Email", "Receipt", "Print docket again"}));

    // `sent` still holds only the tea, so the cake is new to the kitchen and a fourth entry
    // appears for it, at the end.
    cart.items.append(saleLine("cake", 6));
    storeCart(cart);
    ASSERT_TRUE(test::waitUntil([&] { return footer().printMenuEntries().size() == 4; }));
    EXPECT_EQ(footer().printMenuEntries().last(), "Docket for what is new");
}

TEST_F(CartFooterTest, ANoteIsKeptWhenTheFieldLosesTheFocusAndTheCrossRemovesIt)
{
    // A widget has keyboard focus only in an active window. Without this the focus check would
    // fail, and so would saving on loss of focus.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    storeCart(cartOf({saleLine("tea", 20)}));
    // This pointer is used again after the note has come and gone, so the test relies on the
    // footer hiding and showing the same button instead of building a new one.
    auto* add = footer().findChild<QPushButton*>("cart-add-note");
    ASSERT_TRUE(add->isVisible());
    add->click();
    EXPECT_TRUE(screen().noteFieldOpen());
    CartNoteField* note = footer().noteField();
    ASSERT_TRUE(note->isVisible());
    EXPECT_FALSE(add->isVisible());
    EXPECT_TRUE(test::waitUntil([&] { return note->edit()->hasFocus(); }));

    QTest::keyClicks(note->edit(), "  no onions");
    // Moving the focus away is what saves the note. The two leading blanks are kept as typed.
    footer().payButton()->setFocus();
    ASSERT_TRUE(fixture.cartBecomes([](const Cart& c) { return c.note == "  no onions"; }));

    // The cross leaves the cart with no note at all, which is different from an empty text.
    note->clearButton()->click();
    ASSERT_TRUE(fixture.cartBecomes([](const Cart& c) { return !c.note; }));
    EXPECT_FALSE(screen().noteFieldOpen());
    ASSERT_TRUE(test::waitUntil([&] { return !note->isVisible(); }));
    EXPECT_TRUE(add->isVisible());

    // Only blanks: no note at all.
    add->click();
    // The cart has no note at this point, so waiting for "no note" would pass at once and prove
    // nothing; the cash-out change below is what marks the wait.
    QTest::keyClicks(note->edit(), "   ");
    footer().payButton()->setFocus();
    test::runTask(fixture.carts().setCashout(5));   // a later change, so the note's has landed
    ASSERT_TRUE(fixture.cartBecomes([](const Cart& c) { return c.cashout == 5; }));
    EXPECT_FALSE(fixture.cart().note);
}

TEST_F(CartFooterTest, ALaybyOffersNoSendAndItsAddButtonsSayWhyTheyAreOff)
{
    Cart cart = cartOf({saleLine("tea", 20)});
    cart.table = RestaurantTable{.id = QStringLiteral("t1"), .name = QStringLiteral("T1")};
    storeCart(cart);
    EXPECT_TRUE(test::waitUntil([&] { return footer().sendButton()->isVisible(); }));

    // The table stays on the cart, so the layby id alone is what takes Send away.
    cart.laybyId = QStringLiteral("lb1");
    storeCart(cart);
    ASSERT_TRUE(test::waitUntil([&] { return !footer().sendButton()->isVisible(); }));
    for (const char* name : {"cart-add-discount", "cart-add-cashout", "cart-add-note"})
        EXPECT_FALSE(footer().findChild<QPushButton*>(name)->isEnabled()) << name;
    EXPECT_EQ(footer().findChild<QPushButton*>("cart-add-discount")->toolTip(), "Discount not available");
    EXPECT_EQ(footer().findChild<QPushButton*>("cart-add-cashout")->toolTip(), "Cash-out not available");
}

TEST_F(CartFooterTest, TheActionsMenuOffersWhatFitsTheCart)
{
    // Separators have an empty value and are shown as "-", which means they count in the positions
    // used below. The entries are fetched anew on each call, so the lambda can be polled.
    const auto texts = [this] {
        QStringList shown;
        for (const CartActionsMenu::Entry& entry : screen().actionsMenu()->entries())
            shown.append(entry.value.isEmpty() ? QStringLiteral("-") : entry.text);
        return shown;
    };
    storeCart(cartOf({}));
    footer();
    // The text here has a single "&", unlike the footer's print menu, because these are the
    // entries' own texts and not escaped menu labels.
    EXPECT_EQ(texts(), (QStringList{"Delete cart", "New cart", "-", "Payments", "History", "-", "Print receipt",
                                    "Print docket", "Preview & Email"}));
    // Position 3 is Payments: Delete cart, New cart and a separator come before it.
    EXPECT_FALSE(screen().actionsMenu()->entries()[3].enabled);   // no payments page to open

    // One line and a table are enough to put New cart first in place of Delete cart, and to name
    // the table in the entry for leaving it.
    Cart seated = cartOf({saleLine("tea", 20)});
    seated.table = RestaurantTable{.id = QStringLiteral("t1"), .name = QStringLiteral("T1")};
    storeCart(seated);
    ASSERT_TRUE(test::waitUntil([&] { return texts().first() == "New cart"; }));
    EXPECT_EQ(texts()[1], "Remove from table T1");

    seated.laybyId = QStringLiteral("lb1");
    storeCart(seated);
    // The lock is separate state from the cart, so the layby id and the lock are set one after the
    // other before the unlock entry is expected.
    fixture.container->read(isCartScreenLockedProvider.notifier()).set(true);
    ASSERT_TRUE(test::waitUntil([&] { return texts().first() == "Unlock layby order"; }));
    EXPECT_FALSE(texts().contains("Remove from table T1"));

    // Choosing by value runs the entry's action without opening a menu. The callback receives the
    // current cart's id.
    screen().actionsMenu()->choose(QStringLiteral("history"));
    EXPECT_EQ(history, QStringList{seated.id});
}

// A self-ordering shop, whose ads' codes the till takes.
Site selfOrderingSite()
{
    Site site;
    // The tests with stored data write their items under this id, so the two must agree.
    site.id = QStringLiteral("A");
    Register till = test::openRegister();
    till.docketsWhenPaid = false;
    site.registers = {till};
    site.enabledFeatures.append(SiteFeature::selfOrder);
    return site;
}

class CartFooterCodeTest : public CartFooterTest {
protected:
    // The campaigns override is handed to the base constructor before `campaigns` exists. It
    // captures only `this` and reads the list when the provider runs.
    CartFooterCodeTest()
        : CartFooterTest(false, {currentSiteProvider.overrideWithValue(std::optional<Site>(selfOrderingSite())),
                                 campaignsProvider.overrideWith([this](Ref&) -> QCoro::Task<QList<Campaign>> {
                                     co_return campaigns;
                                 })})
    {
    }
    // Changing the list does nothing by itself; the provider must be invalidated afterwards to
    // read it again.
    QList<Campaign> campaigns;
};

TEST_F(CartFooterCodeTest, TheCodeButtonShowsWhileAnAdOfferIsLiveOrTheSaleHasACode)
{
    storeCart(cartOf({saleLine("tea", 20)}));
    auto* code = footer().findChild<QPushButton*>("cart-add-code");
    EXPECT_FALSE(code->isVisible());

    campaigns = {Campaign{.tag = QStringLiteral("flyer"), .offer = CampaignOffer{.value = 10}}};
    fixture.container->invalidate(campaignsProvider);
    ASSERT_TRUE(test::waitUntil([&] { return code->isVisible(); }));

    // The offer is withdrawn and the button seen to hide first, so that when it shows again the
    // cart's own code must be the reason.
    campaigns = {};
    fixture.container->invalidate(campaignsProvider);
    ASSERT_TRUE(test::waitUntil([&] { return !code->isVisible(); }));
    Cart coded = cartOf({saleLine("tea", 20)});
    coded.offer = CartOffer{.code = QStringLiteral("flyer"), .value = 10};
    storeCart(coded);
    EXPECT_TRUE(test::waitUntil([&] { return code->isVisible(); }));
}

// The same shop with its campaigns and payment settings stored in a table of DynamoDB Local.
class CartFooterStoredOffersTest : public CartFooterTest {
protected:
    // `table` is built after the base class and destroyed before it, so it is read only when the
    // service is first made. The name is copied into the inner lambda, which keeps the service
    // from reaching back into a table that is already gone while the base's container still lives.
    CartFooterStoredOffersTest()
        : CartFooterTest(false,
                         {currentSiteProvider.overrideWithValue(std::optional<Site>(selfOrderingSite())),
                          dynamoServiceProvider.overrideWith([this](Ref&) {
                              const QString name = table.name();
                              return DynamoService(test::localDynamoClient(table.endpoint()), [name] { return name; });
                          })},
                         true)
    {
    }
    void put(QJsonObject item)
    {
        // Added to a by-value copy, so callers give only the sort key and the data.
        item.insert("pk", "SITE#A");
        test::dynamoCall("PutItem", {{"TableName", table.name()}, {"Item", jsonToDdb(item)}});
    }
    test::TestTable table;
};

TEST_F(CartFooterStoredOffersTest, AStoredLiveOfferShowsTheCodeButtonAndStoredSettingsLinkTheDashboard)
{
    // Both items are written before the panel is created, since nothing in this test invalidates
    // the providers that read them.
    put({{"sk", "CAMPAIGN#flyer"}, {"name", "Flyer"}, {"offer", QJsonObject{{"on", true}, {"kind", "pct"}, {"value", 10}}}});
    put({{"sk", "PAYCFG"}, {"acct", "acct_1"}, {"status", "active"}, {"mode", "live"}});
    // The cart is empty and has no code, so only the stored campaign can make the button show.
    storeCart(cartOf({}));
    auto* code = footer().findChild<QPushButton*>("cart-add-code");
    ASSERT_TRUE(test::waitUntil([&] { return code->isVisible(); }));

    Cart cart = cartOf({saleLine("tea", 20)});
    CartPayment intent = CartPayment::make(20, PaymentType::online, fixture.clock);
    intent.transactionId = QStringLiteral("pi_3Abc9");
    cart.payments = {intent};
    storeCart(cart);
    ASSERT_TRUE(test::waitUntil([&] {
        const QList<QWidget*> rows = rowsNamed("cart-payment");
        return rows.size() == 1 && rows[0]->findChild<QToolButton*>("cart-payment-dashboard");
    }));
    // There is no wait between this click and the check below it, so the panel has to reach the
    // opener within the click itself.
    rowsNamed("cart-payment")[0]->findChild<QToolButton*>("cart-payment-dashboard")->click();
    EXPECT_EQ(opener.opened, QList<QUrl>{QUrl("https://dashboard.stripe.com/payments/pi_3Abc9")});
}

class CartFooterPrintingTest : public CartFooterTest {
protected:
    CartFooterPrintingTest() : CartFooterTest(true) {}

    Cart seatedAtT1()
    {
        // Starts from an empty stored cart, then adds the line and the table through the services
        // as the till would. The returned cart is a snapshot that tests compare with the state
        // after sending.
        storeCart(cartOf({}));
        fixture.addLine(QStringLiteral("Fries"), 8);
        test::runTask(fixture.carts().setTable(RestaurantTable{.id = QStringLiteral("t1"), .name = QStringLiteral("T1")}));
        fixture.cartBecomes([](const Cart& c) { return c.table.has_value(); });
        return fixture.cart();
    }
};

TEST_F(CartFooterPrintingTest, SendToAnUnreachablePrinterKeepsTheOrderAndSaysSo)
{
    // A port on which nothing listens makes the connection fail without a real printer.
    docketPrinterAt(QStringLiteral("127.0.0.1:%1").arg(test::closedLoopbackPort()));
    const Cart cart = seatedAtT1();
    ASSERT_TRUE(test::waitUntil([&] { return footer().sendButton()->isVisible(); }));

    footer().sendButton()->click();
    // Checked straight after the click, before any event has run: the sending state must be set at
    // once, not when printing starts.
    EXPECT_TRUE(screen().sending());
    ASSERT_TRUE(printsUntil([&] { return shownAlert() != nullptr; }));
    EXPECT_EQ(shownAlert()->windowTitle(), "The docket did not print");
    QString text;
    // The reason in the middle comes from the failed connection and can differ, so only the start
    // and the end of the text are checked.
    for (QLabel* label : shownAlert()->findChildren<QLabel*>())
        if (label->text().startsWith("Print failed"))
            text = label->text();
    EXPECT_TRUE(text.startsWith("Print failed with: ")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("\n\nThe order is kept. Check the printer and press Send again.")) << text.toStdString();
    EXPECT_FALSE(screen().sending());
    EXPECT_TRUE(footer().sendButton()->isEnabled());
    EXPECT_EQ(fixture.cart().id, cart.id);
    // Nothing is marked as sent after a failure, so the lines are still there for the kitchen on
    // the next press of Send.
    EXPECT_TRUE(fixture.cart().sent.isEmpty());
}

TEST_F(CartFooterPrintingTest, SendToTheKitchenPrintsStartsANewCartAndNamesTheTable)
{
    // Lives for the whole test, so the port stays open while the docket is sent and read.
    test::RecordingTcpListener kitchen;
    docketPrinterAt(QStringLiteral("127.0.0.1:%1").arg(kitchen.port()));
    const Cart cart = seatedAtT1();
    ASSERT_TRUE(test::waitUntil([&] { return footer().sendButton()->isVisible(); }));

    footer().sendButton()->click();
    ASSERT_TRUE(printsUntil([&] { return snackText() == "Sent: table T1"; }));
    // The docket went out before the notice; the listener reads it on a later turn.
    EXPECT_TRUE(test::waitUntil([&] { return kitchen.received().contains("Fries"); }));
    // A new id shows that the sent order was replaced by another cart and not merely emptied.
    const Cart now = fixture.cart();
    EXPECT_NE(now.id, cart.id);
    EXPECT_TRUE(now.items.isEmpty());
    EXPECT_FALSE(screen().sending());
    EXPECT_EQ(shownAlert(), nullptr);
}

TEST_F(CartFooterPrintingTest, PrintDocketFromTheActionsMenuShowsTheFailureOnTheDangerColour)
{
    docketPrinterAt(QStringLiteral("127.0.0.1:%1").arg(test::closedLoopbackPort()));
    seatedAtT1();
    // Called only for its wait, so that the panel is complete before the menu is used.
    footer();
    screen().actionsMenu()->choose(QStringLiteral("docket"));
    // Any notice ends the wait, so if printing succeeded the next check would show its text
    // instead of running out of time.
    ASSERT_TRUE(printsUntil([&] { return !snackText().isEmpty(); }));
    EXPECT_TRUE(snackText().startsWith("Print failed with: ")) << snackText().toStdString();
    EXPECT_EQ(window.findChild<SnackBar*>()->tone(), SnackBar::Tone::danger);
}

// One change to a sale of two lines, $15 and $10, with the rows it should give. Expected amounts
// below are worked from that $25.
struct TotalsCase {
    const char* what;
    std::function<void(Cart&)> change;
    QList<CartTotalRow> rows;   // every row but the tax and total rows
};

class CartTotalsRows : public ::testing::TestWithParam<TotalsCase> {};

TEST_P(CartTotalsRows, ShowWhatTheSaleComesTo)
{
    Cart cart;
    cart.items = {saleLine("a", 15), saleLine("b", 10)};
    GetParam().change(cart);
    // The amount due is taken after the case has changed the cart, so it includes the change.
    QList<CartTotalRow> rows = cartTotalRows(cart, cart.totalDue(), CurrencyFormatter());
    // Stops here if the total or the tax row is missing, as the steps below take one of each away.
    ASSERT_GE(rows.size(), 2);
    EXPECT_EQ(rows.takeLast().kind, CartTotalRow::Kind::total);
    // The tax follows the adjustments; only a cash-out comes between it and the total.
    const auto isTax = [](const CartTotalRow& row) { return row.kind == CartTotalRow::Kind::tax; };
    const auto tax = std::find_if(rows.begin(), rows.end(), isTax);
    ASSERT_NE(tax, rows.end());
    // With nothing after the tax row the range is empty and the check holds, which is the case for
    // a sale without cash-out.
    EXPECT_TRUE(std::all_of(tax + 1, rows.end(),
                            [](const CartTotalRow& row) { return row.kind == CartTotalRow::Kind::cashout; }));
    // With the total and the tax gone, the remaining rows must match the case exactly, order
    // included.
    rows.erase(tax);
    EXPECT_EQ(rows, GetParam().rows);
}

using RowKind = CartTotalRow::Kind;
INSTANTIATE_TEST_SUITE_P(
    Cases, CartTotalsRows,
    ::testing::Values(
        TotalsCase{"plain", [](Cart&) {}, {}},
        TotalsCase{"amount above the cost is capped",
                   [](Cart& c) {
                       // $40 off a $25 sale: the label keeps the amount that was entered, while
                       // the value stops at the cost.
                       c.discount = 40;
                       c.discountType = DiscountType::amount;
                   },
                   {{RowKind::discount, "Discount ($40.00 off)", "-$25.00"}}},
        TotalsCase{"negative discount keeps its own sign",
                   [](Cart& c) {
                       // -10% of 25.00 is -2.50, and the row shows that with a single minus sign.
                       c.discount = -10;
                       c.discountType = DiscountType::percent;
                   },
                   {{RowKind::discount, "Discount -10.0%", "-$2.50"}}},
        TotalsCase{"code short of its minimum spend",
                   [](Cart& c) {
                       // 30 less the 25 on the sale leaves 5 to spend. Nothing is taken off yet,
                       // so the value is empty. The code is stored in small letters and shown in
                       // capitals.
                       c.offer = CartOffer{.code = "summer", .type = DiscountType::percent, .value = 10, .minSpend = 30};
                   },
                   {{RowKind::code, "Code SUMMER: spend $5.00 more for 10% off", ""}}},
        TotalsCase{"code that applies",
                   [](Cart& c) {
                       // The cart carries the code's 2.50 in its discount fields as well. Only the
                       // code row is expected, so the same money must not be listed a second time
                       // as a discount.
                       c.offer = CartOffer{.code = "summer", .type = DiscountType::amount, .value = 2.5};
                       c.discount = 2.5;
                       c.discountType = DiscountType::amount;
                   },
                   {{RowKind::code, "Code SUMMER ($2.50 off)", "-$2.50"}}},
        TotalsCase{"code on none of the sale's items",
                   [](Cart& c) {
                       // Neither line has a category, so a code limited to one finds nothing to
                       // work on and says so.
                       c.offer = CartOffer{.code = "cakes", .value = 10, .cats = {"cakes"}};
                   },
                   {{RowKind::code, "Code CAKES: none of its items are on the sale", ""}}},
        TotalsCase{"rewards, adjustments and cash-out",
                   [](Cart& c) {
                       // The first reward has no label and falls back to the general wording; the
                       // second shows its own.
                       c.loyaltyRewards = {CartLoyaltyReward{.amount = 3, .programId = "p"},
                                           CartLoyaltyReward{.amount = 1, .programId = "q", .label = "Free cookie"}};
                       // 10% of the $15 line is the $1.50 expected below.
                       c.items[0].adjustments = {CartItemAdjustment{.name = "Surcharge", .percent = 10}};
                       // The line's price was worked out before the adjustment was added, so it is
                       // brought up to date here.
                       c.items[0].price = c.items[0].totalPrice();
                       c.cashout = 20;
                   },
                   {{RowKind::reward, "Loyalty reward", "-$3.00"},
                    {RowKind::reward, "Free cookie", "-$1.00"},
                    {RowKind::adjustment, "Surcharge (incl)", "$1.50"},
                    {RowKind::cashout, "Cashout", "$20.00"}}}),
    [](const auto& info) {
        // Test names may not contain blanks or punctuation, so "code that applies" becomes
        // "code_that_applies". The `what` texts must stay different after this change, because
        // GoogleTest refuses duplicate names.
        QString name = QString::fromLatin1(info.param.what);
        name.replace(QRegularExpression("[^A-Za-z0-9]"), "_");
        return name.toStdString();
    });

TEST(CartFooterButtons, PayAndSendFollowTheAmountToTake)
{
    const CurrencyFormatter money;
    EXPECT_EQ(payButtonLabel(12, money), "Pay $12.00");
    EXPECT_EQ(payButtonLabel(0, money), "Pay $0.00");
    // Money owed to the customer changes the wording and drops the sign.
    EXPECT_EQ(payButtonLabel(-3, money), "Refund $3.00");

    Cart cart;
    cart.items = {saleLine("a", 0)};
    EXPECT_TRUE(payButtonEnabled(cart, 0));   // a sale that comes to nothing can still finish
    // It is the presence of a payment that matters, even one of 0: with nothing left to take the
    // button goes off, while an amount to give back, -2, keeps it on.
    cart.payments = {CartPayment{.type = PaymentType::cash, .amount = 0}};
    EXPECT_FALSE(payButtonEnabled(cart, 0));
    EXPECT_TRUE(payButtonEnabled(cart, -2));

    Cart order;
    order.items = {saleLine("a", 5)};
    // The setting has three states, unset, off and on, and one register stands for each. For an
    // order without a table, only "off" offers Send.
    Register dockets{.id = "r1"};
    dockets.docketsWhenPaid = false;
    Register whenPaid{.id = "r2"};
    whenPaid.docketsWhenPaid = true;
    EXPECT_FALSE(offersSend(order, 5, std::nullopt));
    EXPECT_FALSE(offersSend(order, 5, Register{.id = "r3"}));   // unset: not before payment
    EXPECT_FALSE(offersSend(order, 5, whenPaid));
    EXPECT_TRUE(offersSend(order, 5, dockets));
    // With nothing to take there is no Send for this order, although the register allows it.
    EXPECT_FALSE(offersSend(order, 0, dockets));
    // A table is enough on its own, even where dockets wait for payment.
    order.table = RestaurantTable{.id = "t1", .name = "T1"};
    EXPECT_TRUE(offersSend(order, 5, whenPaid));
    // The order still has its table and the register allows sending, so a layby overrules both.
    order.laybyId = QStringLiteral("lb1");
    EXPECT_FALSE(offersSend(order, 5, dockets));
}

// Pictures for a person to look at, in a light and a dark preset.
class CartFooterLooks : public testing::TestWithParam<std::pair<const char*, bool>> {};

TEST_P(CartFooterLooks, DiscountPaymentsAndTheFooter)
{
    // Keeps animations out of the picture, which could otherwise be taken halfway through one.
    ReducedMotion::setOverride(true);
    const auto [preset, dark] = GetParam();
    ThemeController theme;
    // Installed before any widget is made, so the panel is built in the preset under test.
    theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
    Register till = test::openRegister();
    till.docketsWhenPaid = false;
    test::PaymentFixture fixture({till});
    Cart cart = Cart::make(fixture.clock);
    cart.customer = QStringLiteral("Table 4 - Aroha");
    cart.items = {saleLine("Flat white", 5.5, 2), saleLine("Bacon roll", 12), saleLine("Orange juice", 6.5)};
    cart.discount = 10;
    cart.discountType = DiscountType::percent;
    cart.note = QStringLiteral("Birthday - candles with the cake");
    cart.cashout = 20;
    CartPayment cash = CartPayment::make(20, PaymentType::cash, fixture.clock);
    CartPayment card = CartPayment::make(10, PaymentType::card, fixture.clock);
    cart.payments = {cash, card};
    test::runTask(fixture.container->read(currentCartLocalRepositoryProvider).setCart(cart));
    fixture.cartBecomes([&cart](const Cart& c) { return c == cart; });
    // Declared after the fixture, so the window and the panel it owns are destroyed before the
    // container they read from.
    QWidget window;
    window.resize(400, 860);
    auto* screen = new CartListScreen(*fixture.container, {.onItemTap = [](const CartItem&) {},
                                                           .onOpenHistory = [](const QString&) {}},
                                      &window);
    screen->resize(window.size());
    window.show();
    ASSERT_TRUE(test::waitUntil([&] { return screen->footer() && screen->footer()->isVisible(); }));
    // Lets pending layout and paint events run before the picture is taken.
    QApplication::processEvents();
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    // The preset is part of the file name, giving cart_footer_paper and cart_footer_dusk, so the
    // two runs do not overwrite each other.
    brelvo::test::expectScreenshot(window, QStringLiteral("cart_footer_%1").arg(preset));
}

// The preset name also becomes the test name, so a new one must be unique and hold no blanks or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Presets, CartFooterLooks, testing::Values(std::pair{"paper", false}, std::pair{"dusk", true}),
                         [](const auto& info) { return std::string(info.param.first); });

}  // namespace
