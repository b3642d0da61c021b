/*
 * Shows one customer's stamp cards and lets staff change them. The page watches the programmes and
 * the customer's enrollments; a report from either calls show(), which picks the loading, message
 * or cards page and hands the cards their values through setValues(). A card writes in coroutines
 * started from m_tasks, with m_busy keeping its two writes apart, and then invalidates the
 * providers, so the stored values come back by the same path. Its history is watched only while
 * open. After a wait, the token taken beforehand tells whether the card still exists.
 */
#include "features/customers/ui/loyalty/customer_adjust_loyalty_screen.h"

#include "base/clock_provider.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/clear_scroll_area.h"
#include "common_widgets/error_message_widget.h"
#include "common_widgets/keyed_widgets.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_switch.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/setup_dialog_frame.h"
#include "common_widgets/snack_bar.h"
#include "core/audit/audit_service.h"
#include "core/connectivity/failure_after_lead.h"
#include "core/connectivity/staff_sentence.h"
#include "core/theme/text_role.h"
#include "features/customers/data/loyalty_remote_repository.h"
#include "features/customers/services/customers/customer_activity.h"
#include "features/customers/services/loyalty/loyalty_adjust_view.h"
#include "features/customers/services/money_by_hand.h"
#include "features/customers/ui/loyalty/loyalty_progress_indicator.h"
#include "features/customers/ui/widgets/activity_row.h"
#include "features/customers/ui/widgets/customer_text.h"
#include "routing/screen_names.h"
#include "utils/currency_formatter.h"
#include "utils/id_gen.h"
#include "utils/log_categories.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>

namespace brelvo {

namespace {

}  // namespace

// Reads the count as an int after trimming: " 12 " gives 12, while an empty field, "abc" or
// 3000000000 (past the int range) gives none. A minus sign would parse here; it is the dialog's
// validator that keeps one from being typed.
std::optional<SetStampsResult> setStampsResultOf(const QString& stampsText, const QString& noteText)
{
    bool ok = false;
    const int stamps = stampsText.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    // An empty note stays empty here; overrideStamps() puts the default wording in its place.
    return SetStampsResult{.note = noteText.trimmed(), .stamps = stamps};
}

// ---- the set-stamps dialog

SetStampsDialog::SetStampsDialog(const QString& programName, int stamps, QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr),
      m_stamps(new QLineEdit(QString::number(stamps))),
      m_note(new QLineEdit),
      m_save(setupDialogButton(QStringLiteral("Save"), QStringLiteral("set-stamps-save"), SetupButtonLook::filled)),
      m_cancel(setupDialogButton(QStringLiteral("Cancel"), QStringLiteral("set-stamps-cancel"), SetupButtonLook::text))
{
    setObjectName(QStringLiteral("set-stamps-dialog"));
    const SetupDialogFrame frame = buildSetupDialogFrame(this, QStringLiteral("Set stamps for ") + programName, 320);
    frame.content->addWidget(setupFieldLabel(QStringLiteral("Stamps")));
    m_stamps->setObjectName(QStringLiteral("set-stamps-count"));
    m_stamps->setMinimumHeight(48);
    m_stamps->setInputMethodHints(Qt::ImhDigitsOnly);
    // The input hint above only suggests a keypad, so this validator is what holds typed text to
    // digits. It lets the field be empty and sets no length, which leaves both cases to
    // setStampsResultOf(). The field is its parent and frees it.
    m_stamps->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), m_stamps));
    frame.content->addWidget(m_stamps);
    frame.content->addWidget(setupFieldLabel(QStringLiteral("Note (optional)")));
    m_note->setObjectName(QStringLiteral("set-stamps-note"));
    m_note->setMinimumHeight(48);
    frame.content->addWidget(m_note);
    frame.actions->addWidget(m_cancel);
    frame.actions->addWidget(m_save);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_result.reset();
        QDialog::reject();
    });
    // Save closes the dialog even when the text gives no number; it then ends as Rejected with no
    // result, just as a cancel does. The caller reads result() and not the exit code.
    connect(m_save, &QPushButton::clicked, this, [this] {
        m_result = setStampsResultOf(m_stamps->text(), m_note->text());
        done(m_result ? QDialog::Accepted : QDialog::Rejected);
    });
    // With the old count selected, the first digit typed replaces it: 3 becomes 7, not 37.
    m_stamps->selectAll();
    m_stamps->setFocus();
}

// Escape and closing the window reach the dialog through this virtual method, so they leave no
// result, like the Cancel button.
void SetStampsDialog::reject()
{
    m_result.reset();
    QDialog::reject();
}

// ---- a programme's card

ProgramAdjustCard::ProgramAdjustCard(ProviderContainer& container, QString customerId, LoyaltyProgram program,
                                     LoyaltyEnrollment enrollment, QWidget* parent)
    : QFrame(parent),
      m_container(container),
      m_customerId(std::move(customerId)),
      m_program(std::move(program)),
      m_enrollment(std::move(enrollment)),
      m_name(customerText({}, TextRole::titleMedium, TextTone::ink, QStringLiteral("adjust-loyalty-name"))),
      m_status(customerText({}, TextRole::bodySmall, TextTone::muted, QStringLiteral("adjust-loyalty-status"))),
      m_switch(new PosSwitch),
      m_override(new QToolButton),
      m_progressSlot(new QVBoxLayout),
      m_historyToggle(new QPushButton(QStringLiteral("Per-program history"))),
      m_history(new QWidget),
      m_historyRows(new QVBoxLayout(m_history)),
      m_historyConsumer(container),
      m_consumer(container),
      m_tasks(logFailureTo(lcCustomers(), "ProgramAdjustCard"))
{
    setObjectName(QStringLiteral("adjust-loyalty-card"));
    setProperty("card", true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    m_name->setWordWrap(false);
    m_name->setMinimumWidth(0);
    // An unwrapped label would otherwise ask for the full width of its text, and a long programme
    // name would widen the card. Ignored lets it take just the width that the status and the two
    // controls leave.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    top->addWidget(m_name, 1);
    m_status->setWordWrap(false);
    top->addWidget(m_status);
    m_switch->setObjectName(QStringLiteral("adjust-loyalty-enrolled"));
    m_switch->setMinimumSize(52, 48);
    // The argument is the state the click has just put the switch in, which is the state to be
    // written.
    connect(m_switch, &PosSwitch::clicked, this, [this](bool on) { m_tasks.start(toggleEnrolled(on)); });
    top->addWidget(m_switch);
    m_override->setObjectName(QStringLiteral("adjust-loyalty-override"));
    m_override->setIcon(posIcon(PosIcon::edit));
    m_override->setToolTip(QStringLiteral("Override stamps"));
    m_override->setAutoRaise(true);
    m_override->setMinimumSize(48, 48);
    connect(m_override, &QToolButton::clicked, this, [this] { m_tasks.start(overrideStamps()); });
    top->addWidget(m_override);
    column->addLayout(top);
    // Added empty; showValues() puts the progress indicator in it.
    column->addLayout(m_progressSlot);

    m_historyToggle->setObjectName(QStringLiteral("adjust-loyalty-history-toggle"));
    m_historyToggle->setProperty("variant", QStringLiteral("text"));
    m_historyToggle->setMinimumHeight(48);
    m_historyToggle->setIcon(posIcon(PosIcon::expandMore));
    // Mirrors the button so that the arrow stands after the words.
    m_historyToggle->setLayoutDirection(Qt::RightToLeft);
    connect(m_historyToggle, &QPushButton::clicked, this, [this] { toggleHistory(); });
    column->addWidget(m_historyToggle, 0, Qt::AlignLeft);
    m_history->setObjectName(QStringLiteral("adjust-loyalty-history"));
    m_historyRows->setContentsMargins(0, 0, 0, 0);
    m_historyRows->setSpacing(0);
    // The spinner, the failure text and the empty note are built once, and showHistory() shows or
    // hides them. The entries get a layout of their own below, so the keyed rows stay apart from
    // these three.
    m_historyLoading = new ProgressSpinner(24, m_container.read(clockProvider));
    m_historyRows->addWidget(m_historyLoading, 0, Qt::AlignHCenter);
    m_historyFailure = new ErrorMessageWidget(QString());
    m_historyRows->addWidget(m_historyFailure);
    m_noHistory = customerText(QStringLiteral("No history yet"), TextRole::bodySmall, TextTone::muted,
                               QStringLiteral("adjust-loyalty-no-history"));
    m_historyRows->addWidget(m_noHistory);
    auto* entryRows = new QVBoxLayout;
    entryRows->setContentsMargins(0, 0, 0, 0);
    entryRows->setSpacing(0);
    m_historyRows->addLayout(entryRows);
    m_historyEntries = std::make_unique<KeyedWidgets<ActivityRow>>(entryRows);
    // Matches m_historyOpen, which starts false; nothing of the ledger is watched before the first
    // toggle.
    m_history->hide();
    column->addWidget(m_history);
    showValues();
}

// Defined here and not in the header, where KeyedWidgets and ActivityRow are only declared: the
// unique_ptr needs the full type to delete its rows.
ProgramAdjustCard::~ProgramAdjustCard() = default;

// Called by the page for each report, also while a write is running. It leaves m_busy alone, so
// the controls stay disabled until that write ends.
void ProgramAdjustCard::setValues(LoyaltyProgram program, LoyaltyEnrollment enrollment)
{
    m_program = std::move(program);
    m_enrollment = std::move(enrollment);
    showValues();
}

// Draws the card from m_program and m_enrollment alone. It may run any number of times, and it
// also puts the switch back to the enrollment held.
void ProgramAdjustCard::showValues()
{
    setAccessibleName(m_program.name);
    m_name->setText(m_program.name);
    m_status->setText(m_enrollment.enrolled ? QStringLiteral("enrolled") : QStringLiteral("opted out"));
    setTextRole(m_status, TextRole::bodySmall, m_enrollment.enrolled ? TextTone::ink : TextTone::muted);
    m_switch->setChecked(m_enrollment.enrolled);
    // The indicator gets its count, threshold and enrolled state in its constructor, so a change
    // needs a new one. The old one is deleted at once, which means a pointer taken from progress()
    // holds only until the next call.
    if (m_progress) {
        m_progressSlot->removeWidget(m_progress);
        delete m_progress;
    }
    m_progress = new LoyaltyProgressIndicator(m_enrollment.stamps, m_program.threshold, m_enrollment.enrolled);
    m_progressSlot->addWidget(m_progress);
}

// Keeps the flag and the two controls in step. The history toggle stays usable, as it writes
// nothing.
void ProgramAdjustCard::setBusy(bool busy)
{
    m_busy = busy;
    m_switch->setEnabled(!busy);
    m_override->setEnabled(!busy);
}

// Drops what was read of this customer's enrollments, this card's ledger, the customer's activity
// and the site's enrollments, since a write here can change what they show. The page watches the
// first and an open history the second.
void ProgramAdjustCard::refresh()
{
    m_container.invalidate(customerLoyaltyEnrollmentsFutureProvider(m_customerId));
    m_container.invalidate(loyaltyTransactionsFutureProvider(qMakePair(m_customerId, m_program.id)));
    m_container.invalidate(customerActivityProvider(m_customerId));
    m_container.invalidate(siteLoyaltyEnrollmentsFutureProvider);
}

// Only the flag is written: a stamp earned at a till while this page was open stays on the card.
QCoro::Task<void> ProgramAdjustCard::toggleEnrolled(bool value)
{
    // The click has already moved the switch, so it is set back before leaving; otherwise it would
    // show a state that nobody is writing.
    if (m_busy) {
        m_switch->setChecked(m_enrollment.enrolled);
        co_return;
    }
    // Taken before the wait, since the card may be destroyed during it. Once this turns false, no
    // member may be touched.
    const CancellationToken alive = m_tasks.token();
    setBusy(true);
    ProviderContainer& container = m_container;
    // The window can outlive the card, so a failed write is still reported after the page has
    // closed.
    const QPointer<QWidget> window(this->window());
    try {
        co_await container.read(loyaltyRemoteRepositoryProvider).setEnrolled(m_customerId, m_program.id, value);
        if (alive) {
            // The held copy changes only after the write has succeeded; until then a failure can
            // restore the switch from it.
            m_enrollment.enrolled = value;
            refresh();
        }
    } catch (...) {
        // The message needs just the window, but putting the switch back needs the card, hence the
        // two separate checks.
        if (window)
            SnackBar::showOn(window, failureAfterLead(QStringLiteral("Error: "), std::current_exception()),
                             SnackBar::Tone::danger);
        if (alive)
            m_switch->setChecked(m_enrollment.enrolled);
    }
    if (alive)
        setBusy(false);
}

// Goes through five steps: the right to change money by hand, a warning, the count dialog, the
// ledger write and the audit event. A refusal or cancel in the first three ends it with nothing
// written. The card becomes busy only at the write, so the dialogs do not block it.
QCoro::Task<void> ProgramAdjustCard::overrideStamps()
{
    if (m_busy)
        co_return;
    const CancellationToken alive = m_tasks.token();
    ProviderContainer& container = m_container;
    // Only the refusal is caught, and its text is kept until the card is known to exist. Another
    // exception from the check leaves the coroutine, and the override with it.
    std::optional<QString> refused;
    try {
        co_await requireMoneyByHandRight(container);
    } catch (const MoneyByHandRefusedException& failure) {
        refused = failure.userMessage();
    }
    if (!alive)
        co_return;
    if (refused) {
        SnackBar::showOn(window(), *refused, SnackBar::Tone::danger);
        co_return;
    }
    // A copy, because setValues() may replace m_program during the waits below; both dialogs then
    // name the same programme.
    const QString name = m_program.name;
    const std::optional<bool> answer = co_await showAlertDialog(
        this, QStringLiteral("Set stamps for ") + name + QStringLiteral("?"),
        QStringLiteral("Use this to set an absolute stamp count (e.g. migrating a paper card or correcting an "
                       "error).\n\nThis is recorded as an override on the loyalty ledger."),
        QStringLiteral("Cancel"), QStringLiteral("EDIT"));
    // An answer of none differs from true as well, so a warning closed without a choice counts as
    // a cancel.
    if (!alive || answer != true)
        co_return;
    // The dialog's parent is the card's window, not the card. It can vanish with the window during
    // the wait, which the QPointer shows, or outlive the card, in which case it has to be deleted
    // below.
    QPointer<SetStampsDialog> dialog = new SetStampsDialog(name, m_enrollment.stamps, this);
    co_await awaitDialog(dialog, alive);
    if (!dialog)
        co_return;
    if (!alive) {
        dialog->deleteLater();
        co_return;
    }
    // Copied out, as result() refers to a value inside the dialog that is about to be deleted.
    const std::optional<SetStampsResult> result = dialog->result();
    dialog->deleteLater();
    // Checked again because the switch may have started a write while the dialogs were open.
    if (!result || m_busy)
        co_return;

    setBusy(true);
    const Clock& clock = container.read(clockProvider);
    // Set over the count the dialog showed: one earned at a till since then refuses it.
    const int read = m_enrollment.stamps;
    // Changes go into a copy; m_enrollment takes it over only once the write has succeeded.
    LoyaltyEnrollment card = m_enrollment;
    card.stamps = result->stamps;
    // For an override, delta holds the new count and not the difference: setting 7 over 3 stores a
    // delta of 7 and 7 stamps after. The note is given a value in either case, and the audit event
    // below relies on that when it dereferences it.
    const LoyaltyTransaction entry{
        .id = timeOrderedId(clock),
        .customerId = m_customerId,
        .programId = m_program.id,
        .type = LoyaltyEventType::override_,
        .delta = result->stamps,
        .stampsAfter = result->stamps,
        .note = result->note.isEmpty() ? QStringLiteral("Stamp override") : result->note,
        .timestamp = clock.now().toUTC().toString(Qt::ISODateWithMs),
    };
    const QPointer<QWidget> window(this->window());
    QString failure;
    // Tells a card that changed in the meantime from other failures, as only the former calls for
    // reading the card again.
    bool changed = false;
    try {
        co_await container.read(loyaltyRemoteRepositoryProvider).applyTransaction(card, read, entry);
    } catch (const LoyaltyCardChangedException& refused) {
        failure = refused.userMessage();
        changed = true;
    } catch (...) {
        failure = failureAfterLead(QStringLiteral("Error: "), std::current_exception());
    }
    // Logged only after the ledger write has succeeded, so a refused or failed change leaves no
    // event from here. Setting 7 over 3 logs 3 as before and 7 as after.
    if (failure.isEmpty())
        co_await container.read(auditServiceProvider)
            .logEvent(AuditAction::loyaltyStampsSet,
                      QJsonObject{{"customerId", m_customerId},
                                  {"programId", entry.programId},
                                  {"stampsBefore", read},
                                  {"stampsAfter", result->stamps},
                                  {"note", *entry.note}},
                      QStringLiteral("CUSTOMER"), m_customerId);
    if (!failure.isEmpty() && window)
        SnackBar::showOn(window, failure, SnackBar::Tone::danger);
    // The message above needs only the window; from here on the card itself is touched.
    if (alive) {
        if (failure.isEmpty())
            m_enrollment = card;
        // Read again after a refusal too, so the card shows the count to check.
        if (failure.isEmpty() || changed)
            refresh();
        setBusy(false);
    }
}

// Drops the old watch before a new one is added, so opening and closing repeatedly never leaves
// two, and a closed card follows no ledger. The rows are kept while hidden.
void ProgramAdjustCard::toggleHistory()
{
    m_historyOpen = !m_historyOpen;
    m_historyToggle->setIcon(posIcon(m_historyOpen ? PosIcon::expandLess : PosIcon::expandMore));
    m_history->setVisible(m_historyOpen);
    m_historyConsumer.clear();
    if (m_historyOpen) {
        m_historyConsumer.watch(loyaltyTransactionsFutureProvider(qMakePair(m_customerId, m_program.id)),
                                [this](const auto&) { showHistory(); });
    }
}

// Redraws from the provider's present state, not from the value passed to the callback. Exactly
// one of the spinner, the failure, the empty note and the rows is meant to be seen.
void ProgramAdjustCard::showHistory()
{
    const AsyncValue<QList<LoyaltyTransaction>>& entries =
        m_container.read(loyaltyTransactionsFutureProvider(qMakePair(m_customerId, m_program.id)));
    // A reload with an earlier value does not count as loading, so the old rows stay in view
    // instead of giving way to the spinner.
    const bool loading = entries.isLoading() && !entries.latestValue();
    const bool failed = !loading && entries.hasError();
    // The value is dereferenced only when the list is neither loading nor failed. A failure hides
    // earlier rows too.
    const QList<LoyaltyTransaction> shown = loading || failed ? QList<LoyaltyTransaction>{} : *entries.latestValue();
    m_historyLoading->setVisible(loading);
    if (failed)
        m_historyFailure->setText(
            staffSentence(entries.error(), QStringLiteral("Couldn't load the points history."), lcCustomers()));
    m_historyFailure->setVisible(failed);
    m_noHistory->setVisible(!loading && !failed && shown.isEmpty());

    const CurrencyFormatter money = m_container.read(currencyFormatterProvider);
    const QTimeZone zone = m_container.read(clockProvider).timeZone();
    QStringList keys;
    QHash<QString, ActivityRowData> rows;
    for (const LoyaltyTransaction& entry : shown) {
        // Building the row's data can throw when the entry has no usable time; that entry is
        // logged and left out, and the others still show. The key is appended after the insert, so
        // no key is without its data.
        try {
            rows.insert(entry.id, ActivityRowData::of(ActivityEvent::loyalty(entry, m_program, zone), money));
            keys.append(entry.id);
        } catch (const std::exception& error) {
            qCWarning(lcCustomers) << "stamp entry without a time:" << error.what();
        }
    }
    // The factory serves keys that have no widget yet. The loop then gives data to the reused rows
    // as well, counting on set() to return the widgets in the order of the keys.
    const QList<ActivityRow*> widgets =
        m_historyEntries->set(keys, [&](const QString& key) { return new ActivityRow(rows[key]); });
    for (int i = 0; i < widgets.size(); ++i)
        widgets[i]->setData(rows[keys[i]]);
}

// ---- the page

CustomerAdjustLoyaltyScreen::CustomerAdjustLoyaltyScreen(ProviderContainer& container, QString customerId,
                                                         std::function<QWidget*(QWidget*)> leading, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_customerId(std::move(customerId)),
      m_bodies(new QStackedWidget),
      m_spinner(new QWidget),
      m_messagePage(new QWidget),
      m_message(customerText({}, TextRole::titleMedium, TextTone::ink, QStringLiteral("adjust-loyalty-message"))),
      m_cardsPage(new QWidget),
      m_consumer(container)
{
    setObjectName(screens::customerAdjustLoyaltyScreen);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // With no leading function given, the bar gets no leading widget.
    m_bar = new AppBarFrame(leading ? leading(this) : nullptr, QStringLiteral("Adjust loyalty"), this);
    column->addWidget(m_bar);
    column->addWidget(m_bodies, 1);
    auto* ring = new QVBoxLayout(m_spinner);
    ring->addWidget(new ProgressSpinner(36, container.read(clockProvider)), 0, Qt::AlignCenter);
    // The order of the pages matters: spinner 0, message 1, cards 2. show() reaches the last one
    // by its index.
    m_bodies->addWidget(m_spinner);
    auto* centred = new QVBoxLayout(m_messagePage);
    m_message->setAlignment(Qt::AlignCenter);
    centred->addWidget(m_message, 0, Qt::AlignCenter);
    m_bodies->addWidget(m_messagePage);
    auto* cards = new QVBoxLayout(m_cardsPage);
    cards->setContentsMargins(16, 16, 16, 16);
    cards->setSpacing(12);
    m_cards = std::make_unique<KeyedWidgets<ProgramAdjustCard>>(cards);
    // The stretch under the cards takes up spare height, so a few cards stay at the top instead of
    // spreading out.
    auto* holder = new QWidget;
    auto* holderColumn = new QVBoxLayout(holder);
    holderColumn->setContentsMargins(0, 0, 0, 0);
    holderColumn->addWidget(m_cardsPage);
    holderColumn->addStretch(1);
    QScrollArea* scroll = clearScrollArea(QStringLiteral("adjust-loyalty-scroll"), Qt::Vertical);
    scroll->setWidget(holder);
    m_bodies->addWidget(scroll);

    // Watched last, because show() uses the pages and m_cards built above.
    m_consumer.watch(loyaltyProgramsFutureProvider(true), [this](const auto&) { show(); });
    m_consumer.watch(customerLoyaltyEnrollmentsFutureProvider(m_customerId), [this](const auto&) { show(); });
}

// Defined here for the same reason as the card's destructor: m_cards needs the full type.
CustomerAdjustLoyaltyScreen::~CustomerAdjustLoyaltyScreen() = default;

QList<ProgramAdjustCard*> CustomerAdjustLoyaltyScreen::cards() const
{
    return m_cards->widgets();
}

// Derived from the page in view. Errors and the case of no programmes share one page, so show()
// leaves the word for it in the label's "body" property.
QString CustomerAdjustLoyaltyScreen::shownBody() const
{
    const QWidget* shown = m_bodies->currentWidget();
    if (shown == m_spinner)
        return QStringLiteral("loading");
    if (shown == m_messagePage)
        return m_message->property("body").toString();
    return QStringLiteral("cards");
}

// Both providers lead here, and both are read again, so it makes no difference which one reported.
void CustomerAdjustLoyaltyScreen::show()
{
    const QString now = m_container.read(clockProvider).now().toUTC().toString(Qt::ISODateWithMs);
    // Makes an enrollment for a programme from its id, with the other fields at their defaults;
    // the view is given it for building its cards.
    const auto fresh = [this, &now](const QString& programId) {
        return LoyaltyEnrollment{.customerId = m_customerId, .programId = programId, .updatedAt = now};
    };
    const LoyaltyAdjustView view =
        LoyaltyAdjustView::of(m_container.read(loyaltyProgramsFutureProvider(true)),
                              m_container.read(customerLoyaltyEnrollmentsFutureProvider(m_customerId)), fresh);
    switch (view.body) {
    // Loading and the message cases return before m_cards is touched, so existing cards, with an
    // open history or a running write, are still there when the cards page comes back.
    case LoyaltyAdjustView::Body::loading: m_bodies->setCurrentWidget(m_spinner); return;
    case LoyaltyAdjustView::Body::error:
    case LoyaltyAdjustView::Body::none:
        m_message->setText(view.message);
        m_message->setProperty("body", view.body == LoyaltyAdjustView::Body::error ? QStringLiteral("error")
                                                                                   : QStringLiteral("none"));
        m_bodies->setCurrentWidget(m_messagePage);
        return;
    case LoyaltyAdjustView::Body::cards: break;
    }
    // Cards are keyed by programme id, so a programme that remains keeps its widget through a
    // reload.
    QStringList keys;
    for (const LoyaltyAdjustCard& card : view.cards)
        keys.append(card.program.id);
    // The enrollment given to a new card is only a start; the loop below sets the real one before
    // the page is shown.
    const QList<ProgramAdjustCard*> shown = m_cards->set(keys, [&](const QString& id) {
        const LoyaltyAdjustCard& card = view.cards[keys.indexOf(id)];
        return new ProgramAdjustCard(m_container, m_customerId, card.program, fresh(id));
    });
    // Matches by position, which holds because the keys were taken from view.cards in this same
    // order.
    for (qsizetype i = 0; i < shown.size(); ++i)
        shown[i]->setValues(view.cards[i].program, view.cards[i].enrollment);
    // Index 2 is the scroll area, which is not kept as a member.
    m_bodies->setCurrentWidget(m_bodies->widget(2));
}

}  // namespace brelvo
