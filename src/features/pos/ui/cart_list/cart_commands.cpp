/*
 * Carries out the cart panel's actions, mostly as coroutines that belong to the screen's task
 * scope. A command usually takes a copy of the screen's last cart and starts a flow, which may ask
 * in a dialog, check the staff PIN and a right, and then call a service. Flows that touch the
 * screen after a wait take its cancellation token beforehand and test it first, because the screen
 * may be gone by then. Changes to the cart that nobody waits for go through one helper that
 * reports their errors. Printing instead shows its failures on the screen.
 */
#include "features/pos/ui/cart_list/cart_commands.h"

#include "common_widgets/alert_dialog.h"
#include "common_widgets/snack_bar.h"
#include "core/app_tasks.h"
#include "core/connectivity/staff_sentence.h"
#include "core/permissions/permission_providers.h"
#include "core/session/current_site.h"
#include "core/session/current_user.h"
#include "features/ai/services/sample_collection_controller.h"
#include "features/auth/ui/pin_code_hooks.h"
#include "features/pos/services/cart_printer_service/cart_printer_service.h"
#include "features/pos/services/cart_providers.h"
#include "features/pos/services/cart_service.h"
#include "features/pos/services/payment_cart.h"
#include "features/pos/ui/cart/code_dialog.h"
#include "features/pos/ui/cart/discount_dialog.h"
#include "features/pos/ui/cart/number_dialog.h"
#include "features/pos/ui/cart_list/cart_list_screen.h"
#include "features/pos/ui/cart_list/cart_table_actions.h"
#include "features/pos/ui/till_hooks.h"
#include "features/print/ui/previews/print_preview_hooks.h"
#include "features/tables/services/table_flow.h"
#include "utils/currency_formatter.h"
#include "utils/error_handlers.h"
#include "utils/log_categories.h"
#include "utils/url_opener_provider.h"

#include <QPointer>
#include <QUrl>

namespace brelvo {

namespace {


// A cart change the panel does not wait for: a refusal goes to the application's error funnel.
QCoro::Task<void> reportedChange(QCoro::Task<void> change)
{
    // Awaited inside the try, so an error thrown at any point of the change ends here instead of
    // reaching the task scope.
    try {
        co_await std::move(change);
    } catch (...) {
        reportInterfaceError(std::current_exception(), "CartListScreen");
    }
}

void startChange(TaskScope& tasks, QCoro::Task<void>&& change)
{
    tasks.start(reportedChange(std::move(change)));
}

PinCodeOptions cancellablePin(const QString& caller)
{
    return PinCodeOptions{.debugCallerInfo = caller, .allowCancel = true, .barrierDismissible = true};
}

}  // namespace

// Returned by value: a flow goes on with the cart as it was when read, even if the screen gets a
// newer one while it waits.
std::optional<Cart> CartCommands::cart() const
{
    return m_screen.m_lastCart;
}

void CartCommands::addDiscount()
{
    m_screen.m_tasks.start(discountFlow());
}

// The staff PIN first (a tap outside or Cancel ends it), then the right's guard with `action`.
QCoro::Task<void> CartCommands::pinThenGuard(QString caller, Capability capability, PermissionGuard::Action action)
{
    // Copied before the first wait, so it can be asked later without reaching through the screen.
    const CancellationToken alive = m_screen.m_tasks.token();
    ProviderContainer& container = m_screen.m_container;
    QCoro::Task<std::optional<bool>> asking = showPinCodeDialog(container, &m_screen, cancellablePin(caller));
    const std::optional<bool> identified = co_await std::move(asking);
    // Both none and false compare unequal to true, so only a positive answer reaches the guard.
    if (identified != true || alive.isCancelled())
        co_return;
    QCoro::Task<bool> guarding = container.read(permissionGuardProvider).guard(capability, std::move(action));
    co_await std::move(guarding);
}

QCoro::Task<void> CartCommands::discountFlow()
{
    const CancellationToken alive = m_screen.m_tasks.token();
    ProviderContainer& container = m_screen.m_container;
    // Defined here but handed to the guard, after the PIN. A coroutine lambda reads its captures
    // from the closure, so the closure must stay alive until the run ends.
    PermissionGuard::Action askDiscount = [this, &container, alive]() -> QCoro::Task<void> {
        // Read now rather than at the tap, so the dialog opens on the cart as it stands after the
        // PIN.
        const std::optional<Cart> now = cart();
        if (!now)
            co_return;
        const QList<double> amounts{5, 10, 20};
        const QList<double> percents{5, 10, 15, 20, 25};
        const CurrencyFormatter money = container.read(currencyFormatterProvider);
        QCoro::Task<std::optional<DiscountResult>> asking = discountDialog(
            &m_screen, amounts, money, now->discountType, now->discount, percents, now->totalItemsCost(), true);
        const std::optional<DiscountResult> result = co_await std::move(asking);
        // An empty `result` is a cancel. A result with an empty `discount` is an answer and goes
        // on, to take the discount off.
        if (!result || alive.isCancelled())
            co_return;
        // The service drops an ad code when a discount is set by hand.
        startChange(m_screen.m_tasks,
                    container.read(cartServiceProvider).setDiscount(result->discount, result->discType));
    };
    QCoro::Task<void> guarded =
        pinThenGuard(QStringLiteral("cart_list discount button"), Capability::applyDiscount, std::move(askDiscount));
    co_await std::move(guarded);
}

void CartCommands::addCode()
{
    if (const std::optional<Cart> now = cart())
        m_screen.m_tasks.start(showCodeDialog(m_screen.m_container, &m_screen, *now));
}

void CartCommands::addCashout()
{
    if (const std::optional<Cart> now = cart())
        m_screen.m_tasks.start(cashoutFlow(*now));
}

QCoro::Task<void> CartCommands::cashoutFlow(Cart cart)
{
    const CancellationToken alive = m_screen.m_tasks.token();
    const QList<double> presets{5, 10, 20, 50};
    QCoro::Task<std::optional<double>> asking = getDoubleValDialog(&m_screen, cart.cashout, presets);
    const std::optional<double> amount = co_await std::move(asking);
    // The dialog gives back the current amount on cancel, so an equal value means nothing to
    // write. Going from 20 to none is a difference and is passed on.
    if (amount == cart.cashout || alive.isCancelled())
        co_return;
    startChange(m_screen.m_tasks, m_screen.m_container.read(cartServiceProvider).setCashout(amount));
}

void CartCommands::openNote()
{
    m_screen.setNoteFieldOpen(true);
    m_screen.focusNoteField();
}

void CartCommands::setNote(std::optional<QString> note)
{
    // Taken before `note` is moved from. Only none counts as cleared; a present but blank note
    // leaves the field open.
    const bool cleared = !note;
    startChange(m_screen.m_tasks, m_screen.m_container.read(cartServiceProvider).setNote(std::move(note)));
    if (cleared)
        m_screen.setNoteFieldOpen(false);
}

void CartCommands::send()
{
    const std::optional<Cart> now = cart();
    // A second tap while the docket prints stops here. QCoro tasks run at once up to their first
    // wait, so the flag is already set when the first send() returns.
    if (!now || m_screen.sending())
        return;
    m_screen.m_tasks.start(sendFlow(*now));
}

// Prints first and starts a new cart only after the docket went through, so a failed print leaves
// the order in place to be sent again.
QCoro::Task<void> CartCommands::sendFlow(Cart cart)
{
    const CancellationToken alive = m_screen.m_tasks.token();
    ProviderContainer& container = m_screen.m_container;
    m_screen.setSending(true);
    // co_await is not allowed inside a catch block, so the exception is carried out of it and the
    // notice is shown below.
    std::exception_ptr failure;
    try {
        CartPrinterService& printer = container.read(cartPrinterServiceProvider);
        QCoro::Task<void> printing = printer.printDocket(cart);
        co_await std::move(printing);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // A cancelled flow leaves the sending flag alone, as the screen may no longer exist.
        if (alive.isCancelled())
            co_return;
        // Cleared before the notice, because send() refuses to run while it is set.
        m_screen.setSending(false);
        const QString title = QStringLiteral("The docket did not print");
        const std::optional<QString> text =
            staffSentence(failure, QStringLiteral("The printer did not take the docket."), lcPos())
            + QStringLiteral("\n\nThe order is kept. Check the printer and press Send again.");
        const std::optional<QString> noCancel;
        const std::optional<QString> ok = QStringLiteral("OK");
        // Nothing follows the notice, so it may end with the screen's window.
        QCoro::Task<std::optional<bool>> telling = showAlertDialogOrItsEnd(&m_screen, title, text, noCancel, ok);
        co_await std::move(telling);
        co_return;
    }
    // The sent order stays in the day's orders; the till goes on with a new cart.
    QCoro::Task<void> reset = container.read(cartServiceProvider).resetCurrentCart();
    co_await std::move(reset);
    if (alive.isCancelled())
        co_return;
    m_screen.setSending(false);
    // `cart` is the copy from the tap; after the reset the screen's own cart may no longer be the
    // one that was sent.
    SnackBar::showOn(&m_screen, cart.table ? QStringLiteral("Sent: table ") + cart.table->name : QStringLiteral("Sent"));
    afterSaleFinished(container, cart, false);
}

void CartCommands::pay()
{
    ProviderContainer& container = m_screen.m_container;
    // The stop runs in the application's tasks and captures only the container, so it does not
    // depend on the screen staying open.
    if (container.read(sampleCollectionControllerProvider).status == RecordingState::recording) {
        qCDebug(lcPos) << "💰 Payment initiated - auto-stopping recording in background";
        // Not waited for: the payment goes on whatever the recorder does.
        container.read(appTasksProvider).start([&container]() -> QCoro::Task<void> {
            const std::optional<Cart> cart = currentCartNow(container);
            const std::optional<Site>* site = container.read(currentSiteProvider).latestValue();
            const std::optional<AppUser>* user = container.read(currentUserProvider).latestValue();
            // latestValue() gives a pointer to an optional, so both the pointer and what it points
            // to are tested. Without a cart, a site and a user the recorder is not asked to stop.
            if (!cart || !site || !*site || !user || !*user)
                co_return;
            QCoro::Task<void> stopping = container.read(sampleCollectionControllerProvider.notifier()).stopRecording(*cart);
            co_await std::move(stopping);
        });
    }
    const double amount = container.read(cartBalancePaymentProvider);
    m_screen.m_tasks.start(container.read(tillPaymentsProvider).startPayment(&m_screen, amount));
}

void CartCommands::printDocket(DocketPrint what)
{
    if (const std::optional<Cart> now = cart())
        m_screen.m_tasks.start(printFlow(*now, what));
}

// Shares printFlow() with the dockets: an empty docket choice means the receipt.
void CartCommands::printReceipt()
{
    if (const std::optional<Cart> now = cart())
        m_screen.m_tasks.start(printFlow(*now, std::nullopt));
}

// A failure is shown, not dropped: a docket that never reached the kitchen must not look sent.
QCoro::Task<void> CartCommands::printFlow(Cart cart, std::optional<DocketPrint> docket)
{
    const CancellationToken alive = m_screen.m_tasks.token();
    std::exception_ptr failure;
    try {
        CartPrinterService& printer = m_screen.m_container.read(cartPrinterServiceProvider);
        QCoro::Task<void> printing = docket ? printer.printDocket(cart, false, *docket) : printer.printReceipt(cart);
        co_await std::move(printing);
    } catch (...) {
        failure = std::current_exception();
    }
    // A cancelled flow drops the failure, as there may be no screen left to show it on.
    if (failure && !alive.isCancelled())
        SnackBar::showOn(&m_screen, printFailureText(failure), SnackBar::Tone::danger);
}

void CartCommands::preview()
{
    if (const std::optional<Cart> now = cart())
        m_screen.m_tasks.start(showPrintPreview(&m_screen, m_screen.m_container, *now, PrintType::receipt));
}

void CartCommands::unlock()
{
    m_screen.m_tasks.start(unlockFlow());
}

// The right asked for is the one to void a sale, the same as for deletion. Once the lock is off,
// the actions menu drops its unlock row and may offer removal from the table again.
QCoro::Task<void> CartCommands::unlockFlow()
{
    ProviderContainer& container = m_screen.m_container;
    PermissionGuard::Action unlockCart = [&container]() -> QCoro::Task<void> {
        container.read(isCartScreenLockedProvider.notifier()).set(false);
        co_return;
    };
    QCoro::Task<void> guarded = pinThenGuard(QStringLiteral("cart_list unlock"), Capability::voidSale, std::move(unlockCart));
    co_await std::move(guarded);
}

void CartCommands::deleteCart()
{
    m_screen.m_tasks.start(deleteFlow());
}

// Asks for confirmation and then the right, with no PIN step of its own.
QCoro::Task<void> CartCommands::deleteFlow()
{
    const CancellationToken alive = m_screen.m_tasks.token();
    ProviderContainer& container = m_screen.m_container;
    const QString title = QStringLiteral("Are you sure?");
    const std::optional<QString> noContent;
    const std::optional<QString> cancel = QStringLiteral("Cancel");
    const std::optional<QString> remove = QStringLiteral("Delete");
    QCoro::Task<std::optional<bool>> asking = showAlertDialogOrItsEnd(&m_screen, title, noContent, cancel, remove);
    const std::optional<bool> answer = co_await std::move(asking);
    // A dialog that ended without an answer counts as no, like Cancel.
    if (answer != true || alive.isCancelled())
        co_return;
    const PermissionGuard::Action removeCart = [&container]() -> QCoro::Task<void> {
        QCoro::Task<void> removing = container.read(cartServiceProvider).removeCart();
        co_await std::move(removing);
    };
    QCoro::Task<bool> guarding = container.read(permissionGuardProvider).guard(Capability::voidSale, removeCart);
    co_await std::move(guarding);
}

void CartCommands::newCart()
{
    startChange(m_screen.m_tasks, m_screen.m_container.read(cartServiceProvider).resetCurrentCart());
}

void CartCommands::removeFromTable()
{
    if (const std::optional<Cart> now = cart())
        m_screen.m_tasks.start(removeCartFromTable(&m_screen, m_screen.m_container, *now));
}

void CartCommands::showPayments()
{
    if (m_screen.m_inputs.onShowPayments)
        m_screen.m_inputs.onShowPayments();
}

void CartCommands::openHistory()
{
    const std::optional<Cart> now = cart();
    if (now && m_screen.m_inputs.onOpenHistory)
        m_screen.m_inputs.onOpenHistory(now->id);
}

void CartCommands::retryPayment(const CartPayment& pending)
{
    m_screen.m_tasks.start(m_screen.m_container.read(tillPaymentsProvider).checkPendingPayment(&m_screen, pending));
}

void CartCommands::openDashboard(const QString& address)
{
    m_screen.m_tasks.start(dashboardFlow(address));
}

// The address is copied into the flow, since the caller's reference may end before the opening
// does.
QCoro::Task<void> CartCommands::dashboardFlow(QString address)
{
    const CancellationToken alive = m_screen.m_tasks.token();
    // Stays false when opening throws, so an error and a plain refusal give the same notice.
    bool opened = false;
    try {
        QCoro::Task<bool> opening = m_screen.m_container.read(urlOpenerProvider).openExternal(QUrl(address));
        opened = co_await std::move(opening);
    } catch (...) {
        opened = false;
    }
    if (opened || alive.isCancelled())
        co_return;
    SnackBar* bar = SnackBar::showOn(&m_screen, QStringLiteral("Could not open Stripe on this device"));
    // A QPointer turns null when the bar is deleted, and the text is compared so the timer does
    // not dismiss a different notice shown later in the same bar.
    QPointer<SnackBar> shown = bar;
    const QString text = bar->text();
    m_noticeTimer = m_screen.m_clock.singleShot(std::chrono::seconds(4), [shown, text] {
        if (shown && shown->text() == text)
            shown->dismiss();
    });
}

}  // namespace brelvo
