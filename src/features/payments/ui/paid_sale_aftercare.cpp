/*
 * Does what follows a payment on the current cart: issues gift vouchers, finds the layby for the
 * receipt, prints dockets and receipts, and queues the layby, loyalty and voucher bookkeeping.
 * After a card payment the vouchers are awaited first, because the receipt carries them, and then
 * the docket and the receipt are started. Printing and bookkeeping run as app tasks on their own
 * copy of the order, so they do not depend on the payment dialog staying open. Failures in these
 * steps are logged, some also shown, and do not undo the payment.
 */
#include "paid_sale_aftercare.h"

#include "common_widgets/app_messenger.h"
#include "common_widgets/snack_bar.h"
#include "core/app_tasks.h"
#include "core/connectivity/failure_after_lead.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/sync/sync_coordinator.h"
#include "features/customers/data/loyalty_sync_repositories.h"
#include "features/customers/ui/customer_hooks.h"
#include "features/pos/services/cart_printer_service/cart_printer_service.h"
#include "features/pos/services/cart_service.h"
#include "features/pos/services/payment_cart.h"
#include "features/print/services/setup/print_setup_providers.h"
#include "features/products/model/product_type.h"
#include "features/settings/services/register_providers.h"
#include "utils/double_extensions.h"
#include "utils/error_logger.h"
#include "utils/logging_providers.h"

#include <QCheckBox>

#include <memory>

namespace brelvo {

namespace {

QString queuedVouchersText(int queued)
{
    if (queued == 1)
        return QStringLiteral("The gift voucher will be created when the till is back online. Print it from Vouchers then.");
    return QString::number(queued)
           + QStringLiteral(" gift vouchers will be created when the till is back online. Print them from Vouchers then.");
}

}  // namespace

QCheckBox* keepOrderOpenBox(ProviderContainer& container)
{
    auto* box = new QCheckBox(QStringLiteral("Keep order open"));
    box->setToolTip(QStringLiteral("Fully paid order stays open, does not go to new order"));
    box->setChecked(keepOrderOpenNow(container));
    // Connected after the first setChecked, so showing the stored choice does not write it back.
    // The connection goes with the box, but the handler holds the container by reference, so the
    // container must outlive the box.
    QObject::connect(box, &QCheckBox::toggled, box, [&container](bool on) { setKeepOrderOpen(container, on); });
    return box;
}

WhenPaidPrints whenPaidPrintsNow(ProviderContainer& container)
{
    const Register till = container.read(currentRegisterProvider);
    const PrintSetup& setup = container.read(printSetupNowProvider);
    const std::optional<Site>* site = container.read(currentSiteProvider).latestValue();
    // The site's setting is only the fallback: a register with its own docketsAsPaymentStarts
    // wins, so false on the register and true on the site gives false. Until a site is loaded the
    // fallback is true.
    const bool prePrint = site && *site ? (*site)->settings.docketsPrePrint : true;
    // Without a current register nothing counts as printed when paid, so both print flags stay
    // false.
    const bool known = !till.id.isEmpty();
    return WhenPaidPrints{
        .receipt = known && !setup.printedWhenPaid(PrintJobKind::receipt, &till).isEmpty(),
        .docket = known && !setup.printedWhenPaid(PrintJobKind::docket, &till).isEmpty(),
        .docketsAtStart = till.docketsAsPaymentStarts.value_or(prePrint),
    };
}

// An empty list can mean no cart, no gift voucher in it, a failure or the app ending, so callers
// cannot tell these apart and simply go on. Vouchers still queued are not in the list; the cashier
// is told of them by a notice.
QCoro::Task<QList<Voucher>> issueVouchersIfNeeded(ProviderContainer& container, QPointer<QWidget> screen)
{
    const std::optional<Cart> cart = currentCartNow(container);
    if (!cart || !cartSells(*cart, ProductType::giftVoucher))
        co_return QList<Voucher>{};
    // The app's token: these helpers hold the container across their waits.
    const CancellationToken app = container.read(appTasksProvider).token();
    QList<Voucher> issued;
    try {
        CartService& carts = container.read(cartServiceProvider);
        const GiftVoucherIssue outcome = co_await carts.issueGiftVouchers();
        if (!app)
            co_return QList<Voucher>{};
        issued = outcome.issued;
        // The screen may have closed during the wait; the vouchers are issued all the same and
        // only the notice is dropped.
        if (outcome.queued > 0 && screen)
            SnackBar::showOn(screen, queuedVouchersText(outcome.queued));
    } catch (...) {
        if (!app)
            co_return QList<Voucher>{};
        const std::exception_ptr failure = std::current_exception();
        logPaymentLine(container, QStringLiteral("Failed to issue vouchers: ") + ErrorLogger::errorText(failure));
        if (screen)
            SnackBar::showOn(screen, failureAfterLead(QStringLiteral("Warning: Failed to issue vouchers: "), failure));
        co_return QList<Voucher>{};
    }
    const CustomerHooks& customers = container.read(customerHooksProvider);
    // A preview that goes with its window ends inside the window's destruction, where `screen`
    // may still read as set: its `destroyed` (sent before its children go) stops the loop.
    auto screenGoing = std::make_shared<bool>(!screen);
    const QMetaObject::Connection watching =
        screen ? QObject::connect(screen, &QObject::destroyed, [screenGoing] { *screenGoing = true; })
               : QMetaObject::Connection();
    for (const Voucher& voucher : issued) {
        // Checked before each preview, since the screen or the app can end during the one before.
        // Stopping here skips only previews: the full list of issued vouchers is still returned
        // for the receipt.
        if (!screen || *screenGoing || !app)
            break;
        co_await customers.showVoucherPrintPreview(screen, voucher);
    }
    // Otherwise the handler would stay on the screen after this call. With no screen the
    // connection is empty and disconnecting it does nothing.
    QObject::disconnect(watching);
    co_return issued;
}

// Gives the layby as fetched, with no transaction; laybyAfterPayment fills that in later. A failed
// fetch is logged and gives an empty result, so the receipt can still be printed without layby
// details.
QCoro::Task<LaybyForReceipt> fetchLaybyIfNeeded(ProviderContainer& container)
{
    const std::optional<Cart> cart = currentCartNow(container);
    if (!cart || !cart->laybyId)
        co_return LaybyForReceipt{};
    const CancellationToken app = container.read(appTasksProvider).token();
    try {
        const CustomerHooks customers = container.read(customerHooksProvider);
        LaybyForReceipt found;
        std::optional<Layby> layby = co_await customers.fetchLayby(*cart->laybyId);
        found.layby = std::move(layby);
        if (!app)
            co_return LaybyForReceipt{};
        co_return found;
    } catch (...) {
        if (!app)
            co_return LaybyForReceipt{};
        logPaymentLine(container, QStringLiteral("Failed to fetch layby for receipt: ")
                                    + ErrorLogger::errorText(std::current_exception()));
    }
    co_return LaybyForReceipt{};
}

namespace {

void printOnPayment(ProviderContainer& container, Cart cart, std::optional<DocketPrint> docket, bool autoOnly,
                    QList<Voucher> vouchers, LaybyForReceipt layby);

// Over the whole window, as the payment dialog may have closed: the printer's name and the
// reason, with Retry printing the same sale again.
void showPrintFailure(ProviderContainer& container, std::exception_ptr failure, std::function<void()> retry)
{
    const QString text = printFailureText(failure);
    logPaymentLine(container, text);
    appMessengerKey.showSnackBar(text, QStringLiteral("Retry"), std::move(retry), SnackBar::Tone::danger);
}

// Prints a docket when `docket` is set, else a receipt; vouchers and layby matter only for the
// receipt. Returns at once, with the work left to an app task. The cart is copied, so a retry
// pressed after the till has moved to another order still prints this sale.
void printOnPayment(ProviderContainer& container, Cart cart, std::optional<DocketPrint> docket, bool autoOnly,
                    QList<Voucher> vouchers, LaybyForReceipt layby)
{
    container.read(appTasksProvider)
        .start([&container, cart, docket, autoOnly, vouchers, layby](CancellationToken app) -> QCoro::Task<void> {
            try {
                CartPrinterService& printer = container.read(cartPrinterServiceProvider);
                if (docket)
                    co_await printer.printDocket(cart, autoOnly, *docket);
                else
                    co_await printer.printReceipt(cart, autoOnly, vouchers, layby.layby, layby.transaction);
            } catch (...) {
                if (!app)
                    co_return;
                // Retry starts a new task with the same arguments, so a second failure offers
                // Retry again.
                showPrintFailure(container, std::current_exception(),
                                 [&container, cart, docket, autoOnly, vouchers, layby] {
                                     printOnPayment(container, cart, docket, autoOnly, vouchers, layby);
                                 });
            }
        });
}

}  // namespace

void startDocketPrint(ProviderContainer& container, bool autoOnly)
{
    if (const std::optional<Cart> cart = currentCartNow(container))
        printOnPayment(container, *cart, DocketPrint::changes, autoOnly, {}, {});
}

// Prints whatever the balance and passes the layby on unchanged, unlike startReceiptPrintWhenPaid.
void startReceiptPrint(ProviderContainer& container, bool autoOnly, QList<Voucher> vouchers, LaybyForReceipt layby)
{
    if (const std::optional<Cart> cart = currentCartNow(container))
        printOnPayment(container, *cart, std::nullopt, autoOnly, std::move(vouchers), std::move(layby));
}

// Brings the layby up to date from the cart and describes its latest payment as a transaction. The
// latest is the last one in the list that is not pending, whatever its timestamp. amountPaid ends
// as the sum before that payment: with 50 paid in all and 30 of it just now, it is 20 and the
// transaction holds the 30. With no such payment it stays the cart's whole paid total and there is
// no transaction.
LaybyForReceipt laybyAfterPayment(const Layby& layby, const Cart& cart)
{
    const CartPayment* latest = nullptr;
    for (const CartPayment& payment : cart.payments)
        if (payment.type != PaymentType::pending)
            latest = &payment;
    LaybyForReceipt after{.layby = layby, .transaction = std::nullopt};
    after.layby->totalAmount = cart.totalDue();
    after.layby->amountPaid = cart.totalPaid();
    if (!latest)
        return after;
    const double amount = latest->amount.value_or(0);
    after.layby->amountPaid = toTwoDecimals(cart.totalPaid() - amount);
    const double balance = cart.totalBalance();
    // Complete is tested first, so a single payment that settles everything is not called a
    // deposit. Under half a cent counts as zero, which absorbs floating-point residue: 0.004 left
    // is complete, 0.01 is not.
    const LaybyEventType type = balance < 0.005                   ? LaybyEventType::complete
                                : after.layby->amountPaid < 0.005 ? LaybyEventType::deposit
                                                                  : LaybyEventType::payment;
    after.transaction = LaybyTransaction{.laybyId = layby.id,
                                         .type = type,
                                         .amount = amount,
                                         .balanceAfter = balance,
                                         .orderId = cart.id,
                                         .paymentId = latest->id,
                                         .timestamp = latest->timestamp};
    return after;
}

void startReceiptPrintWhenPaid(ProviderContainer& container, QList<Voucher> vouchers, LaybyForReceipt layby)
{
    // A sale of 80 with 50 paid still owes 30 and prints nothing yet; a layby in the same state
    // prints.
    const std::optional<Cart> cart = currentCartNow(container);
    // One receipt for a sale paid in parts, once it is settled; a layby's every payment is a
    // visit of its own with its own receipt.
    if (!cart || (!cart->laybyId && cart->totalBalance() > 0))
        return;
    if (layby.layby)
        layby = laybyAfterPayment(*layby.layby, *cart);
    printOnPayment(container, *cart, std::nullopt, true, std::move(vouchers), std::move(layby));
}

// Queues the bookkeeping for an order once it is paid, or for a layby at each payment. A layby
// still owing gets only its payment recorded; loyalty and vouchers wait until the balance is zero.
void afterPaymentRecorded(ProviderContainer& container, Cart order)
{
    const bool paid = order.totalBalance() == 0;
    if (!order.laybyId && !paid)
        return;
    // Read before the task starts, so the loyalty change names the user of this moment even if
    // another signs in while the task waits.
    const std::optional<QString> userId = container.read(currentUserIdProvider);
    container.read(appTasksProvider).start([&container, order, paid, userId](CancellationToken app) -> QCoro::Task<void> {
        // The steps run one after another, and a throw in one ends the task there with a log line;
        // the recorded payment is not affected.
        try {
            if (order.laybyId)
                co_await container.read(laybyPaymentSyncRepositoryProvider).record(*order.laybyId, order);
            // Two roads can meet on one order (a checked payment while the screen waits): one
            // loyalty change is enough.
            const auto queued = [&] {
                for (const SyncEvent& event : container.read(syncCoordinatorProvider).getPending())
                    if (event.entityType == LoyaltySyncRepository::entityType && event.recordId == order.id)
                        return true;
                return false;
            };
            // The pending queue is searched only for a paid order with an account, and just before
            // queueing, after the layby wait, so an event added meanwhile is seen.
            if (paid && order.account && !queued())
                co_await container.read(loyaltySyncRepositoryProvider).queueForCompletedOrder(order, userId);
            // A voucher charge that failed to reach this order, paid another way: given back.
            if (paid) {
                const int added = co_await container.read(customerHooksProvider).finishVoucherPayments(order.id);
                Q_UNUSED(added);   // none: the order owes nothing
            }
        } catch (...) {
            if (app)
                logPaymentLine(container, QStringLiteral("Bookkeeping could not be queued for order ") + order.id
                                              + QStringLiteral(": ") + ErrorLogger::errorText(std::current_exception()));
        }
    });
}

// The print starters read the current cart when called, so the paid order must still be the
// current one after the voucher wait. The layby is handed in already fetched.
QCoro::Task<void> afterCardPaymentRecorded(ProviderContainer& container, QPointer<QWidget> screen,
                                           WhenPaidPrints prints, LaybyForReceipt layby)
{
    const CancellationToken app = container.read(appTasksProvider).token();
    const QList<Voucher> vouchers = co_await issueVouchersIfNeeded(container, screen);
    if (!app)
        co_return;
    // With docketsAtStart set, dockets belong to the start of the payment and are left out here.
    if (prints.docket && !prints.docketsAtStart)
        startDocketPrint(container, true);
    if (prints.receipt)
        startReceiptPrintWhenPaid(container, vouchers, layby);
}

}  // namespace brelvo
