/*
 * Takes one cash, card or account payment for the current cart. finalisePaymentDialog looks for
 * pending card payments where needed, reads the terminal's config, may ask the terminal to pay,
 * then opens the dialog and waits for it. Inside, rebuildPane makes the controls for the tender
 * and redrawState refreshes texts and buttons from the fields, in that order, because the redraw
 * works on the confirm button the rebuild made. Cash, manual card and account payments are
 * recorded by submit; terminal payments by the callbacks given to CardProcessingPanel. Recording
 * may outlast the dialog, so those coroutines copy what they need and check one token for the
 * dialog and another for the app.
 */
#include "features/payments/ui/finalise_payment_dialog.h"

#include "base/async/shared_result.h"
#include "base/clock_provider.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/await_dialog_or_its_end.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/primary_button.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/text_buttons.h"
#include "common_widgets/window_overlay.h"
#include "core/app_tasks.h"
#include "core/connectivity/staff_sentence.h"
#include "core/theme/text_role.h"
#include "features/customers/ui/customer_hooks.h"
#include "features/payments/services/finalise_payment_view.h"
#include "features/payments/services/payment_api_factory.h"
#include "features/payments/services/payment_screen_controller.h"
#include "features/payments/services/register_payment_config.h"
#include "features/payments/ui/card_processing_panel.h"
#include "features/payments/ui/retry_payment_dialog.h"
#include "features/pos/data/local_payments_repository.h"
#include "features/pos/services/cart_service.h"
#include "features/pos/services/payment_cart.h"
#include "features/pos/ui/till_hooks.h"
#include "features/print/ui/previews/print_preview_hooks.h"
#include "features/products/model/product_type.h"
#include "features/settings/services/register_providers.h"
#include "utils/currency_formatter.h"
#include "utils/error_logger.h"
#include "utils/log_categories.h"
#include "utils/logging_providers.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace brelvo {

namespace {

// When this runs out, finalisePaymentDialog logs the timeout and goes on with the payment, so a
// slow lookup delays a card payment by five seconds at most.
constexpr std::chrono::seconds kPendingCheckLimit{5};

// Limits the cashout to the amount entered: 50 with 30 entered gives 30, while 20 stays 20. No
// cashout stays empty instead of becoming zero.
std::optional<double> cashoutCapped(const PaymentInfo& info)
{
    if (!info.payment.cashout)
        return std::nullopt;
    return *info.payment.cashout <= info.amountEntered ? *info.payment.cashout : info.amountEntered;
}

// Accepts a null api, because the idle terminal pane names its button even when there is no
// terminal to use.
QString terminalNameOf(const PaymentApi* api)
{
    if (!api)
        return QStringLiteral("Terminal");
    QString name = api->apiName();
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return name;
}

// The cart's pending card payments, within the time limit.
QCoro::Task<QList<CartPayment>> pendingPaymentsOfCart(ProviderContainer& container)
{
    // The timer and the lookup both settle this one result. It is shared because the lookup is not
    // stopped by the timeout and still needs somewhere to put its answer after this coroutine has
    // ended.
    auto outcome = std::make_shared<SharedResult<QList<CartPayment>>>();
    TimerHandle limit = container.read(clockProvider).singleShot(kPendingCheckLimit, [outcome] {
        outcome->setError(std::make_exception_ptr(AppException(QStringLiteral("Timed out"))));
    });
    // Started as an app task, not awaited directly, so that the timer can end the wait while the
    // store is still reading.
    container.read(appTasksProvider).start([&container, outcome](CancellationToken app) -> QCoro::Task<void> {
        try {
            const std::optional<Cart> cart = co_await currentCartLoaded(container);
            if (!app)
                co_return;
            // A missing cart is an error and not an empty list, so the caller logs it instead of
            // taking it for a cart with nothing pending.
            if (!cart)
                throw AppException(QStringLiteral("No current cart"));
            LocalPaymentsRepository& store = container.read(localPaymentsRepositoryProvider);
            QList<CartPayment> pending = co_await store.fetchPaymentsByOrderId(cart->id);
            outcome->setValue(std::move(pending));
        } catch (...) {
            outcome->setError(std::current_exception());
        }
    });
    co_return co_await *outcome;
}

// A modal message with a spinner and no buttons. It stays up until the function returned by
// showBlockingProgress takes it down.
class BlockingProgress : public QDialog {
public:
    BlockingProgress(QWidget* context, const QString& message, Clock& clock) : QDialog(context ? context->window() : nullptr)
    {
        setModal(true);
        QFrame* card = inWindowCard(this);
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(24, 24, 24, 24);
        row->setSpacing(16);
        row->addWidget(new ProgressSpinner(36, clock));
        row->addWidget(new QLabel(message));
    }
    // QDialog sends both Escape and the window's close button through reject(), so doing nothing
    // here keeps the progress up while the work behind it runs.
    void reject() override {}
};

// Lists the pending payments, each with its own check button. The result code tells the caller
// what was pressed: 0 for CLOSE, or firstCheck plus the row's index.
class PendingPaymentBlocker : public QDialog {
public:
    PendingPaymentBlocker(const QList<CartPayment>& payments, const CurrencyFormatter& money, QWidget* context)
        : QDialog(context ? context->window() : nullptr)
    {
        setModal(true);
        setWindowTitle(QStringLiteral("Pending Payment Detected"));
        QFrame* card = inWindowCard(this);
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(24, 24, 24, 16);
        column->setSpacing(12);
        auto* title = new QHBoxLayout;
        title->addWidget(new IconView(posIcon(PosIcon::warning, TextTone::statusActionRequired), 28));
        auto* heading = new QLabel(windowTitle());
        setTextRole(heading, TextRole::dialogTitle, TextTone::ink);
        title->addWidget(heading, 1);
        column->addLayout(title);
        auto* text = new QLabel(
            QStringLiteral("Check pending payment status before processing new payments to avoid double-charging."));
        text->setWordWrap(true);
        column->addWidget(text);
        for (int i = 0; i < payments.size(); ++i) {
            const CartPayment& payment = payments[i];
            auto* row = new QHBoxLayout;
            auto* amount = new QLabel(money.format(payment.amount.value_or(0)));
            setTextRole(amount, TextRole::titleMedium, TextTone::ink, QFont::Bold);
            row->addWidget(amount);
            row->addWidget(new QLabel(QStringLiteral("Transaction ID: ") + payment.transactionId.value_or(QStringLiteral("Unknown"))), 1);
            auto* check = new QPushButton(posIcon(PosIcon::refresh), QStringLiteral("Check Status"));
            check->setProperty("variant", "outlined");
            // The index is captured by value, one per row. The second row ends the dialog with 11,
            // from which showPendingPaymentBlockerDialog gets back to payments[1].
            connect(check, &QPushButton::clicked, this, [this, i] { done(firstCheck + i); });
            row->addWidget(check);
            column->addLayout(row);
        }
        auto* actions = new QHBoxLayout;
        actions->addStretch();
        auto* close = new QPushButton(QStringLiteral("CLOSE"));
        close->setProperty("variant", "text");
        connect(close, &QPushButton::clicked, this, [this] { done(0); });
        actions->addWidget(close);
        column->addLayout(actions);
        card->setMinimumWidth(420);
    }
    // Escape does nothing, so the staff must answer with CLOSE or a status check.
    void reject() override {}
    // Kept above QDialog's own codes 0 and 1, so that no row can be mistaken for a plain close.
    static constexpr int firstCheck = 10;
};

QCoro::Task<void> showPendingPaymentBlockerDialog(ProviderContainer& container, QWidget* context,
                                                  QList<CartPayment> payments)
{
    QPointer<PendingPaymentBlocker> blocker =
        new PendingPaymentBlocker(payments, container.read(currencyFormatterProvider), context);
    // The context may be destroyed while the blocker is open, so it is watched here and tested
    // again before the retry dialog uses it.
    QPointer<QWidget> screen = context;
    // Gone with its window, it ends with nothing and nothing follows.
    const std::optional<int> outcome = co_await awaitDialogOrItsEnd(blocker);
    if (!outcome)
        co_return;
    if (blocker)
        blocker->deleteLater();
    // CLOSE gives 0 - 10 = -10, which fails the range test below and ends without a retry.
    const int index = *outcome - PendingPaymentBlocker::firstCheck;
    if (index >= 0 && index < payments.size() && screen)
        co_await retryPaymentDialog(container, screen, payments[index]);
}

// Drops a report only when it equals the one just before it: A, A, B, A comes out as A, B, A. The
// first report always passes, as there is nothing yet to compare it with.
PaymentReports passDistinct(PaymentReports reports)
{
    std::optional<PaymentApiResult> previous;
    QCORO_FOREACH(const PaymentApiResult& report, reports)
    {
        if (previous && *previous == report)
            continue;
        previous = report;
        PaymentApiResult passed = report;
        co_yield passed;
    }
}

}  // namespace

PaymentReports distinctReports(PaymentReports reports)
{
    return passDistinct(std::move(reports));
}

// Shows the progress at once and returns the function that closes it. That function may be called
// twice, or after the window took the panel with it: the QPointer is then null and nothing
// happens.
std::function<void()> showBlockingProgress(QWidget* context, const QString& message)
{
    Clock& clock = Clock::system();
    QPointer<BlockingProgress> panel = new BlockingProgress(context, message, clock);
    panel->open();
    return [panel]() mutable {
        if (panel) {
            // Hidden first because deleteLater waits for the event loop, and the panel would
            // otherwise still cover the next dialog.
            panel->hide();
            panel->deleteLater();
        }
        panel = nullptr;
    };
}

QCoro::Task<std::optional<PaymentApiConfig>> terminalConfigForPayment(ProviderContainer& container, QWidget* context,
                                                                      QString registerId, PaymentType tender)
{
    const auto& held = container.read(registerPaymentConfigProvider(registerId));
    // A null pointer means the config has not been read yet. A pointer to an empty optional is a
    // finished answer, no config for this register, and is returned without waiting.
    if (const std::optional<PaymentApiConfig>* value = held.latestValue())
        co_return *value;
    // Cash and account payments do not wait for a terminal they will not use.
    if (tender != PaymentType::card)
        co_return std::nullopt;
    auto close = showBlockingProgress(context, QStringLiteral("Connecting to the terminal..."));
    std::optional<PaymentApiConfig> config;
    try {
        std::optional<PaymentApiConfig> settled = co_await settledRegisterConfig(container, registerId);
        config = std::move(settled);
    } catch (...) {
        // A failed read is logged and leaves the config empty, so the sale goes on and the card
        // can still be taken by the manual process.
        logPaymentLine(container, QStringLiteral("Error reading the register terminal config: ")
                                     + ErrorLogger::errorText(std::current_exception()));
    }
    close();
    co_return config;
}

// Builds the fixed parts first and calls startShowing last, because that call fills the pane
// holder and writes to the labels placed by setupStatus. Errors that escape a task started on
// m_tasks end up in the error logger.
FinalisePaymentDialog::FinalisePaymentDialog(ProviderContainer& container, FinaliseRequest request,
                                             std::optional<PaymentApiConfig> config, std::shared_ptr<PaymentApi> api,
                                             std::optional<PaymentReports> reports, QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr),
      m_container(container),
      m_consumer(container),
      m_request(std::move(request)),
      m_config(std::move(config)),
      m_api(std::move(api)),
      m_prints(whenPaidPrintsNow(container)),
      m_manualCard(m_request.startWithManual),
      m_header(new QLabel),
      m_line1(new QLabel),
      m_line2(new QLabel),
      m_paneHolder(new QVBoxLayout),
      m_errorLabel(new QLabel),
      m_cancel(new QPushButton(QStringLiteral("Cancel"))),
      m_keepOpen(keepOrderOpenBox(container)),
      m_printMenu(new QToolButton),
      m_tasks([&container](std::exception_ptr error) { container.read(errorLoggerProvider).logError(error); })
{
    setObjectName(QStringLiteral("finalisePaymentDialog"));
    setModal(true);
    // The fee is kept as the text shown to the staff, and submit parses that same text: 1.5 is
    // shown as "1.50" and recorded as 1.5.
    if (m_request.info.payment.cardFee)
        m_cardFeeText = QString::number(*m_request.info.payment.cardFee, 'f', 2);
    QFrame* card = inWindowCard(this);
    card->setMinimumWidth(440);
    card->setMaximumWidth(620);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(12);
    setupStatus(column);
    setupFooter(column);
    startShowing(std::move(reports));
}

// The practice terminal's warning, the state's lines, the pane of the tender and the failure.
void FinalisePaymentDialog::setupStatus(QVBoxLayout* column)
{
    // Made only for a card payment on a practice terminal; otherwise m_practice stays null, which
    // redrawState has to test for.
    if (m_request.tender == PaymentType::card && isPracticeTerminal(m_config)) {
        m_practice = new QWidget;
        m_practice->setObjectName(QStringLiteral("practiceTerminal"));
        auto* strip = new QHBoxLayout(m_practice);
        strip->setContentsMargins(0, 0, 0, 0);
        strip->addWidget(new IconView(posIcon(PosIcon::warning, TextTone::statusActionRequired), 20));
        auto* text = new QLabel(QStringLiteral("Practice terminal (no real payments)"));
        setTextTone(text, TextTone::statusActionRequired);
        strip->addWidget(text, 1);
        column->addWidget(m_practice);
    }
    setTextRole(m_header, TextRole::titleLarge, TextTone::ink);
    m_header->setAlignment(Qt::AlignCenter);
    column->addWidget(m_header);
    setTextRole(m_line1, TextRole::headlineSmall, TextTone::ink);
    m_line1->setAlignment(Qt::AlignCenter);
    column->addWidget(m_line1);
    m_line2->setAlignment(Qt::AlignCenter);
    m_line2->setWordWrap(true);
    column->addWidget(m_line2);
    // An empty layout that holds the pane's place between the lines and the error, so rebuildPane
    // can swap panes without disturbing the rest.
    column->addLayout(m_paneHolder);
    m_errorLabel->setWordWrap(true);
    setTextTone(m_errorLabel, TextTone::danger);
    column->addWidget(m_errorLabel);
}

// Cancel, keep the order open and the printing menu.
void FinalisePaymentDialog::setupFooter(QVBoxLayout* column)
{
    auto* footer = new QHBoxLayout;
    m_cancel->setProperty("variant", "text");
    connect(m_cancel, &QPushButton::clicked, this, [this] { closeWith(std::nullopt); });
    footer->addWidget(m_cancel);
    footer->addStretch();
    footer->addWidget(m_keepOpen);
    m_printMenu->setIcon(posIcon(PosIcon::print));
    m_printMenu->setToolTip(QStringLiteral("Printing"));
    m_printMenu->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(m_printMenu);
    menu->addAction(QStringLiteral("Docket"), this, [this] { startDocketPrint(m_container, false); });
    menu->addAction(QStringLiteral("Receipt"), this, [this] { startReceiptPrint(m_container, false); });
    // Qt reads a single ampersand in a menu text as a shortcut mark, so this label goes through
    // literalAmpersands.
    menu->addAction(literalAmpersands(QStringLiteral("Preview & Email")), this, [this] {
        // The cart is read at the moment of the press, so the preview shows its present state and
        // not the one the dialog opened with.
        if (const std::optional<Cart> cart = currentCartNow(m_container))
            m_tasks.start(showPrintPreview(this, m_container, *cart, PrintType::receipt));
    });
    m_printMenu->setMenu(menu);
    footer->addWidget(m_printMenu);
    column->addLayout(footer);
}

// A terminal already running reports here; an account payment follows the cart's state.
void FinalisePaymentDialog::startShowing(std::optional<PaymentReports> reports)
{
    // Must come before rebuildPane below: terminalPane makes the live panel only when the reports
    // are already stored, and otherwise shows the idle buttons.
    if (reports) {
        m_startedAutomatically = true;
        startTerminal(std::move(*reports), true);
    }
    // Only the account tender reads the live cart balance, in redrawState and submit, so only it
    // has to follow the cart.
    if (m_request.tender == PaymentType::account)
        watchPaymentState(m_consumer, [this] {
            // The pane is made again only when what it shows changed: any other write of the cart
            // (an upload, the stock) would take the customer search from under the typing.
            if (accountPaneShows() != m_accountPaneShows)
                rebuildPane();
            redrawState();
        });
    rebuildPane();
    redrawState();
}

// Worked out afresh from the fields on each call, so the pane built by rebuildPane and the texts
// chosen by redrawState follow the same rule. Without an api, refunds count as not done on the
// terminal.
FinalisePane FinalisePaymentDialog::paneNow() const
{
    return finalisePaneOf(m_request.tender, m_manualCard, m_request.info.amountEntered,
                          m_api && m_api->refundsOnTerminal());
}

// Replaces the pane with the one paneNow asks for. A live panel is left alone, since terminalPane
// moved the terminal's reports into it and a second panel would have none to listen to.
void FinalisePaymentDialog::rebuildPane()
{
    const FinalisePane pane = paneNow();
    // The running panel stays; every other pane is cheap to build again.
    if (m_pane && pane == FinalisePane::terminal && m_shownPane == FinalisePane::terminal && m_panel)
        return;
    if (m_pane) {
        // Deleted later: the press that asked for the new pane may come from the old one.
        m_paneHolder->removeWidget(m_pane);
        m_pane->hide();
        m_pane->deleteLater();
    }
    // The old button goes with its pane. Clearing the pointer keeps redrawState from touching a
    // deleted button when the new pane has none; confirmButton sets it again when there is one.
    m_confirm = nullptr;
    m_shownPane = pane;
    switch (pane) {
    case FinalisePane::confirm: m_pane = confirmButton([this] { m_tasks.start(handleManualCashOrCard()); }); break;
    case FinalisePane::manualCard: m_pane = manualCardPane(); break;
    case FinalisePane::terminal: m_pane = terminalPane(); break;
    case FinalisePane::account: m_pane = accountPane(); break;
    case FinalisePane::none: m_pane = nullptr; break;
    }
    if (m_pane)
        m_paneHolder->addWidget(m_pane);
}

// Refreshes everything outside the pane, plus the confirm button, from the current fields. It
// changes no state itself, so it can be called after any change, and the panel calls it through
// its redrawn signal.
void FinalisePaymentDialog::redrawState()
{
    const FinalisePaymentLook look = finalisePaymentLookOf({
        .info = m_request.info,
        .tender = m_request.tender,
        .balance = m_request.tender == PaymentType::account ? cartBalanceNow(m_container) : 0,
        .error = m_error,
        .terminalRunning = m_terminalRunning,
        .cardApproved = m_panel && m_panel->isApproved(),
        .pane = paneNow(),
    });
    m_header->setText(look.header);
    m_line1->setText(look.line1.value_or(QString()));
    m_line1->setVisible(look.line1.has_value());
    m_line2->setText(look.line2.value_or(QString()));
    m_line2->setVisible(look.line2.has_value());
    m_errorLabel->setText(look.error.value_or(QString()));
    m_errorLabel->setVisible(look.error.has_value());
    m_cancel->setEnabled(look.cancelEnabled);
    m_cancel->setVisible(look.cancelShown);
    if (m_practice)
        m_practice->setVisible(look.practiceShown);
    if (m_confirm) {
        m_confirm->setLoading(m_busy);
        // An error keeps the button off, since a failure in submit can come after the payment was
        // recorded and another press could record it twice. A button made without an action also
        // stays off.
        m_confirm->setEnabled(!m_error && m_confirm->property("hasAction").toBool());
    }
}

// The one place that makes the confirm button, used by the cash, manual card and account panes. An
// empty action gives a visible but disabled button.
QWidget* FinalisePaymentDialog::confirmButton(std::function<void()> action)
{
    auto* button = new PrimaryButton(m_request.info.btnText, action, m_busy, nullptr, m_container.read(clockProvider));
    button->setObjectName(confirmButtonName);
    button->setIcon(posIcon(PosIcon::check, TextTone::onAccent));
    // Noted on the button because redrawState sees only the button, not the action, and must not
    // enable one that does nothing.
    button->setProperty("hasAction", bool(action));
    button->setEnabled(bool(action) && !m_error);
    m_confirm = button;
    return button;
}

QWidget* FinalisePaymentDialog::manualCardPane()
{
    auto* pane = new QWidget;
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    auto* text = new QLabel(QStringLiteral("Enter the amount manually into Payment Terminal to make the transaction."));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    // Without a card fee there is nothing to record, so the box is left out.
    if (m_request.info.payment.cardFee) {
        auto* box = new QCheckBox(QStringLiteral("Record card fee?"));
        box->setChecked(m_recordCardFee);
        auto* fee = new QLabel(m_cardFeeText);
        fee->setAlignment(Qt::AlignCenter);
        fee->setVisible(m_recordCardFee);
        // The label is the connection's context, so the connection ends with it and the captured
        // pointer is not used after the pane is gone. The choice itself lives in the dialog, where
        // submit reads it and a rebuilt pane finds it again.
        connect(box, &QCheckBox::toggled, fee, [this, fee](bool on) {
            m_recordCardFee = on;
            fee->setVisible(on);
        });
        column->addWidget(box, 0, Qt::AlignHCenter);
        column->addWidget(fee);
    }
    column->addWidget(confirmButton([this] { m_tasks.start(handleManualCashOrCard()); }));
    return pane;
}

// Has two forms: the live panel when startTerminal has stored reports, or else an idle pane
// offering the terminal and the manual process.
QWidget* FinalisePaymentDialog::terminalPane()
{
    if (m_terminalRunning && m_reports) {
        CardProcessingPanel::Inputs inputs{
            .api = m_api,
            .onPending = [this](PaymentApiResult result) { return handleAutoCardPending(std::move(result)); },
            .onComplete = [this](std::optional<PaymentApiResult> result) { return handleAutoCardComplete(std::move(result)); },
            .onLeave = [this] { m_tasks.start(onCancelCardProcessing()); },
            .onClose = [this] { closeWith(std::nullopt); },
            .doneLabel = m_request.info.btnText,
        };
        // Only an automatic start prints its docket here, when the panel is first shown. A start
        // by hand has already printed it in onPayWith, so either way the docket is printed once at
        // the start.
        if (m_startedAutomatically && m_prints.docket && m_prints.docketsAtStart)
            inputs.onStart = [this] { startDocketPrint(m_container, false); };
        // Captures the container and not the dialog, so the update needs nothing from the dialog
        // once it is running.
        inputs.onPendingAnswer = [&container = m_container](PaymentApiResult result) {
            return container.read(paymentScreenControllerProvider).updateAutoCardPending(container, std::move(result));
        };
        m_panel = new CardProcessingPanel(m_container, std::move(*m_reports), std::move(inputs));
        connect(m_panel, &CardProcessingPanel::redrawn, this, &FinalisePaymentDialog::redrawState);
        // The panel owns the reports now; the emptied optional keeps a moved-from generator from
        // being handed out again.
        m_reports.reset();
        return m_panel;
    }
    auto* pane = new QWidget;
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new IconView(posIcon(PosIcon::creditCard, TextTone::accent), 72), 0, Qt::AlignHCenter);
    auto* pay = new QPushButton(QStringLiteral("Pay with ") + terminalNameOf(m_api.get()));
    pay->setObjectName(QStringLiteral("payWithTerminal"));
    // Without an api the button stays visible but disabled, and the manual process is the way left
    // to pay.
    pay->setEnabled(m_api != nullptr);
    connect(pay, &QPushButton::clicked, this, &FinalisePaymentDialog::onPayWith);
    column->addWidget(pay);
    auto* manual = new QPushButton(QStringLiteral("Pay with manual card process"));
    manual->setProperty("variant", "text");
    // Switches the pane only; nothing is recorded until the manual pane's own confirm button is
    // pressed.
    connect(manual, &QPushButton::clicked, this, [this] {
        m_manualCard = true;
        rebuildPane();
        redrawState();
    });
    column->addWidget(manual);
    return pane;
}

void FinalisePaymentDialog::onPayWith()
{
    m_tasks.start([this]() -> QCoro::Task<void> {
        const CancellationToken alive = m_tasks.token();
        const bool allowed = co_await validateAccountRequired();
        // The token is tested first because the dialog may have closed during the wait, and m_api
        // belongs to it.
        if (!alive || !allowed || !m_api)
            co_return;
        if (m_prints.docket && m_prints.docketsAtStart)
            startDocketPrint(m_container, true);
        // The sign of the amount due picks the direction. With -25 due and -25 entered, the
        // terminal is asked to refund 25, and no cashout goes with it.
        const PaymentInfo& info = m_request.info;
        PaymentReports reports = info.amountDue >= 0 ? m_api->pay(info.amountEntered, cashoutCapped(info))
                                                     : m_api->refund(std::abs(info.amountEntered));
        startTerminal(distinctReports(std::move(reports)), false);
        rebuildPane();
        redrawState();
    });
}

// Only stores the reports and flags; the rebuildPane that follows makes the panel that listens to
// them. The automatic flag decides whether that panel prints the starting docket.
void FinalisePaymentDialog::startTerminal(PaymentReports reports, bool automatic)
{
    m_startedAutomatically = automatic;
    m_reports.emplace(std::move(reports));
    m_terminalRunning = true;
    m_shownPane = FinalisePane::none;  // the idle terminal pane gives way to the panel
}

// The two facts of the cart that change which controls the account pane needs. No cart gives the
// default value, which compares like any other.
FinalisePaymentDialog::AccountPaneShows FinalisePaymentDialog::accountPaneShows() const
{
    const std::optional<Cart> cart = currentCartNow(m_container);
    if (!cart)
        return {};
    return {.account = cart->account, .sellsCredit = cartSells(*cart, ProductType::accountCredit)};
}

QWidget* FinalisePaymentDialog::accountPane()
{
    // Remembered at each build, so the next change of the cart is compared with what is really on
    // the screen.
    m_accountPaneShows = accountPaneShows();
    const std::optional<Cart> cart = currentCartNow(m_container);
    auto* pane = new QWidget;
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    const bool hasAccount = cart && cart->account;
    // The pick is kept in the dialog for the customer card, then written to the cart. The task
    // captures the container and a copy of the customer, so it does not touch the dialog while it
    // waits.
    auto onPick = [this](const Customer& customer) {
        m_chosenCustomer = customer;
        ProviderContainer& c = m_container;
        m_tasks.start([&c, customer]() -> QCoro::Task<void> {
            CartService& carts = c.read(cartServiceProvider);
            const std::optional<Customer> chosen = customer;
            const std::optional<QString> displayName;
            co_await carts.setCustomer(chosen, displayName);
        });
    };
    QWidget* search =
        makeCustomerField(m_container, {.onSelected = std::move(onPick),
                                        .hintText = hasAccount ? QStringLiteral("Find a different customer")
                                                               : QStringLiteral("Find a customer"),
                                        .prefix = new IconView(posIcon(PosIcon::search), 20)});
    column->addWidget(search);
    if (hasAccount) {
        column->addWidget(
            m_container.read(customerHooksProvider).customerCard(m_chosenCustomer.value_or(*cart->account)));
        column->addWidget(tillLoyaltyOffers(m_container, cart->account->id));
    } else {
        column->addSpacing(48);
    }
    // Account credit cannot itself be paid for on account, so such a cart gets a confirm button
    // without an action. hasAccount comes first because it also proves that there is a cart to
    // read.
    const bool payable = hasAccount && !cartSells(*cart, ProductType::accountCredit);
    column->addWidget(payable ? confirmButton([this] { m_tasks.start(handleAccountPayment()); }) : confirmButton({}));
    return pane;
}

// A sale of account credit needs an account to receive it. Without one the staff are told, and
// false stops onPayWith before the docket is printed or the terminal is asked.
QCoro::Task<bool> FinalisePaymentDialog::validateAccountRequired()
{
    const std::optional<Cart> cart = currentCartNow(m_container);
    if (cart && cartSells(*cart, ProductType::accountCredit) && !cart->account) {
        const QString title = QStringLiteral("Account not set");
        const QString text = QStringLiteral("Please choose the account to use.");
        co_await showAlertDialog(this, title, text);
        co_return false;
    }
    co_return true;
}

QCoro::Task<void> FinalisePaymentDialog::handleManualCashOrCard()
{
    co_await submit(false);
}

QCoro::Task<void> FinalisePaymentDialog::handleAccountPayment()
{
    co_await submit(true);
}

// Records a cash, manual card or account payment, then issues vouchers, prints and closes the
// dialog. A failure is held in a local until the dialog is known to be alive, then shown in it.
QCoro::Task<void> FinalisePaymentDialog::submit(bool account)
{
    // m_busy covers presses while a payment is being recorded, m_recorded those after it was.
    if (m_busy || m_recorded)
        co_return;   // one press records one payment
    const CancellationToken alive = m_tasks.token();
    ProviderContainer& container = m_container;
    // The dialog may close while this runs: nothing below reads it after a wait.
    const FinaliseRequest request = m_request;
    const WhenPaidPrints prints = m_prints;
    // Empty unless the box was ticked, so an unrecorded fee is not confused with a fee of zero.
    const std::optional<double> cardFee =
        m_recordCardFee ? std::optional<double>(m_cardFeeText.toDouble()) : std::nullopt;
    m_error.reset();
    m_busy = true;
    redrawState();
    std::optional<QString> failure;
    // The payment is kept even when the dialog closes meanwhile, but not past the app.
    const CancellationToken app = container.read(appTasksProvider).token();
    try {
        // Fetched before anything is recorded: if this fails, the error is shown and no payment
        // has been written.
        const LaybyForReceipt layby = co_await fetchLaybyIfNeeded(container);
        if (!app)
            co_return;
        const PaymentScreenController& controller = container.read(paymentScreenControllerProvider);
        CartPayment payment;
        if (account) {
            // The cart is read again after the wait, since its customer may have been changed or
            // removed meanwhile.
            const std::optional<Cart> cart = currentCartNow(container);
            if (!cart || !cart->account)
                throw AppException(QStringLiteral("No account selected"));
            // The balance may have moved since the dialog was opened, so the amounts are worked
            // out for the present one.
            const PaymentInfo info = accountInfoForLiveBalance(request.info, cartBalanceNow(container));
            const QString accountId = cart->account->id;
            CartPayment added = co_await controller.recordAccountPayment(container, accountId, cardFee, request.paidItemIds, info);
            payment = std::move(added);
        } else {
            CartPayment added = co_await controller.recordManualCashOrCard(container, cardFee, request.paidItemIds, request.info);
            payment = std::move(added);
        }
        if (!app)
            co_return;
        // The field belongs to the dialog, so it is written only while the dialog is there; the
        // payment itself is stored either way.
        if (alive)
            m_recorded = payment;
        // Vouchers only once the payment is kept, and before the receipt that lists them.
        const QList<Voucher> vouchers = co_await issueVouchersIfNeeded(container, alive ? this : nullptr);
        if (!app)
            co_return;
        if (prints.docket)
            startDocketPrint(container, true);
        if (prints.receipt)
            startReceiptPrintWhenPaid(container, vouchers, layby);
        // By now the payment is kept and the vouchers and prints are handled. A closed dialog has
        // nowhere to show the end, so it leaves through the same handler as a failure.
        if (!alive)
            throw AppException(QStringLiteral("Popup context not mounted"));
    } catch (...) {
        failure = staffSentence(std::current_exception(), QStringLiteral("Couldn't finish the sale."), lcPayments());
    }
    if (!alive)
        co_return;
    m_busy = false;
    if (failure) {
        m_error = failure;
        redrawState();
        co_return;
    }
    closeWith(m_recorded);
}

// Called by the panel with the terminal's first report that carries JSON. An error is not caught
// here: it goes back to the panel, which decides whether the payment can still be stopped.
QCoro::Task<void> FinalisePaymentDialog::handleAutoCardPending(PaymentApiResult result)
{
    ProviderContainer& container = m_container;
    const FinaliseRequest request = m_request;
    const PaymentScreenController& controller = container.read(paymentScreenControllerProvider);
    const CartPayment stored = co_await controller.recordAutoCardPending(container, request.paidItemIds, request.info, result);
    Q_UNUSED(stored);
}

QCoro::Task<void> FinalisePaymentDialog::handleAutoCardComplete(std::optional<PaymentApiResult> result)
{
    if (!result)
        throw AppException(QStringLiteral("Empty result"));
    // An answer without a reference is refused before anything is written, and the panel receives
    // the error.
    if (!result->pendingTxnId || result->pendingTxnId->isEmpty())
        throw AppException(QStringLiteral("Null transaction reference"));
    const CancellationToken alive = m_tasks.token();
    ProviderContainer& container = m_container;
    const WhenPaidPrints prints = m_prints;
    const PaymentScreenController& controller = container.read(paymentScreenControllerProvider);
    const PaymentApiResult answer = *result;
    // A payment that was not approved is still passed on to be recorded, but it ends there: the
    // layby and the steps after payment are for approvals.
    if (!answer.isSuccess()) {
        const std::optional<CartPayment> none = co_await controller.recordAutoCardComplete(container, answer);
        Q_UNUSED(none);
        co_return;
    }
    const CancellationToken app = container.read(appTasksProvider).token();
    const LaybyForReceipt layby = co_await fetchLaybyIfNeeded(container);
    if (!app)
        co_return;
    const std::optional<CartPayment> paid = co_await controller.recordAutoCardComplete(container, answer);
    Q_UNUSED(paid);
    if (!app)
        co_return;
    // The token is read after the waits, so a dialog closed meanwhile is passed as null and the
    // follow-up still runs with the copied print settings.
    co_await afterCardPaymentRecorded(container, alive ? this : nullptr, prints, layby);
}

// Leaving only closes the dialog. Nothing here tells the terminal to stop, so the text sends the
// staff to the terminal for the outcome.
QCoro::Task<void> FinalisePaymentDialog::onCancelCardProcessing()
{
    const CancellationToken alive = m_tasks.token();
    const QString title = QStringLiteral("Don't wait?");
    const QString text = QStringLiteral("Check terminal for status of payment.");
    const QString stay = QStringLiteral("Continue waiting");
    const QString leaveNow = QStringLiteral("Exit now");
    const std::optional<bool> leave = co_await showAlertDialog(this, title, text, stay, leaveNow);
    // Dismissing the question gives no answer and counts as waiting on. The dialog may also have
    // closed behind the question, so the token is tested first.
    if (alive && leave == true)
        closeWith(std::nullopt);
}

// The payment is stored before done() because that ends the caller's wait, and the caller reads
// recorded() and not the result code.
void FinalisePaymentDialog::closeWith(std::optional<CartPayment> payment)
{
    m_recorded = std::move(payment);
    done(m_recorded ? QDialog::Accepted : QDialog::Rejected);
}

// Runs the whole payment and returns what was recorded, or nothing. The context is watched through
// a QPointer and tested after the waits, since its window can close during any of them.
QCoro::Task<std::optional<CartPayment>> finalisePaymentDialog(ProviderContainer& container, QWidget* context,
                                                              FinaliseRequest request)
{
    QPointer<QWidget> screen = context;
    if (request.tender == PaymentType::card && !request.startWithManual) {
        auto close = showBlockingProgress(context, QStringLiteral("Checking for pending payments..."));
        const CancellationToken app = container.read(appTasksProvider).token();
        try {
            const QList<CartPayment> pending = co_await pendingPaymentsOfCart(container);
            // Taken down before the blocker opens, so the two modal dialogs do not lie on top of
            // each other.
            close();
            if (!pending.isEmpty()) {
                if (screen)
                    co_await showPendingPaymentBlockerDialog(container, screen, pending);
                // Pending payments end this attempt even after a status check; the payment has to
                // be started again, which repeats the lookup.
                co_return std::nullopt;
            }
        } catch (...) {
            close();
            if (!app)
                co_return std::nullopt;
            logPaymentLine(container, QStringLiteral("Error checking pending payments: ")
                                         + ErrorLogger::errorText(std::current_exception()));
        }
    }
    if (!screen)
        co_return std::nullopt;
    // A copy, because the current register could change during the waits below.
    const Register till = container.read(currentRegisterProvider);
    std::optional<PaymentApiConfig> config;
    if (till.paymentApi && !till.paymentApi->providerName().isEmpty())
    {
        std::optional<PaymentApiConfig> read = co_await terminalConfigForPayment(container, screen, till.id, request.tender);
        config = std::move(read);
    }
    if (!screen)
        co_return std::nullopt;
    std::shared_ptr<PaymentApi> api = container.read(paymentApiFactoryProvider).create(config);
    std::optional<PaymentReports> reports;
    // Refers into request, so it must not be used once request has been moved into the dialog
    // below.
    const PaymentInfo& info = request.info;
    // Only a payment with a positive amount goes to the terminal without a press: 20 due and 20
    // entered does, while a refund of -20 waits for the button in the idle pane.
    if (request.tender == PaymentType::card && !request.startWithManual && api && info.amountDue >= 0
        && info.amountEntered > 0)
        reports.emplace(distinctReports(api->pay(info.amountEntered, cashoutCapped(info))));
    QPointer<FinalisePaymentDialog> dialog =
        new FinalisePaymentDialog(container, std::move(request), std::move(config), api, std::move(reports), screen);
    // Its one caller checks its token before anything else, so it may end with its window.
    if (!co_await awaitDialogOrItsEnd(dialog))
        co_return std::nullopt;
    // Filled only by a payment that went through submit. The terminal panel's buttons close with
    // none, even after an approval, so an empty return does not prove that no card was charged.
    std::optional<CartPayment> recorded;
    if (dialog) {
        recorded = dialog->recorded();
        dialog->deleteLater();
    }
    co_return recorded;
}

}  // namespace brelvo
