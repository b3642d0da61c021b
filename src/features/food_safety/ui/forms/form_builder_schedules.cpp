#include "features/food_safety/ui/forms/form_builder_schedules.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/clear_layout.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/snack_bar.h"
#include "core/connectivity/staff_sentence.h"
#include "core/theme/text_role.h"
#include "features/food_safety/data/scheduled_task_repository.h"
#include "features/food_safety/services/form_service.h"
#include "utils/error_handlers.h"
#include "utils/error_logger.h"
#include "utils/log_categories.h"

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
        painter.setBrush(PosTokensContext::of(this).well);
        painter.drawRoundedRect(rect(), 8, 8);
    }
};

int recurrenceOrder(const ScheduledTask& task)
{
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
    std::stable_sort(schedules.begin(), schedules.end(), [](const ScheduledTask& a, const ScheduledTask& b) {
        if (recurrenceOrder(a) != recurrenceOrder(b))
            return recurrenceOrder(a) < recurrenceOrder(b);
        return a.displayTitle().toLower() < b.displayTitle().toLower();
    });
    return schedules;
}

QString scheduleRowSubtitle(const ScheduledTask& task)
{
    const qsizetype forms = task.targetForms().size();
    const QString cycle = task.recurrence ? label(*task.recurrence) : QString();
    return cycle + QStringLiteral(" · ") + QString::number(forms) + (forms == 1 ? QStringLiteral(" form") : QStringLiteral(" forms"));
}

std::optional<QList<TaskForm>> toggledTargets(const ScheduledTask& task, const QString& formId, const QString& formName,
                                              bool ticked)
{
    QList<TaskForm> targets = task.targetForms();
    const bool included = std::any_of(targets.begin(), targets.end(), [&](const TaskForm& form) { return form.id == formId; });
    if (ticked && !included) {
        targets.append(TaskForm{formId, formName});
        return targets;
    }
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
    if (!m_formId) {
        column->addWidget(new InfoBox(QStringLiteral("Save this form first, then you can add it to a schedule here."),
                                      QStringLiteral("schedules-save-first")));
        return;
    }
    auto* line = new QLabel(QStringLiteral("Add this form to a schedule so it appears in reminders and the “Due today” list."));
    line->setWordWrap(true);
    setTextRole(line, TextRole::bodyMedium, TextTone::muted);
    column->addWidget(line);
    auto* rows = new QWidget;
    m_rows = new QVBoxLayout(rows);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    column->addWidget(rows);
    m_consumer.watch(pendingScheduledTasksProvider, [this](const auto&) { redraw(); });
    redraw();
}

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

void FormSchedulesSection::redraw()
{
    if (!m_rows)
        return;
    clearLayout(m_rows);
    const AsyncValue<QList<ScheduledTask>> pending = m_container.read(pendingScheduledTasksProvider);
    if (pending.hasError()) {
        auto* error =
            new QLabel(staffSentence(pending.error(), QStringLiteral("Could not load schedules."), lcFoodSafety()));
        error->setObjectName(QStringLiteral("schedules-error"));
        error->setWordWrap(true);
        setTextRole(error, TextRole::bodyMedium, TextTone::danger);
        m_rows->addWidget(error);
        return;
    }
    const QList<ScheduledTask>* tasks = pending.valueOrNull();
    if (!tasks) {
        m_rows->addWidget(new ProgressSpinner(24, m_container.read(clockProvider)), 0, Qt::AlignLeft);
        return;
    }
    const QList<ScheduledTask> schedules = formReminderSchedules(*tasks);
    if (schedules.isEmpty())
        m_rows->addWidget(
            new InfoBox(QStringLiteral("No schedules yet — create one for this form."), QStringLiteral("schedules-none")));
    for (const ScheduledTask& task : schedules) {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("schedule-row-") + task.id);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        auto* tick = new QCheckBox;
        tick->setObjectName(QStringLiteral("schedule-tick-") + task.id);
        tick->setMinimumSize(48, 48);
        tick->setAccessibleName(titleOf(task));
        const QList<TaskForm> targets = task.targetForms();
        tick->setChecked(std::any_of(targets.begin(), targets.end(), [&](const TaskForm& form) { return form.id == m_formId; }));
        tick->setEnabled(!m_running.contains(task.id));
        connect(tick, &QCheckBox::clicked, this, [this, task](bool on) { toggle(task, on); });
        line->addWidget(tick);
        auto* words = new QVBoxLayout;
        words->setSpacing(0);
        auto* title = new QLabel;
        title->setObjectName(QStringLiteral("schedule-title-") + task.id);
        title->setProperty("elides", true);
        title->setMinimumWidth(40);
        title->setText(title->fontMetrics().elidedText(titleOf(task), Qt::ElideRight, 400));
        setTextRole(title, TextRole::bodyLarge, TextTone::ink);
        words->addWidget(title);
        auto* subtitle = new QLabel(scheduleRowSubtitle(task));
        subtitle->setObjectName(QStringLiteral("schedule-subtitle-") + task.id);
        setTextRole(subtitle, TextRole::bodySmall, TextTone::muted);
        words->addWidget(subtitle);
        line->addLayout(words, 1);
        if (m_running.contains(task.id)) {
            auto* spinner = new ProgressSpinner(18, m_container.read(clockProvider));
            spinner->setObjectName(QStringLiteral("schedule-saving-") + task.id);
            line->addWidget(spinner);
        }
        m_rows->addWidget(row);
    }
    if (m_container.read(createScheduleDialogProvider)) {
        auto* add = new QPushButton(posIcon(PosIcon::add, TextTone::accent), QStringLiteral("New schedule with this form"));
        add->setObjectName(QStringLiteral("schedules-new"));
        add->setProperty("variant", "text");
        add->setMinimumHeight(48);
        connect(add, &QPushButton::clicked, this, [this] { m_tasks.start(runNewSchedule()); });
        m_rows->addWidget(add, 0, Qt::AlignLeft);
    }
}

void FormSchedulesSection::toggle(const ScheduledTask& task, bool ticked)
{
    if (!m_formId || m_running.contains(task.id))
        return;
    const QString name = formName();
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

QCoro::Task<void> FormSchedulesSection::runToggle(ScheduledTask task, bool ticked)
{
    const CancellationToken alive = m_tasks.token();
    const QString formId = *m_formId;
    const QString name = formName();
    m_running.insert(task.id);
    redraw();
    ProviderContainer& container = m_container;
    std::exception_ptr failure;
    try {
        co_await container.read(scheduledTaskRepositoryProvider)
            .saveTargetForms(task, [formId, name, ticked](const ScheduledTask& stored) {
                return toggledTargets(stored, formId, name, ticked);
            });
    } catch (...) {
        failure = std::current_exception();
    }
    container.invalidate(pendingScheduledTasksProvider);
    if (!alive)
        co_return;
    m_running.remove(task.id);
    if (failure)
        SnackBar::showOn(this,
                         staffSentence(failure, QStringLiteral("Could not update the schedule."), lcFoodSafety()));
    redraw();
}

QCoro::Task<void> FormSchedulesSection::runNewSchedule()
{
    const CancellationToken alive = m_tasks.token();
    const CreateScheduleDialog open = m_container.read(createScheduleDialogProvider);
    if (!m_formId || !open)
        co_return;
    ProviderContainer& container = m_container;
    const bool saved = co_await open(this, QStringList{*m_formId});
    if (saved)
        container.invalidate(pendingScheduledTasksProvider);
    Q_UNUSED(alive);
}

}  // namespace brelvo
