/*
 * Finds a voucher by its code and redeems an amount from it against an order, handing the payment
 * to the caller. The dialog holds the widgets and leaves the decisions to m_controller: lookUp(),
 * selectVoucher(), redeem() and finishLeftOver() pass on to it, and redraw() copies its view on to
 * the widgets. paid() stores the payment and closes the dialog. showVoucherRedeemDialog() runs the
 * whole exchange and, when the dialog closes without a payment, tries to settle a charge left over
 * on the current cart.
 */
#include "features/customers/ui/vouchers/voucher_redeem_dialog.h"

#include "base/clock_provider.h"
#include "common_widgets/await_dialog_or_its_end.h"
#include "common_widgets/field_icons.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/setup_dialog_frame.h"
#include "common_widgets/status_pill.h"
#include "core/app_tasks.h"
#include "features/customers/services/vouchers/voucher_payments.h"
#include "features/customers/ui/widgets/customer_text.h"
#include "utils/currency_formatter.h"
#include "utils/log_categories.h"

#include <QAction>
#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace brelvo {

namespace {

std::pair<StatusTone, QString> redeemStatusLook(VoucherStatus status)
{
    // There is no default case, so a compiler that checks enum switches can point out a status
    // added later. A value outside the enum gets a neutral pill without text.
    switch (status) {
    case VoucherStatus::active: return {StatusTone::pass, QStringLiteral("Active")};
    case VoucherStatus::partialUsed: return {StatusTone::actionRequired, QStringLiteral("Partially Used")};
    case VoucherStatus::fullyUsed: return {StatusTone::neutral, QStringLiteral("Fully Used")};
    case VoucherStatus::cancelled: return {StatusTone::fail, QStringLiteral("Cancelled")};
    case VoucherStatus::expired: return {StatusTone::neutral, QStringLiteral("Expired")};
    }
    return {StatusTone::neutral, QString()};
}

}  // namespace

VoucherRedeemDialog::VoucherRedeemDialog(ProviderContainer& container, qint64 orderBalance, QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr),
      m_container(container),
      m_controller(container, orderBalance, *this),
      m_code(new QLineEdit),
      m_spinner(new QWidget),
      m_matchesBox(new QWidget),
      m_voucherBox(new QWidget),
      m_amount(new QLineEdit),
      m_amountHelp(customerText({}, TextRole::bodySmall, TextTone::muted, QStringLiteral("voucher-redeem-max"))),
      m_error(customerText({}, TextRole::bodyMedium, TextTone::danger, QStringLiteral("voucher-redeem-error"))),
      m_cancel(
          setupDialogButton(QStringLiteral("Cancel"), QStringLiteral("voucher-redeem-cancel"), SetupButtonLook::text)),
      m_redeem(setupDialogButton(QStringLiteral("Redeem"), QStringLiteral("voucher-redeem-redeem"),
                                 SetupButtonLook::filled)),
      m_search(setupDialogButton(QStringLiteral("Search"), QStringLiteral("voucher-redeem-search"),
                                 SetupButtonLook::filled)),
      m_tasks(logFailureTo(lcCustomers(), "VoucherRedeemDialog"))
{
    setObjectName(QStringLiteral("voucher-redeem-dialog"));
    const SetupDialogFrame frame = buildSetupDialogFrame(this, QStringLiteral("Redeem Voucher"), 350);
    // The setup calls run in the order the sections appear from top to bottom, with the spinner
    // between the code field and the matches.
    setupCode(frame.content);
    (new QVBoxLayout(m_spinner))->addWidget(new ProgressSpinner(28, container.read(clockProvider)), 0, Qt::AlignCenter);
    frame.content->addWidget(m_spinner);
    setupMatches(frame.content);
    setupVoucher(frame.content);

    m_error->setVisible(false);
    frame.content->addWidget(m_error);
    frame.actions->addWidget(m_cancel);
    // Search and Redeem both stay in the row for good; redraw() shows or hides each as the view
    // asks.
    frame.actions->addWidget(m_search);
    frame.actions->addWidget(m_redeem);
    connect(m_cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_search, &QPushButton::clicked, this, [this] { m_tasks.start(lookUp()); });
    connect(m_redeem, &QPushButton::clicked, this, [this] { m_tasks.start(redeem()); });
    // Needs the setup calls above to be done: it uses m_matchRows from setupMatches() and the
    // m_selected labels that setupSelected() creates.
    redraw();
    m_code->setFocus();
}

void VoucherRedeemDialog::setupCode(QVBoxLayout* content)
{
    content->addWidget(setupFieldLabel(QStringLiteral("Voucher Code")));
    m_code->setObjectName(QStringLiteral("voucher-redeem-code"));
    m_code->setPlaceholderText(QStringLiteral("Enter code or scan barcode"));
    m_code->setMinimumHeight(48);
    QAction* find = addFieldButton(m_code, QLineEdit::TrailingPosition);
    find->setIcon(posIcon(PosIcon::search, TextTone::muted));
    find->setToolTip(QStringLiteral("Search"));
    find->setObjectName(QStringLiteral("voucher-redeem-find"));
    connect(find, &QAction::triggered, this, [this] { m_tasks.start(lookUp()); });
    // A scanner that types the code and ends with Enter starts the search without a click. The
    // icon in the field and the Search button lead to the same lookUp().
    connect(m_code, &QLineEdit::returnPressed, this, [this] { m_tasks.start(lookUp()); });
    content->addWidget(m_code);
}

void VoucherRedeemDialog::setupMatches(QVBoxLayout* content)
{
    auto* matchColumn = new QVBoxLayout(m_matchesBox);
    matchColumn->setContentsMargins(0, 8, 0, 0);
    matchColumn->addWidget(customerText(QStringLiteral("Multiple matches found. Select one:"), TextRole::titleMedium, TextTone::ink));
    auto* list = new QFrame;
    list->setProperty("card", true);
    list->setMaximumHeight(250);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // Puts the match rows into this layout. It is created once here, and redraw() then hands it
    // the current list.
    m_matchRows = std::make_unique<KeyedLooks<QPushButton, Voucher>>(rows);
    matchColumn->addWidget(list);
    content->addWidget(m_matchesBox);
}

void VoucherRedeemDialog::setupVoucher(QVBoxLayout* content)
{
    auto* voucherColumn = new QVBoxLayout(m_voucherBox);
    voucherColumn->setContentsMargins(0, 8, 0, 0);
    voucherColumn->setSpacing(8);
    voucherColumn->addLayout(setupSelected());
    voucherColumn->addWidget(setupFieldLabel(QStringLiteral("Amount to Redeem")));
    m_amount->setObjectName(QStringLiteral("voucher-redeem-amount"));
    m_amount->setMinimumHeight(48);
    m_amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Lets through digits with at most one point and two decimals: "12.50" and ".5" can be typed,
    // "12.505" cannot. An empty field and a lone "." match as well, so the text redeem() passes on
    // is not necessarily a number.
    m_amount->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*\\.?\\d{0,2}")), m_amount));
    addFieldIcon(m_amount, posIcon(PosIcon::attachMoney, TextTone::muted), QLineEdit::LeadingPosition);
    voucherColumn->addWidget(m_amount);
    voucherColumn->addWidget(m_amountHelp);
    content->addWidget(m_voucherBox);
}

VoucherRedeemDialog::~VoucherRedeemDialog() = default;

QString VoucherRedeemDialog::errorText() const
{
    // Asks whether the label would show if the dialog did, so the answer is also right before the
    // dialog is on screen.
    return m_error->isVisibleTo(this) ? m_error->text() : QString();
}

QList<QPushButton*> VoucherRedeemDialog::matchRows() const
{
    return m_matchRows->widgets();
}

// Cancel, Escape and the window's close button all end up here. While a redemption runs they are
// ignored, so the dialog stays to receive its outcome.
void VoucherRedeemDialog::reject()
{
    if (isRedeeming())
        return;
    // A dismissed dialog must not carry a payment, as showVoucherRedeemDialog() takes any payment
    // it finds for a finished redemption.
    m_payment.reset();
    QDialog::reject();
}

// Creates the labels for the chosen voucher with no text; redraw() fills them. The returned layout
// has no parent until setupVoucher() adds it to its column.
QVBoxLayout* VoucherRedeemDialog::setupSelected()
{
    auto* lines = new QVBoxLayout;
    lines->setSpacing(6);
    m_selectedStatus = new StatusPill(StatusTone::neutral, {});
    m_selectedStatus->setObjectName(QStringLiteral("voucher-redeem-status"));
    lines->addWidget(m_selectedStatus, 0, Qt::AlignLeft);
    m_selectedCode = customerText({}, TextRole::headlineSmall, TextTone::ink, QStringLiteral("voucher-redeem-selected-code"),
                                  QFont::Bold);
    lines->addWidget(m_selectedCode);
    m_selectedRef = customerText({}, TextRole::bodyMedium, TextTone::muted);
    lines->addWidget(m_selectedRef);
    auto* values = new QHBoxLayout;
    auto* original = new QVBoxLayout;
    original->addWidget(customerText(QStringLiteral("Original Value"), TextRole::labelSmall, TextTone::muted));
    m_selectedOriginal = customerText({}, TextRole::titleMedium, TextTone::ink, QStringLiteral("voucher-redeem-original"));
    original->addWidget(m_selectedOriginal);
    auto* remaining = new QVBoxLayout;
    remaining->addWidget(customerText(QStringLiteral("Remaining"), TextRole::labelSmall, TextTone::muted));
    m_selectedRemaining = customerText({}, TextRole::titleMedium, TextTone::muted, QStringLiteral("voucher-redeem-remaining"),
                                       QFont::Bold);
    remaining->addWidget(m_selectedRemaining);
    values->addLayout(original, 1);
    values->addLayout(remaining, 1);
    lines->addLayout(values);
    m_selectedExpires = customerText({}, TextRole::bodySmall, TextTone::muted, QStringLiteral("voucher-redeem-expires"));
    lines->addWidget(m_selectedExpires);
    m_selectedBuyer = customerText({}, TextRole::bodySmall, TextTone::muted);
    lines->addWidget(m_selectedBuyer);
    return lines;
}

QPushButton* VoucherRedeemDialog::matchRow(const Voucher& voucher)
{
    const CurrencyFormatter money = m_container.read(currencyFormatterProvider);
    auto* row = new QPushButton;
    row->setObjectName(QStringLiteral("voucher-redeem-match"));
    row->setProperty("variant", QStringLiteral("text"));
    // A push button takes its size from its own text and icon, not from a layout placed inside it,
    // so the room for the two lines is set by hand.
    row->setMinimumHeight(56);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(12, 6, 12, 6);
    auto* names = new QVBoxLayout;
    names->addWidget(customerText(voucher.code, TextRole::titleMedium, TextTone::ink, {}, QFont::Bold));
    if (voucher.referenceId && !voucher.referenceId->isEmpty())
        names->addWidget(customerText(QStringLiteral("Ref: ") + *voucher.referenceId, TextRole::bodySmall, TextTone::muted));
    line->addLayout(names, 1);
    line->addWidget(customerText(money.format(voucher.currentValue), TextRole::titleMedium,
                                 voucher.currentValue > 0 ? TextTone::statusPass : TextTone::muted, {}, QFont::Bold));
    line->addWidget(new IconView(posIcon(PosIcon::chevronRight, TextTone::muted), 20));
    // The button has no text of its own, only child labels, so the code is given as its name for
    // screen readers.
    row->setAccessibleName(voucher.code);
    // The voucher is captured by value, so a click does not depend on the list the row was built
    // from, which is gone once redraw() returns.
    connect(row, &QPushButton::clicked, this, [this, voucher] { selectVoucher(voucher); });
    return row;
}

// Brings every changing part in line with one snapshot of the controller's state, so the widgets
// cannot show a mix of two states. The amount's text is left alone, so a redraw does not overwrite
// what is being typed; setAmount() is the separate way to change it.
void VoucherRedeemDialog::redraw()
{
    const VoucherRedeemView view = m_controller.view();
    m_code->setEnabled(view.codeEnabled);
    m_spinner->setVisible(view.spinner);

    m_matchesBox->setVisible(!view.matches.isEmpty());
    // Rows are told apart by voucher id, and matchRow() builds the widget for a voucher.
    m_matchRows->set(view.matches, &Voucher::id, [this](const Voucher& voucher) { return matchRow(voucher); });

    m_voucherBox->setVisible(view.shown.has_value());
    // With no voucher shown, the labels keep their old text, which does no harm as the box around
    // them is hidden.
    if (const std::optional<VoucherRedeemShown>& shown = view.shown) {
        const auto [tone, label] = redeemStatusLook(shown->voucher.status);
        m_selectedStatus->setStatus(tone, label);
        m_selectedCode->setText(shown->voucher.code);
        m_selectedRef->setText(shown->reference);
        // The reference, expiry and buyer lines are hidden when empty, so they leave no gap
        // between the others.
        m_selectedRef->setVisible(!shown->reference.isEmpty());
        m_selectedOriginal->setText(shown->original);
        m_selectedRemaining->setText(shown->remaining);
        // The colour has to be set on each redraw, because the same label serves a voucher with
        // value left and then one that is used up.
        setTextRole(m_selectedRemaining, TextRole::titleMedium,
                    shown->remainingLeft ? TextTone::statusPass : TextTone::muted, QFont::Bold);
        m_selectedExpires->setText(shown->expires);
        m_selectedExpires->setVisible(!shown->expires.isEmpty());
        m_selectedBuyer->setText(shown->buyer);
        m_selectedBuyer->setVisible(!shown->buyer.isEmpty());
        m_amountHelp->setText(shown->amountHelp);
    }
    m_error->setText(view.error);
    m_error->setVisible(!view.error.isEmpty());
    m_amount->setEnabled(view.amountEnabled);
    m_cancel->setEnabled(view.cancelEnabled);
    m_redeem->setVisible(view.redeemShown);
    m_redeem->setEnabled(view.redeemEnabled);
    m_redeem->setText(view.redeemLabel);
    m_redeem->setIcon(isRedeeming() ? QIcon() : posIcon(PosIcon::check, TextTone::onAccent));
    m_search->setVisible(view.searchShown);
    m_search->setEnabled(view.searchEnabled);
}

void VoucherRedeemDialog::setAmount(const QString& text)
{
    m_amount->setText(text);
}

// The payment is stored before done(), which ends the caller's wait and lets it read the payment.
// Calling done() directly also goes round reject(), which would ignore the close during a
// redemption or clear the payment.
void VoucherRedeemDialog::paid(const CartPayment& payment)
{
    m_payment = payment;
    done(QDialog::Accepted);
}

// Not a coroutine itself: the code is read from the field at the moment of the call, and later
// typing does not alter a search under way. The token ties the task to the dialog's own scope.
QCoro::Task<void> VoucherRedeemDialog::lookUp()
{
    return m_controller.lookUp(m_code->text(), m_tasks.token());
}

void VoucherRedeemDialog::selectVoucher(const Voucher& voucher)
{
    m_controller.selectVoucher(voucher);
}

// Passes the amount as typed, without parsing it here; as in lookUp(), the text is fixed when the
// call is made.
QCoro::Task<void> VoucherRedeemDialog::redeem()
{
    return m_controller.redeem(m_amount->text(), m_tasks.token());
}

QCoro::Task<void> VoucherRedeemDialog::finishLeftOver()
{
    return m_controller.finishLeftOver(m_tasks.token());
}

// Gives the payment made in the dialog or settled after it, and nothing if it was cancelled, went
// with its window or could not be settled. The container is held by reference across the waits, so
// it has to outlive the task.
QCoro::Task<std::optional<CartPayment>> showVoucherRedeemDialog(ProviderContainer& container, QWidget* context,
                                                                double orderBalance)
{
    // The balance arrives as a double and is turned into a whole number by voucherCentsOf() before
    // the dialog sees it. The guarded pointer is needed because the dialog is deleted along with
    // its parent window.
    QPointer<VoucherRedeemDialog> dialog = new VoucherRedeemDialog(container, voucherCentsOf(orderBalance), context);
    dialog->setModal(true);
    // A QCoro task starts running when it is created, so the dialog is already being waited on
    // while finishLeftOver() works. If it closes in the meantime, its answer is kept in this task.
    QCoro::Task<std::optional<int>> answer = awaitDialogOrItsEnd(dialog.data());
    co_await dialog->finishLeftOver();
    // Nothing: it went with its window, and nothing of it may be touched.
    if (!co_await std::move(answer) || !dialog)
        co_return std::nullopt;
    // Copied out before deleteLater(), because the dialog can be destroyed at any of the waits
    // further down.
    std::optional<CartPayment> payment = dialog->payment();
    dialog->deleteLater();
    if (payment)
        co_return payment;
    // Closed on a charge that did not reach the order: it goes on the order now, or back on the
    // voucher, rather than standing alone.
    const CancellationToken app = container.read(appTasksProvider).token();
    // Uses the app's token instead of the dialog's, since this work goes on after the dialog is
    // done with.
    try {
        const std::optional<Cart> cart = co_await container.read(voucherTillProvider).currentCart();
        // Checked after the wait: there may be no current cart, and the app's tasks may have ended
        // while it was being fetched.
        if (cart && app) {
            const QList<CartPayment> finished = co_await container.read(voucherPaymentServiceProvider).finishLeftOver(cart->id);
            if (!finished.isEmpty())
                payment = finished.first();
        }
    } catch (...) {
        // A failure here is logged and not passed on, so the caller gets no payment, the same
        // answer as for a plain cancel.
        if (app)
            logFailureTo(lcCustomers(), "showVoucherRedeemDialog settle")(std::current_exception());
    }
    co_return payment;
}

}  // namespace brelvo
