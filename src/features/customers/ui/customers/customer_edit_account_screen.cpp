/*
 * Edits a customer's charge account: whether it is on, its credit limit and, behind a lock, its
 * balance. The customer is loaded once into the form, and later reports are ignored so that typed
 * text stays. On save the texts are checked, turned into a CustomerSave and given to the edit
 * controller, whose busy state swaps the form for a spinner; a successful save closes the page.
 * The payment path shared with the customer's page is here too: it makes a cart line for the
 * account and opens the till with it.
 */
#include "features/customers/ui/customers/customer_edit_account_screen.h"

#include "base/clock_provider.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/error_message_widget.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_switch.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/responsive_center.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/text_buttons.h"
#include "core/connectivity/failure_after_lead.h"
#include "core/theme/text_role.h"
#include "features/customers/data/customers_remote_repository.h"
#include "features/customers/services/customers/customer_account_service.h"
#include "features/customers/services/customers/customer_edit_controller.h"
#include "features/customers/services/customers/customer_profile_view.h"
#include "features/customers/ui/customers/customer_profile_form.h"
#include "routing/app_router_provider.h"
#include "routing/router.h"
#include "routing/screen_names.h"
#include "utils/currency_formatter.h"
#include "utils/log_categories.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVariantMap>

namespace brelvo {

namespace {

// Surrounding blanks are dropped, so " 12.5 " gives 12.5. An empty text, a lone "." and a lone "-"
// give no value rather than 0, which lets callers tell an unreadable entry from a zero.
std::optional<double> accountNumberOf(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);   // "." only: "12,50" is no number
    if (!ok)
        return std::nullopt;
    return value;
}

// Two decimals and a point, the form accountNumberOf reads back: -40 becomes "-40.00". No amount
// gives an empty text, not "0.00".
QString accountAmountText(std::optional<double> amount)
{
    return amount ? QString::number(*amount, 'f', 2) : QString();
}

// Plain text, so a message containing < or & is shown as it is and not taken for markup.
QLabel* accountText(const QString& text, TextRole role, TextTone tone, const QString& name = {})
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    setTextRole(label, role, tone);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

}  // namespace

// The returned function keeps a reference to the container, which must outlive it. The line
// travels as the route's extra data under "openCartItem", which the home page's side must look up
// by the same key.
std::function<void(const CartItem& line)> openTillWithAccountLine(ProviderContainer& container)
{
    return [&container](const CartItem& line) {
        container.read(appRouterProvider)
            .goNamed(QStringLiteral("home"), {}, {},
                     QVariantMap{{QStringLiteral("openCartItem"), QVariant::fromValue(line)}});
    };
}

// The customer and the callback are taken by value because the coroutine outlasts the call:
// opening the till may close the screen that started it. The container is only referenced and must
// outlive the wait.
QCoro::Task<void> payCustomerAccount(ProviderContainer& container, QWidget* context, Customer customer,
                                     std::function<void(const CartItem& line)> openTill, CancellationToken alive)
{
    // The message goes on the window, not on the calling page, which may be gone by then. The
    // QPointer turns null if the window goes too.
    const QPointer<QWidget> window(context ? context->window() : nullptr);
    try {
        const CartItem line = co_await container.read(customerAccountServiceProvider).createAccountPaymentCart(customer);
        // A screen closed during the wait must not pull staff over to the till, so nothing more
        // happens.
        if (!alive)
            co_return;
        openTill(line);
        if (window)
            SnackBar::showOn(window, QStringLiteral("Ready to enter payment amount"));
    } catch (...) {
        if (window)
            SnackBar::showOn(window, failureAfterLead(QStringLiteral("Error: "), std::current_exception()),
                             SnackBar::Tone::danger);
    }
}

// Zero or less means no credit at all. The amount decides the sentence, and the formatted text
// appears only in the first one.
QString customerCreditHelperText(const QString& formattedAmount, double amount)
{
    if (amount > 0)
        return QStringLiteral("Can owe up to ") + formattedAmount + QStringLiteral(" before paying.");
    return QStringLiteral("Must pay in full - the account cannot go into debt.");
}

// The field takes a positive amount while the saved limit is the lowest balance allowed: "250"
// becomes -250. Zero and negative input give 0.0, and a text that is no number gives no limit.
std::optional<double> CustomerEditAccountScreen::creditLimitInput(const QString& text)
{
    const std::optional<double> typed = accountNumberOf(text);
    if (!typed)
        return std::nullopt;
    return *typed > 0 ? -*typed : 0.0;
}

CustomerEditAccountScreen::CustomerEditAccountScreen(ProviderContainer& container, QString customerId, bool add,
                                                     std::function<QWidget*(QWidget*)> leading, OpenTill openTill,
                                                     QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_add(add),
      m_openTill(openTill ? std::move(openTill) : openTillWithAccountLine(container)),
      m_bodies(new QStackedWidget),
      m_busy(new QWidget),
      m_close([&container] { closeCustomerPage(container); }),
      m_consumer(container),
      m_tasks(logFailureTo(lcCustomers(), "CustomerEditAccountScreen"))
{
    setObjectName(screens::customerEditAccountScreen);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new AppBarFrame(leading ? leading(this) : nullptr, QStringLiteral("Edit account"), this);
    // The click only starts submit() in the task scope. The button stays off until showBusy finds
    // a loaded customer.
    m_save = new ActionTextButton(QStringLiteral("Save"), [this] { m_tasks.start(submit()); });
    m_save->setObjectName(QStringLiteral("customer-account-save"));
    m_save->setEnabled(false);
    m_bar->addTrailing(m_save);
    column->addWidget(m_bar);
    column->addWidget(m_bodies, 1);
    auto* ring = new QVBoxLayout(m_busy);
    ring->addWidget(new ProgressSpinner(36, container.read(clockProvider)), 0, Qt::AlignCenter);
    m_bodies->addWidget(m_busy);

    // Failures of the edit controller are reported through this watch, which is why submit shows
    // no message of its own when a save comes back empty.
    alertOnCustomerEditFailure(m_consumer, this, m_tasks);
    m_consumer.watch(customerEditControllerProvider,
                     [this](const CustomerEditState& state) { showBusy(state.isBusy()); });
    m_consumer.watch(customerFutureProvider(customerId), [this](const AsyncValue<std::optional<Customer>>& value) {
        if (m_customer)
            return;   // what staff typed stays; a save closes the page
        const RecordPageView<Customer> view = customerProfilePageView(value);
        // Loading has no branch: the spinner is the stack's first page and so shows from the
        // start, and a message already up stays until a record or another result arrives.
        if (view.body == RecordPageView<Customer>::Body::record)
            showLoaded(*view.record);
        else if (view.body == RecordPageView<Customer>::Body::missing)
            showMessage(accountText(view.message, TextRole::bodyLarge, TextTone::ink), QStringLiteral("missing"));
        else if (view.body == RecordPageView<Customer>::Body::error)
            showMessage(new ErrorMessageWidget(view.message), QStringLiteral("error"));
    });
}

CustomerEditAccountScreen::~CustomerEditAccountScreen() = default;

// m_customer tells the helper whether the form has been built, as both are set together in
// showLoaded.
QString CustomerEditAccountScreen::shownBody() const
{
    return customerPageShows(m_bodies, m_formPage, m_busy, m_customer.has_value());
}

// The name is kept in the page's "body" property. The page owns the message widget and the stack
// owns the page.
void CustomerEditAccountScreen::showMessage(QWidget* body, const QString& name)
{
    auto* page = new QWidget;
    auto* centred = new QVBoxLayout(page);
    centred->addWidget(body, 0, Qt::AlignCenter);
    page->setProperty("body", name);
    m_bodies->addWidget(page);
    m_bodies->setCurrentWidget(page);
}

// Runs for the first record only. m_customer and m_formPage must both be set before showBusy,
// which returns without the one and switches to the other.
void CustomerEditAccountScreen::showLoaded(const Customer& customer)
{
    m_customer = customer;
    m_formPage = buildForm();
    // Set ahead of the two amounts: switching on runs setAccountEnabled, which puts "0.00" into
    // empty fields. The texts set next replace that, so an amount the customer doesn't have shows
    // as empty.
    m_enabled->setChecked(customer.accountEnabled || m_add);
    m_balance->setText(accountAmountText(customer.balance));
    m_limit->setText(customer.limit ? QString::number(customer.creditAllowance(), 'f', 2) : QString());
    // A new account starts from 0.00 wherever nothing is stored. A stored amount is kept.
    if (m_add) {
        if (m_balance->text().isEmpty())
            m_balance->setText(QStringLiteral("0.00"));
        if (m_limit->text().isEmpty())
            m_limit->setText(QStringLiteral("0.00"));
    }
    updateCreditHelp();
    m_bodies->addWidget(m_formPage);
    m_bodies->setCurrentWidget(m_formPage);
    // A save may already be running in the shared controller, so its present state decides between
    // form and spinner and whether Save is on.
    showBusy(m_container.read(customerEditControllerProvider).isBusy());
}

// Builds the widgets without values; showLoaded fills them in. The handlers connected on the way
// use fields created further down, so nothing here may toggle the switch or set a text before all
// of them exist.
QWidget* CustomerEditAccountScreen::buildForm()
{
    auto* settings = new QFrame;
    settings->setProperty("card", true);
    auto* settingsColumn = new QVBoxLayout(settings);
    settingsColumn->setContentsMargins(16, 16, 16, 16);
    settingsColumn->setSpacing(8);
    auto* switchRow = new QHBoxLayout;
    auto* switchText = new QVBoxLayout;
    switchText->setSpacing(2);
    switchText->addWidget(accountText(QStringLiteral("Account enabled"), TextRole::bodyLarge, TextTone::ink));
    switchText->addWidget(accountText(QStringLiteral("Enable this account for credit purchases"), TextRole::bodyMedium,
                                      TextTone::muted));
    switchRow->addLayout(switchText, 1);
    m_enabled = new PosSwitch;
    m_enabled->setObjectName(QStringLiteral("customer-account-enabled"));
    m_enabled->setAccessibleName(QStringLiteral("Account enabled"));
    m_enabled->setMinimumSize(52, 48);
    connect(m_enabled, &PosSwitch::toggled, this, [this](bool on) { setAccountEnabled(on); });
    switchRow->addWidget(m_enabled, 0, Qt::AlignVCenter);
    settingsColumn->addLayout(switchRow);
    settingsColumn->addSpacing(8);

    settingsColumn->addWidget(accountText(QStringLiteral("Credit limit"), TextRole::labelMedium, TextTone::muted));
    auto* limitRow = new QHBoxLayout;
    limitRow->setSpacing(4);
    limitRow->addWidget(accountText(QStringLiteral("$ "), TextRole::bodyLarge, TextTone::ink));
    m_limit = new QLineEdit;
    m_limit->setObjectName(QStringLiteral("customer-credit-limit"));
    m_limit->setMinimumHeight(48);
    m_limit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // A comma groups thousands in the shop's locale: it is refused as it is typed, never read as a point.
    m_limit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*\\.?\\d{0,2}")), m_limit));
    connect(m_limit, &QLineEdit::textChanged, this, [this] { updateCreditHelp(); });
    limitRow->addWidget(m_limit, 1);
    settingsColumn->addLayout(limitRow);
    m_limitHelp = accountText({}, TextRole::bodySmall, TextTone::muted, QStringLiteral("customer-credit-help"));
    settingsColumn->addWidget(m_limitHelp);
    settingsColumn->addSpacing(8);

    settingsColumn->addWidget(accountText(QStringLiteral("Account balance"), TextRole::labelMedium, TextTone::muted));
    auto* balanceRow = new QHBoxLayout;
    balanceRow->setSpacing(4);
    m_balance = new QLineEdit;
    m_balance->setObjectName(QStringLiteral("customer-balance"));
    m_balance->setMinimumHeight(48);
    // Locked at first. toggleLock opens it after asking.
    m_balance->setReadOnly(true);
    m_balance->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // As for the limit, but with a leading minus, since a balance may be below zero.
    m_balance->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d*\\.?\\d{0,2}")), m_balance));
    balanceRow->addWidget(m_balance, 1);
    m_lock = new QToolButton;
    m_lock->setObjectName(QStringLiteral("customer-balance-lock"));
    m_lock->setIcon(posIcon(PosIcon::lock));
    m_lock->setIconSize(QSize(24, 24));
    m_lock->setToolTip(QStringLiteral("Allow editing account balance?"));
    m_lock->setAutoRaise(true);
    m_lock->setMinimumSize(48, 48);
    connect(m_lock, &QToolButton::clicked, this, [this] { m_tasks.start(toggleLock()); });
    balanceRow->addWidget(m_lock);
    settingsColumn->addLayout(balanceRow);

    auto* payCard = new QFrame;
    payCard->setProperty("card", true);
    auto* payColumn = new QVBoxLayout(payCard);
    payColumn->setContentsMargins(16, 16, 16, 16);
    payColumn->setSpacing(8);
    m_pay = new QPushButton(posIcon(PosIcon::payments, TextTone::onAccent), QStringLiteral("Pay account"));
    m_pay->setObjectName(QStringLiteral("customer-pay-account"));
    connect(m_pay, &QPushButton::clicked, this, [this] { m_tasks.start(payAccount()); });
    payColumn->addWidget(m_pay);
    payColumn->addWidget(accountText(QStringLiteral("Create a new cart with Account Credit product to add credit to "
                                                    "this account"),
                                     TextRole::bodySmall, TextTone::muted));

    auto* content = new QWidget;
    auto* cards = new QVBoxLayout(content);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(16);
    cards->addWidget(settings);
    cards->addWidget(payCard);
    QScrollArea* scroll = customerPageScroll(content, QStringLiteral("customer-account-scroll"));
    return scroll;
}

// An empty or unreadable limit counts as 0 and gives the must-pay-in-full sentence. Runs at every
// change of the text.
void CustomerEditAccountScreen::updateCreditHelp()
{
    const double amount = accountNumberOf(m_limit->text()).value_or(0);
    m_limitHelp->setText(customerCreditHelperText(m_container.read(currencyFormatterProvider).format(amount), amount));
}

// Serves the switch's signal and direct calls alike. A direct call sets the switch, whose signal
// comes back here with the state already matching, so it ends there. Switching off leaves the
// amounts as typed; switching on fills only empty ones.
void CustomerEditAccountScreen::setAccountEnabled(bool enabled)
{
    if (m_enabled->isChecked() != enabled)
        m_enabled->setChecked(enabled);
    if (!enabled)
        return;
    if (m_limit->text().isEmpty())
        m_limit->setText(QStringLiteral("0.00"));
    if (m_balance->text().isEmpty())
        m_balance->setText(QStringLiteral("0.00"));
}

// Before a customer has loaded there is no form to switch to, so the controller's reports are
// ignored. Save stays off once m_closing is set, even when the controller is idle again.
void CustomerEditAccountScreen::showBusy(bool busy)
{
    if (!m_customer)
        return;
    m_save->setEnabled(!busy && !m_closing);
    m_bodies->setCurrentWidget(busy ? m_busy : m_formPage);
}

// Opening asks first, closing does not.
QCoro::Task<void> CustomerEditAccountScreen::toggleLock()
{
    const CancellationToken alive = m_tasks.token();
    if (!m_unlocked) {
        const std::optional<bool> answer = co_await showAlertDialog(
            this, QStringLiteral("Override Account balance?"),
            QStringLiteral("Use this to set an existing initial balance.\n\nTo add additional credit, create a normal "
                           "sale using the Account Credit product.\n\nAny changes here will be recorded as a "
                           "transaction record"),
            QStringLiteral("Cancel"), QStringLiteral("EDIT"));
        // The screen may have gone while the dialog was open, so the token is tested before any
        // member is touched.
        if (!alive || answer == false)
            co_return;
    }
    m_unlocked = !m_unlocked;
    // Remembers that the lock was open at some time. Staff may unlock, type -25.00 and lock again
    // before saving, and that amount must still be sent.
    m_everUnlocked = m_everUnlocked || m_unlocked;
    m_balance->setReadOnly(!m_unlocked);
    m_lock->setIcon(posIcon(m_unlocked ? PosIcon::lockOpen : PosIcon::lock));
    if (m_unlocked)
        m_balance->setFocus();
}

// A balance is sent only when staff opened the lock and typed a number other than the one the
// field showed: a save that leaves the balance alone must not put back a stored one over a sale
// charged meanwhile, nor book an override for the cents the field rounds away. A customer with no
// balance yet gets its first one, which lands only while there is still none.
std::optional<double> CustomerEditAccountScreen::balanceToSend() const
{
    const std::optional<double> typed = accountNumberOf(m_balance->text());
    if (!typed)
        return std::nullopt;
    // The lock plays no part here: with no stored balance, the "0.00" filled in when the account
    // is switched on is sent as the first one.
    if (!m_customer->balance)
        return typed;
    if (!m_everUnlocked)
        return std::nullopt;
    // The stored amount is put through the same rounding as the field. A stored -12.347 shows as
    // -12.35, so an untouched -12.35 counts as unchanged, though it differs from the exact value.
    const std::optional<double> shown = accountNumberOf(accountAmountText(m_customer->balance));
    if (shown && *typed == *shown)
        return std::nullopt;
    return typed;
}

// Gives the message for the first field that holds text but no number, such as a lone ".". An
// empty field passes. The balance is judged only when balanceToSend could send it.
std::optional<QString> CustomerEditAccountScreen::unreadableAmount() const
{
    const auto unreadable = [](const QLineEdit* field) {
        const QString text = field->text().trimmed();
        return !text.isEmpty() && !accountNumberOf(text);
    };
    if (unreadable(m_limit))
        return QStringLiteral(
            "The credit limit is not a number. Type it with a point before the cents, such as 250.00.");
    if ((m_everUnlocked || !m_customer->balance) && unreadable(m_balance))
        return QStringLiteral(
            "The account balance is not a number. Type it with a point before the cents, such as -40.00.");
    return std::nullopt;
}

QCoro::Task<void> CustomerEditAccountScreen::submit()
{
    // Stops a second save while one is running or after one has succeeded and the page is on its
    // way out.
    if (!m_customer || m_closing || m_container.read(customerEditControllerProvider).isBusy())
        co_return;
    const CancellationToken alive = m_tasks.token();
    // Said, not dropped: a save that kept the stored value would still report "Account updated".
    if (const std::optional<QString> refused = unreadableAmount()) {
        co_await showAlertDialogOrItsEnd(this, QStringLiteral("Error"), *refused, std::nullopt, QStringLiteral("OK"));
        co_return;
    }
    ProviderContainer& container = m_container;
    // A copy, because running it closes this page; the function must not be destroyed along with
    // the screen while it runs.
    const std::function<void()> close = m_close;
    const Customer& loaded = *m_customer;
    // Name, email, phone and notes go along as loaded, so this page changes only the switch, the
    // limit and the balance.
    CustomerSave save{.customer = loaded,
                      .name = loaded.name,
                      .accountEnabled = m_enabled->isChecked(),
                      .email = loaded.email,
                      .phone = loaded.phone,
                      .notes = loaded.notes,
                      .balance = balanceToSend(),
                      .creditLimit = creditLimitInput(m_limit->text())};
    const std::optional<Customer> saved =
        co_await container.read(customerEditControllerProvider.notifier()).upsertCustomer(std::move(save));
    // Without a saved customer the page stays open with what was typed. The token covers a screen
    // closed during the save.
    if (!saved || !alive)
        co_return;
    // Set ahead of the message and the close, so a controller report in between cannot turn Save
    // on again.
    m_closing = true;
    SnackBar::showLeaving(this, QStringLiteral("Account updated"));
    close();
}

// Pays on the customer as loaded: amounts typed here but not saved are not taken along.
QCoro::Task<void> CustomerEditAccountScreen::payAccount()
{
    if (!m_customer)
        co_return;
    co_await payCustomerAccount(m_container, this, *m_customer, m_openTill, m_tasks.token());
}

}  // namespace brelvo
