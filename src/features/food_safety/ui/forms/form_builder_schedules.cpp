/*
 * Shows a site's recurring form reminders as tick rows and saves a tick as soon as it is made. The
 * pure functions at the top pick, sort and word the reminders and work out a reminder's new form
 * list. The section watches the pending tasks; redraw turns each reading into rows and keeps the
 * tasks behind them in m_shown, which a click looks up. A toggle marks its task in m_running,
 * saves, then invalidates the provider so that the list is read again. The coroutines may outlive
 * the section, so after an await they check a token before touching members, or use only the
 * container.
 */
#include "features/food_safety/ui/forms/form_builder_schedules.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/snack_bar.h"
#include "core/connectivity/failure_after_lead.h"
#include "core/theme/text_role.h"
#include "features/food_safety/data/scheduled_task_repository.h"
#include "features/food_safety/services/form_service.h"
#include "utils/error_handlers.h"
#include "utils/error_logger.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

namespace brelvo {

namespace {

// An information icon and muted text on a tinted, rounded ground.
class InfoBox : public QWidget {
public:
    explicit InfoBox(const QString& text, const QString& key)
    {
        setObjectName(key);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 12, 12, 12);
        row->setSpacing(12);
        auto* icon = new IconView(posIcon(PosIcon::infoOutline, TextTone::muted), 20);
        icon->setProperty("decorative", true);
        row->addWidget(icon, 0, Qt::AlignTop);
        auto* words = new QLabel(text);
        // The label's name comes from the box's own, so "schedules-none" holds
        // "schedules-none-text".
        words->setObjectName(key + QStringLiteral("-text"));
        words->setWordWrap(true);
        setTextRole(words, TextRole::bodyMedium, TextTone::muted);
        row->addWidget(words, 1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The colour is looked up at each paint, so a repaint is enough to pick up changed tokens.
        painter.setBrush(PosTokensContext::of(this).well);
        painter.drawRoundedRect(rect(), 8, 8);
    }
};

int recurrenceOrder(const ScheduledTask& task)
{
    // The enum's numeric values serve as the sort rank, so reordering the enumerators would
    // reorder the rows. A task without a recurrence ranks 99.
    return task.recurrence ? static_cast<int>(*task.recurrence) : 99;
}

QString titleOf(const ScheduledTask& task)
{
    const QString title = task.displayTitle();
    return title.isEmpty() ? QStringLiteral("Reminder") : title;
}

}  // namespace

QList<ScheduledTask> formReminderSchedules(const QList<ScheduledTask>& pending)
{
    QList<ScheduledTask> schedules;
    for (const ScheduledTask& task : pending)
        if (task.recurrence && task.type == ScheduledTaskType::formReminder)
            schedules.append(task);
    // A stable sort keeps reminders with the same cycle and title in the order they arrived, so
    // such rows do not swap places when the same list is drawn again.
    std::stable_sort(schedules.begin(), schedules.end(), [](const ScheduledTask& a, const ScheduledTask& b) {
        if (recurrenceOrder(a) != recurrenceOrder(b))
            return recurrenceOrder(a) < recurrenceOrder(b);
        // Titles count only within one cycle: a weekly "Zone check" stands before a monthly
        // "Allergens".
        return a.displayTitle().toLower() < b.displayTitle().toLower();
    });
    return schedules;
}

QString scheduleRowSubtitle(const ScheduledTask& task)
{
    const qsizetype forms = task.targetForms().size();
    const QString cycle = task.recurrence ? label(*task.recurrence) : QString();
    // One target gives "1 form"; zero or two give "0 forms" and "2 forms". The rows here come from
    // formReminderSchedules, so their cycle is set.
    return cycle + QStringLiteral(" · ") + QString::number(forms) + (forms == 1 ? QStringLiteral(" form") : QStringLiteral(" forms"));
}

// Used twice for one click: toggle tries it on the task as shown, and runToggle applies it again
// to the task the repository passes in. With targets A and B, unticking A gives B alone; unticking
// B after that gives none, as does ticking a form already there.
std::optional<QList<TaskForm>> toggledTargets(const ScheduledTask& task, const QString& formId, const QString& formName,
                                              bool ticked)
{
    QList<TaskForm> targets = task.targetForms();
    const bool included = std::any_of(targets.begin(), targets.end(), [&](const TaskForm& form) { return form.id == formId; });
    if (ticked && !included) {
        targets.append(TaskForm{formId, formName});
        return targets;
    }
    // Two or more targets are needed, so that at least one is left after the removal.
    if (!ticked && included && targets.size() >= 2) {
        targets.removeIf([&](const TaskForm& form) { return form.id == formId; });
        return targets;
    }
    return std::nullopt;
}

FormSchedulesSection::FormSchedulesSection(ProviderContainer& container, std::optional<QString> formId,
                                           std::function<QString()> typedName, QWidget* parent)
    : QWidget(parent), m_container(container), m_formId(std::move(formId)), m_typedName(std::move(typedName)),
      m_consumer(container),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "FormSchedulesSection"); })
{
    setObjectName(QStringLiteral("builder-schedules"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* title = new QLabel(QStringLiteral("Schedules"));
    setTextRole(title, TextRole::titleMedium, TextTone::ink);
    column->addWidget(title);
    // An unsaved form has no id a reminder could refer to. Returning here leaves m_rows null and
    // nothing watched, which is why redraw tests m_rows first.
    if (!m_formId) {
        column->addWidget(new InfoBox(QStringLiteral("Save this form first, then you can add it to a schedule here."),
                                      QStringLiteral("schedules-save-first")));
        return;
    }
    auto* line = new QLabel(QStringLiteral("Add this form to a schedule so it appears in reminders and the “Due today” list."));
    line->setWordWrap(true);
    setTextRole(line, TextRole::bodyMedium, TextTone::muted);
    column->addWidget(line);
    setupRows(column);
    // The watch handles later changes; the call after it draws what the provider holds now.
    m_consumer.watch(pendingScheduledTasksProvider, [this](const auto&) { redraw(); });
    redraw();
}

// The stored name comes before the typed one, so an unsaved rename is not written into a reminder.
// A name of spaces counts as missing at both steps, and "Untitled form" is the last resort.
QString FormSchedulesSection::formName() const
{
    QString name;
    if (const QList<FoodSafetyForm>* forms = m_container.read(formsProvider).valueOrNull())
        for (const FoodSafetyForm& form : *forms)
            if (form.id == m_formId) {
                name = form.name;
                break;
            }
    if (name.trimmed().isEmpty() && m_typedName)
        name = m_typedName();
    name = name.trimmed();
    return name.isEmpty() ? QStringLiteral("Untitled form") : name;
}

// The order of adding is the order on screen: error, spinner, schedule rows, add button. redraw
// later puts the "none" box straight after the spinner, so the spinner has to stay in this layout.
void FormSchedulesSection::setupRows(QVBoxLayout* column)
{
    auto* rows = new QWidget;
    m_rows = new QVBoxLayout(rows);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    m_error = new QLabel;
    m_error->setObjectName(QStringLiteral("schedules-error"));
    m_error->setWordWrap(true);
    setTextRole(m_error, TextRole::bodyMedium, TextTone::danger);
    m_rows->addWidget(m_error);
    m_spinner = new ProgressSpinner(24, m_container.read(clockProvider));
    m_rows->addWidget(m_spinner, 0, Qt::AlignLeft);
    auto* scheduleBox = new QWidget;
    auto* scheduleRows = new QVBoxLayout(scheduleBox);
    scheduleRows->setContentsMargins(0, 0, 0, 0);
    scheduleRows->setSpacing(0);
    m_schedules = std::make_unique<KeyedLooks<QWidget, RowLook>>(scheduleRows);
    m_rows->addWidget(scheduleBox);
    // With no dialog bound, m_add stays null, and redraw checks for that.
    if (m_container.read(createScheduleDialogProvider)) {
        auto* add = new QPushButton(posIcon(PosIcon::add, TextTone::accent), QStringLiteral("New schedule with this form"));
        add->setObjectName(QStringLiteral("schedules-new"));
        add->setProperty("variant", "text");
        add->setMinimumHeight(48);
        connect(add, &QPushButton::clicked, this, [this] { m_tasks.start(runNewSchedule()); });
        m_rows->addWidget(add, 0, Qt::AlignLeft);
        m_add = add;
    }
    column->addWidget(rows);
}

QWidget* FormSchedulesSection::scheduleRow(const RowLook& look)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("schedule-row-") + look.id);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    auto* tick = new QCheckBox;
    tick->setObjectName(QStringLiteral("schedule-tick-") + look.id);
    tick->setMinimumSize(48, 48);
    // The visible title may be cut short, so the full one goes to assistive technology.
    tick->setAccessibleName(look.title);
    tick->setChecked(look.ticked);
    tick->setEnabled(!look.saving);
    // clicked fires for the user's action only. With toggled, the setChecked calls in redraw would
    // start saves of their own. The id is captured instead of the task, so the click acts on the
    // latest reading in m_shown.
    connect(tick, &QCheckBox::clicked, this, [this, id = look.id](bool on) {
        if (m_shown.contains(id))
            toggle(m_shown.value(id), on);
    });
    line->addWidget(tick);
    auto* words = new QVBoxLayout;
    words->setSpacing(0);
    auto* title = new QLabel;
    title->setObjectName(QStringLiteral("schedule-title-") + look.id);
    title->setProperty("elides", true);
    title->setMinimumWidth(40);
    title->setText(title->fontMetrics().elidedText(look.title, Qt::ElideRight, 400));
    setTextRole(title, TextRole::bodyLarge, TextTone::ink);
    words->addWidget(title);
    auto* subtitle = new QLabel(look.subtitle);
    subtitle->setObjectName(QStringLiteral("schedule-subtitle-") + look.id);
    setTextRole(subtitle, TextRole::bodySmall, TextTone::muted);
    words->addWidget(subtitle);
    line->addLayout(words, 1);
    if (look.saving) {
        auto* spinner = new ProgressSpinner(18, m_container.read(clockProvider));
        spinner->setObjectName(QStringLiteral("schedule-saving-") + look.id);
        line->addWidget(spinner);
    }
    return row;
}

void FormSchedulesSection::redraw()
{
    if (!m_rows)
        return;
    const AsyncValue<QList<ScheduledTask>> pending = m_container.read(pendingScheduledTasksProvider);
    // An error hides the rows even if the provider still carries an earlier value. No error and no
    // value means loading, which shows the spinner.
    const QList<ScheduledTask>* tasks = pending.hasError() ? nullptr : pending.valueOrNull();
    const QList<ScheduledTask> schedules = tasks ? formReminderSchedules(*tasks) : QList<ScheduledTask>();
    if (pending.hasError())
        m_error->setText(failureAfterLead(QStringLiteral("Could not load schedules: "), pending.error()));
    m_error->setVisible(pending.hasError());
    m_spinner->setVisible(!pending.hasError() && !tasks);
    // Made the first time there is none, where it stands above the rows.
    if (!m_none && tasks && schedules.isEmpty()) {
        m_none = new InfoBox(QStringLiteral("No schedules yet — create one for this form."), QStringLiteral("schedules-none"));
        m_rows->insertWidget(m_rows->indexOf(m_spinner) + 1, m_none);
    }
    if (m_none)
        m_none->setVisible(tasks && schedules.isEmpty());
    // Refilled together with the rows, so a click finds the task its row was drawn from.
    m_shown.clear();
    QList<RowLook> looks;
    for (const ScheduledTask& task : schedules) {
        const QList<TaskForm> targets = task.targetForms();
        looks.append({.id = task.id,
                      .title = titleOf(task),
                      .subtitle = scheduleRowSubtitle(task),
                      .ticked = std::any_of(targets.begin(), targets.end(),
                                            [&](const TaskForm& form) { return form.id == m_formId; }),
                      .saving = m_running.contains(task.id)});
        m_shown.insert(task.id, task);
    }
    // The returned rows are used by the same index as looks. A refused tick leaves the look
    // unchanged, so its row is kept with the box the user flipped; only the loop below sets it
    // back.
    const QList<QWidget*> rows =
        m_schedules->set(looks, &RowLook::id, [this](const RowLook& look) { return scheduleRow(look); });
    // A tick the reminder refused goes back to what is stored.
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (auto* tick = rows[i]->findChild<QCheckBox*>())
            tick->setChecked(looks[i].ticked);
    if (m_add)
        m_add->setVisible(tasks != nullptr);
}

void FormSchedulesSection::toggle(const ScheduledTask& task, bool ticked)
{
    // One save at a time for each reminder; a second toggle is dropped while the first runs.
    if (!m_formId || m_running.contains(task.id))
        return;
    const QString name = formName();
    // No new list means either nothing to change or the last form being removed. Only the second
    // gets a message, but both redraw so that the box shows the stored state again.
    if (!toggledTargets(task, *m_formId, name, ticked)) {
        const QList<TaskForm> targets = task.targetForms();
        const bool included =
            std::any_of(targets.begin(), targets.end(), [&](const TaskForm& form) { return form.id == m_formId; });
        if (!ticked && included)
            SnackBar::showOn(this, QStringLiteral("“") + task.displayTitle()
                                       + QStringLiteral("” would have no forms left. Cancel the schedule from Scheduling instead."));
        redraw();
        return;
    }
    m_tasks.start(runToggle(task, ticked));
}

// The task is taken by value because redraw clears m_shown while this coroutine is still running.
QCoro::Task<void> FormSchedulesSection::runToggle(ScheduledTask task, bool ticked)
{
    const CancellationToken alive = m_tasks.token();
    const QString formId = *m_formId;
    const QString name = formName();
    // Marked before the redraw, so the new row comes up disabled and with its spinner.
    m_running.insert(task.id);
    redraw();
    // Taken as a local because the section may be gone after the await; the container has to
    // outlive it.
    ProviderContainer& container = m_container;
    std::exception_ptr failure;
    try {
        // The change is passed as a function, not a finished list, so it builds on the task handed
        // to it. If the screen showed A and that task now has A and B, ticking C gives A, B and C.
        co_await container.read(scheduledTaskRepositoryProvider)
            .saveTargetForms(task, [formId, name, ticked](const ScheduledTask& stored) {
                return toggledTargets(stored, formId, name, ticked);
            });
    } catch (...) {
        failure = std::current_exception();
    }
    // Done after success and failure alike, and before the check on the section, since other
    // readers of the provider need the fresh list too.
    container.invalidate(pendingScheduledTasksProvider);
    if (!alive)
        co_return;
    m_running.remove(task.id);
    if (failure)
        SnackBar::showOn(this, failureAfterLead(QStringLiteral("Could not update schedule: "), failure));
    redraw();
}

QCoro::Task<void> FormSchedulesSection::runNewSchedule()
{
    const CancellationToken alive = m_tasks.token();
    // A local copy of the function keeps its captures alive while the dialog is open.
    const CreateScheduleDialog open = m_container.read(createScheduleDialogProvider);
    if (!m_formId || !open)
        co_return;
    ProviderContainer& container = m_container;
    // Past this await only the local container is used, so a section that has gone does no harm.
    const bool saved = co_await open(this, QStringList{*m_formId});
    if (saved)
        container.invalidate(pendingScheduledTasksProvider);
    Q_UNUSED(alive);
}

}  // namespace brelvo
