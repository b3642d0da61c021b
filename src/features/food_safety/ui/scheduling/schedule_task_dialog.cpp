/*
 * Creates or edits one schedule, a form reminder or a summary report, through a single draft,
 * m_draft. The constructor fills the draft and builds the widgets from it; a choice made in them
 * is written to the draft, and refresh then redraws labels, checks and visibility from it. The
 * list of forms comes separately from formsProvider, and showForms turns its state into one of
 * four views. Saving and cancelling a schedule go to m_controller, which gets this dialog at
 * construction and a cancellation token with each call. The functions at the end open the dialog
 * and report whether it saved.
 */
#include "features/food_safety/ui/scheduling/schedule_task_dialog.h"

#include "base/clock_provider.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/busy_ring.h"
#include "common_widgets/day_picker_dialog.h"
#include "common_widgets/glyph_icon.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_switch.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/setup_dialog_frame.h"
#include "common_widgets/status_banner.h"
#include "common_widgets/text_buttons.h"
#include "common_widgets/time_of_day_picker.h"
#include "core/connectivity/failure_after_lead.h"
#include "core/theme/text_role.h"
#include "features/food_safety/data/scheduled_task_repository.h"
#include "features/food_safety/model/email_list.h"
#include "features/food_safety/services/form_service.h"
#include "features/food_safety/ui/scheduling/scheduling_parts.h"
#include "features/food_safety/ui/widgets/tone_glyph.h"
#include "utils/log_categories.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>

#include <algorithm>

namespace brelvo {

namespace {

constexpr int kScheduleDialogWidth = 400;
constexpr char16_t kChecklistGlyph = 0xe6b1;
constexpr char16_t kReportGlyph = 0xf071;

// Takes the list by value and sorts that copy. The comparison ignores case, and the stable sort
// leaves names that differ only in case, such as "Fridge" and "fridge", in the order they came.
QList<FoodSafetyForm> formsByName(QList<FoodSafetyForm> forms)
{
    std::stable_sort(forms.begin(), forms.end(), [](const FoodSafetyForm& a, const FoodSafetyForm& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return forms;
}

// One button of a side-by-side choice. Its checked state is set by refresh from the draft, so
// handlers listen to clicked, which setChecked does not emit.
QPushButton* scheduleSegment(const QString& text, const QString& key, std::optional<char16_t> glyph = std::nullopt)
{
    auto* button = new QPushButton(text);
    button->setObjectName(key);
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter in a text field could
    // then press this one.
    button->setAutoDefault(false);
    button->setMinimumHeight(48);
    if (glyph)
        button->setIcon(glyphIcon(*glyph, TextTone::ink));
    makeSegment(button);
    return button;
}

// Lays out a caller's switch behind an icon and a text. The new row becomes the switch's parent
// through the layout, so the caller keeps a plain pointer for reading and connecting.
QWidget* switchRow(PosIcon icon, const QString& text, const QString& key, PosSwitch* toggle)
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    auto* front = new IconView(posIcon(icon, TextTone::muted), 20);
    front->setProperty("decorative", true);
    line->addWidget(front);
    auto* words = new QLabel(text);
    setTextRole(words, TextRole::bodyLarge, TextTone::ink);
    line->addWidget(words, 1);
    toggle->setObjectName(key);
    // The words sit in a separate label, so the switch needs the same text as its own name for
    // assistive tools.
    toggle->setAccessibleName(text);
    toggle->setMinimumSize(52, 48);
    line->addWidget(toggle);
    return row;
}

}  // namespace

// m_editing copies `editing` before the controller's initialiser moves from it. Members are
// initialised in the order they are declared, whatever the order written here, so m_editing has to
// stay declared ahead of m_controller.
ScheduleTaskDialog::ScheduleTaskDialog(ProviderContainer& container, std::optional<ScheduledTask> editing,
                                       QSet<QString> initialFormIds, QWidget* parent)
    : QDialog(parent),
      m_container(container),
      m_editing(editing),
      m_controller(container, std::move(editing), *this),
      m_consumer(container),
      m_tasks(logFailureTo(lcFoodSafety(), "ScheduleTaskDialog"))
{
    setObjectName(QStringLiteral("schedule-task-dialog"));
    const QDateTime now = container.read(clockProvider).now();
    // The draft is filled before any setup call, as those read their starting values from it:
    // name, recurrence, switches and recipients.
    if (m_editing) {
        m_draft = ScheduleDraft::forTask(*m_editing, now, initialFormIds);
    } else {
        // Uses the site settings only if they are already loaded; while the pointer is null the
        // new draft starts without them, and the constructor does not wait.
        const std::optional<ScheduleConfig>* config = container.read(scheduleConfigProvider).valueOrNull();
        m_draft = ScheduleDraft::forNew(now, config ? *config : std::nullopt, initialFormIds);
    }
    const SetupDialogFrame frame =
        buildSetupDialogFrame(this, m_editing ? QStringLiteral("Edit schedule") : QStringLiteral("New schedule"),
                              kScheduleDialogWidth);
    QVBoxLayout* column = frame.content;
    column->setSpacing(12);

    setupKind(column);
    setupSummary(column);
    setupForms(column);

    setupRecurrence(column);
    setupWhen(column);
    setupDelivery(column);
    setupFoot(column);
    m_close = setupDialogButton(QStringLiteral("Close"), QStringLiteral("schedule-close"), SetupButtonLook::text);
    // Ends through done with Rejected, without going through the controller, so the draft is
    // simply dropped.
    connect(m_close, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    m_save = setupDialogButton(QStringLiteral("Save"), QStringLiteral("schedule-save"), SetupButtonLook::filled);
    addBusyRing(m_save, BusyRingPlace::label, container.read(clockProvider));
    connect(m_save, &QPushButton::clicked, this, [this] { m_tasks.start(save()); });
    frame.actions->addWidget(m_close);
    frame.actions->addWidget(m_save);

    // Registered after the setup calls because showForms can end in refresh, which touches widgets
    // from all of them. The callback ignores its argument, and showForms reads the provider
    // itself.
    m_consumer.watch(formsProvider, [this](const AsyncValue<QList<FoodSafetyForm>>&) { showForms(); });
    refresh();
}

// Its name, and whether it reminds of forms or sends a summary.
void ScheduleTaskDialog::setupKind(QVBoxLayout* column)
{
    auto* nameBox = new QVBoxLayout;
    nameBox->setSpacing(4);
    nameBox->addWidget(setupFieldLabel(QStringLiteral("Schedule name (optional)")));
    m_name = new QLineEdit(m_draft.name);
    m_name->setObjectName(QStringLiteral("schedule-name"));
    m_name->setPlaceholderText(QStringLiteral("e.g. Daily opening checks"));
    // textEdited reports typing and not setText, so text set by code does not reach the draft this
    // way. No refresh is needed, as the field already shows what was typed.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) { m_draft.name = text; });
    nameBox->addWidget(m_name);
    column->addLayout(nameBox);

    auto* kinds = new QHBoxLayout;
    kinds->setSpacing(0);
    m_reminderKind =
        scheduleSegment(QStringLiteral("Form reminder"), QStringLiteral("schedule-kind-reminder"), kChecklistGlyph);
    m_summaryKind =
        scheduleSegment(QStringLiteral("Summary report"), QStringLiteral("schedule-kind-summary"), kReportGlyph);
    // Changing the kind alters only the type. The ticked forms and the recurrence stay in the
    // draft, so switching to a summary and back brings them up again.
    connect(m_reminderKind, &QPushButton::clicked, this, [this] {
        m_draft.type = ScheduledTaskType::formReminder;
        refresh();
    });
    connect(m_summaryKind, &QPushButton::clicked, this, [this] {
        m_draft.type = ScheduledTaskType::summaryReport;
        refresh();
    });
    kinds->addWidget(m_reminderKind, 1);
    kinds->addWidget(m_summaryKind, 1);
    column->addLayout(kinds);
}

// The period is held as text in the draft, "day" or "week". The banner starts empty, and refresh
// writes the sentence for the chosen period into its label.
void ScheduleTaskDialog::setupSummary(QVBoxLayout* column)
{
    m_summaryBox = new QWidget;
    auto* summary = new QVBoxLayout(m_summaryBox);
    summary->setContentsMargins(0, 0, 0, 0);
    summary->setSpacing(8);
    summary->addWidget(setupFieldLabel(QStringLiteral("Summary period")));
    auto* ranges = new QHBoxLayout;
    ranges->setSpacing(0);
    m_daily = scheduleSegment(QStringLiteral("Daily"), QStringLiteral("schedule-range-day"));
    m_weekly = scheduleSegment(QStringLiteral("Weekly"), QStringLiteral("schedule-range-week"));
    // refresh also runs when the period was already chosen: a checkable button flips itself on a
    // click, and this puts its state back to what the draft says.
    connect(m_daily, &QPushButton::clicked, this, [this] {
        m_draft.reportRange = QStringLiteral("day");
        refresh();
    });
    connect(m_weekly, &QPushButton::clicked, this, [this] {
        m_draft.reportRange = QStringLiteral("week");
        refresh();
    });
    ranges->addWidget(m_daily, 1);
    ranges->addWidget(m_weekly, 1);
    summary->addLayout(ranges);
    auto* note = new StatusBanner(StatusTone::neutral, QString(), StatusBannerOptions{.glyph = PosIcon::markEmailRead});
    note->setObjectName(QStringLiteral("schedule-summary-note"));
    m_summaryNote = note->messageLabel();
    summary->addWidget(note);
    column->addWidget(m_summaryBox);
}

// Recurring or once, and how often.
void ScheduleTaskDialog::setupRecurrence(QVBoxLayout* column)
{
    m_recurringBox = new QWidget;
    auto* recurring = new QVBoxLayout(m_recurringBox);
    recurring->setContentsMargins(0, 0, 0, 0);
    recurring->setSpacing(8);
    auto* choice = new QHBoxLayout;
    choice->setSpacing(0);
    m_recurringChoice = scheduleSegment(QStringLiteral("Recurring"), QStringLiteral("schedule-recurring"));
    m_oneOffChoice = scheduleSegment(QStringLiteral("One-off"), QStringLiteral("schedule-one-off"));
    connect(m_recurringChoice, &QPushButton::clicked, this, [this] {
        m_draft.recurring = true;
        refresh();
    });
    connect(m_oneOffChoice, &QPushButton::clicked, this, [this] {
        m_draft.recurring = false;
        refresh();
    });
    choice->addWidget(m_recurringChoice, 1);
    choice->addWidget(m_oneOffChoice, 1);
    recurring->addLayout(choice);
    m_repeatsBox = new QWidget;
    auto* repeats = new QVBoxLayout(m_repeatsBox);
    repeats->setContentsMargins(0, 0, 0, 0);
    repeats->setSpacing(4);
    repeats->addWidget(setupFieldLabel(QStringLiteral("Repeats")));
    m_repeats = new QComboBox;
    m_repeats->setObjectName(QStringLiteral("schedule-repeats"));
    // Each entry carries its enum value as an int, so the selection and the handler go by value
    // and not by position; entries can be reordered without changing what is stored.
    for (ScheduledRecurrence each : {ScheduledRecurrence::daily, ScheduledRecurrence::weekly,
                                     ScheduledRecurrence::monthly, ScheduledRecurrence::quarterly})
        m_repeats->addItem(label(each), static_cast<int>(each));
    // findData gives -1 for a recurrence that is not among the entries, which leaves the box with
    // nothing selected.
    m_repeats->setCurrentIndex(m_repeats->findData(static_cast<int>(m_draft.recurrence)));
    connect(m_repeats, &QComboBox::activated, this, [this](int index) {
        m_draft.recurrence = static_cast<ScheduledRecurrence>(m_repeats->itemData(index).toInt());
        refresh();
    });
    repeats->addWidget(m_repeats);
    recurring->addWidget(m_repeatsBox);
    column->addWidget(m_recurringBox);
}

// When it starts and the hour it is sent, with what that gives.
void ScheduleTaskDialog::setupWhen(QVBoxLayout* column)
{
    // The row starts without a value. Its label and value come from refresh, which shows "Starts"
    // or "Due date" depending on the recurrence in force.
    m_dateRow = new PickerRow(
        PosIcon::calendarToday, QStringLiteral("Starts"), QString(), [this] { m_tasks.start(pickDate()); },
        QStringLiteral("schedule-date"));
    column->addWidget(m_dateRow);
    m_timeRow = new PickerRow(
        PosIcon::timeClock, QStringLiteral("Send time"), QString(), [this] { m_tasks.start(pickTime()); },
        QStringLiteral("schedule-time"));
    column->addWidget(m_timeRow);
    m_preview = new QLabel;
    m_preview->setObjectName(QStringLiteral("schedule-preview"));
    setTextRole(m_preview, TextRole::bodyMedium, TextTone::accent);
    column->addWidget(m_preview);
}

// How it reaches people: by email, in the app, to whom.
void ScheduleTaskDialog::setupDelivery(QVBoxLayout* column)
{
    m_emailSwitch = new PosSwitch;
    // Set before the connect below. The handler calls refresh, which needs widgets that are not
    // built yet at this point, such as the recipients box and the error label.
    m_emailSwitch->setChecked(m_draft.email);
    connect(m_emailSwitch, &PosSwitch::toggled, this, [this](bool on) {
        m_draft.email = on;
        refresh();
    });
    column->addWidget(
        switchRow(PosIcon::email, QStringLiteral("Email recipients"), QStringLiteral("schedule-email"), m_emailSwitch));
    m_inAppSwitch = new PosSwitch;
    // Set ahead of its connect for the same reason as the email switch.
    m_inAppSwitch->setChecked(m_draft.inApp);
    connect(m_inAppSwitch, &PosSwitch::toggled, this, [this](bool on) {
        m_draft.inApp = on;
        refresh();
    });
    column->addWidget(
        switchRow(PosIcon::info, QStringLiteral("Show in-app"), QStringLiteral("schedule-in-app"), m_inAppSwitch));

    // Starts with the draft's addresses. The box, field and message label are kept separately
    // because checkEmailList takes all three.
    const EmailListField recipients = emailListField(
        QStringLiteral("Recipient override (optional)"), QStringLiteral("schedule-recipients"), m_draft.recipients,
        QStringLiteral("Leave blank to use the site recipients. Multiple addresses separated by commas."), false);
    m_recipientsBox = recipients.box;
    m_recipients = recipients.field;
    m_recipientsError = recipients.message;
    // Typing goes straight to the draft, so save can hand over m_draft without reading the field
    // again.
    connect(m_recipients, &QLineEdit::textEdited, this, [this](const QString& text) { m_draft.recipients = text; });
    column->addWidget(m_recipientsBox);
}

void ScheduleTaskDialog::setupFoot(QVBoxLayout* column)
{
    // Only an existing schedule can be cancelled, so a new one gets no button here, and refresh
    // tests the pointer before using it.
    if (m_editing) {
        m_cancelSchedule =
            new QPushButton(posIcon(PosIcon::cancel, TextTone::danger), QStringLiteral("Cancel schedule"));
        m_cancelSchedule->setObjectName(QStringLiteral("schedule-cancel"));
        m_cancelSchedule->setProperty("variant", "text");
        m_cancelSchedule->setProperty("tone", QStringLiteral("danger"));
        m_cancelSchedule->setAutoDefault(false);
        m_cancelSchedule->setMinimumHeight(48);
        setTextTone(m_cancelSchedule, TextTone::danger);
        // The work and its outcome are left to the controller; the token ties the call to this
        // dialog's task scope.
        connect(m_cancelSchedule, &QPushButton::clicked, this,
                [this] { m_tasks.start(m_controller.cancelSchedule(m_tasks.token())); });
        column->addWidget(m_cancelSchedule, 0, Qt::AlignLeft);
    }
    m_errorLabel = new QLabel;
    m_errorLabel->setObjectName(QStringLiteral("schedule-error"));
    m_errorLabel->setWordWrap(true);
    setTextRole(m_errorLabel, TextRole::bodySmall, TextTone::danger);
    m_errorLabel->hide();
    column->addWidget(m_errorLabel);
    // Takes up spare height at the bottom, so the rows above stay together at the top.
    column->addStretch(1);
}

// Defined here because m_ticks is a unique_ptr, and destroying it needs the complete KeyedWidgets
// type, which this code has.
ScheduleTaskDialog::~ScheduleTaskDialog() = default;

QPushButton* ScheduleTaskDialog::kindButton(ScheduledTaskType type) const
{
    return type == ScheduledTaskType::formReminder ? m_reminderKind : m_summaryKind;
}

// Anything other than "week" counts as daily, the same rule refresh uses to check the buttons.
QPushButton* ScheduleTaskDialog::rangeButton(const QString& range) const
{
    return range == QLatin1String("week") ? m_weekly : m_daily;
}

QPushButton* ScheduleTaskDialog::recurringButton(bool recurring) const
{
    return recurring ? m_recurringChoice : m_oneOffChoice;
}

// Null while the loading line, the error or the empty note stands in for the list. Choosing a
// summary hides the box around the list and not the list itself, so the tick can still be reached
// then.
QCheckBox* ScheduleTaskDialog::formTick(const QString& formId) const
{
    return m_formsList->isHidden() ? nullptr : m_ticks->widget(formId);
}

QString ScheduleTaskDialog::errorText() const
{
    return m_error.value_or(QString());
}

QString ScheduleTaskDialog::recipientsMessage() const
{
    return m_recipientsError->isHidden() ? QString() : m_recipientsError->text();
}

QString ScheduleTaskDialog::formsSummaryText() const
{
    return m_formsList->isHidden() ? QString() : m_formsSummary->text();
}

// Gives the labels of the ticks, checked or not, and an empty list while another view takes the
// list's place.
QStringList ScheduleTaskDialog::listedFormNames() const
{
    QStringList names;
    if (!m_formsList->isHidden())
        for (const QCheckBox* tick : m_ticks->widgets())
            names.append(tick->text());
    return names;
}

// Stored as midnight in the clock's time zone, so that taking the date back out for the row gives
// the same day. The hour of sending is kept apart in sendHour.
void ScheduleTaskDialog::setDate(const QDate& day)
{
    m_draft.date = QDateTime(day, QTime(0, 0), m_container.read(clockProvider).timeZone());
    refresh();
}

// Keeps whole hours only: 07:30 becomes 7.
void ScheduleTaskDialog::setSendTime(const QTime& time)
{
    m_draft.sendHour = time.hour();
    refresh();
}

// The forms a reminder names: a line while they load, their failure, a note when there are none
// or a tick per form; one shows at a time.
void ScheduleTaskDialog::setupForms(QVBoxLayout* column)
{
    m_formsBox = new QWidget;
    auto* forms = new QVBoxLayout(m_formsBox);
    forms->setContentsMargins(0, 0, 0, 0);
    forms->setSpacing(6);
    column->addWidget(m_formsBox);

    m_formsLoading = new QWidget;
    auto* loading = new QHBoxLayout(m_formsLoading);
    loading->setContentsMargins(0, 0, 0, 0);
    loading->setSpacing(8);
    loading->addWidget(new ProgressSpinner(18, m_container.read(clockProvider)));
    auto* words = new QLabel(QStringLiteral("Loading forms…"));
    setTextRole(words, TextRole::bodyMedium, TextTone::muted);
    loading->addWidget(words, 1);
    forms->addWidget(m_formsLoading);

    m_formsError = new QLabel;
    m_formsError->setObjectName(QStringLiteral("schedule-forms-error"));
    m_formsError->setWordWrap(true);
    setTextRole(m_formsError, TextRole::bodyMedium, TextTone::danger);
    forms->addWidget(m_formsError);

    m_noForms = new QLabel(QStringLiteral("No forms yet — create a form first, then schedule it."));
    m_noForms->setObjectName(QStringLiteral("schedule-no-forms"));
    m_noForms->setWordWrap(true);
    setTextRole(m_noForms, TextRole::bodyMedium, TextTone::muted);
    forms->addWidget(m_noForms);

    m_formsList = new QWidget;
    auto* listed = new QVBoxLayout(m_formsList);
    listed->setContentsMargins(0, 0, 0, 0);
    listed->setSpacing(6);
    listed->addWidget(setupFieldLabel(QStringLiteral("Forms in this schedule *")));
    auto* frame = new ToneCard([](const PosTokens& tokens) { return tokens.surface; },
                               TokenColour([](const PosTokens& tokens) { return tokens.rule; }), 1, 8);
    auto* frameLine = new QVBoxLayout(frame);
    frameLine->setContentsMargins(1, 1, 1, 1);
    m_formsScroll = new QScrollArea;
    m_formsScroll->setObjectName(QStringLiteral("schedule-forms"));
    m_formsScroll->setProperty("clear", true);
    m_formsScroll->setFrameShape(QFrame::NoFrame);
    m_formsScroll->setWidgetResizable(true);
    m_formsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Caps the list so that many forms scroll inside their frame and do not stretch the dialog;
    // showForms sets the matching minimum.
    m_formsScroll->setMaximumHeight(200);
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(8, 0, 8, 0);
    rows->setSpacing(0);
    // Adds the ticks to this layout and keeps them by form id, which is how formTick finds one.
    m_ticks = std::make_unique<KeyedWidgets<QCheckBox>>(rows);
    m_formsScroll->setWidget(list);
    frameLine->addWidget(m_formsScroll);
    listed->addWidget(frame);
    m_formsSummary = new QLabel;
    m_formsSummary->setObjectName(QStringLiteral("schedule-forms-summary"));
    m_formsSummary->setWordWrap(true);
    listed->addWidget(m_formsSummary);
    forms->addWidget(m_formsList);
    // The loading line stands until showForms picks another view.
    showFormsPart(m_formsLoading);
}

// `shown` has to be one of the four parts; any other widget would leave them all hidden. The
// explicit hide is also what the isHidden checks in the accessors and in refresh rely on.
void ScheduleTaskDialog::showFormsPart(QWidget* shown)
{
    for (QWidget* part : {m_formsLoading, static_cast<QWidget*>(m_formsError), static_cast<QWidget*>(m_noForms), m_formsList})
        part->setVisible(part == shown);
}

// Turns the provider's state into one view, testing loading first, then failure, then an empty
// list. The early returns leave m_draft.formIds alone, so choices outlast a reload or a failed
// load.
void ScheduleTaskDialog::showForms()
{
    const AsyncValue<QList<FoodSafetyForm>>& forms = m_container.read(formsProvider);
    if (forms.isLoading()) {
        showFormsPart(m_formsLoading);
        return;
    }
    if (forms.hasError()) {
        m_formsError->setText(failureAfterLead(QStringLiteral("Could not load forms: "), forms.error()));
        showFormsPart(m_formsError);
        return;
    }
    const QList<FoodSafetyForm> listed = formsByName(forms.value());
    if (listed.isEmpty()) {
        showFormsPart(m_noForms);
        return;
    }
    QStringList ids;
    for (const FoodSafetyForm& form : listed)
        ids.append(form.id);
    // The maker only sets up what stays fixed for an id. Name and checked state are filled in by
    // the loop below for every tick, so a changed form name shows as well.
    const QList<QCheckBox*> ticks = m_ticks->set(ids, [this](const QString& id) {
        auto* tick = new QCheckBox;
        tick->setObjectName(QStringLiteral("schedule-form-") + id);
        tick->setProperty("formId", id);
        tick->setMinimumHeight(48);
        // The id is captured by value, as the handler outlives this call. formIds is a set, so
        // inserting an id that is already there changes nothing.
        connect(tick, &QCheckBox::toggled, this, [this, id](bool on) {
            if (on)
                m_draft.formIds.insert(id);
            else
                m_draft.formIds.remove(id);
            refresh();
        });
        return tick;
    });
    for (qsizetype i = 0; i < ticks.size(); ++i) {
        // Without the blocker setChecked would emit toggled, and the handler would write to the
        // draft and call refresh while later ticks still lack their name and state.
        QSignalBlocker quiet(ticks[i]);
        ticks[i]->setText(listed[i].name);
        // The draft decides, so forms preselected by the opener appear ticked as soon as the list
        // arrives.
        ticks[i]->setChecked(m_draft.formIds.contains(listed[i].id));
    }
    // Lets a short list show whole and a long one scroll: three ticks of 48 give 144 and fit,
    // while five give 240 and are held to 200.
    m_formsScroll->setMinimumHeight(std::min(200, m_formsScroll->widget()->sizeHint().height()));
    // Shown before refresh, because refresh skips the selection summary while the list is hidden.
    showFormsPart(m_formsList);
    refresh();
}

// Redraws from the draft and the controller and changes neither. The segments it checks are
// connected by clicked, so it does not set off their handlers. It needs every setup call to have
// run.
void ScheduleTaskDialog::refresh()
{
    const bool summary = m_draft.type == ScheduledTaskType::summaryReport;
    m_reminderKind->setChecked(!summary);
    m_summaryKind->setChecked(summary);
    m_summaryBox->setVisible(summary);
    m_formsBox->setVisible(!summary);
    const bool weekly = m_draft.reportRange == QLatin1String("week");
    m_daily->setChecked(!weekly);
    m_weekly->setChecked(weekly);
    m_summaryNote->setText(
        weekly
            ? QStringLiteral("Emails what was not filed over the last seven days, and any open follow-ups. Sent every "
                             "week, including the weeks nothing was missed.")
            : QStringLiteral("Emails what was not filed yesterday, and any open follow-ups. Sent every morning, "
                             "including the days nothing was missed."));
    // A summary has no repeat choice of its own, only its period, so the whole recurring part
    // goes; for a reminder, the repeat box inside it shows only when recurring is chosen.
    m_recurringBox->setVisible(!summary);
    m_recurringChoice->setChecked(m_draft.recurring);
    m_oneOffChoice->setChecked(!m_draft.recurring);
    m_repeatsBox->setVisible(m_draft.recurring);
    // Asks the draft which recurrence applies and does not look at the recurring flag alone. With
    // one in force the date is a start and the preview shows; with none it is a due date and the
    // preview is hidden.
    const bool inForce = m_draft.recurrenceInForce().has_value();
    m_dateRow->setLabel(inForce ? QStringLiteral("Starts") : QStringLiteral("Due date"));
    m_dateRow->setValue(m_draft.date.date().toString(QStringLiteral("yyyy-MM-dd")));
    m_timeRow->setValue(scheduleHourText(m_draft.sendHour));
    m_preview->setText(m_draft.previewText());
    m_preview->setVisible(inForce);
    // With email off the override is hidden but its text stays in the draft, so turning email on
    // again brings it back.
    m_recipientsBox->setVisible(m_draft.email);
    // Builds the line from the ticks, in their listed order. With "Cleaning" and "Fridge" ticked
    // it reads "2 selected: Cleaning, Fridge".
    if (!m_formsList->isHidden()) {
        QStringList names;
        for (const QCheckBox* tick : m_ticks->widgets())
            if (tick->isChecked())
                names.append(tick->text());
        if (names.isEmpty()) {
            m_formsSummary->setText(QStringLiteral("No forms selected"));
            setTextRole(m_formsSummary, TextRole::bodySmall, TextTone::muted);
        } else {
            m_formsSummary->setText(QString::number(names.size()) + QStringLiteral(" selected: ")
                                    + names.join(QStringLiteral(", ")));
            setTextRole(m_formsSummary, TextRole::bodySmall, TextTone::accent);
        }
    }
    // Saving is the controller's state, so the buttons follow it only when refresh runs. Close is
    // disabled too, which keeps the dialog open during a write.
    const bool saving = m_controller.isSaving();
    for (QWidget* control : std::initializer_list<QWidget*>{m_close, m_save})
        control->setEnabled(!saving);
    if (m_cancelSchedule)
        m_cancelSchedule->setEnabled(!saving);
    setButtonBusy(m_save, saving);
    m_errorLabel->setText(m_error.value_or(QString()));
    m_errorLabel->setVisible(m_error.has_value());
}

// Empty optional clears the message and hides its label; the refresh also brings the buttons in
// line with the controller's saving state.
void ScheduleTaskDialog::setError(const std::optional<QString>& text)
{
    m_error = text;
    refresh();
}

// Leaves early while a save is running or when the shown override fails its check, before the
// controller is called. Failures and success are not handled here but left to the controller.
QCoro::Task<void> ScheduleTaskDialog::save()
{
    if (m_controller.isSaving())
        co_return;
    // Only the override has a check, and only while it is shown.
    if (m_draft.email && !checkEmailList({m_recipientsBox, m_recipients, m_recipientsError}))
        co_return;
    co_await m_controller.save(m_draft, m_tasks.token());
}

QCoro::Task<void> ScheduleTaskDialog::pickDate()
{
    // Taken before the wait: once the picker returns, the dialog may be gone, and the token has to
    // be asked before any member is used.
    const CancellationToken alive = m_tasks.token();
    const QDateTime now = m_container.read(clockProvider).now();
    // A past date opens the picker on today. Today's own draft is midnight and so usually earlier
    // than now, which gives the same day; with now on the 5th, the 1st opens at the 5th and the
    // 9th stays.
    const QDate shown = m_draft.date < now ? now.date() : m_draft.date.date();
    const int year = now.date().year();
    // The range runs from the first of January last year to the first of January five years ahead:
    // in 2030, from 2029-01-01 to 2035-01-01.
    const std::optional<QDate> picked =
        co_await brelvo::pickDay(this, shown, QDate(year - 1, 1, 1), QDate(year + 5, 1, 1),
                                 QStringLiteral("schedule-date-picker"));
    if (!alive || !picked)
        co_return;
    setDate(*picked);
}

// Opens at the draft's hour with zero minutes. Like pickDate, it drops the result if the pick was
// cancelled or the dialog has gone.
QCoro::Task<void> ScheduleTaskDialog::pickTime()
{
    const CancellationToken alive = m_tasks.token();
    const std::optional<QTime> picked =
        co_await pickTimeOfDay(this, QStringLiteral("Send time"), QTime(m_draft.sendHour, 0));
    if (!alive || !picked)
        co_return;
    setSendTime(*picked);
}

namespace {

// Shared by the create and edit openers; a `task` makes it an edit. `context` is used only before
// the wait and may be null, which gives a dialog without a parent. `container` is held by
// reference and has to outlive the dialog.
QCoro::Task<bool> openScheduleTaskDialog(QWidget* context, ProviderContainer& container,
                                         std::optional<ScheduledTask> task, QSet<QString> initialFormIds)
{
    QPointer<ScheduleTaskDialog> dialog = new ScheduleTaskDialog(container, std::move(task), std::move(initialFormIds),
                                                                 context ? context->window() : nullptr);
    co_await awaitDialog(dialog);
    // The parent window can take the dialog with it while it is open; the QPointer is then null
    // and the answer is false.
    if (!dialog)
        co_return false;
    const bool saved = dialog->saved();
    // saved() is read first, and deletion waits for the event loop, as the dialog's closing call
    // may still be on the stack.
    dialog->deleteLater();
    co_return saved;
}

}  // namespace

// `initialFormIds` lets the caller open the dialog with forms already ticked; an empty set starts
// with none preselected by the caller.
QCoro::Task<bool> showCreateScheduleDialog(QWidget* context, ProviderContainer& container, QSet<QString> initialFormIds)
{
    co_return co_await openScheduleTaskDialog(context, container, std::nullopt, std::move(initialFormIds));
}

// Passes no preselected forms, so the draft is made from the task alone. The task is taken by
// value and lives in the coroutine, so the caller's copy can go away while the dialog is open.
QCoro::Task<bool> showEditScheduleDialog(QWidget* context, ProviderContainer& container, ScheduledTask task)
{
    co_return co_await openScheduleTaskDialog(context, container, std::move(task), {});
}

}  // namespace brelvo
