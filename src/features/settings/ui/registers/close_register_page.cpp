/*
 * Runs the closing of a register: shows the session's expected takings beside the typed counts,
 * then stores the close. Reads come through watchSession to showSession, which picks one section
 * and, for an open register, builds the form once, fills it once from the cache and redraws it.
 * Typing redraws the figures and saves the texts. A press leads through pressClose to close, which
 * reads the payments again up to that moment and stores only if they still match the summary on
 * screen. The query date, that summary and the pending cash-up id tie these steps together.
 */
#include "features/settings/ui/registers/close_register_page.h"

#include "base/clock_provider.h"
#include "base/di/settled.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/await_dialog_or_its_end.h"
#include "common_widgets/collapsible_section.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/primary_button.h"
#include "common_widgets/register_status.h"
#include "common_widgets/responsive_center.h"
#include "common_widgets/status_banner.h"
#include "common_widgets/window_overlay.h"
#include "core/audit/audit_service.h"
#include "core/connectivity/staff_sentence.h"
#include "core/permissions/permission_guard.h"
#include "core/permissions/permission_providers.h"
#include "core/storage/device_preferences.h"
#include "core/theme/text_role.h"
#include "features/auth/ui/pin_code_hooks.h"
#include "features/payments/ui/open_register_hooks.h"
#include "features/pos/model/cart_enums.h"
#include "features/pos/services/cart_printer_service/cart_printer_service.h"
#include "features/settings/model/register_exceptions.h"
#include "features/settings/services/cashup_service.h"
#include "features/settings/services/close_register_view.h"
#include "features/settings/services/register_close_cache_service.h"
#include "features/settings/services/register_service.h"
#include "features/settings/services/register_status_look.h"
#include "features/settings/ui/registers/cash_count_form.h"
#include "features/settings/ui/registers/register_close_gate.h"
#include "routing/app_router_provider.h"
#include "routing/area_go_from.h"
#include "utils/date_extensions.h"
#include "utils/error_handlers.h"
#include "utils/error_logger.h"
#include "utils/log_categories.h"
#include "utils/string_extensions.h"

#include <QFrame>
#include <QGridLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace brelvo {

namespace {

constexpr int kCloseFieldWidth = 100;

QLabel* closeMutedLabel(const QString& text)
{
    auto* label = new QLabel(text);
    setTextRole(label, TextRole::labelMedium, TextTone::muted);
    return label;
}

// The object name is the only handle on the cell: redraw and cellText look it up by that name.
QLabel* figureCell(const QString& name, Qt::Alignment alignment = Qt::AlignRight | Qt::AlignVCenter)
{
    auto* label = new QLabel;
    label->setObjectName(name);
    label->setAlignment(alignment);
    return label;
}

QFrame* closeDivider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

// A row of the payments list, its texts set as each read comes; a divider above all but the first.
QWidget* paymentRow(const QString& paymentId)
{
    auto* holder = new QWidget;
    auto* stack = new QVBoxLayout(holder);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    // Every row carries a divider, and showSession decides by position whether it is seen, because
    // a row kept by its id can move away from the top on a later read.
    QFrame* divider = closeDivider();
    divider->setObjectName(QStringLiteral("payment-divider"));
    stack->addWidget(divider);
    auto* row = new QWidget;
    // The id makes this name unique, while the labels inside are named alike in every row. They
    // must therefore be looked up from the row's own holder, not from the page.
    row->setObjectName(QStringLiteral("payment-") + paymentId);
    row->setMinimumHeight(40);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(4, 2, 4, 2);
    auto* number = new QLabel;
    number->setObjectName(QStringLiteral("payment-number"));
    line->addWidget(number);
    auto* words = new QLabel;
    words->setObjectName(QStringLiteral("payment-words"));
    words->setWordWrap(true);
    line->addWidget(words, 1);
    auto* amount = new QLabel;
    amount->setObjectName(QStringLiteral("payment-amount"));
    line->addWidget(amount);
    stack->addWidget(row);
    return holder;
}

// A tappable row: icon, title over subtitle, chevron.
QPushButton* extrasLinkRow(const QString& name, PosIcon icon, const QString& title, const QString& subtitle)
{
    auto* row = new QPushButton;
    row->setObjectName(name);
    row->setProperty("variant", "text");
    row->setMinimumHeight(88);   // room for a subtitle on two lines
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(12, 8, 12, 8);
    line->addWidget(new IconView(posIcon(icon, TextTone::muted), 24));
    auto* words = new QVBoxLayout;
    words->setSpacing(0);
    auto* heading = new QLabel(title);
    setTextRole(heading, TextRole::bodyLarge, TextTone::ink);
    heading->setMinimumHeight(24);   // a label in a button's own layout is not grown to its font
    words->addWidget(heading);
    auto* under = new QLabel(subtitle);
    under->setWordWrap(true);
    setTextRole(under, TextRole::bodySmall, TextTone::muted);
    words->addWidget(under);
    line->addLayout(words, 1);
    line->addWidget(new IconView(posIcon(PosIcon::chevronRight, TextTone::muted), 20));
    return row;
}

void showCloseDifference(QLabel* label, const DifferenceLook& difference)
{
    // A sign of 0 also takes the pass tone, which does not show because its text is empty.
    label->setText(difference.text);
    setTextTone(label, difference.sign < 0 ? TextTone::danger : TextTone::statusPass);
}

// Kicks the drawer without waiting for it and records who opened it from where.
PermissionGuard::Action closeDrawerKick(ProviderContainer& container, TaskScope& tasks, const char* source)
{
    // The kick runs as a task of its own, so a slow printer does not hold up the audit entry.
    // `source` ends up in that entry's details and tells the cash count ("count") from the drawer
    // row ("register").
    return [&container, &tasks, source]() -> QCoro::Task<void> {
        // Opening the drawer fails quietly: the count goes on.
        tasks.start([&container]() -> QCoro::Task<void> {
            try {
                co_await container.read(cartPrinterServiceProvider).openCashDrawer();
            } catch (...) {
            }
        });
        QJsonObject details;
        details.insert("source", QString::fromUtf8(source));
        co_await container.read(auditServiceProvider).logEvent(AuditAction::noSaleDrawerOpened, details);
    };
}

// Looked up anew on each use, and null when the provider throws, so every caller has to test the
// result before using it.
RegisterCloseCacheService* closeFormCache(ProviderContainer& container)
{
    try {
        return &container.read(registerCloseCacheServiceProvider);
    } catch (...) {
        return nullptr;   // no device preferences: the form is kept for this visit only
    }
}

}  // namespace

// The dialog hangs on the parent's window rather than on the page itself. The form is created
// without a parent and is owned by the scroll area once setWidget takes it.
CashCountDialog::CashCountDialog(QList<double> denominations, const CashCounts& start, QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr), m_form(new CashCountForm(std::move(denominations), start))
{
    setObjectName(QStringLiteral("cash-count-dialog"));
    setModal(true);
    QFrame* card = inWindowCard(this);
    card->setMinimumWidth(340);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(12);
    auto* heading = new QLabel(QStringLiteral("Count the cash"));
    heading->setObjectName(QStringLiteral("cash-count-title"));
    setTextRole(heading, TextRole::dialogTitle, TextTone::ink);
    column->addWidget(heading);
    column->addWidget(closeMutedLabel(QStringLiteral("How many of each note and coin")));
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(m_form);
    column->addWidget(scroll, 1);
    auto* actions = new QHBoxLayout;
    actions->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setProperty("variant", "text");
    auto* save = new QPushButton(QStringLiteral("Save"));
    save->setObjectName(QStringLiteral("save"));
    actions->addWidget(cancel);
    actions->addWidget(save);
    column->addLayout(actions);
    connect(cancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(save, &QPushButton::clicked, this, &QDialog::accept);
}

// Gives nothing when the count is cancelled or its window goes away. A saved count with no notes
// in it is still an answer, and countCash then clears the cash field.
QCoro::Task<std::optional<CashCounts>> CashCountDialog::ask(QList<double> denominations, CashCounts start,
                                                              QWidget* parent)
{
    // Both callers check their page's token first, so the count may end with its window.
    QPointer<CashCountDialog> dialog = new CashCountDialog(std::move(denominations), start, parent);
    // The outcome is empty if the dialog ended without a result, and the QPointer turns null if it
    // was destroyed during the wait. Both are tested before the form is read.
    const std::optional<int> outcome = co_await awaitDialogOrItsEnd(dialog);
    if (!outcome || !dialog)
        co_return std::nullopt;
    // Copied out while the dialog still exists; deleteLater frees it only when control is back in
    // the event loop.
    const CashCounts answer = dialog->form()->cashCounts();
    dialog->deleteLater();
    if (*outcome != QDialog::Accepted)
        co_return std::nullopt;
    co_return answer;
}

// The input fields are created here, long before buildForm places them in the grid, so that
// setupFields can name them at once. The handler given to m_tasks reports what a task lets escape;
// openDrawerNoSale and openRegister lean on it, as they show no error of their own.
CloseRegisterPage::CloseRegisterPage(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading,
                                     QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_consumer(container),
      m_session(container),
      m_cash(new CountInputField(kCloseFieldWidth, CountInputMode::money, QStringLiteral("click to calc."),
                                 [this] { openCashCount(); }, Qt::AlignRight | Qt::AlignVCenter)),
      m_float(new CountInputField(kCloseFieldWidth, CountInputMode::money, {}, {}, Qt::AlignRight | Qt::AlignVCenter)),
      m_petty(new CountInputField(kCloseFieldWidth, CountInputMode::money, {}, {}, Qt::AlignRight | Qt::AlignVCenter)),
      m_card(new CountInputField(kCloseFieldWidth, CountInputMode::money, {}, {}, Qt::AlignRight | Qt::AlignVCenter)),
      m_fees(new CountInputField(kCloseFieldWidth, CountInputMode::money, {}, {}, Qt::AlignRight | Qt::AlignVCenter)),
      m_note(new QLineEdit),
      m_tasks([](std::exception_ptr error) { reportInterfaceError(error, "CloseRegister"); })
{
    setObjectName(QStringLiteral("CloseRegister"));
    setupFields();
    try {
        m_registerId = container.read(currentRegisterProvider).id;
    } catch (const NoRegisterException&) {
        // a site without registers: "Register not found"
    }
    // The upper end of the payments read, also shown as "To:" in the form. It stands still while
    // the page is open, so the figures cover a fixed span, until openRegister or close moves it.
    m_queryDate = container.read(clockProvider).now();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(setupBar(std::move(leading)));

    auto* column = new QWidget;
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(16, 16, 16, 24);
    stack->setSpacing(12);
    m_notice = new CloseRegisterNotice(container);
    stack->addWidget(m_notice);
    m_sectionHolder = new QVBoxLayout;
    m_sectionHolder->setSpacing(12);
    stack->addLayout(m_sectionHolder);
    setupSections();
    stack->addWidget(closeDivider());
    stack->addWidget(buildExtras());
    stack->addStretch();
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("close-register-scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(new ResponsiveCenter(column, kBodyWidth));
    layout->addWidget(scroll, 1);

    // The permission can change while the page is open. The answer is kept in m_canClose because
    // the close button may not exist yet; buildForm applies it later through updateCloseButton.
    m_consumer.watch(canCloseRegisterProvider, [this](bool can) {
        m_canClose = can;
        updateCloseButton();
    });
    // Comes last, since its reads end in showSession, which needs the sections made above.
    watchSession();
}

CloseRegisterPage::~CloseRegisterPage() = default;

void CloseRegisterPage::setupFields()
{
    m_cash->setObjectName(QStringLiteral("field-cash"));
    m_float->setObjectName(QStringLiteral("field-float"));
    m_petty->setObjectName(QStringLiteral("field-petty"));
    m_card->setObjectName(QStringLiteral("field-card"));
    m_fees->setObjectName(QStringLiteral("field-fees"));
    m_note->setObjectName(QStringLiteral("field-note"));
    m_note->setPlaceholderText(QStringLiteral("Enter note..."));
    m_note->setMinimumHeight(48);
}

AppBarFrame* CloseRegisterPage::setupBar(std::function<QWidget*(QWidget*)> leading)
{
    m_bar = new AppBarFrame(leading ? leading(this) : nullptr, QStringLiteral("Register"), this);
    auto* history = new QToolButton;
    history->setObjectName(QStringLiteral("cash-ups"));
    history->setIcon(posIcon(PosIcon::history, TextTone::barInk));
    history->setToolTip(QStringLiteral("Cash ups"));
    history->setMinimumSize(48, 48);
    connect(history, &QToolButton::clicked, this,
            [this] { m_container.read(appRouterProvider).pushNamed(QStringLiteral("cashup")); });
    m_bar->addTrailing(history);
    return m_bar;
}

// Dropping the old watch first keeps a read for an earlier date from reaching showSession. A
// caller that wants newer payments must set m_queryDate before calling this, because the date is
// part of the provider's key.
void CloseRegisterPage::watchSession()
{
    m_session.clear();
    m_session.watch(registerPaymentsProvider(RegisterPaymentsKey{m_registerId, m_queryDate}),
                    [this](const AsyncValue<std::optional<RegisterSession>>& value) { showSession(value); });
}

// These rows sit outside the switched sections, so they stay in reach while the session is
// loading, has failed or is not open.
QWidget* CloseRegisterPage::buildExtras()
{
    auto* extras = new QWidget;
    extras->setObjectName(QStringLiteral("register-extras"));
    auto* column = new QVBoxLayout(extras);
    column->setContentsMargins(0, 0, 0, 0);
    QPushButton* cashups = extrasLinkRow(QStringLiteral("extras-cash-ups"), PosIcon::history, QStringLiteral("Cash ups"),
                                   QStringLiteral("Every close of this register, with its counts"));
    connect(cashups, &QPushButton::clicked, this,
            [this] { m_container.read(appRouterProvider).pushNamed(QStringLiteral("cashup")); });
    QPushButton* drawer = extrasLinkRow(QStringLiteral("extras-open-drawer"), PosIcon::pointOfSale,
                                  QStringLiteral("Open cash drawer"),
                                  QStringLiteral("Without a sale. Asks for a PIN, and is recorded against it."));
    connect(drawer, &QPushButton::clicked, this,
            [this] { m_tasks.start([this](CancellationToken alive) { return openDrawerNoSale(alive); }); });
    column->addWidget(cashups);
    column->addWidget(drawer);
    return extras;
}

// Creates every section except the form, which waits for the first open session. All start hidden,
// and showSection later brings out one at a time.
void CloseRegisterPage::setupSections()
{
    // A template so that each member gets back its own type, such as QLabel, instead of a plain
    // QWidget.
    const auto section = [this]<typename Section>(Section* shown) {
        shown->hide();
        m_sectionHolder->addWidget(shown);
        return shown;
    };
    m_loading = section(closeMutedLabel(QStringLiteral("Loading…")));
    m_failed = section(new QLabel);
    m_failed->setWordWrap(true);
    m_missing = section(new QLabel(QStringLiteral("Register not found")));
    m_notOpen = section(new QWidget);
    m_notOpen->setObjectName(QStringLiteral("register-not-open"));
    auto* column = new QVBoxLayout(m_notOpen);
    column->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(QStringLiteral("Register is not open"));
    setTextRole(title, TextRole::titleMedium, TextTone::ink);
    column->addWidget(title);
    auto* line = new QHBoxLayout;
    line->addWidget(new QLabel(QStringLiteral("Do you want to")));
    auto* open = new QPushButton(QStringLiteral("Open Register"));
    open->setObjectName(QStringLiteral("open-register"));
    open->setMinimumHeight(48);
    connect(open, &QPushButton::clicked, this, [this] {
        // The register is copied into the task, so a read that arrives while the opening dialog is
        // up cannot change which register gets opened.
        if (m_notOpenRegister)
            m_tasks.start([this, till = *m_notOpenRegister](CancellationToken alive) { return openRegister(alive, till); });
    });
    line->addWidget(open);
    line->addStretch();
    column->addLayout(line);
}

// m_form is null until buildForm has run, hence the test inside the loop. m_section remembers the
// choice, which showSession uses to tell a first load from a later one.
void CloseRegisterPage::showSection(QWidget* section)
{
    for (QWidget* each : std::initializer_list<QWidget*>{m_loading, m_failed, m_missing, m_notOpen, m_form})
        if (each)
            each->setVisible(each == section);
    m_section = section;
}

// Runs on every read of the session. The sections other than the form return early; only an open
// register goes on to refresh the summary, the status, the payments list and the figures.
void CloseRegisterPage::showSession(const AsyncValue<std::optional<RegisterSession>>& value)
{
    // The site may not have been read yet, in which case the pointer is null and the view is
    // worked out without a site.
    const std::optional<Site>* site = m_container.read(currentSiteProvider).latestValue();
    const CloseRegisterView view = closeRegisterViewOf(value, site ? *site : std::nullopt, m_registerId);
    switch (view.body) {
    case CloseRegisterBody::loading:
        // Loading is shown only while nothing else has been. When watchSession starts a new read
        // later, the form and its typed texts stay in view until the answer comes.
        if (!m_section)
            showSection(m_loading);
        return;
    case CloseRegisterBody::failed:
        m_failed->setText(
            staffSentence(view.failure, QStringLiteral("Couldn't load this register's payments."), lcSettings()));
        showSection(m_failed);
        return;
    case CloseRegisterBody::missing:
        showSection(m_missing);
        return;
    case CloseRegisterBody::notOpen:
        // Kept for the "Open Register" button, which takes its register from here when pressed.
        m_notOpenRegister = view.reg;
        showSection(m_notOpen);
        return;
    case CloseRegisterBody::form:
        break;
    }
    const std::optional<Register>& reg = view.reg;
    // From here on the register and its state are used without a test: closeRegisterViewOf must
    // choose `form` only when both are there.
    const RegisterSession session{*reg, view.payments};
    m_register = reg;
    // This is the summary the staff see, and close() compares its fresh read with it. A state
    // without an amount counts as a float of 0.
    m_summary = PaymentsSummary::fromPayments(view.payments, reg->state->amount.value_or(0));
    // Built on the first open session and reused on every later read, so a refresh does not throw
    // away typed texts.
    if (!m_form) {
        m_form = buildForm();
        m_sectionHolder->addWidget(m_form);
    }
    showSection(m_form);
    // Only once per page, and only after the form exists, because restoreCache looks up the banner
    // inside m_form. A second fill would overwrite what has been typed since.
    if (!m_filled)
        restoreCache(*reg);

    const Clock& clock = m_container.read(clockProvider);
    m_period->setText(
        QStringLiteral("From: ")
        + formatDate(registerStateTime(sessionStartOf(session, clock.timeZone()), clock), "dd MMM, HH:mm")
        + QStringLiteral("\nTo: ") + formatDate(m_queryDate, "dd MMM, HH:mm"));
    m_form->findChild<QLabel*>(QStringLiteral("register-name"))->setText(reg->name);

    // The status and the payments list follow every read.
    const RegisterStatusLook status = registerStatusLook(reg->state, clock);
    m_status->setValues(status.status, status.setOn, status.setBy, status.amount, status.note);
    const QList<CartPayment>& payments = view.payments;
    m_noSales->setVisible(payments.isEmpty());
    m_paymentsSection->setVisible(!payments.isEmpty());
    m_paymentsSection->header()->setText(QStringLiteral("Payments List (") + countOf(payments.size(), QStringLiteral("payment"))
                                         + QStringLiteral(")"));
    QStringList keys;
    for (const CartPayment& payment : payments)
        keys.append(payment.id);
    // Rows are matched by payment id, and the callback builds one only for an id without a row.
    // The loop below pairs rows[i] with payments[i], so it relies on the rows coming back in the
    // order of the keys.
    const QList<QWidget*> rows = m_paymentRows->set(keys, [](const QString& id) { return paymentRow(id); });
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const CartPayment& payment = payments[i];
        const QDateTime at = registerStateTime(payment.timestamp, clock);
        rows[i]->findChild<QFrame*>(QStringLiteral("payment-divider"))->setVisible(i > 0);
        // Counts down from the top: with three payments the rows read 3, 2, 1.
        rows[i]->findChild<QLabel*>(QStringLiteral("payment-number"))->setText(QString::number(payments.size() - i));
        // A time that is not valid and a missing payment type each leave their place blank; the id
        // is always written.
        rows[i]->findChild<QLabel*>(QStringLiteral("payment-words"))
            ->setText((at.isValid() ? formatDate(at, "HH:mm, dd MMM") : QString()) + QStringLiteral("  ")
                      + (payment.type ? dbName(*payment.type) : QString()) + QStringLiteral("  id: ") + payment.id);
        rows[i]->findChild<QLabel*>(QStringLiteral("payment-amount"))->setText(moneyText(payment.amountTaken().value_or(0)));
    }
    redraw();
}

// Builds the empty status and payments parts; showSession fills them on each read. The returned
// layout has no parent until buildForm adds it to its column.
QVBoxLayout* CloseRegisterPage::setupDetails()
{
    auto* details = new QVBoxLayout;
    details->setSpacing(4);
    m_status = new RegisterStatus({}, {}, {}, {}, {});
    auto* statusSection = new CollapsibleSection(QStringLiteral("Register status"), m_status);
    statusSection->setObjectName(QStringLiteral("register-status-section"));
    details->addWidget(statusSection);
    m_noSales = closeMutedLabel(QStringLiteral("No sales found"));
    // The "No sales found" line and the payments section both start hidden, and showSession then
    // shows exactly one of them, depending on whether there are payments.
    m_noSales->hide();
    details->addWidget(m_noSales);
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // Works directly on the list's layout, so that layout must live as long as rows are being set.
    m_paymentRows = std::make_unique<KeyedWidgets<QWidget>>(rows);
    m_paymentsSection = new CollapsibleSection({}, list);
    m_paymentsSection->setObjectName(QStringLiteral("payments-section"));
    m_paymentsSection->hide();
    details->addWidget(m_paymentsSection);
    return details;
}

// Called once, by showSession, which puts the result among the sections. It places the fields made
// in the constructor and leaves the figure cells empty for redraw to fill.
QWidget* CloseRegisterPage::buildForm()
{
    auto* form = new QWidget;
    form->setObjectName(QStringLiteral("close-form"));
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* restored = new QWidget;
    restored->setObjectName(QStringLiteral("restored-banner"));
    auto* restoredLine = new QHBoxLayout(restored);
    restoredLine->setContentsMargins(0, 0, 0, 0);
    restoredLine->addWidget(new IconView(posIcon(PosIcon::replay, TextTone::accent), 24));
    auto* restoredText = new QLabel(QStringLiteral("Previous data restored. You can continue where you left off."));
    restoredText->setWordWrap(true);
    setTextRole(restoredText, TextRole::bodyMedium, TextTone::ink);
    restoredLine->addWidget(restoredText, 1);
    auto* dismiss = new QToolButton;
    dismiss->setObjectName(QStringLiteral("restored-close"));
    dismiss->setIcon(posIcon(PosIcon::close));
    dismiss->setMinimumSize(48, 48);
    // The timer started in restoreCache may still fire after this; it then merely hides the banner
    // again.
    connect(dismiss, &QToolButton::clicked, this, [this, restored] {
        m_restored = false;
        restored->hide();
    });
    restoredLine->addWidget(dismiss);
    restored->hide();
    column->addWidget(restored);

    auto* heading = new QHBoxLayout;
    auto* name = new QLabel;
    name->setObjectName(QStringLiteral("register-name"));
    setTextRole(name, TextRole::titleLarge, TextTone::ink);
    heading->addWidget(name, 1);
    m_period = new QLabel;
    m_period->setObjectName(QStringLiteral("register-period"));
    m_period->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setTextTone(m_period, TextTone::muted);
    heading->addWidget(m_period);
    column->addLayout(heading);
    column->addWidget(closeDivider());

    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("close-card"));
    card->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(card);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    grid->setColumnStretch(0, 1);
    // Shared by the two helpers below, which write to the current row and then step on, so the
    // order of their calls is the order on screen.
    int row = 0;
    const auto header = [&](const QString& title, bool heads) {
        auto* label = new QLabel(title);
        setTextRole(label, TextRole::titleMedium, TextTone::ink);
        grid->addWidget(label, row, 0);
        if (heads) {
            int at = 1;
            for (const char* head : {"EXPECTED", "ACTUAL", "DIFFERENCE"}) {
                QLabel* shown = closeMutedLabel(QString::fromUtf8(head));
                shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                grid->addWidget(shown, row, at++);
            }
        }
        ++row;
    };
    // Each key names up to three cells: "expected-", "actual-" and "diff-" plus the key. redraw
    // uses the same keys, so a change here has to be made there too. A row with an input field
    // gets no "actual-" label, which is why redraw passes false for those rows.
    const auto figure = [&](const QString& key, const QString& title, const QString& help, QWidget* actual) {
        auto* label = new QLabel(title);
        label->setToolTip(help);
        label->setWordWrap(true);
        grid->addWidget(label, row, 0);
        grid->addWidget(figureCell(QStringLiteral("expected-") + key), row, 1);
        if (actual)
            grid->addWidget(actual, row, 2, Qt::AlignRight);
        else
            grid->addWidget(figureCell(QStringLiteral("actual-") + key), row, 2);
        grid->addWidget(figureCell(QStringLiteral("diff-") + key), row, 3);
        ++row;
    };
    header(QStringLiteral("CASH"), true);
    figure("drawer", QStringLiteral("Total in cash drawer"), QStringLiteral("Total cash in the cash drawer"), m_cash);
    figure("float", QStringLiteral("Less cash at start (float)"), QStringLiteral("Total cash when register was opened"),
           m_float);
    figure("petty", QStringLiteral("Plus cash spent (purchases)"),
           QStringLiteral("Any cash purchases made from the cash drawer (petty cash)"), m_petty);
    header(QStringLiteral("CARDS"), true);
    figure("card", QStringLiteral("All cards total"), QStringLiteral("Get this figure from your payments terminal"), m_card);
    figure("fees", QStringLiteral("Card fees"), QStringLiteral("Get this figure from your payments terminal"), m_fees);
    header(QStringLiteral("TOTALS"), true);
    figure("cash-total", QStringLiteral("Cash total"), {}, nullptr);
    figure("card-total", QStringLiteral("Card total"), {}, nullptr);
    figure("received", QStringLiteral("Total received"), {}, nullptr);
    // `row - 1` is the "Total received" row just added, so this loop must stay directly behind
    // that call. All four of its cells are labels, because the row was given no input field.
    for (int at = 0; at < 4; ++at)
        if (auto* bold = qobject_cast<QLabel*>(grid->itemAtPosition(row - 1, at)->widget())) {
            QFont font = bold->font();
            font.setBold(true);
            bold->setFont(font);
        }
    header(QStringLiteral("OTHER"), false);
    figure("account", QStringLiteral("On Account"), QStringLiteral("Purchases using Customer Accounts"), nullptr);
    figure("vouchers", QStringLiteral("Vouchers, Gift Cards"), QStringLiteral("Purchases using Vouchers or Gift Cards,"),
           nullptr);
    column->addWidget(card);

    auto* closing = new QHBoxLayout;
    closing->addWidget(m_note, 1);
    m_close = new PrimaryButton(QStringLiteral("Close Register"), [this] { pressClose(); }, false, nullptr,
                                m_container.read(clockProvider));
    m_close->setObjectName(QStringLiteral("close-register"));
    // The permission may have arrived before the button existed, so its state is applied now.
    updateCloseButton();
    closing->addWidget(m_close);
    column->addLayout(closing);

    column->addLayout(setupDetails());
    return form;
}

// Fills the fields from the cache, where an earlier visit left its texts, and only then starts to
// listen for changes. It must run once, or each change would be handled twice.
void CloseRegisterPage::restoreCache(const Register& reg)
{
    m_filled = true;
    RegisterCloseCacheService* cache = closeFormCache(m_container);
    const bool cached = cache && cache->hasCachedData(reg.id);
    if (cache) {
        m_cash->setText(cache->getCash(reg.id).value_or(QString()));
        m_petty->setText(cache->getPetty(reg.id).value_or(QString()));
        m_card->setText(cache->getCard(reg.id).value_or(QString()));
        m_fees->setText(cache->getFees(reg.id).value_or(QString()));
        m_note->setText(cache->getNote(reg.id).value_or(QString()));
    }
    // A cached float wins over the amount the register was opened with, so a figure corrected on
    // an earlier visit is not replaced. With neither, the field is left as it is.
    if (const std::optional<QString> floatText = cache ? cache->getFloat(reg.id) : std::nullopt)
        m_float->setText(*floatText);
    else if (reg.state && reg.state->amount)
        m_float->setText(moneyText(*reg.state->amount));
    // The count by notes and coins is cached apart from the texts. It is brought back so that the
    // count dialog opens where it was left and a close stores it.
    if (cache)
        if (CashCounts counts = cache->getCashCounts(reg.id); !counts.isEmpty())
            m_cashCounts = std::move(counts);
    // The banner shows only when there was cached data, not when merely the opening float was
    // filled in. It leaves after kRestoredBanner, or earlier by its own button.
    if (cached) {
        m_restored = true;
        m_form->findChild<QWidget*>(QStringLiteral("restored-banner"))->show();
        m_restoredTimer = m_container.read(clockProvider).singleShot(kRestoredBanner, [this] {
            m_restored = false;
            m_form->findChild<QWidget*>(QStringLiteral("restored-banner"))->hide();
        });
    }
    // Listening starts only now, so filling the fields wrote nothing.
    for (CountInputField* field : {m_cash, m_float, m_petty, m_card, m_fees})
        connect(field, &QLineEdit::textChanged, this, [this] {
            redraw();
            saveCache();
        });
    // The note needs no redraw, because none of the figures depend on it.
    connect(m_note, &QLineEdit::textChanged, this, [this] { saveCache(); });
}

// Writes all six texts on any change, under the register's id, so that restoreCache can bring them
// back on a later visit. The notes and coins are saved by countCash instead.
void CloseRegisterPage::saveCache()
{
    RegisterCloseCacheService* cache = closeFormCache(m_container);
    if (!cache)
        return;
    try {
        cache->saveCash(m_registerId, m_cash->text());
        cache->saveFloat(m_registerId, m_float->text());
        cache->savePetty(m_registerId, m_petty->text());
        cache->saveCard(m_registerId, m_card->text());
        cache->saveFees(m_registerId, m_fees->text());
        cache->saveNote(m_registerId, m_note->text());
    } catch (...) {
        // Not reported: the page goes on with what it shows.
    }
}

CloseFormTexts CloseRegisterPage::texts() const
{
    // The order must match the members of CloseFormTexts: all six are strings, so two swapped
    // fields would still compile and end up as wrong figures in the close.
    return CloseFormTexts{m_cash->text(), m_float->text(), m_petty->text(), m_card->text(), m_fees->text(), m_note->text()};
}

// Works out the whole form afresh from m_summary and the current texts, after a read as well as
// after typing. Before the first open session there is no form and nothing to draw.
void CloseRegisterPage::redraw()
{
    if (!m_form)
        return;
    const CloseFormLook look = closeFormLook(m_summary, texts());
    // The labels are used without a test, so each key passed here must be one that buildForm has
    // created.
    const auto show = [this](const QString& key, const FigureRowLook& row, bool hasActual) {
        m_form->findChild<QLabel*>(QStringLiteral("expected-") + key)->setText(row.expected);
        if (hasActual)
            m_form->findChild<QLabel*>(QStringLiteral("actual-") + key)->setText(row.actual);
        showCloseDifference(m_form->findChild<QLabel*>(QStringLiteral("diff-") + key), row.difference);
    };
    show("drawer", look.drawer, false);
    show("float", look.floatAmount, false);
    show("petty", look.petty, false);
    show("card", look.card, false);
    show("fees", look.fees, false);
    show("cash-total", look.cashTotal, true);
    show("card-total", look.cardTotal, true);
    show("received", look.received, true);
    // On account and vouchers have nothing typed against them, so their actual and difference
    // cells stay empty.
    m_form->findChild<QLabel*>(QStringLiteral("expected-account"))->setText(look.onAccount);
    m_form->findChild<QLabel*>(QStringLiteral("expected-vouchers"))->setText(look.vouchers);
}

// The empty string stands for three cases alike: no form yet, no label of that name, or a label
// without text.
QString CloseRegisterPage::cellText(const QString& name) const
{
    const QLabel* label = m_form ? m_form->findChild<QLabel*>(name) : nullptr;
    return label ? label->text() : QString();
}

void CloseRegisterPage::setBusy(bool busy)
{
    m_busy = busy;
    updateCloseButton();
}

// Called whenever one of its inputs changes: the permission, the busy flag, or the button coming
// into being. Until the form is built there is no button, and the call does nothing.
void CloseRegisterPage::updateCloseButton()
{
    if (!m_close)
        return;
    // The button is on exactly while it has an action.
    const bool on = m_canClose && !m_busy;
    m_close->setLoading(m_busy);
    m_close->setOnPressed(on ? std::function<void()>([this] { pressClose(); }) : std::function<void()>());
}

void CloseRegisterPage::openCashCount()
{
    m_tasks.start([this](CancellationToken alive) { return countCash(alive); });
}

// Checks the conditions itself, besides the button being switched off. m_register is empty until a
// first open session has been shown.
void CloseRegisterPage::pressClose()
{
    if (m_busy || !m_canClose || !m_register)
        return;
    m_tasks.start([this](CancellationToken alive) { return close(alive); });
}

// Tries to open the drawer, asks for the count, then writes its total into the cash field. The
// guard's answer is not used, so the count goes on whether or not the drawer was allowed to open.
QCoro::Task<void> CloseRegisterPage::countCash(CancellationToken alive)
{
    try {
        QCoro::Task<bool> guarding = m_container.read(permissionGuardProvider)
                                         .guard(Capability::noSaleOpenDrawer, closeDrawerKick(m_container, m_tasks, "count"));
        co_await std::move(guarding);
    } catch (...) {
        // A refused or failed kick leaves the count to do by hand.
    }
    if (!alive)
        co_return;
    // Starts from the last saved count, so a second visit to the dialog corrects the figures
    // instead of beginning again.
    const std::optional<CashCounts> answer = co_await CashCountDialog::ask(siteCashUnits(m_container), m_cashCounts, this);
    if (!alive || !answer)
        co_return;
    const double total = sumCashUnits(*answer);
    // A total of zero clears the field instead of writing a zero, so the form treats the cash as
    // not typed. Two notes of 50 and one of 20 write 120. A changed text also sets off redraw and
    // saveCache through the field's signal.
    m_cash->setText(total != 0 ? moneyText(total) : QString());
    m_cashCounts = *answer;
    if (RegisterCloseCacheService* cache = closeFormCache(m_container)) {
        try {
            cache->saveCashCounts(m_registerId, *answer);
        } catch (...) {
        }
    }
}

// Asks for confirmation, reads the session once more, and stores the cash-up only if the expected
// figures are still those on screen. Every failure inside the try ends in one dialog at the
// bottom, with the typed texts and the cache left as they were.
QCoro::Task<void> CloseRegisterPage::close(CancellationToken alive)
{
    // Taken once, at the press, so the texts tested for data here are the same ones that are
    // stored below.
    const CloseFormTexts typed = texts();
    if (isEmptyClose(typed)) {
        co_await showAlertDialog(this, QStringLiteral("Empty data"), QStringLiteral("Enter data in any field."));
        co_return;
    }
    const std::optional<bool> confirmed =
        co_await showAlertDialog(this, QStringLiteral("Close Register?"), QStringLiteral("This will finalise all sales and payments"),
                                 QStringLiteral("Cancel"), QStringLiteral("Close Register"));
    // `confirmed` is empty when the dialog was dismissed, which counts as a no. m_busy is tested
    // again because it was not yet set while the dialog was up, so another press could have got
    // ahead.
    if (!alive || confirmed != true || m_busy)
        co_return;
    setBusy(true);
    std::exception_ptr failure;
    try {
        // Payments taken while the page was open belong in this close: read them up to now.
        const QDateTime now = m_container.read(clockProvider).now();
        // Uses the present moment as the end of the read, not m_queryDate; with the old date,
        // payments taken since then would be left out.
        QCoro::Task<std::optional<RegisterSession>> reading =
            settledValue(m_container, registerPaymentsProvider(RegisterPaymentsKey{m_registerId, now}));
        const std::optional<RegisterSession> fresh = co_await std::move(reading);
        if (!fresh)
            throw RegisterNotFoundException(m_registerId);
        // Null when the register has no state. Each use below comes only after isClosed() or
        // isOpen() has answered yes.
        const RegisterState* state = fresh->first.state ? &*fresh->first.state : nullptr;
        // An earlier press closed it and only the answer was lost.
        const bool closedByUs = m_pendingCashupId && fresh->first.isClosed() && state->cashupId == m_pendingCashupId;
        // Skipped when the register is already closed under our pending id. Say a first press
        // stores cash-up A but its answer is lost: the next press finds the register closed with
        // A, writes nothing more, and goes on to clear the cache and leave.
        if (!closedByUs) {
            // Closed in some other way than by this page's pending cash-up, so there is no open
            // session left to count.
            if (!fresh->first.isOpen())
                throw RegisterNotOpenException(fresh->first.name);
            const PaymentsSummary summary = PaymentsSummary::fromPayments(fresh->second, state->amount.value_or(0));
            // expectedCounts has no on-account figure, so that is compared separately. The number
            // of payments catches what the sums miss: a 20 card payment and a 20 refund can cancel
            // out in the totals, yet add two payments.
            if (expectedCounts(summary) != expectedCounts(m_summary) || summary.accountDr != m_summary.accountDr
                || summary.payments.size() != m_summary.payments.size()) {
                if (alive) {
                    // Moves the page on to the new payments and gives the button back. The typed
                    // texts stay, nothing is stored, and the staff must press again after checking
                    // the refreshed figures.
                    setBusy(false);
                    m_queryDate = now;
                    watchSession();
                    co_await showAlertDialog(this, QStringLiteral("New payments"),
                                             QStringLiteral("Payments were taken while this page was open. Check the "
                                                            "counts and close again."));
                }
                co_return;
            }
            // Names the start of the session and the very payments behind `summary`, so the stored
            // close says exactly what it covered.
            CashupService::Counted counted{.from = sessionStartOf(*fresh, m_container.read(clockProvider).timeZone())};
            for (const CartPayment& payment : fresh->second)
                counted.paymentIds.append(payment.id);
            CashupService& cashups = m_container.read(cashupServiceProvider);
            // The id is kept before the write, so a press after a lost answer finds this close.
            Cashup cashup = cashups.newCashup(fresh->first, typed.note, typedCounts(typed), m_cashCounts,
                                              expectedCounts(summary), counted, m_pendingCashupId);
            // Stays set when the close fails. The next press hands it to newCashup again and
            // compares it with the register's own cash-up id.
            m_pendingCashupId = cashup.id;
            QCoro::Task<Cashup> closing = cashups.close(std::move(cashup));
            co_await std::move(closing);
        }
        // Reached only when the register is closed, so an unfinished count is never lost here. The
        // inner try keeps a failed clearing from being shown as a failed close.
        if (RegisterCloseCacheService* cache = closeFormCache(m_container)) {
            try {
                cache->clearCache(fresh->first.id);
            } catch (...) {
            }
        }
    } catch (...) {
        // Carried out of the handler because co_await is not allowed inside a catch block, and the
        // dialog below has to be awaited.
        failure = std::current_exception();
    }
    if (failure) {
        // Reported even if the page has gone in the meantime; only the button and the dialog need
        // it alive.
        reportInterfaceError(failure, "CloseRegister");
        if (alive) {
            setBusy(false);
            co_await showExceptionAlertDialog(this, QStringLiteral("Close Register"), failure);
        }
        co_return;
    }
    if (!alive)
        co_return;
    setBusy(false);
    m_container.read(areaGoFromProvider)(this, QStringLiteral("cashup"), {}, {});
}

// Asks for a PIN before the guard is given the drawer action. Cancelling or dismissing the dialog
// gives no `true`, so the drawer stays shut and nothing is recorded.
QCoro::Task<void> CloseRegisterPage::openDrawerNoSale(CancellationToken alive)
{
    PinCodeOptions options;
    options.debugCallerInfo = QStringLiteral("no-sale drawer open");
    options.allowCancel = true;
    options.barrierDismissible = true;
    QCoro::Task<std::optional<bool>> asking = showPinCodeDialog(m_container, this, std::move(options));
    const std::optional<bool> accepted = co_await std::move(asking);
    if (!alive || accepted != true)
        co_return;
    QCoro::Task<bool> guarding = m_container.read(permissionGuardProvider)
                                     .guard(Capability::noSaleOpenDrawer, closeDrawerKick(m_container, m_tasks, "register"));
    co_await std::move(guarding);
}

// Asks for the opening float and a note, opens the register, then reads the session again so that
// the form can take the place of the "not open" section.
QCoro::Task<void> CloseRegisterPage::openRegister(CancellationToken alive, Register reg)
{
    // The amount offered in the dialog; it stays 0 if there is no current register or it has no
    // opening float set.
    double defaultFloat = 0;
    try {
        defaultFloat = m_container.read(currentRegisterProvider).openingFloat.value_or(0);
    } catch (const NoRegisterException&) {
    }
    QCoro::Task<std::optional<std::pair<double, QString>>> asking =
        openRegisterDialog(this, m_container, reg, defaultFloat);
    const std::optional<std::pair<double, QString>> answer = co_await std::move(asking);
    // No answer means the dialog ended without one, and the register is left unopened.
    if (!answer)
        co_return;
    QCoro::Task<void> opening =
        m_container.read(registerServiceProvider).openRegister(reg.id, answer->first, answer->second);
    co_await std::move(opening);
    if (!alive)
        co_return;
    // The old date lies before the opening, so a read up to it would end before the new session
    // began. It has to be moved before watchSession builds its key.
    m_queryDate = m_container.read(clockProvider).now();
    watchSession();
}

}  // namespace brelvo
