/*
 * Runs the payment screen, its dialogs, the payment page and startPayment against PaymentFixture,
 * by clicking the same buttons staff would. The usual path is: store a cart, let screen() build
 * the widget, press keys and a tender, confirm the dialog, then wait for the closed page, the
 * queued change or the print. Much of this happens in coroutines, so results are polled with
 * waitUntil instead of being read straight after a click. Customer dialogs are replaced through
 * customerHooksProvider where a test needs a fixed answer, and some tests send their changes to a
 * local table through a line they can cut.
 */
#include "features/customers/ui/laybys/layby_dialogs.h"
#include "features/customers/ui/vouchers/voucher_redeem_dialog.h"
#include "dynamo_table.h"
#include "local_cloud.h"
#include "payment_fixture.h"
#include "screen_check.h"
#include "tcp_relay.h"
#include "terminal_fixture.h"

#include "base/async/shared_result.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/primary_button.h"
#include "common_widgets/reduced_motion.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/theme_controller.h"
#include "core/clients/cloud_table.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "features/customers/data/laybys_remote_repository.h"
#include "features/customers/data/loyalty_sync_repositories.h"
#include "features/customers/model/loyalty.h"
#include "features/customers/services/vouchers/voucher_payments.h"
#include "features/customers/ui/customer_hooks.h"
#include "features/payments/ui/finalise_payment_dialog.h"
#include "features/payments/ui/open_register_dialog.h"
#include "features/payments/ui/paid_sale_aftercare.h"
#include "features/payments/ui/payment_navigation.h"
#include "features/payments/ui/payment_page.h"
#include "features/payments/ui/payment_screen.h"
#include "features/payments/ui/start_payment.h"
#include "features/pos/services/cart_printer_service/receipt_layout.h"
#include "features/pos/ui/cart_list/cart_footer.h"
#include "features/print/model/capture_printer.h"
#include "features/settings/services/register_providers.h"
#include "utils/dynamo_attributes.h"
#include "utils/logging_providers.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

// Counts the calls that would leave or enter the payment page, so a test can tell that a sale
// finished without having a navigator.
struct NavigationLog {
    int toPay = 0;
    int closed = 0;
};

// The callbacks hold the log by shared_ptr, so it stays alive for as long as the container keeps
// them.
Override recordedNavigation(std::shared_ptr<NavigationLog> log)
{
    return paymentNavigationProvider.overrideWithValue(std::make_shared<PaymentNavigation>(PaymentNavigation{
        .goToPay = [log](const QWidget*) { ++log->toPay; },
        .closePaymentPage = [log](const QWidget*) { ++log->closed; },
    }));
}

// A stored cart the service reads as the current one.
void storeCart(test::PaymentFixture& fixture, Cart cart)
{
    test::runTask(fixture.container->read(currentCartLocalRepositoryProvider).setCart(cart));
    // Writing to the repository is not enough: the screen reads the provider's copy, which follows
    // later. The wait compares ids, so storing a changed cart under the id that is already current
    // returns at once.
    fixture.cartBecomes([&cart](const Cart& c) { return c.id == cart.id; });
}

// Each name is also the line's id, so names within one cart should differ. The cart exists in
// memory alone until storeCart is called.
Cart cartOf(test::PaymentFixture& fixture, std::vector<std::pair<QString, double>> lines)
{
    Cart cart = Cart::make(fixture.clock);
    for (const auto& [name, price] : lines)
        cart.addItem(CartItem{.id = name, .name = name, .basePrice = price, .price = price, .quantity = 1});
    return cart;
}

// Checks visibility because a closed alert can remain a child of the page for a while. Returns
// null when none is showing.
AlertDialog* shownAlert(QWidget& page)
{
    for (AlertDialog* alert : page.findChildren<AlertDialog*>())
        if (alert->isVisible())
            return alert;
    return nullptr;
}

// Holds the screen in a plain page widget over a site with one open register and no terminal. The
// screen is a child of the page, and the page is declared after the fixture, so the widgets are
// destroyed while the container they use still exists.
class PaymentScreenTest : public ::testing::Test {
protected:
    explicit PaymentScreenTest(std::vector<Override> more = {})
        : fixture({test::openRegister()}, std::nullopt, withNavigation(std::move(more)))
    {
        page.resize(1000, 700);
        page.show();
    }
    // Called while the fixture member is being initialised, so it may touch only what is declared
    // before it. That is why navigation stands ahead of fixture; the other way round, an
    // unconstructed pointer would be copied.
    std::vector<Override> withNavigation(std::vector<Override> more)
    {
        more.push_back(recordedNavigation(navigation));
        return more;
    }
    // Builds the screen on the first call, so a test can store its cart beforehand and have the
    // screen open on it. Later calls return the same widget, which the page owns.
    PaymentScreen& screen()
    {
        if (!m_screen) {
            m_screen = new PaymentScreen(*fixture.container, &page);
            m_screen->resize(page.size());
            m_screen->show();
        }
        return *m_screen;
    }
    // Null until a payment dialog has been created. It may find one that is hidden, which is why
    // confirm() also checks visibility.
    FinalisePaymentDialog* dialog() { return page.findChild<FinalisePaymentDialog*>(); }
    void confirm()
    {
        // A failed ASSERT leaves this helper but not the test that called it; the check also keeps
        // the click below from using a null dialog.
        ASSERT_TRUE(test::waitUntil([&] { return dialog() && dialog()->isVisible(); }));
        dialog()->findChild<PrimaryButton*>(FinalisePaymentDialog::confirmButtonName)->click();
    }

    std::shared_ptr<NavigationLog> navigation = std::make_shared<NavigationLog>();
    test::PaymentFixture fixture;
    QWidget page;
    PaymentScreen* m_screen = nullptr;
};

TEST_F(PaymentScreenTest, TheKeypadStartsANewEntryAndARebuildShowsTheAmountDue)
{
    storeCart(fixture, cartOf(fixture, {{"lunch", 12.5}}));
    EXPECT_EQ(screen().titleText(), "Payment");
    EXPECT_EQ(screen().amountText(), "12.50");
    // The first key replaces the 12.50 on show instead of extending it: the result is 0.05, not
    // 125.05.
    screen().keyButton("5")->click();
    EXPECT_EQ(screen().amountText(), "0.05");
    screen().keyButton("0")->click();
    EXPECT_EQ(screen().amountText(), "0.50");
    screen().keyButton("00")->click();
    EXPECT_EQ(screen().amountText(), "50.00");
    screen().keyButton("<")->click();
    EXPECT_EQ(screen().amountText(), "5.00");
    // A changed cart discards what was typed: the 5.00 gives way to the new amount due, 12.50 +
    // 7.50 = 20.00.
    fixture.addLine("cake", 7.5);
    ASSERT_TRUE(test::waitUntil([&] { return screen().amountText() == "20.00"; }));
}

TEST_F(PaymentScreenTest, ARefundShowsItsAmountWithoutTheSign)
{
    Cart cart = cartOf(fixture, {{"returned", 8}});
    // The negative price makes the total -8, which turns the title into "Refund"; the amount is
    // then shown as 8.00 because the title already tells the direction.
    cart.items.front().price = -8;
    storeCart(fixture, cart);
    EXPECT_EQ(screen().titleText(), "Refund");
    EXPECT_EQ(screen().amountText(), "8.00");
}

struct ChangeCase {
    const char* name;
    std::vector<QString> keys;
    const char* refused;   // empty: goes on to the payment dialog
};

class CardChange : public PaymentScreenTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(CardChange, SmallCardDifferencesAreRefused)
{
    const ChangeCase& c = GetParam();
    storeCart(fixture, cartOf(fixture, {{"lunch", 10}}));
    for (const QString& key : c.keys)
        screen().keyButton(key)->click();
    screen().tenderButton("Card")->click();
    // The alert and the dialog exclude each other: an accepted amount must open the dialog with no
    // alert, and a refused one must show the alert with no dialog behind it.
    if (QString(c.refused).isEmpty()) {
        ASSERT_TRUE(test::waitUntil([&] { return dialog() != nullptr; }));
        EXPECT_EQ(shownAlert(page), nullptr);
        return;
    }
    ASSERT_TRUE(test::waitUntil([&] { return shownAlert(page) != nullptr; }));
    EXPECT_EQ(shownAlert(page)->windowTitle(), c.refused);
    EXPECT_EQ(dialog(), nullptr);
}

// The sale is 10.00 and the keys are cents: 1005 is 10.05, so change would be 0.05; 995 is 9.95,
// giving -0.05. Differences of ten cents, 10.10 and 9.90, go through. The names must be valid test
// names, as the lambda uses them unchanged.
INSTANTIATE_TEST_SUITE_P(Amounts, CardChange,
                         ::testing::Values(ChangeCase{"fiveOver", {"1", "0", "0", "5"}, "Cannot give 0.05 change"},
                                           ChangeCase{"fiveUnder", {"9", "9", "5"}, "Cannot give -0.05 change"},
                                           ChangeCase{"tenOver", {"1", "0", "1", "0"}, ""},
                                           ChangeCase{"tenUnder", {"9", "9", "0"}, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PaymentScreenTest, CashThatPaysTheSaleLocksItAndStartsANewCart)
{
    storeCart(fixture, cartOf(fixture, {{"lunch", 10}}));
    // Taken before paying, because the finished sale is replaced by a new cart and the old id
    // could not be read from the fixture afterwards.
    const QString paidId = fixture.cart().id;
    screen().tenderButton("Cash")->click();
    EXPECT_TRUE(screen().isTenderBusy());
    // Sent while the tender is busy. If it were not ignored, a second payment could start; the
    // single drawer entry at the end shows that the cash was taken once.
    screen().tenderButton("Cash")->click();   // ignored while the first runs
    confirm();
    ASSERT_TRUE(test::waitUntil([&] { return navigation->closed == 1; }));
    ASSERT_TRUE(fixture.cartBecomes([&](const Cart& c) { return c.id != paidId; }));
    EXPECT_FALSE(screen().isTenderBusy());
    EXPECT_EQ(fixture.printer.of("drawer").size(), 1u);
}

TEST_F(PaymentScreenTest, ARefundOwedAfterTheScreenOpenedAsksForThePin)
{
    Cart cart = cartOf(fixture, {{"a", 15}, {"b", 10}});
    // Lines of 25 less 15 already paid leave 10.00 due when the screen opens.
    CartPayment paid = CartPayment::make(15, PaymentType::cash, fixture.clock);
    cart.payments.push_back(paid);
    storeCart(fixture, cart);
    EXPECT_EQ(screen().amountText(), "10.00");
    fixture.pin.approve = false;
    // Removing the 15.00 line leaves 10.00 of goods against 15.00 paid, so 5.00 is owed back. The
    // screen opened as a sale, so the refund right has to be checked when the tender is pressed
    // and not just on entry.
    test::runTask(fixture.carts().removeItem(fixture.cart().items.front()));
    ASSERT_TRUE(test::waitUntil([&] { return screen().titleText() == "Refund"; }));
    EXPECT_EQ(screen().amountText(), "5.00");
    screen().tenderButton("Cash")->click();
    ASSERT_TRUE(test::waitUntil([&] { return fixture.pin.asked == 1; }));
    EXPECT_EQ(dialog(), nullptr);
    // A refused PIN must also release the tender, or the buttons would stay blocked.
    ASSERT_TRUE(test::waitUntil([&] { return !screen().isTenderBusy(); }));
}

// Adds nothing to its base; it gives the sales with a customer their own suite name, since TEST_F
// takes the suite from the class.
class AccountSale : public PaymentScreenTest {};

TEST_F(AccountSale, AManualCardThatCompletesTheSaleQueuesItsLoyalty)
{
    Cart cart = cartOf(fixture, {{"lunch", 18}});
    // The customer on the cart is what the loyalty change belongs to; the change is expected in
    // the queue although the card was keyed by hand and no terminal took part.
    cart.account = Customer{.id = "c1", .name = "Ana"};
    storeCart(fixture, cart);
    screen().tenderButton("More")->click();
    screen().tenderButton("Manual")->click();
    confirm();
    ASSERT_TRUE(test::waitUntil([&] { return navigation->closed == 1; }));
    ASSERT_TRUE(test::waitUntil([&] { return fixture.queued("loyalty").size() == 1; }));
}

// Answers the voucher and layby summary dialogs in code, so a sale can run to its end without
// their widgets.
class LaybySale : public PaymentScreenTest {
protected:
    // The hooks capture this while the base class is still being built. They may do so because
    // they touch fixture and summaries when called, not when created; summaries has no value until
    // the base constructor has returned.
    LaybySale()
        : PaymentScreenTest({customerHooksProvider.overrideWith([this](Ref& ref) {
              CustomerHooks customers = CustomerHooks::defaults(ref.container());
              customers.showVoucherRedeemDialog = [this](QWidget*,
                                                         double largest) -> QCoro::Task<std::optional<CartPayment>> {
                  // The voucher covers the largest amount the screen offers, so the sale is
                  // settled in one step.
                  CartPayment voucher = CartPayment::make(largest, PaymentType::giftVoucher, fixture.clock);
                  voucher.desc = QStringLiteral("Voucher: ABCD-123");
                  const PaymentTarget target;
                  // The hook adds the payment to the cart itself and then returns it, so the
                  // caller must not add it a second time.
                  co_await fixture.carts().addPayment(voucher, target);
                  co_return voucher;
              };
              customers.showLaybyPaymentSummaryDialog = [this](QWidget*, Cart) -> QCoro::Task<void> {
                  ++summaries;
                  co_return;
              };
              return customers;
          })})
    {
    }
    int summaries = 0;
};

// The layby read a receipt waits for, still on the wire when the app goes.
class LaybyReadHeld : public PaymentScreenTest {
protected:
    // Replaces the layby read with one that waits on answer. Both members below are initialised
    // after the base constructor, so the hook must not run before that.
    LaybyReadHeld()
        : PaymentScreenTest({customerHooksProvider.overrideWith([this](Ref& ref) {
              CustomerHooks customers = CustomerHooks::defaults(ref.container());
              customers.fetchLayby = [this](QString) -> QCoro::Task<std::optional<Layby>> {
                  // Counted before the wait, which lets the test know that the read is under way
                  // and holding.
                  ++reads;
                  co_await *answer;
                  co_return std::nullopt;
              };
              return customers;
          })})
    {
    }
    std::shared_ptr<SharedResult<bool>> answer = std::make_shared<SharedResult<bool>>();
    int reads = 0;
};

TEST_F(LaybyReadHeld, ItsFailureAnsweredAfterTheAppHasGoneIsNotLoggedThroughIt)
{
    Cart cart = cartOf(fixture, {{"bike", 240}});
    cart.laybyId = QStringLiteral("L1");
    storeCart(fixture, cart);
    QCoro::Task<LaybyForReceipt> reading = fetchLaybyIfNeeded(*fixture.container);
    ASSERT_TRUE(test::waitUntil([&] { return reads == 1; }));
    // The logger is a member of the fixture, not of the container, so its entries can still be
    // counted after the container is gone.
    const qsizetype logged = fixture.logger.logs().size();
    fixture.watching = {};
    // From here the waiting read has no container to go back to. The subscription is dropped first
    // because it belongs to that container.
    fixture.container.reset();
    // Resumes the read with a failure. It must end with an empty layby and without reaching for
    // the container's logger, which the unchanged count of entries confirms.
    answer->setError(std::make_exception_ptr(AppException(QStringLiteral("No connection"))));
    ASSERT_TRUE(test::waitUntil([&] { return reading.isReady(); }));
    EXPECT_FALSE(test::runTask(std::move(reading)).layby);
    EXPECT_EQ(fixture.logger.logs().size(), logged);
}

// What a queued layby change pays: the sum of the payments it carries, each by its id.
double paidIn(const SyncEvent& change)
{
    double sum = 0;
    for (const QJsonValue& payment : change.data.value("payments").toArray()) {
        // An EXPECT, since an ASSERT needs a function returning void. A change without a
        // "payments" array adds up to 0.
        EXPECT_FALSE(payment.toObject().value("id").toString().isEmpty());
        sum += payment.toObject().value("amount").toDouble();
    }
    return sum;
}

TEST_F(LaybySale, AVoucherPayingOffALaybyQueuesItsPayments)
{
    Cart cart = cartOf(fixture, {{"bike", 240}});
    cart.laybyId = QStringLiteral("L1");
    cart.account = Customer{.id = "c1", .name = "Ana"};
    storeCart(fixture, cart);
    screen().tenderButton("More")->click();
    // The cart already belongs to a layby, so creating another is not offered, and it cannot be
    // put on the customer's account either.
    EXPECT_TRUE(screen().tenderButton("Lay-by")->isHidden());
    EXPECT_FALSE(screen().tenderButton("Account")->isEnabled());
    screen().tenderButton("Voucher")->click();
    ASSERT_TRUE(test::waitUntil([&] { return navigation->closed == 1; }));
    // Checked without a wait: the summary has to have been shown by the time the page closes.
    EXPECT_EQ(summaries, 1);
    ASSERT_TRUE(test::waitUntil([&] { return fixture.queued("laybyPayment").size() == 1; }));
    // The voucher hook paid the whole 240, and that amount must travel with the queued change. The
    // same sale also queues its loyalty, as the cart has a customer.
    EXPECT_EQ(paidIn(fixture.queued("laybyPayment").front()), 240);
    EXPECT_EQ(fixture.queued("loyalty").size(), 1);
}

TEST_F(PaymentScreenTest, TheVoucherButtonOpensTheRedeemDialogWithTheBalanceDue)
{
    storeCart(fixture, cartOf(fixture, {{"lunch", 80}}));
    // The button sits behind More, but click() works on an enabled button even when it is hidden.
    screen().tenderButton("Voucher")->click();
    VoucherRedeemDialog* redeem = nullptr;
    // Looks below the window, not just the page, and keeps the dialog in redeem for the steps that
    // follow; the wait ends once it is visible.
    ASSERT_TRUE(test::waitUntil([&] { return (redeem = page.window()->findChild<VoucherRedeemDialog*>()) && redeem->isVisible(); }));
    EXPECT_EQ(shownAlert(page), nullptr) << "not the stand-in";
    // With 80 due a voucher of 50 fills 50.00; 60 is more than the voucher holds.
    redeem->selectVoucher(Voucher{.code = "K7QM-4XP", .originalValue = 50, .id = "20261201000000#VCHR0001", .currentValue = 50});
    EXPECT_EQ(redeem->amountField()->text(), "50.00");
    // The maximum is what the voucher holds, 50, because that is less than the 80 due. Typing 60
    // therefore breaks the voucher's limit and not the order's.
    EXPECT_EQ(redeem->findChild<QLabel*>("voucher-redeem-max")->text(), "Max: $50.00 | Order remaining: $80.00");
    redeem->amountField()->setText("60");
    redeem->redeemButton()->click();
    EXPECT_EQ(redeem->errorText(), "Amount exceeds voucher balance of $50.00");
    redeem->amountField()->setText("");
    redeem->redeemButton()->click();
    EXPECT_EQ(redeem->errorText(), "Please enter a valid amount");
    // The two refused amounts and the cancel must leave the cart without a payment.
    redeem->cancelButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !redeem->isVisible(); }));
    EXPECT_EQ(fixture.cart().totalPaid(), 0);
}

TEST_F(PaymentScreenTest, TheLaybyButtonOpensTheCreateDialogForTheCart)
{
    storeCart(fixture, cartOf(fixture, {{"bike", 1200}, {"bell", 15}}));
    screen().tenderButton("More")->click();
    screen().tenderButton("Lay-by")->click();
    LaybyCreateDialog* create = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (create = page.window()->findChild<LaybyCreateDialog*>()) && create->isVisible(); }));
    EXPECT_EQ(shownAlert(page), nullptr) << "not the stand-in";
    EXPECT_EQ(create->findChild<QLabel*>("layby-create-items-heading")->text(), "Items (2)");
    // The dialog still opens without a customer, but cannot create anything until it has one.
    EXPECT_FALSE(create->createButton()->isEnabled()) << "no customer on the cart";
    create->cancelButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !create->isVisible(); }));
    // Cancelling must not tie the cart to a layby.
    EXPECT_FALSE(fixture.cart().laybyId);
}

// The layby's create dialog answered at once, as when staff filled it in for Ana.
class LaybyJustCreated : public PaymentScreenTest {
protected:
    LaybyJustCreated()
        : PaymentScreenTest({customerHooksProvider.overrideWith([](Ref& ref) {
              CustomerHooks customers = CustomerHooks::defaults(ref.container());
              customers.showLaybyCreateDialog = [](QWidget*, Cart cart) -> QCoro::Task<std::optional<Layby>> {
                  // The order id and total come from the cart that was passed in, so the layby
                  // matches the sale on the screen.
                  co_return Layby{.id = "20261214210000#Lay00001",
                                  .customerId = "c1",
                                  .customerName = "Ana",
                                  .orderId = cart.id,
                                  .totalAmount = cart.totalSale()};
              };
              return customers;
          })})
    {
    }
    SnackBar* shownBar()
    {
        // Searches direct children of the page only, and treats a hidden bar as none, so a
        // withdrawn message reads as null.
        auto* bar = page.findChild<SnackBar*>(QString(), Qt::FindDirectChildrenOnly);
        return bar && bar->isVisible() ? bar : nullptr;
    }
};

// "Take deposit payment now" holds until the deposit is taken, and no longer.
TEST_F(LaybyJustCreated, TheDepositAdviceIsWithdrawnOnceTheDepositIsTaken)
{
    storeCart(fixture, cartOf(fixture, {{"bike", 240}}));
    screen().tenderButton("More")->click();
    screen().tenderButton("Lay-by")->click();
    ASSERT_TRUE(test::waitUntil([&] { return shownBar() != nullptr; }));
    EXPECT_EQ(shownBar()->text(), "Layby created for Ana. Take deposit payment now, or dismiss to pay later.");
    EXPECT_EQ(shownBar()->actionText(), "DISMISS");
    EXPECT_EQ(shownBar()->tone(), SnackBar::Tone::success);

    // 5000 cents is a 50.00 deposit on 240.00, so the sale stays open afterwards and the screen
    // with its bar remains.
    for (const QString& key : {"5", "0", "0", "0"})
        screen().keyButton(key)->click();
    screen().tenderButton("Cash")->click();
    confirm();
    ASSERT_TRUE(test::waitUntil([&] { return fixture.cart().totalPaid() == 50; }));
    // The bar is checked only after the tender has ended, because the payment can be on the cart
    // before the rest of its handling is done.
    ASSERT_TRUE(test::waitUntil([&] { return !screen().isTenderBusy(); }));
    EXPECT_EQ(shownBar(), nullptr) << "the deposit is taken: the advice no longer holds";
}

// The shop's table in DynamoDB Local behind a line the test cuts; made before the screen's
// container, which reaches the table through it.
struct CutLaybyTable {
    // Must come before the relay, which reads the table's endpoint when it is constructed.
    test::TestTable table;
    test::TcpRelay line{table.endpoint().host(), static_cast<quint16>(table.endpoint().port())};
};

// The table is the first base class, so it is built before the screen's container and destroyed
// after it. Swapping the bases would let the override below refer to a relay that does not exist
// yet.
class LaybySaleOverCutTable : protected CutLaybyTable, public PaymentScreenTest {
protected:
    LaybySaleOverCutTable()
        : PaymentScreenTest({dynamoServiceProvider.overrideWith([this](Ref&) {
              const QString name = table.name();
              // The client is given the relay's address instead of the table's own, so cutting the
              // line stops the application's requests. The table name is captured by value and
              // does not depend on the fixture later.
              return DynamoService(test::localDynamoClient(line.urlFor(table.endpoint())), [name] { return name; });
          })})
    {
        // The real sender in place of the fixture's held one.
        ProviderContainer& container = *fixture.container;
        // The container owns the repository, so the shared_ptr is built from an empty owner with a
        // plain pointer: it can be passed where sharing is expected but does not keep the object
        // alive or delete it.
        container.read(syncCoordinatorProvider)
            .registerRepository(LaybyPaymentSyncRepository::entityType,
                                std::shared_ptr<SyncRepository>(std::shared_ptr<void>(),
                                                                &container.read(laybyPaymentSyncRepositoryProvider)));
    }
    Layby storedLayby(const QString& id)
    {
        // Reads through the application's own hook and so over the relay: the line must be up and
        // the layby stored, since the result is dereferenced.
        const CustomerHooks customers = fixture.container->read(customerHooksProvider);
        return *test::runTask(customers.fetchLayby(id));
    }
};

TEST_F(LaybySaleOverCutTable, ADepositTakenOfflineReachesTheLaybyOnceTheTableIsBack)
{
    Cart cart = cartOf(fixture, {{"bike", 240}});
    // Made the morning before the sale's clock: a payment older than its layby is not its own.
    const Layby layby{.id = "20260301060000#Lay00001", .customerId = "c1", .customerName = "Ana",
                      .orderId = cart.id, .totalAmount = 240, .createdAt = "2026-03-01T06:00:00.000Z"};
    // Puts the layby in the table before the line is cut, so the later send has a record to
    // update.
    test::dynamoCall("PutItem", {{"TableName", table.name()},
                                 {"Item", jsonToDdb(LaybysRemoteRepository::laybyItem(layby, "A", layby.createdAt))}});
    cart.laybyId = layby.id;
    storeCart(fixture, cart);
    line.cut();
    // 1, 0, 0 reach 1.00 and "00" moves that to 100.00, a part payment on 240.00.
    for (const QString& key : {"1", "0", "0", "00"})
        screen().keyButton(key)->click();
    screen().tenderButton("Cash")->click();
    confirm();
    ASSERT_TRUE(test::waitUntil([&] { return fixture.queued("laybyPayment").size() == 1; }));
    EXPECT_EQ(paidIn(fixture.queued("laybyPayment").front()), 100);
    SyncCoordinator& queue = fixture.container->read(syncCoordinatorProvider);
    // Draining with the line cut must fail without losing the change: one is still pending
    // afterwards, neither dropped nor doubled.
    test::runTask(queue.drain(true));
    EXPECT_EQ(fixture.queued("laybyPayment").size(), 1);

    line.restore();
    test::runTask(queue.drain(true));
    EXPECT_TRUE(fixture.queued("laybyPayment").isEmpty());
    // Read back from the table after the second drain: 240 less the 100 paid leaves 140, so the
    // deposit was applied once in spite of the failed attempt.
    const Layby paid = storedLayby(layby.id);
    EXPECT_EQ(paid.amountPaid, 100);
    EXPECT_EQ(paid.amountRemaining(), 140);
}

// The same arrangement as for laybys, with the loyalty sender taking the place of the held one.
// The table again has to be the first base class.
class LoyaltySaleOverCutTable : protected CutLaybyTable, public PaymentScreenTest {
protected:
    LoyaltySaleOverCutTable()
        : PaymentScreenTest({dynamoServiceProvider.overrideWith([this](Ref&) {
              const QString name = table.name();
              return DynamoService(test::localDynamoClient(line.urlFor(table.endpoint())), [name] { return name; });
          })})
    {
        ProviderContainer& container = *fixture.container;
        container.read(syncCoordinatorProvider)
            .registerRepository(LoyaltySyncRepository::entityType,
                                std::shared_ptr<SyncRepository>(std::shared_ptr<void>(),
                                                                &container.read(loyaltySyncRepositoryProvider)));
    }
    // Takes the record by value, so the keys are added to a copy. The site id becomes the
    // partition key, which must match the site the fixture signs in to.
    void put(const QString& sk, QJsonObject record)
    {
        record.insert("pk", "SITE#" + fixture.site.id);
        record.insert("sk", sk);
        test::dynamoCall("PutItem", {{"TableName", table.name()}, {"Item", jsonToDdb(record)}});
    }
    int stamps(const QString& sk)
    {
        // The item must exist, as it is dereferenced; an item without "stamps" counts as 0.
        return ddbToJson(*table.item("SITE#" + fixture.site.id, sk)).value("stamps").toInt();
    }
};

TEST_F(LoyaltySaleOverCutTable, AnAccountSaleTakenOfflineEarnsItsStampsOnceTheTableIsBack)
{
    // One stamp is earned per 10 spent and a reward needs 10 stamps, so this sale collects stamps
    // without reaching a reward.
    const LoyaltyProgram program{.id = "20260101000000#spend001", .name = "Spend & save", .per = 10, .threshold = 10,
                                 .rewardValue = 10};
    put("LOYALTY_PROGRAM#" + program.id, program.toMap());
    Cart cart = cartOf(fixture, {{"lunch", 24}, {"cake", 6}});
    cart.account = Customer{.id = "c1", .name = "Ana"};
    storeCart(fixture, cart);
    line.cut();
    screen().tenderButton("Cash")->click();
    confirm();
    ASSERT_TRUE(test::waitUntil([&] { return fixture.queued("loyalty").size() == 1; }));
    SyncCoordinator& queue = fixture.container->read(syncCoordinatorProvider);
    test::runTask(queue.drain(true));
    EXPECT_EQ(fixture.queued("loyalty").size(), 1);
    // Asks the table directly and not over the relay, so the answer is available while the line is
    // cut: no stamp record has been written yet.
    EXPECT_FALSE(table.item("SITE#" + fixture.site.id, "LOYALTY#c1#" + program.id).has_value());

    line.restore();
    test::runTask(queue.drain(true));
    EXPECT_TRUE(fixture.queued("loyalty").isEmpty());
    // 24 + 6 = 30 spent, at one stamp per 10, gives 3. A change applied twice would show 6.
    EXPECT_EQ(stamps("LOYALTY#c1#" + program.id), 3);
    // Queuing is allowed to fail with no more than a log entry, so the log is searched as well.
    for (const DebugLogEntry& entry : fixture.container->read(debugLoggerProvider).logs())
        EXPECT_FALSE(entry.message.startsWith("Bookkeeping could not be queued")) << entry.message.toStdString();
}

// The receipts the payment screen prints by itself once paid, read as the receipt lays them out:
// the register prints when paid; the layby record and the voucher dialog are the customers'.
class PaperOfASale : public PaymentScreenTest {
protected:
    // Adds a register that prints by itself to the usual navigation, and answers the layby and
    // voucher hooks with fixed values. The hooks use the fixture when they are called, after
    // construction.
    PaperOfASale()
        : PaymentScreenTest(
            {test::receiptsPrintWhenPaid(), customerHooksProvider.overrideWith([this](Ref& ref) {
                 CustomerHooks customers = CustomerHooks::defaults(ref.container());
                 customers.fetchLayby = [](QString id) -> QCoro::Task<std::optional<Layby>> {
                     // As the cloud holds it until the payment is sent: nothing paid yet.
                     co_return Layby{.id = id, .customerName = "Ana", .totalAmount = 22, .amountPaid = 0};
                 };
                 customers.showLaybyPaymentSummaryDialog = [](QWidget*, Cart) -> QCoro::Task<void> { co_return; };
                 customers.showVoucherRedeemDialog = [this](QWidget*,
                                                            double largest) -> QCoro::Task<std::optional<CartPayment>> {
                     CartPayment voucher = CartPayment::make(largest, PaymentType::giftVoucher, fixture.clock);
                     // The payment's text states the 15 left on the voucher, and the receipt is
                     // expected to print it from there.
                     voucher.desc = voucherPaymentText("ABCD-123", 15);
                     co_await fixture.carts().addPayment(voucher, PaymentTarget{});
                     co_return voucher;
                 };
                 return customers;
             })})
    {
    }
    std::vector<test::RecordingCartPrinter::Print> receipts() const { return fixture.printer.of("receipt"); }
    // A $22 layby order with what was paid on it before.
    Cart laybyCart(QList<CartPayment> paid)
    {
        // The total of 22 agrees with the layby the fetch hook returns, so the balances printed
        // from the two can be compared.
        Cart layby = cartOf(fixture, {{"eggs", 22}});
        layby.laybyId = QStringLiteral("20261214210000#Lay00001");
        layby.payments = std::move(paid);
        return layby;
    }
    // Types the amount (in cents, as the keypad takes it) and pays it in cash.
    void payCash(const QString& cents)
    {
        // One press per character: "500" enters 5.00 and "1700" enters 17.00.
        for (QChar key : cents)
            screen().keyButton(key)->click();
        screen().tenderButton("Cash")->click();
        confirm();
        // Waits for the tender to end, because a press during a running one is ignored and a
        // second payCash would be lost. A failed ASSERT leaves only this helper, so callers wrap
        // it in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(test::waitUntil([&] { return !screen().isTenderBusy(); }));
    }
    // The receipt's rows as "left|right" and its texts, as the printed layout writes them.
    static QStringList paperOf(const test::RecordingCartPrinter::Print& print)
    {
        CapturePrinter paper(PrintPaper::mm80);
        writeReceipt(paper, *print.cart,
                     ReceiptPage{.items = print.cart->items,
                                 .layby = print.layby,
                                 .laybyTransaction = print.laybyTransaction});
        QStringList lines;
        // Rows have their columns joined with "|" and text commands are taken as they are; other
        // commands, such as those without text, are left out. A check on a row therefore needs the
        // exact label, bar and amount.
        for (const PrintCommand& command : paper.commands()) {
            if (const auto* row = std::get_if<RowCommand>(&command)) {
                QStringList cells;
                for (const PrintColumn& column : row->columns)
                    cells.append(column.text);
                lines.append(cells.join('|'));
            } else if (const auto* text = std::get_if<TextCommand>(&command)) {
                lines.append(text->text);
            }
        }
        return lines;
    }
};

TEST_F(PaperOfASale, ASalePaidInPartsPrintsOneReceiptOnceSettledWithTheCashHandedOver)
{
    storeCart(fixture, cartOf(fixture, {{"eggs", 22}, {"flat white", 10}}));
    ASSERT_NO_FATAL_FAILURE(payCash("500"));
    // Part one must be on the screen's copy of the cart before the next amount is typed, since a
    // changed cart resets the entry.
    ASSERT_TRUE(fixture.cartBecomes([](const Cart& c) { return c.payments.size() == 1; }));
    EXPECT_TRUE(receipts().empty()) << "the sale still owes 27.00";
    ASSERT_NO_FATAL_FAILURE(payCash("5000"));
    ASSERT_TRUE(test::waitUntil([&] { return navigation->closed == 1; }));
    ASSERT_EQ(receipts().size(), 1u);
    ASSERT_EQ(receipts().front().cart->payments.size(), 2);
    const QStringList paper = paperOf(receipts().front());
    // 22 + 10 = 32, and 5 paid leaves 27. The second payment is recorded as the 27.00 it settles,
    // not the 50.00 handed over; the difference, 23.00, is printed as change. The first part was
    // exact and so has no tendered row.
    EXPECT_EQ(paper.filter("CASH Payment"), (QStringList{"CASH Payment|5.00", "CASH Payment|27.00"}));
    EXPECT_EQ(paper.filter("Cash tendered"), QStringList{"Cash tendered|50.00"}) << "the $5 was handed over exactly";
    EXPECT_EQ(paper.filter("Change"), QStringList{"Change|23.00"});
    EXPECT_TRUE(paper.contains("(tax included)|4.17"));
}

TEST_F(PaperOfASale, ALaybyDepositPrintsTheLaybyAsTheDepositLeftIt)
{
    storeCart(fixture, laybyCart({}));
    ASSERT_NO_FATAL_FAILURE(payCash("500"));
    ASSERT_TRUE(test::waitUntil([&] { return receipts().size() == 1; }));
    ASSERT_TRUE(receipts().front().laybyTransaction.has_value());
    // A payment that leaves something owing is a deposit; one that leaves nothing is expected to
    // be of type complete.
    EXPECT_EQ(receipts().front().laybyTransaction->type, LaybyEventType::deposit);
    const QStringList paper = paperOf(receipts().front());
    EXPECT_TRUE(paper.contains("LAYBY PAYMENT"));
    EXPECT_TRUE(paper.contains("THIS PAYMENT:|$5.00"));
    EXPECT_TRUE(paper.contains("PAID TO DATE:|$5.00"));
    // The fetched layby still says 0 paid, so the receipt must add the payment just taken: 22 - 5
    // = 17. Printing the fetched record unchanged would show 22.00 due.
    EXPECT_TRUE(paper.contains("BALANCE DUE:|$17.00")) << paper.join('\n').toStdString();
    EXPECT_TRUE(paper.contains("Balance remaining|17.00"));
}

TEST_F(PaperOfASale, TheLaybysLastPaymentPrintsItPaidInFull)
{
    // A later visit: the order with its deposit, the $17 left paid.
    storeCart(fixture, laybyCart({CartPayment::make(5, PaymentType::cash, fixture.clock)}));
    ASSERT_NO_FATAL_FAILURE(payCash("1700"));
    ASSERT_TRUE(test::waitUntil([&] { return receipts().size() == 1; }));
    EXPECT_EQ(receipts().front().laybyTransaction->type, LaybyEventType::complete);
    const QStringList paper = paperOf(receipts().front());
    EXPECT_TRUE(paper.contains("LAYBY COMPLETE"));
    EXPECT_TRUE(paper.contains("THIS PAYMENT:|$17.00"));
    EXPECT_TRUE(paper.contains("PAID TO DATE:|$22.00"));
    EXPECT_TRUE(paper.contains("BALANCE DUE:|$0.00")) << paper.join('\n').toStdString();
    EXPECT_TRUE(paper.contains("LAYBY FULLY PAID - THANK YOU!"));
}

TEST_F(PaperOfASale, AVoucherPaymentPrintsItsReceiptWithWhatTheVoucherStillHolds)
{
    storeCart(fixture, cartOf(fixture, {{"lunch", 20}}));
    screen().tenderButton("More")->click();
    screen().tenderButton("Voucher")->click();
    ASSERT_TRUE(test::waitUntil([&] { return receipts().size() == 1; }));
    const QStringList paper = paperOf(receipts().front());
    // The sale is 20.00 and the hook pays the whole of it, so one voucher payment triggers the
    // receipt without a payment dialog to confirm.
    EXPECT_TRUE(paper.contains("Voucher Payment|20.00"));
    EXPECT_TRUE(paper.contains("  Voucher: ABCD-123, balance left $15.00")) << paper.join('\n').toStdString();
}

TEST_F(PaymentScreenTest, CashOverAShareAsksWhetherItIsChange)
{
    storeCart(fixture, cartOf(fixture, {{"a", 10}, {"b", 20}}));
    // 30.00 between three people makes each share 10.00, so the 20.00 typed below is 10.00 over
    // one share while others still have to pay.
    startSplitByPeople(*fixture.container, fixture.cart(), 3);
    ASSERT_TRUE(test::waitUntil([&] { return screen().amountText() == "10.00"; }));
    for (const QString& key : {"2", "0", "0", "0"})
        screen().keyButton(key)->click();
    screen().tenderButton("Cash")->click();
    QDialog* question = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        // The question is recognised by the end of its title, because the amounts in front of it
        // vary and other dialogs may be children of the page.
        for (QDialog* shown : page.findChildren<QDialog*>())
            if (shown->isVisible() && shown->windowTitle().endsWith(" share"))
                question = shown;
        return question != nullptr;
    }));
    EXPECT_EQ(question->windowTitle(), "$20.00 cash on a $10.00 share");
    // Nothing is taken until the question is answered, so the payment dialog must not be open yet.
    EXPECT_EQ(dialog(), nullptr);
}

TEST(PaymentSplit, ItemSplitsAreRefusedWithTheirReason)
{
    Cart discounted;
    // Two items, so that the discount is the reason given and not the single-item rule.
    discounted.items = {CartItem{.id = "a"}, CartItem{.id = "b"}};
    discounted.discount = 5;
    discounted.discountType = DiscountType::amount;
    EXPECT_EQ(PaymentScreen::itemSplitBlocker(discounted),
              "A $ discount on the whole order cannot be split across items. Remove it, or use a % discount instead.");
    Cart single;
    single.items = {CartItem{.id = "a"}};
    EXPECT_EQ(PaymentScreen::itemSplitBlocker(single), "There is only one item in the cart.");
    Cart rewarded = discounted;
    // The copy brings the discount along; clearing it leaves the reward as the one remaining
    // obstacle. Once the reward goes too, the same two items can be split.
    rewarded.discount.reset();
    rewarded.loyaltyRewards = {CartLoyaltyReward{.amount = 2, .programId = "p"}};
    EXPECT_EQ(PaymentScreen::itemSplitBlocker(rewarded), "An order with a loyalty reward applied cannot be split across items.");
    rewarded.loyaltyRewards.clear();
    EXPECT_EQ(PaymentScreen::itemSplitBlocker(rewarded), std::nullopt);
}

// Starting a payment.
struct StartCase {
    const char* name;
    std::vector<Register> registers;
    const char* alert;
};

// Switched off in both cases; the open argument decides only whether its state is still OPEN or
// becomes CLOSED.
Register offRegister(const QString& id, bool open)
{
    Register till = test::openRegister(id);
    till.switchedOff = true;
    if (!open)
        till.state = RegisterState{.name = "CLOSED"};
    return till;
}

TEST(StartPayment, RegistersThatMaySellAreThoseOnOrStillOpen)
{
    Site site;
    // Register b is switched off but was left open, so it may go on selling until it is closed; a
    // is off and closed and drops out. The rest keep the site's order.
    site.registers = {offRegister("a", false), offRegister("b", true), test::openRegister("c")};
    QStringList ids;
    for (const Register& till : registersToSellOn(site))
        ids << till.id;
    EXPECT_EQ(ids, QStringList({"b", "c"}));
}

TEST(StartPayment, WithoutARegisterThatMaySellItSaysWhy)
{
    for (const auto& [registers, text] :
         std::vector<std::pair<std::vector<Register>, QString>>{
             {{offRegister("a", false)}, "Every register is switched off. Switch one on in Sales setup."},
             {{}, "This site has no registers configured. Please contact support."}}) {
        auto navigation = std::make_shared<NavigationLog>();
        test::PaymentFixture fixture(registers, std::nullopt, {recordedNavigation(navigation)});
        QWidget page;
        page.show();
        // The task is kept because it waits for the alert to be answered. It is finished further
        // down, after the button is pressed; running it to the end here would block with nobody to
        // press it.
        auto task = startPayment(&page, *fixture.container, 10);
        AlertDialog* alert = nullptr;
        ASSERT_TRUE(test::waitUntil([&] { return (alert = shownAlert(page)) != nullptr; }));
        EXPECT_EQ(alert->windowTitle(), "No registers");
        EXPECT_NE(alert->findChildren<QLabel*>().size(), 0);
        bool said = false;
        // The alert has several labels, so the text is looked for in all of them instead of in a
        // fixed position.
        for (QLabel* label : alert->findChildren<QLabel*>())
            said |= label->text() == text;
        EXPECT_TRUE(said) << text.toStdString();
        alert->defaultButton()->click();
        test::runTask(std::move(task));
        EXPECT_EQ(navigation->toPay, 0);
    }
}

TEST(StartPayment, AClosedRegisterIsOpenedInTheBackgroundAndAFailedWriteIsTold)
{
    auto navigation = std::make_shared<NavigationLog>();
    Register closed = test::openRegister("r1");
    closed.state = RegisterState{.name = "CLOSED"};
    // The float is offered as the starting amount, so the dialog's field opens with 150.00.
    closed.openingFloat = 150;
    test::PaymentFixture fixture({closed}, std::nullopt, {recordedNavigation(navigation)});
    QWidget page;
    page.resize(800, 600);
    page.show();
    auto task = startPayment(&page, *fixture.container, 10);
    OpenRegisterDialog* opening = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (opening = page.findChild<OpenRegisterDialog*>()) != nullptr; }));
    EXPECT_EQ(opening->amountField()->text(), "150.00");
    opening->openButton()->click();
    test::runTask(std::move(task));
    // Read as soon as the task ends: the sale goes on to payment although the write that opens the
    // register has not succeeded. The failure arrives later as a snack bar.
    EXPECT_EQ(navigation->toPay, 1);
    // Nobody is signed in here, so the site write fails.
    ASSERT_TRUE(test::waitUntil([&] {
        for (SnackBar* bar : page.findChildren<SnackBar*>())
            if (bar->text() == "No user is signed in")
                return true;
        return false;
    }));
}

TEST(StartPayment, ARefundNeedsTheRefundRight)
{
    auto navigation = std::make_shared<NavigationLog>();
    test::PaymentFixture fixture({test::openRegister()}, std::nullopt, {recordedNavigation(navigation)});
    QWidget page;
    page.show();
    // Zero is not a refund and passes without a PIN; one cent below zero asks for it. The count of
    // 1 at the end comes from this first call, as the refused refund must not navigate.
    test::runTask(startPayment(&page, *fixture.container, 0));
    EXPECT_EQ(fixture.pin.asked, 0);
    fixture.pin.approve = false;
    test::runTask(startPayment(&page, *fixture.container, -0.01));
    EXPECT_EQ(fixture.pin.asked, 1);
    EXPECT_EQ(navigation->toPay, 1);
}

TEST(PaymentPageSidePanel, HistoryThenALineKeepsTheOrder)
{
    test::PaymentFixture fixture;
    PaymentPage page(*fixture.container, nullptr);
    page.resize(1000, 700);
    page.show();
    EXPECT_EQ(page.route(), SidePanelRoute::cart);
    EXPECT_EQ(page.sidePanel()->currentIndex(), 0);   // the cart, not the empty line page
    page.handleOpenHistory("o1");
    EXPECT_EQ(page.route(), SidePanelRoute::history);
    // Tapping a line while the history is open moves the panel on to the line but keeps the
    // history's cart id, so the way back is not lost.
    page.handleLineTapped(CartItem{.id = "l1", .name = "Tea"});
    EXPECT_EQ(page.route(), SidePanelRoute::item);
    EXPECT_EQ(page.historyCartId(), "o1");
    EXPECT_EQ(page.selectedItem()->id, "l1");
    EXPECT_EQ(page.sidePanel()->currentIndex(), 1);
    page.changeSidePanel(SidePanelRoute::cart);
    EXPECT_EQ(page.sidePanel()->currentIndex(), 0);
}

}  // namespace

namespace {

// The payment page shown over a stored cart of three lines, $24.00.
struct ThreeLinePayment {
    // The cart is stored before the page is built, so the page opens with its amount due. The page
    // is declared last and so is destroyed before the container it uses.
    ThreeLinePayment()
    {
        storeCart(fixture, cart);
        page = std::make_unique<PaymentPage>(*fixture.container, nullptr);
        page->resize(1100, 720);
        page->show();
    }
    PaymentScreen& screen() const { return *page->paymentScreen(); }

    test::PaymentFixture fixture;
    Cart cart = cartOf(fixture, {{"Flat white", 5.5}, {"Bacon roll", 12}, {"Orange juice", 6.5}});
    std::unique_ptr<PaymentPage> page;
};

// A picture for a person to look at, not a pass or fail.
TEST(PaymentScreenLooks, OnThePaperPreset)
{
    // Set before any widget is made, so that motion does not leave the picture caught halfway. The
    // theme is installed ahead of the page for the same reason: it is built in its final colours.
    ReducedMotion::setOverride(true);
    ThemeController theme;
    theme.install(buildPosTheme(presetFor("paper", false).tokens()));
    ThreeLinePayment shown;
    shown.screen().tenderButton("More")->click();
    // Lets the rows opened by More take their place before the picture is taken and the positions
    // are measured.
    QApplication::processEvents();
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    brelvo::test::expectScreenshot(*shown.page, QStringLiteral("payment_screen"));

    // The rows More opens stand in the first row's columns.
    const auto box = [&](const char* label) {
        QAbstractButton* button = shown.screen().tenderButton(QString::fromLatin1(label));
        // Positions are mapped to the page because the rows may have different parents, whose own
        // coordinates could not be compared.
        return QRect(button->mapTo(shown.page.get(), QPoint(0, 0)), button->size());
    };
    const char* columns[][3] = {{"Card", "Cash", "More"},
                                {"Account", "Manual", "Voucher"},
                                {"Lay-by", nullptr, nullptr}};
    // Each label is compared with the top button of its column, so row 0 is skipped. An empty
    // place is a null pointer and is passed over.
    for (int column = 0; column < 3; ++column)
        for (int row = 1; row < 3; ++row)
            if (const char* label = columns[row][column]) {
                EXPECT_EQ(box(label).left(), box(columns[0][column]).left()) << label;
                EXPECT_EQ(box(label).width(), box(columns[0][column]).width()) << label;
            }
}

TEST(PaymentPageCart, TheCartBesideThePaymentIsShownButNotPaidOrAddedTo)
{
    ThreeLinePayment shown;
    QWidget* panel = shown.page->sidePanel()->currentWidget();
    ASSERT_TRUE(test::waitUntil([&] { return panel->findChild<CartFooter*>() && panel->findChild<CartFooter*>()->isVisible(); }));
    const auto* footer = panel->findChild<CartFooter*>();
    // isVisibleTo(panel) tells whether the button itself is hidden inside the panel, whatever the
    // state of the window around it.
    EXPECT_FALSE(footer->payButton()->isVisibleTo(panel));
    EXPECT_FALSE(footer->sendButton()->isVisibleTo(panel));
    EXPECT_FALSE(panel->findChild<QWidget*>("cart-add-buttons")->isVisibleTo(panel));
    EXPECT_TRUE(shown.screen().tenderButton("Cash")->isVisible());
}

TEST(PaymentSplitStrip, TheCounterStepsThePeopleInPlaceDownToTheLastToPay)
{
    ThreeLinePayment shown;
    startSplitByPeople(*shown.fixture.container, shown.cart, 3);
    QWidget& strip = *shown.screen().splitStrip();
    ASSERT_TRUE(test::waitUntil([&] { return strip.isVisible(); }));
    // Looked up once and used through every step below, which works because the strip updates
    // these widgets in place instead of rebuilding them.
    auto* count = strip.findChild<QLabel*>("split-count");
    auto* more = strip.findChild<QToolButton*>("split-more");
    auto* fewer = strip.findChild<QToolButton*>("split-fewer");
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(count->text(), "3 still to pay");

    more->click();
    ASSERT_TRUE(test::waitUntil([&] { return count->text() == "4 still to pay"; }));
    EXPECT_EQ(strip.findChild<QToolButton*>("split-more"), more);   // the same button, updated
    // From four people, three presses leave one. The strip then says "Last to pay" instead of a
    // number, and the button is disabled so the count cannot reach zero.
    for (int i = 0; i < 3; ++i)
        fewer->click();
    ASSERT_TRUE(test::waitUntil([&] { return count->text() == "Last to pay"; }));
    EXPECT_FALSE(fewer->isEnabled());
    EXPECT_TRUE(strip.findChild<QPushButton*>("split-people")->isChecked());
    EXPECT_FALSE(strip.findChild<QPushButton*>("split-items")->isChecked());
}

// Pictures for a person to look at: the bill split between three people, then by items, in a
// light and a dark preset.
class PaymentSplitLooks : public testing::TestWithParam<std::pair<const char*, bool>> {};

TEST_P(PaymentSplitLooks, ByPeopleAndByItems)
{
    ReducedMotion::setOverride(true);
    const auto [preset, dark] = GetParam();
    ThemeController theme;
    theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
    ThreeLinePayment shown;
    startSplitByPeople(*shown.fixture.container, shown.cart, 3);
    ASSERT_TRUE(test::waitUntil([&] { return shown.screen().splitStrip()->isVisible(); }));
    QApplication::processEvents();
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    brelvo::test::expectScreenshot(*shown.page, QStringLiteral("payment_split_people_%1").arg(preset));
    // Switches the same sale from people to items, so the second picture also shows that the
    // earlier split leaves nothing behind.
    startSplitByItems(*shown.fixture.container, shown.cart.id);
    // The strip is already visible from the first split, so visibility would prove nothing; the
    // wait is for the instruction that belongs to the item split.
    ASSERT_TRUE(test::waitUntil([&] {
        for (const QLabel* label : shown.screen().splitStrip()->findChildren<QLabel*>())
            if (label->isVisible() && label->text().startsWith("Tick the items"))
                return true;
        return false;
    }));
    QApplication::processEvents();
    brelvo::test::expectScreenshot(*shown.page, QStringLiteral("payment_split_items_%1").arg(preset));
}

INSTANTIATE_TEST_SUITE_P(Presets, PaymentSplitLooks, testing::Values(std::pair{"paper", false}, std::pair{"dusk", true}),
                         [](const auto& info) { return std::string(info.param.first); });

}  // namespace
