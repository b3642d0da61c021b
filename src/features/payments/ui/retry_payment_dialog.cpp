/*
 * Asks the payment API again about a pending card payment, shows the answer and settles it. The
 * constructor starts check(), which stores the answer and hands over to showAnswer(). The action
 * button closes the dialog and passes an answer, if there is one, to settleCheckedPayment(), while
 * "Mark not paid" deletes the pending record behind the refund permission. Checking and discarding
 * run in the dialog's own task scope and look at its token after waiting; settling runs in the
 * app's scope, so it can outlast the dialog.
 */
#include "retry_payment_dialog.h"

#include "base/clock_provider.h"
#include "common_widgets/await_dialog_or_its_end.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/window_overlay.h"
#include "core/app_tasks.h"
#include "core/audit/audit_service.h"
#include "core/permissions/permission_providers.h"
#include "core/theme/text_role.h"
#include "features/payments/services/payment_api_factory.h"
#include "features/payments/services/payment_screen_controller.h"
#include "features/payments/ui/paid_sale_aftercare.h"
#include "features/pos/data/local_payments_repository.h"
#include "features/pos/services/cart_service.h"
#include "features/pos/services/payment_cart.h"
#include "utils/beep_sound_manager.h"
#include "utils/error_logger.h"
#include "utils/logging_providers.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>

namespace brelvo {

namespace {

// A check that failed leaves no answer, and that counts as undecided just like an answer that
// reports itself unknown.
bool undecidedAnswer(const std::optional<PaymentApiResult>& answer)
{
    return !answer || answer->isUnknown();
}

}  // namespace

// The container is kept by reference and captured by the task error handler, so it must outlive
// the dialog. The dialog's parent is the top-level window of the given widget, not the widget
// itself.
RetryPaymentDialog::RetryPaymentDialog(ProviderContainer& container, CartPayment pending, QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr),
      m_container(container),
      m_pending(std::move(pending)),
      m_icon(new QStackedWidget),
      m_message(new QLabel),
      m_action(new QPushButton),
      m_markNotPaid(new QPushButton(QStringLiteral("Mark not paid"))),
      m_tasks([&container](std::exception_ptr error) { container.read(errorLoggerProvider).logError(error); })
{
    QFrame* card = inWindowCard(this);
    setModal(true);
    setWindowTitle(QStringLiteral("Check transaction status"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(16);
    auto* heading = new QLabel(windowTitle());
    setTextRole(heading, TextRole::dialogTitle, TextTone::ink);
    column->addWidget(heading);

    // showAnswer() picks these pages by index, so their order matters: 0 is the spinner shown
    // while the check runs, 1 the hourglass, 2 the tick and 3 the cross.
    m_icon->setFixedSize(88, 88);
    m_icon->addWidget(new ProgressSpinner(64, Clock::system()));
    m_icon->addWidget(new IconView(posIcon(PosIcon::hourglass, TextTone::statusPass), 72));
    m_icon->addWidget(new IconView(posIcon(PosIcon::checkCircle, TextTone::statusPass), 72));
    m_icon->addWidget(new IconView(posIcon(PosIcon::cancel, TextTone::danger), 72));
    column->addWidget(m_icon, 0, Qt::AlignHCenter);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    column->addWidget(m_message);

    auto* actions = new QHBoxLayout;
    actions->addStretch();
    m_markNotPaid->setProperty("variant", "text");
    m_markNotPaid->setVisible(false);
    actions->addWidget(m_markNotPaid);
    actions->addWidget(m_action);
    column->addLayout(actions);
    // Both buttons stay hidden until showAnswer(), so neither can be pressed before the check has
    // ended.
    m_action->setVisible(false);
    card->setMinimumWidth(360);
    card->setMaximumWidth(560);
    connect(m_action, &QPushButton::clicked, this, &RetryPaymentDialog::onAction);
    connect(m_markNotPaid, &QPushButton::clicked, this, [this] { m_tasks.start(markNotPaid()); });
    // Started last: a QCoro task runs at once up to its first suspension, and check() goes on to
    // use the widgets built above.
    m_tasks.start(check());
}

QString RetryPaymentDialog::messageText() const
{
    return m_message->text();
}

QCoro::Task<void> RetryPaymentDialog::check()
{
    const CancellationToken alive = m_tasks.token();
    // A local reference lets the catch block log even when the dialog went away during a wait,
    // without going through its members.
    ProviderContainer& container = m_container;
    std::optional<PaymentApiResult> answer;
    try {
        const PaymentApiFactory& factory = container.read(paymentApiFactoryProvider);
        std::shared_ptr<PaymentApi> api = co_await factory.createForPending(m_pending);
        if (!alive)
            co_return;
        // Thrown so that a missing terminal takes the same path as a failed check: it is logged
        // and the answer stays empty.
        if (!api)
            throw PaymentTerminalException(QStringLiteral("No terminal for this payment"));
        const QString reference = m_pending.apiData.value_or(QStringLiteral("{}"));
        answer = co_await api->check(reference);
    } catch (...) {
        logPaymentLine(container,
                       QStringLiteral("Pending payment check failed: ") + ErrorLogger::errorText(std::current_exception()));
    }
    if (!alive)
        co_return;
    m_answer = answer;
    m_checked = true;
    showAnswer();
    // Beeps for everything but a success, so also for a payment still processing and for a check
    // that failed.
    if (!m_answer || !m_answer->isSuccess())
        m_tasks.start(BeepSoundManager::playBeep());
}

void RetryPaymentDialog::showAnswer()
{
    // PROCESSING is the one result treated as not final. A missing answer counts as final without
    // success, so it gets page 3, the danger tone and the "Close" label; a final success gets page
    // 2 and "PAID".
    const bool final = !m_answer || m_answer->result != QStringLiteral("PROCESSING");
    const bool success = m_answer && m_answer->isSuccess();
    m_icon->setCurrentIndex(!final ? 1 : success ? 2 : 3);
    // An answer without a message shows its result code instead.
    QString text;
    if (m_answer)
        text = !m_answer->message.isEmpty() ? m_answer->message : m_answer->result;
    m_message->setText(text);
    setTextRole(m_message, TextRole::headlineSmall, final && !success ? TextTone::danger : TextTone::statusPass);
    m_action->setIcon(success ? posIcon(PosIcon::check, TextTone::statusPass) : posIcon(PosIcon::close));
    m_action->setText(success ? QStringLiteral("PAID") : undecidedAnswer(m_answer) ? QStringLiteral("Close") : QStringLiteral("DONE"));
    m_action->setVisible(true);
    // A record that stays undecided would block card payments on its order for ever.
    m_markNotPaid->setVisible(undecidedAnswer(m_answer) && m_pending.transactionId && !m_pending.transactionId->isEmpty());
}

// Closes the dialog either way. Without an answer nothing is settled and the pending record stays,
// so the payment can be checked again.
void RetryPaymentDialog::onAction()
{
    if (m_answer) {
        ProviderContainer& container = m_container;
        QPointer<QWidget> screen = parentWidget();
        // Settling must go on after accept() ends the dialog, so the task gets its own copies of
        // the answer and the payment, and a weak pointer to the window.
        container.read(appTasksProvider)
            .start([&container, screen, answer = *m_answer,
                    pending = m_pending](CancellationToken app) -> QCoro::Task<void> {
                try {
                    co_await settleCheckedPayment(container, screen, answer, pending);
                } catch (...) {
                    if (app)
                        container.read(errorLoggerProvider).logError(std::current_exception());
                }
            });
    }
    accept();
}

QCoro::Task<void> RetryPaymentDialog::markNotPaid()
{
    const CancellationToken alive = m_tasks.token();
    ProviderContainer& container = m_container;
    // Copied so that the discard action does not depend on the dialog while the permission is
    // being decided.
    const CartPayment pending = m_pending;
    PermissionGuard& guard = container.read(permissionGuardProvider);
    const PermissionGuard::Action discard = [&container, pending]() -> QCoro::Task<void> {
        LocalPaymentsRepository& store = container.read(localPaymentsRepositoryProvider);
        // The dereference relies on showAnswer(), which offers the button only when the
        // transaction id is set and not empty. Deleting comes before the audit entry, so a delete
        // that throws leaves no record of a discard.
        const std::optional<QString> removed = co_await store.deletePayment(*pending.transactionId);
        Q_UNUSED(removed);
        AuditService& audit = container.read(auditServiceProvider);
        QJsonObject details{{"transactionId", *pending.transactionId}, {"amount", pending.amount.value_or(0)}};
        const std::optional<QString> entity = QStringLiteral("ORDER");
        const std::optional<QString> orderId = pending.orderId;
        co_await audit.logEvent(AuditAction::pendingPaymentDiscarded, details, entity, orderId);
    };
    const PermissionGuard::OnOverride noOverride;
    // When the guard reports that the action did not run, the dialog stays open and "Close" is
    // still there to press.
    const bool ran = co_await guard.guard(Capability::refund, discard, noOverride);
    if (ran && alive)
        accept();
}

QCoro::Task<void> retryPaymentDialog(ProviderContainer& container, QWidget* context, CartPayment pending)
{
    // The weak pointer turns null if the parent window destroys the dialog first, so it is not
    // deleted a second time.
    QPointer<RetryPaymentDialog> dialog = new RetryPaymentDialog(container, std::move(pending), context);
    // Nothing follows it, here or in its callers, so it may end with its window.
    if (co_await awaitDialogOrItsEnd(dialog) && dialog)
        dialog->deleteLater();
}

// Records the answer, then follows up by order. If the payment is for order 12 and cart 12 is
// current before and after recording, the full card aftercare runs; if cart 15 is current, order
// 12 is loaded and gets just afterPaymentRecorded().
QCoro::Task<void> settleCheckedPayment(ProviderContainer& container, QPointer<QWidget> screen, PaymentApiResult answer,
                                       CartPayment pending)
{
    // The print choices and the current cart are read before the first wait, because both can
    // change while this is suspended.
    const WhenPaidPrints prints = whenPaidPrintsNow(container);
    const std::optional<Cart> before = currentCartNow(container);
    const bool ownOrder = before && pending.orderId && before->id == *pending.orderId;
    const CancellationToken app = container.read(appTasksProvider).token();
    LaybyForReceipt layby;
    // The lay-by is read before the payment is recorded, and only for a success on the current
    // cart; otherwise it stays at its default.
    if (ownOrder && answer.isSuccess())
        layby = co_await fetchLaybyIfNeeded(container);
    if (!app)
        co_return;
    const PaymentScreenController& controller = container.read(paymentScreenControllerProvider);
    const std::optional<CartPayment> paid = co_await controller.recordAutoCardComplete(container, answer, pending.transactionId);
    if (!paid || !app)
        co_return;
    // The cart is read again because another may have been opened during the waits. An order that
    // became current only meanwhile still takes the other-order path, since ownOrder was false at
    // the start.
    std::optional<Cart> now = currentCartNow(container);
    const bool stillOwn = ownOrder && now && now->id == *pending.orderId;
    if (!stillOwn && pending.orderId) {
        // Another order's payment: its aftercare is that order's as the payment left it.
        std::optional<Cart> order = co_await container.read(cartServiceProvider).fetchCartById(*pending.orderId);
        if (!app)
            co_return;
        if (order)
            afterPaymentRecorded(container, std::move(*order));
        co_return;
    }
    // Reached without a match only when the payment names no order: it has been recorded, but
    // there is no cart to follow up.
    if (!stillOwn)
        co_return;
    afterPaymentRecorded(container, *now);
    co_await afterCardPaymentRecorded(container, screen, prints, layby);
}

}  // namespace brelvo
