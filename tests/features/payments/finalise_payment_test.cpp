/*
 * Drives the payment and retry dialogs through whole payments against the fixture's fakes, and
 * checks what reaches the cart, the pending payment store, the audit events, the vouchers and the
 * printer. A dialog is awaited in a coroutine that is started detached, so a test gets control
 * back at once, presses the dialog's buttons itself and reads a shared flag to learn when it has
 * ended. A card payment is followed from its pending record to a card payment in the cart, to a
 * decline, or to an undecided outcome that blocks the next card tender until the retry dialog
 * settles it. Waits on the terminal or the printers go through test::settle, which is handed the
 * fixture's clock, and the other waits use test::waitUntil. The last fixture swaps in the network
 * printing service and reads its prints from a TCP listener.
 */
#include "payment_fixture.h"
#include "screen_check.h"
#include "terminal_fixture.h"
#include "fake_card_clouds.h"
#include "fake_windcave.h"
#include "tcp_listener.h"
#include "test_tls.h"

#include "base/async/start_detached.h"
#include "common_widgets/app_messenger.h"
#include "common_widgets/primary_button.h"
#include "common_widgets/reduced_motion.h"
#include "common_widgets/theme_controller.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "features/customers/ui/customers/customer_search_field.h"
#include "features/payments/ui/card_processing_panel.h"
#include "features/payments/ui/finalise_payment_dialog.h"
#include "features/payments/ui/retry_payment_dialog.h"
#include "features/pos/services/cart_printer_service/network_cart_printer_service.h"
#include "features/products/model/product_type.h"

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

// A dialog run that the test drives while the clock moves.
struct DialogRun {
    // Shared, because the coroutine keeps its own copy of the run: both copies must see the same
    // flag, and it stays valid if a test drops its copy, as several do.
    std::shared_ptr<bool> done = std::make_shared<bool>(false);
    // Empty both while the dialog is open and after it closes without an answer, so it means
    // something only once done is true.
    std::shared_ptr<std::optional<CartPayment>> recorded = std::make_shared<std::optional<CartPayment>>();
};

// Returns while the dialog is still to be answered. The container is captured by reference and the
// page by pointer, so both must outlive the coroutine; the request and the run are copied.
DialogRun openDialog(ProviderContainer& container, QWidget* page, PaymentType tender, double amount,
                     bool manual = false)
{
    DialogRun run;
    FinaliseRequest request{.info = PaymentInfo::fromPos(tender, amount, amount, 0, std::nullopt, amount),
                            .tender = tender,
                            .startWithManual = manual};
    // A coroutine lambda's captures live in the lambda object and not in the coroutine's frame, so
    // this form depends on the callable being kept alive until the coroutine ends.
    startDetached([&container, page, request, run]() -> QCoro::Task<void> {
        // The answer is stored before the flag is set, so a test that has seen done can read
        // recorded straight away.
        std::optional<CartPayment> recorded = co_await finalisePaymentDialog(container, page, request);
        *run.recorded = std::move(recorded);
        *run.done = true;
    });
    return run;
}

// The terminal scenario is the same for each test here; the sale makes the difference. A sale of
// 20 succeeds, 0.75 is declined and 0.77 stays undecided, so changing an amount can change the
// outcome under test.
class CardPayment : public ::testing::Test {
protected:
    explicit CardPayment(const QString& scenario = QStringLiteral("success_fast"))
        : fixture({test::openRegister()}, test::practiceTerminal(scenario), {test::receiptsPrintWhenPaid()})
    {
        page.resize(1000, 700);
        // Qt reports a child as visible only when its ancestors are shown too, so the isVisible()
        // checks in the tests depend on this.
        page.show();
    }
    // Looked up afresh on each call, and null before the dialog exists and after it is destroyed,
    // so a wait has to test it before going further.
    FinalisePaymentDialog* dialog() { return page.findChild<FinalisePaymentDialog*>(); }
    // Null has two meanings, no dialog or a dialog without the strip. A test that expects null
    // must first make sure the dialog is there, as the cash test does.
    QWidget* practiceStrip() { return dialog() ? dialog()->findChild<QWidget*>("practiceTerminal") : nullptr; }
    // Also null for a dialog that is open without a card panel, as when a card is keyed by hand.
    CardProcessingPanel* panel() { return dialog() ? dialog()->cardPanel() : nullptr; }
    bool settleUntil(std::function<bool()> condition) { return test::settle(fixture.clock, condition); }
    // Asks by the id of the cart that is current at the time of the call. Once the cart has been
    // reset this looks at another order, so a test that resets it must keep the old id.
    QList<CartPayment> pendingOfCart() { return test::runTask(fixture.pending().fetchPaymentsByOrderId(fixture.cart().id)); }

    // Declared before the page so that it is destroyed after it: the page's dialogs go while the
    // container they were opened with still exists.
    test::PaymentFixture fixture;
    QWidget page;
};

// The cart, the pending store and the receipt are all checked before the panel's button is
// pressed, which shows that recording and printing do not wait for that press. The button only
// ends the dialog.
TEST_F(CardPayment, ATerminalSuccessBecomesTheCartsCardPaymentAndItsReceipt)
{
    fixture.addLine("flat white", 20);
    DialogRun run = openDialog(*fixture.container, &page, PaymentType::card, 20);
    ASSERT_TRUE(settleUntil([&] { return panel() && panel()->isDone(); }));
    EXPECT_TRUE(panel()->isSuccessShown()) << panel()->messageText().toStdString();
    EXPECT_FALSE(dialog()->cancelButton()->isVisible()) << "once the card is taken only the panel's button goes on";
    EXPECT_TRUE(practiceStrip()->isVisible());
    ASSERT_TRUE(fixture.cartBecomes([](const Cart& c) { return c.payments.size() == 1; }));
    const CartPayment paid = fixture.cart().payments.front();
    EXPECT_EQ(paid.type, PaymentType::card);
    EXPECT_EQ(paid.amount, 20);
    EXPECT_TRUE(pendingOfCart().isEmpty());
    ASSERT_TRUE(settleUntil([&] { return !fixture.printer.of("receipt").empty(); }));
    const auto receipt = fixture.printer.of("receipt").front();
    EXPECT_TRUE(receipt.autoOnly);
    // The print carries its own copy of the sale, and the payment has to be in it: a receipt made
    // from the cart as it was before the payment would fail here.
    ASSERT_EQ(receipt.cart->payments.size(), 1);
    EXPECT_EQ(receipt.cart->payments.front().type, PaymentType::card);
    panel()->actionButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return *run.done; }));
    EXPECT_FALSE(run.recorded->has_value());   // a terminal payment reaches the cart, not the answer
}

TEST_F(CardPayment, ADeclineRecordsAndPrintsNothing)
{
    fixture.addLine("biscuit", 0.75);
    openDialog(*fixture.container, &page, PaymentType::card, 0.75);
    ASSERT_TRUE(settleUntil([&] { return panel() && panel()->isDone(); }));
    EXPECT_FALSE(panel()->isSuccessShown());
    // After a decline the way out is the panel's own button. The dialog's cancel button is visible
    // again, unlike after a success, but cannot be pressed.
    EXPECT_EQ(panel()->actionButton()->text(), "CANCEL");
    EXPECT_TRUE(dialog()->cancelButton()->isVisible());
    EXPECT_FALSE(dialog()->cancelButton()->isEnabled());
    EXPECT_TRUE(fixture.cart().payments.isEmpty());
    EXPECT_TRUE(pendingOfCart().isEmpty());
    EXPECT_TRUE(fixture.printer.prints.empty());
}

// Two runs on one cart: the first leaves a pending record behind, and the second has to meet that
// record before it reaches the terminal.
TEST_F(CardPayment, AnUndecidedOutcomeKeepsTheRecordAndBlocksTheNextCardTender)
{
    fixture.addLine("muffin", 0.77);
    openDialog(*fixture.container, &page, PaymentType::card, 0.77);
    ASSERT_TRUE(settleUntil([&] { return panel() && panel()->isDone(); }));
    EXPECT_EQ(pendingOfCart().size(), 1);
    EXPECT_EQ(pendingOfCart().front().type, PaymentType::pending);
    panel()->actionButton()->click();
    // The first dialog must be gone before the second run starts, or dialog() would find the old
    // one and the null check below would fail for the wrong reason.
    ASSERT_TRUE(test::waitUntil([&] { return !dialog(); }));

    DialogRun again = openDialog(*fixture.container, &page, PaymentType::card, 0.77);
    QDialog* blocker = nullptr;
    // The blocker is recognised by its title. findChildren also returns hidden dialogs, hence the
    // visibility test beside it.
    ASSERT_TRUE(settleUntil([&] {
        for (QDialog* shown : page.findChildren<QDialog*>())
            if (shown->windowTitle() == "Pending Payment Detected" && shown->isVisible())
                blocker = shown;
        return blocker != nullptr;
    }));
    // The pending record is noticed before any payment dialog is made, so there is none behind the
    // blocker.
    EXPECT_EQ(dialog(), nullptr);
    // If no button carries this text the loop presses nothing, and the wait that follows is what
    // fails.
    for (QPushButton* button : blocker->findChildren<QPushButton*>())
        if (button->text() == "CLOSE")
            button->click();
    ASSERT_TRUE(test::waitUntil([&] { return *again.done; }));
    EXPECT_FALSE(again.recorded->has_value());
}

TEST_F(CardPayment, ASuccessThatCannotBeRecordedKeepsThePendingRecordAndSaysSo)
{
    fixture.addLine("gift card", 20, ProductType::giftVoucher);
    openDialog(*fixture.container, &page, PaymentType::card, 20);
    // Stops the clock's progress as soon as the pending record exists, while the terminal has yet
    // to finish. The two changes below have to land in that gap to affect the recording.
    ASSERT_TRUE(settleUntil([&] { return pendingOfCart().size() == 1; }));
    // Taken before the reset, because fixture.cart() gives a different cart afterwards and the
    // pending record is stored under this id.
    const QString orderId = fixture.cart().id;
    // The order the terminal is paying for stops being the current cart (its unsent copy still
    // takes the payment), and then nothing can be recorded: no one is signed in.
    test::runTask(fixture.carts().resetCurrentCart());
    fixture.container->read(currentUserIdProvider.notifier()).set(std::nullopt);
    ASSERT_TRUE(settleUntil([&] { return panel() && panel()->isDone(); }));
    EXPECT_TRUE(panel()->messageText().startsWith("Approved on the terminal but not recorded: "))
        << panel()->messageText().toStdString();
    EXPECT_EQ(test::runTask(fixture.pending().fetchPaymentsByOrderId(orderId)).size(), 1);
    // The sale is a gift voucher, but a payment that was not recorded must not hand one out, nor
    // print a receipt.
    EXPECT_EQ(fixture.vouchers.issued, 0);
    EXPECT_TRUE(fixture.printer.of("receipt").empty());
}

// A picture for a person to look at, not a pass or fail.
TEST_F(CardPayment, LooksOnThePaperPreset)
{
    // Set before the dialog is built, so that the picture does not depend on how far an animation
    // has got.
    ReducedMotion::setOverride(true);
    ThemeController theme;
    theme.install(buildPosTheme(presetFor("paper", false).tokens()));
    fixture.addLine("flat white", 20);
    openDialog(*fixture.container, &page, PaymentType::card, 20);
    ASSERT_TRUE(settleUntil([&] { return panel() && panel()->isDone(); }));
    // Lets queued layout and paint events run before the page is captured.
    QApplication::processEvents();
    // mkpath also succeeds when the directory is already there, so repeated runs are fine.
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    brelvo::test::expectScreenshot(page, QStringLiteral("card_panel"));
}

// Keeps the practice terminal of the base fixture, so cash, account and hand-keyed payments are
// tested on a register that does have a terminal and must leave it alone.
class ManualTender : public CardPayment {};

TEST_F(ManualTender, CashIsRecordedAuditedAndPrintedOnce)
{
    fixture.addLine("toastie", 12.5);
    DialogRun run = openDialog(*fixture.container, &page, PaymentType::cash, 12.5);
    ASSERT_TRUE(test::waitUntil([&] { return dialog() != nullptr; }));
    EXPECT_EQ(practiceStrip(), nullptr) << "cash is real money whatever the register's terminal";
    auto* confirm = dialog()->findChild<PrimaryButton*>(FinalisePaymentDialog::confirmButtonName);
    ASSERT_NE(confirm, nullptr);
    // The two presses follow each other with no wait between them. The counts further down prove
    // that the second did nothing: one payment in the cart, one cash event and one receipt.
    confirm->click();
    confirm->click();   // a second press records nothing more
    ASSERT_TRUE(test::waitUntil([&] { return *run.done; }));
    // Unlike a terminal payment, a cash payment comes back as the dialog's answer as well as
    // reaching the cart.
    ASSERT_TRUE(run.recorded->has_value());
    EXPECT_EQ((*run.recorded)->type, PaymentType::cash);
    ASSERT_TRUE(fixture.cartBecomes([](const Cart& c) { return c.payments.size() == 1; }));
    int cashEvents = 0;
    // Each comparison adds 1 or 0, so other kinds of event may be in the list without disturbing
    // the count.
    for (const auto& event : fixture.audit.events)
        cashEvents += event.action == AuditAction::cashPaymentReceived;
    EXPECT_EQ(cashEvents, 1);
    EXPECT_EQ(fixture.printer.of("receipt").size(), 1u);
}

TEST_F(ManualTender, TheAccountPaneKeepsTheCustomerSearchWhileTheCartIsWrittenUnderIt)
{
    fixture.addLine("toastie", 12.5);
    openDialog(*fixture.container, &page, PaymentType::account, 12.5);
    ASSERT_TRUE(test::waitUntil([&] { return dialog() && dialog()->findChild<CustomerSearchField*>(); }));
    // A QPointer turns null when its widget is destroyed, which is how the test tells the same
    // search field from a new one in its place.
    QPointer<CustomerSearchField> search = dialog()->findChild<CustomerSearchField*>();
    QTest::keyClicks(search->editor(), "Aro");
    test::runTask(fixture.carts().setNote(QStringLiteral("no onions")));  // a write that changes nothing shown
    ASSERT_TRUE(fixture.cartBecomes([](const Cart& c) { return c.note == "no onions"; }));
    QApplication::processEvents();
    // A widget given to deleteLater() lives until its DeferredDelete event is delivered, and
    // processEvents() need not deliver it. Without this line a field that had been replaced could
    // still look alive to the check below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(search.isNull()) << "the pane was made again under the typing";
    EXPECT_TRUE(search->isVisible());
    EXPECT_EQ(search->editor()->text(), "Aro");

    test::runTask(fixture.carts().setCustomer(Customer{.id = "c1", .name = "Aroha", .accountEnabled = true}));
    // Searches through all confirm buttons because one from an earlier pane may still be in the
    // widget tree. One that is both visible and enabled is enough.
    ASSERT_TRUE(test::waitUntil([&] {
        for (auto* confirm : dialog()->findChildren<PrimaryButton*>(FinalisePaymentDialog::confirmButtonName))
            if (confirm->isVisible() && confirm->isEnabled())
                return true;
        return false;
    })) << "a chosen customer makes the pane again, with its confirm button";
}

TEST_F(ManualTender, ARefusedPaymentIsShownAndTheDialogStaysUntilCancelled)
{
    // The cart service refuses account credit sold without an account.
    fixture.addLine("top up", 50, ProductType::accountCredit);
    // The last argument opens the dialog on the manual pane although the tender is card.
    DialogRun run = openDialog(*fixture.container, &page, PaymentType::card, 50, true);
    ASSERT_TRUE(test::waitUntil([&] { return dialog() != nullptr; }));
    EXPECT_EQ(dialog()->cardPanel(), nullptr);   // the manual pane never starts the terminal
    // The strip exists here but is hidden, since the tender is card; for cash it is not made at
    // all. That is why this test asks for visibility and the cash test for null.
    EXPECT_FALSE(practiceStrip()->isVisible()) << "a card keyed by hand is real money";
    auto* confirm = dialog()->findChild<PrimaryButton*>(FinalisePaymentDialog::confirmButtonName);
    confirm->click();
    ASSERT_TRUE(test::waitUntil([&] { return !dialog()->errorText().isEmpty(); }));
    // After the refusal the same payment cannot be pressed again, which leaves the cancel button
    // to end the dialog, with no payment as its answer.
    EXPECT_FALSE(confirm->isEnabled());
    EXPECT_TRUE(fixture.cart().payments.isEmpty());
    dialog()->cancelButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return *run.done; }));
    EXPECT_FALSE(run.recorded->has_value());
}

// Starts from a stored pending record instead of an earlier payment run. The record's apiData
// decides what the check finds: the success_fast scenario gives PAID, declined gives DONE, and the
// unknown source "nowhere" leaves it undecided with Close.
class RetryCheck : public CardPayment {
protected:
    // Takes the order id from the cart as it stands, so the sale must be set up first. The store
    // key and the transaction id are both T1, which lets a test fetch the record back by that
    // name.
    CartPayment storePending(const QString& apiData, double amount = 20)
    {
        CartPayment pending = CartPayment::make(amount, PaymentType::pending, fixture.clock);
        pending.orderId = fixture.cart().id;
        pending.transactionId = QStringLiteral("T1");
        pending.registerId = QStringLiteral("r1");
        pending.apiData = apiData;
        test::runTask(fixture.pending().insertPayment("T1", pending));
        return pending;
    }
    RetryPaymentDialog* retry() { return page.findChild<RetryPaymentDialog*>(); }
    // Gives back a flag that turns true when the retry dialog has ended. The record is copied into
    // the coroutine, so the caller's own may go away.
    std::shared_ptr<bool> openRetry(const CartPayment& pending)
    {
        auto done = std::make_shared<bool>(false);
        ProviderContainer& container = *fixture.container;
        QWidget* context = &page;
        startDetached([&container, context, pending, done]() -> QCoro::Task<void> {
            co_await retryPaymentDialog(container, context, pending);
            *done = true;
        });
        return done;
    }
};

TEST_F(RetryCheck, APaidCheckSettlesTheCardPaymentAndIssuesTheSalesVoucher)
{
    fixture.addLine("gift card", 20, ProductType::giftVoucher);
    const CartPayment pending = storePending(R"({"src":"virtual-terminal","transactionId":"T1","scenario":"success_fast","totalAmount":20})");
    auto done = openRetry(pending);
    ASSERT_TRUE(settleUntil([&] { return retry() && retry()->isChecked(); }));
    EXPECT_EQ(retry()->actionButton()->text(), "PAID");
    // Once the terminal says the money was taken, the user is not offered a way to call the
    // payment unpaid.
    EXPECT_FALSE(retry()->markNotPaidButton()->isVisible());
    retry()->actionButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return *done; }));
    ASSERT_TRUE(fixture.cartBecomes([](const Cart& c) { return c.payments.size() == 1; }));
    EXPECT_EQ(fixture.cart().payments.front().type, PaymentType::card);
    EXPECT_TRUE(pendingOfCart().isEmpty());
    ASSERT_TRUE(settleUntil([&] { return !fixture.printer.of("receipt").empty(); }));
    // The voucher is issued through the retry just as it would be by a direct payment, and its
    // code has to be on the receipt, so issuing must come before printing.
    EXPECT_EQ(fixture.vouchers.issued, 1);
    ASSERT_EQ(fixture.printer.of("receipt").front().vouchers.size(), 1);
    EXPECT_EQ(fixture.printer.of("receipt").front().vouchers.front().code, "GIFT-001");
}

// "Check Status" does what the payment screen does once a payment is recorded: the layby's
// payment change, and for a paid order with an account its loyalty change, each once.
TEST_F(RetryCheck, APaidCheckQueuesTheLaybyAndLoyaltyChangesOnce)
{
    struct Case {
        const char* name;
        bool layby;
    };
    // Both cases share one fixture, so each pass resets the cart and compares queue lengths with
    // those it read itself. If the first pass's loyalty change is still queued, the second starts
    // from 1 and expects 2.
    for (const Case& c : {Case{"a loyalty free item", false}, Case{"a layby", true}}) {
        SCOPED_TRACE(c.name);
        test::runTask(fixture.carts().resetCurrentCart());
        test::runTask(fixture.carts().setCustomer(Customer{.id = "c1", .name = "Ana", .accountEnabled = true}));
        // The pie costs 0 and the tea 20, so the order comes to 20, which is storePending's
        // default amount. The one checked payment therefore pays the order in full, as the loyalty
        // change requires, while the item with the loyalty program is the free one.
        CartItem free{.id = "pie", .name = "pie", .basePrice = 20, .discount = 100, .price = 0, .quantity = 1};
        free.loyaltyProgramId = QStringLiteral("prog1");
        test::runTask(fixture.carts().addItem(free));
        test::runTask(fixture.carts().addItem(CartItem{.id = "tea", .name = "tea", .basePrice = 20, .price = 20, .quantity = 1}));
        if (c.layby)
            test::runTask(fixture.carts().setLaybyId(QStringLiteral("L1")));
        // Waits for the items and the account together, so the copy taken next is the complete
        // sale that the queued changes are compared with.
        ASSERT_TRUE(fixture.cartBecomes([&](const Cart& now) { return now.items.size() == 2 && now.account.has_value(); }));
        const Cart cart = fixture.cart();
        // Read before the check starts; the waits below look for exactly one more than these.
        const qsizetype loyaltyBefore = fixture.queued("loyalty").size();
        const qsizetype laybyBefore = fixture.queued("laybyPayment").size();
        const CartPayment pending =
            storePending(R"({"src":"virtual-terminal","transactionId":"T1","scenario":"success_fast","totalAmount":20})");
        auto done = openRetry(pending);
        ASSERT_TRUE(settleUntil([&] { return retry() && retry()->isChecked(); }));
        retry()->actionButton()->click();
        ASSERT_TRUE(test::waitUntil([&] { return *done; }));
        ASSERT_TRUE(test::waitUntil([&] { return fixture.queued("loyalty").size() == loyaltyBefore + 1; }));
        // The change holds the cart as a JSON string. Its id must be that of the order just paid,
        // and the free item must still carry its program after the round trip.
        const Cart sent = Cart::fromJson(fixture.queued("loyalty").back().data.value("cart").toString().toUtf8());
        EXPECT_EQ(sent.id, cart.id);
        EXPECT_EQ(sent.items.front().loyaltyProgramId, "prog1");
        if (c.layby) {
            ASSERT_TRUE(test::waitUntil([&] { return fixture.queued("laybyPayment").size() == laybyBefore + 1; }));
            // The layby change lists the payment itself, 20 in a list of one, and not a running
            // total.
            const QJsonArray payments = fixture.queued("laybyPayment").back().data.value("payments").toArray();
            ASSERT_EQ(payments.size(), 1);
            EXPECT_EQ(payments[0].toObject().value("amount").toDouble(), 20);
        }
    }
}

TEST_F(RetryCheck, ADeclinedCheckDropsTheRecord)
{
    fixture.addLine("pie", 20);
    storePending(R"({"src":"virtual-terminal","transactionId":"T1","scenario":"declined","totalAmount":20})");
    // Fetches the record back instead of using the returned copy, so the check works from what the
    // store kept.
    auto done = openRetry(test::runTask(fixture.pending().fetchPayment("T1")));
    ASSERT_TRUE(settleUntil([&] { return retry() && retry()->isChecked(); }));
    EXPECT_EQ(retry()->actionButton()->text(), "DONE");
    retry()->actionButton()->click();
    // The declined record leaves the store without a payment being added to the cart, which frees
    // the order for another card tender.
    ASSERT_TRUE(settleUntil([&] { return pendingOfCart().isEmpty(); }));
    EXPECT_TRUE(fixture.cart().payments.isEmpty());
    ASSERT_TRUE(test::waitUntil([&] { return *done; }));
}

TEST_F(RetryCheck, AnUndecidedRecordCanBeMarkedNotPaidWithApproval)
{
    fixture.addLine("pie", 20);
    const CartPayment pending = storePending(R"({"src":"nowhere"})");
    auto done = openRetry(pending);
    ASSERT_TRUE(settleUntil([&] { return retry() && retry()->isChecked(); }));
    EXPECT_EQ(retry()->actionButton()->text(), "Close");
    // isVisibleTo asks whether the button would show if the dialog did, so the answer does not
    // depend on the dialog's own visibility.
    ASSERT_TRUE(retry()->markNotPaidButton()->isVisibleTo(retry()));
    retry()->markNotPaidButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return *done; }));
    // Discarding a record asks for approval exactly once. The fake approves unless a test sets
    // approve to false, as the next one does.
    EXPECT_EQ(fixture.pin.asked, 1);
    EXPECT_TRUE(pendingOfCart().isEmpty());
    bool logged = false;
    // Both the action and the transaction id must match, so a discard logged for another payment
    // does not count.
    for (const auto& event : fixture.audit.events)
        logged |= event.action == AuditAction::pendingPaymentDiscarded && event.details.value("transactionId") == "T1";
    EXPECT_TRUE(logged);
}

TEST_F(RetryCheck, ARefusedApprovalKeepsTheRecord)
{
    fixture.addLine("pie", 20);
    fixture.pin.approve = false;
    storePending(R"({"src":"nowhere"})");
    openRetry(test::runTask(fixture.pending().fetchPayment("T1")));
    ASSERT_TRUE(settleUntil([&] { return retry() && retry()->isChecked(); }));
    retry()->markNotPaidButton()->click();
    // The condition is never true, so this simply runs for 50 ms to give a wrong discard or close
    // time to happen. The false it returns is expected and ignored.
    test::waitUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_NE(retry(), nullptr);
    EXPECT_EQ(pendingOfCart().size(), 1);
}

// Follows one payment over both dialogs: the start is sent and stays unanswered, the record
// survives, and the retry settles it through a status request.
TEST(WindcavePendingPayment, IsStoredBeforeTheStartGoesOutAndSettledByTheRetry)
{
    test::FakeClock fakeClock;
    // The user, key and station given here are repeated in the configuration below, and the two
    // sets have to stay the same.
    test::FakeWindcave fake{fakeClock, "harbour-cafe", "k3y&<", "4021"};
    fake.playStart(test::FakeWindcave::Play::Silent);
    const PaymentApiConfig windcave = PaymentApiConfig::flexible(
        "windcave", QJsonObject{{"hitUserId", "harbour-cafe"}, {"hitKey", "k3y&<"}, {"stationId", "4021"}});
    // The overrides send the driver to the fake's address and give it the TLS configuration of the
    // test identity.
    test::PaymentFixture fixture({test::openRegister()}, windcave,
                                 {test::terminalAddresses(fake.baseAddress()),
                                  terminalTlsProvider.overrideWithValue(std::make_shared<QSslConfiguration>(
                                      test::TestTlsIdentity::shared().clientConfiguration()))});
    QWidget page;
    page.resize(1000, 700);
    page.show();
    fixture.addLine("flat white", 20);
    const QString orderId = fixture.cart().id;
    openDialog(*fixture.container, &page, PaymentType::card, 20);
    // Starts at -1 so that a start that was not seen differs from one that found 0 records.
    int pendingWhenStarted = -1;
    // Counts the records in the same check that first sees a request at the fake. A count of 1 at
    // that moment shows the record was stored before the start arrived, which a count taken later
    // could not prove.
    ASSERT_TRUE(test::settle(fixture.clock, [&] {
        if (fake.received().empty())
            return false;
        pendingWhenStarted = test::runTask(fixture.pending().fetchPaymentsByOrderId(orderId)).size();
        return true;
    }));
    EXPECT_EQ(pendingWhenStarted, 1);
    auto* dialog = page.findChild<FinalisePaymentDialog*>();
    ASSERT_NE(dialog, nullptr);
    // The start is never answered: the outcome is unknown and the record stays.
    ASSERT_TRUE(test::settle(fixture.clock, [&] { return dialog->cardPanel()->isDone(); }));
    EXPECT_TRUE(dialog->cardPanel()->lastResult()->isUnknown());
    dialog->cardPanel()->actionButton()->click();
    const QList<CartPayment> stored = test::runTask(fixture.pending().fetchPaymentsByOrderId(orderId));
    ASSERT_EQ(stored.size(), 1);

    // Changed only after the first dialog has given up, so the approval can come from nothing but
    // the retry's status request. The check on received Status messages below confirms that route.
    fake.playStatus({test::FakeWindcave::Play::Approve});
    auto done = std::make_shared<bool>(false);
    ProviderContainer& container = *fixture.container;
    QWidget* context = &page;
    // Copies the record into the capture, so the coroutine holds no reference to the local list.
    startDetached([&container, context, pending = stored.front(), done]() -> QCoro::Task<void> {
        co_await retryPaymentDialog(container, context, pending);
        *done = true;
    });
    RetryPaymentDialog* retry = nullptr;
    ASSERT_TRUE(test::settle(fixture.clock, [&] {
        retry = page.findChild<RetryPaymentDialog*>();
        return retry && retry->isChecked();
    }));
    // Stops the test on any other text, because the same button only closes the dialog when the
    // outcome is not a paid one.
    ASSERT_EQ(retry->actionButton()->text(), "PAID") << retry->messageText().toStdString();
    retry->actionButton()->click();
    ASSERT_TRUE(fixture.cartBecomes([](const Cart& c) { return c.payments.size() == 1; }));
    EXPECT_EQ(fixture.cart().payments.front().type, PaymentType::card);
    EXPECT_TRUE(test::runTask(fixture.pending().fetchPaymentsByOrderId(orderId)).isEmpty());
    EXPECT_FALSE(fake.receivedOfType("Status").empty());
    ASSERT_TRUE(test::waitUntil([&] { return *done; }));
}

// Smartpay's real driver against its fake cloud, on the fake clock.
class SmartpayPayment : public ::testing::Test {
protected:
    // Just the third address leads to the fake cloud. The other two point at a fixed loopback
    // port, so traffic meant for another service would not be mistaken for Smartpay's. Each test
    // begins with a sale of 8 in the cart.
    SmartpayPayment()
        : fixture({test::openRegister()},
                  PaymentApiConfig::paired("smartpay", std::nullopt, "r1", std::nullopt, "Harbour Cafe"),
                  {test::terminalAddresses(QStringLiteral("https://127.0.0.1:9/hit"),
                                           QStringLiteral("https://127.0.0.1:9/api/v2"), cloud.baseAddress()),
                   terminalTlsProvider.overrideWithValue(std::make_shared<QSslConfiguration>(
                       test::TestTlsIdentity::shared().clientConfiguration()))})
    {
        page.resize(1000, 700);
        page.show();
        fixture.addLine("flat white", 8);
    }
    FinalisePaymentDialog* dialog() { return page.findChild<FinalisePaymentDialog*>(); }
    QList<CartPayment> pending() { return test::runTask(fixture.pending().fetchPaymentsByOrderId(fixture.cart().id)); }
    bool settleUntil(std::function<bool()> condition) { return test::settle(fixture.clock, condition); }

    // Pays 8.00 by card to the end; how many pending records there were when the start reached
    // the cloud.
    int payUntilDone()
    {
        openDialog(*fixture.container, &page, PaymentType::card, 8);
        // Still -1 at the return if no start reached the cloud, which fails a caller that expects
        // 1.
        int whenStarted = -1;
        // EXPECT is used here because googletest's ASSERT macros return without a value and so
        // work only in void functions.
        EXPECT_TRUE(settleUntil([&] {
            if (cloud.transactions().isEmpty())
                return false;
            whenStarted = pending().size();
            return true;
        }));
        EXPECT_TRUE(settleUntil([&] { return dialog() && dialog()->cardPanel() && dialog()->cardPanel()->isDone(); }));
        return whenStarted;
    }

    // Has to stay ahead of the fixture: members are initialised in this order, and the fixture's
    // overrides ask the cloud for its address.
    test::FakeSmartpay cloud;
    test::PaymentFixture fixture;
    QWidget page;
};

// The name becomes part of the test's name, where googletest accepts only letters, digits and
// underscores. The play function sets up the cloud and must run before the payment starts.
struct LostStart {
    const char* name;
    std::function<void(test::FakeSmartpay&)> play;
};

class SmartpayLostStart : public SmartpayPayment, public ::testing::WithParamInterface<LostStart> {};

// An unanswered start, a 502 and an answer naming no transaction must all end alike, since none of
// them tells whether the card was charged.
TEST_P(SmartpayLostStart, KeepsThePendingRecordMadeBeforeTheStartAndBlocksTheNextCardTender)
{
    GetParam().play(cloud);
    EXPECT_EQ(payUntilDone(), 1);
    EXPECT_TRUE(dialog()->cardPanel()->lastResult()->isUnknown()) << dialog()->cardPanel()->messageText().toStdString();
    ASSERT_EQ(pending().size(), 1);
    const CartPayment kept = pending().front();
    EXPECT_EQ(kept.type, PaymentType::pending);
    // The reference has to be in the record although the cloud gave no usable answer to the start;
    // PollingUrl, checked in a later test, depends on having had one.
    EXPECT_TRUE(kept.apiData->contains("tillReference"));
    dialog()->cardPanel()->actionButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !dialog(); }));

    DialogRun again = openDialog(*fixture.container, &page, PaymentType::card, 8);
    QPointer<QDialog> blocker;
    ASSERT_TRUE(settleUntil([&] {
        for (QDialog* shown : page.findChildren<QDialog*>())
            if (shown->windowTitle() == "Pending Payment Detected" && shown->isVisible())
                blocker = shown;
        return blocker != nullptr;
    }));
    for (QPushButton* button : blocker->findChildren<QPushButton*>())
        if (button->text() == "CLOSE")
            button->click();
    ASSERT_TRUE(test::waitUntil([&] { return *again.done; }));
    // The fake lists a start even when it refuses it or stays silent, and payUntilDone relies on
    // that too. The count staying at 1 therefore shows that the second tender sent nothing.
    EXPECT_EQ(cloud.transactions().size(), 1) << "no second start while the first is undecided";
    EXPECT_TRUE(fixture.cart().payments.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Starts, SmartpayLostStart,
    ::testing::Values(LostStart{"never_answered", [](test::FakeSmartpay& cloud) { cloud.silenceStarts(); }},
                      LostStart{"refused_502", [](test::FakeSmartpay& cloud) { cloud.refuseStartsWith(502); }},
                      LostStart{"naming_no_transaction",
                                [](test::FakeSmartpay& cloud) { cloud.answerStartsWith({{"data", QJsonObject{}}}); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Here the start is answered and only the polls fail, so the later check can ask about the same
// transaction and find it paid.
TEST_F(SmartpayPayment, AStartedPaymentWhosePollsAreLostIsSettledLaterByItsCheck)
{
    cloud.playPolls({{0, {}}});   // the answers to every poll are lost
    EXPECT_EQ(payUntilDone(), 1);
    EXPECT_EQ(dialog()->cardPanel()->lastResult()->message, "Connection lost. Check the terminal for payment status.");
    dialog()->cardPanel()->actionButton()->click();
    ASSERT_EQ(pending().size(), 1);
    // The record holds the cloud's answer to the start, so a check knows where to ask.
    EXPECT_TRUE(pending().front().apiData->contains("PollingUrl"));

    // Replaced only after the first dialog has finished, otherwise its own polling would pick up
    // the success and no retry would be needed.
    cloud.playPolls({{200, test::FakeSmartpay::status("COMPLETED", {{"TransactionResult", "OK-ACCEPTED"}})}});
    auto done = std::make_shared<bool>(false);
    ProviderContainer& container = *fixture.container;
    QWidget* context = &page;
    // pending() returns a temporary list, so the record is copied into the capture before that
    // list is gone.
    startDetached([&container, context, kept = pending().front(), done]() -> QCoro::Task<void> {
        co_await retryPaymentDialog(container, context, kept);
        *done = true;
    });
    RetryPaymentDialog* retry = nullptr;
    ASSERT_TRUE(settleUntil([&] {
        retry = page.findChild<RetryPaymentDialog*>();
        return retry && retry->isChecked();
    }));
    ASSERT_EQ(retry->actionButton()->text(), "PAID") << retry->messageText().toStdString();
    retry->actionButton()->click();
    ASSERT_TRUE(fixture.cartBecomes([](const Cart& c) { return c.payments.size() == 1; }));
    EXPECT_EQ(fixture.cart().payments.front().type, PaymentType::card);
    EXPECT_TRUE(pending().isEmpty());
    ASSERT_TRUE(test::waitUntil([&] { return *done; }));
}

}  // namespace

namespace {

// The kitchen docket and the receipt both print by themselves once paid, on the real printing
// service, at one address.
Register registerPrintingAfterPayment()
{
    Register till = test::openRegister();
    // Holds the docket back until the payment is made, so that it and the receipt are printed, and
    // fail, in the same step.
    till.docketsAsPaymentStarts = false;
    return till;
}

// Two printers with different names share one address: a failure message can tell them apart,
// while a single listener receives both prints. The service override sends the prints over TCP
// instead of into the fixture's recording printer.
std::vector<Override> printersAt(quint16 port)
{
    const QString address = QStringLiteral("127.0.0.1:%1").arg(port);
    PrinterDevice kitchen = PrinterDevice::create(QStringLiteral("Kitchen"), address);
    PrinterDevice counter = PrinterDevice::create(QStringLiteral("Counter"), address);
    PrintJob docket{.id = "jd", .kind = PrintJobKind::docket, .name = "Docket", .printerIds = {kitchen.id}, .autoPrint = true};
    PrintJob receipt{.id = "jr", .kind = PrintJobKind::receipt, .name = "Receipt", .printerIds = {counter.id}, .autoPrint = true};
    return {printSetupNowProvider.overrideWithValue(
                std::make_shared<PrintSetup>(QList<PrinterDevice>{kitchen, counter}, QList<PrintJob>{docket, receipt})),
            cartPrinterServiceProvider.overrideWith([](Ref& ref) -> std::shared_ptr<CartPrinterService> {
                return std::make_shared<NetworkCartPrinterService>(ref.container());
            })};
}

// Begins with nothing listening on the printers' port, so the first prints fail, and lets a test
// open a listener on that same port later to make the retries work.
class PrintsOnPayment : public ::testing::Test {
protected:
    PrintsOnPayment() : port(test::closedLoopbackPort()), fixture({registerPrintingAfterPayment()}, std::nullopt, printersAt(port))
    {
        page.resize(1000, 700);
        page.show();
        // The messenger key is shared beyond this fixture, so the page has to be installed for
        // snack bars to appear on it.
        appMessengerKey.install(&page);
    }
    // Runs before the members are destroyed, so the shared key has let go of the page by the time
    // the page goes.
    ~PrintsOnPayment() override { appMessengerKey.install(nullptr); }

    // Snack bars that are hidden stay among the page's children, so only visible ones with the
    // danger tone count as failures on show.
    QList<SnackBar*> failures()
    {
        QList<SnackBar*> shown;
        for (SnackBar* bar : page.findChildren<SnackBar*>())
            if (bar->isVisible() && bar->tone() == SnackBar::Tone::danger)
                shown.append(bar);
        return shown;
    }

    // Initialised before the fixture, whose overrides are built from it; moving it below would
    // hand printersAt an unset port.
    quint16 port;
    test::PaymentFixture fixture;
    QWidget page;
};

}  // namespace

TEST_F(PrintsOnPayment, AFailedDocketAndReceiptAreShownWithTheirPrintersAndRetryPrintsEachOnce)
{
    fixture.addLine("toastie", 12.5);
    DialogRun run = openDialog(*fixture.container, &page, PaymentType::cash, 12.5);
    // Finds the dialog anew on each call, so no pointer is kept to a dialog that closes once the
    // payment is recorded.
    const auto dialog = [this] { return page.findChild<FinalisePaymentDialog*>(); };
    ASSERT_TRUE(test::waitUntil([&] { return dialog() != nullptr; }));
    dialog()->findChild<PrimaryButton*>(FinalisePaymentDialog::confirmButtonName)->click();
    // The two failures take their turns on the one snack bar: the second waits behind the first's Retry.
    ASSERT_TRUE(test::settle(fixture.clock, [&] {
        return *run.done && failures().size() == 1 && failures()[0]->waitingCount() == 1;
    }));
    // Opened only after both failures are in, so the first attempts cannot reach it and whatever
    // it receives comes from a retry.
    test::RecordingTcpListener printer(port);
    QStringList texts;
    for (int turn = 0; turn < 2; ++turn) {
        // Waits for a text not seen before. Without that, the second turn could take the first bar
        // again while it is still on show and retry the same print twice.
        ASSERT_TRUE(test::settle(fixture.clock,
                                 [&] { return failures().size() == 1 && !texts.contains(failures()[0]->text()); }))
            << "turn " << turn;
        SnackBar* bar = failures()[0];
        texts.append(bar->text());
        ASSERT_FALSE(bar->actionRect().isEmpty()) << "a Retry beside " << bar->text().toStdString();
        // The Retry is reached by its place inside the bar, so the click is sent to the centre of
        // the action's rectangle.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionRect().center());
    }
    // Either printer may fail first, so the messages are sorted before comparing, which puts
    // Counter ahead of Kitchen.
    texts.sort();
    EXPECT_EQ(texts, (QStringList{"Print failed with: Counter: Error. Printer connection timeout",
                                  "Print failed with: Kitchen: Error. Printer connection timeout"}));
    const QByteArray cut = QByteArray::fromHex("1d5600");
    // Both prints over: each closed its connection once the printer took it.
    ASSERT_TRUE(test::settle(fixture.clock, [&] { return printer.closedCount() == 2; }));
    EXPECT_EQ(printer.connectionCount(), 2) << "one docket and one receipt";
    // These bytes are counted once for each print. Two of them over two connections rule out a
    // print sent twice as well as one cut short.
    EXPECT_EQ(printer.received().count(cut), 2);
    EXPECT_TRUE(printer.received().contains("toastie"));
    // Both messages are gone and no new one has come, so neither retry failed.
    EXPECT_TRUE(failures().isEmpty());
}
