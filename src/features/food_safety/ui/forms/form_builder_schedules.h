#pragma once

// The foot of the form builder: the site's recurring form reminders, each ticked when it includes
// this form. A tick or an untick rewrites that reminder's forms at once.

#include "base/async/task_scope.h"
#include "base/di/provider.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/keyed_widgets.h"
#include "features/food_safety/model/scheduled_task.h"

#include <QHash>
#include <QSet>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace brelvo {

// The schedule editor for a new reminder with these forms chosen; true when one was saved. The
// scheduling screens bind it; unbound, the section offers no "New schedule with this form".
using CreateScheduleDialog = std::function<QCoro::Task<bool>(QWidget* context, QStringList initialFormIds)>;
inline const Provider<CreateScheduleDialog> createScheduleDialogProvider{[](Ref&) { return CreateScheduleDialog(); }};

// The recurring form reminders among the pending tasks: daily, weekly, monthly, quarterly, then by
// title in lower case.
QList<ScheduledTask> formReminderSchedules(const QList<ScheduledTask>& pending);
// "Weekly · 2 forms".
QString scheduleRowSubtitle(const ScheduledTask& task);
// The task's target forms after ticking (adding the form) or unticking (removing it); none when
// that changes nothing or would leave the reminder without a form.
std::optional<QList<TaskForm>> toggledTargets(const ScheduledTask& task, const QString& formId, const QString& formName,
                                              bool ticked);

class FormSchedulesSection : public QWidget {
    Q_OBJECT
public:
    FormSchedulesSection(ProviderContainer& container, std::optional<QString> formId,
                         std::function<QString()> typedName, QWidget* parent = nullptr);

    void toggle(const ScheduledTask& task, bool ticked);
    bool saving(const QString& taskId) const { return m_running.contains(taskId); }

private:
    // What a schedule's row shows; a row whose look is unchanged stays.
    struct RowLook {
        QString id;
        QString title;
        QString subtitle;
        bool ticked = false;
        bool saving = false;
        bool operator==(const RowLook&) const = default;
    };

    void setupRows(QVBoxLayout* column);
    QWidget* scheduleRow(const RowLook& look);
    void redraw();
    QString formName() const;
    QCoro::Task<void> runToggle(ScheduledTask task, bool ticked);
    QCoro::Task<void> runNewSchedule();

    ProviderContainer& m_container;
    std::optional<QString> m_formId;
    std::function<QString()> m_typedName;
    QVBoxLayout* m_rows = nullptr;
    QLabel* m_error = nullptr;
    QWidget* m_spinner = nullptr;
    QWidget* m_none = nullptr;
    QWidget* m_add = nullptr;
    std::unique_ptr<KeyedLooks<QWidget, RowLook>> m_schedules;
    QHash<QString, ScheduledTask> m_shown;   // by id, as last read: what a tick acts on
    QSet<QString> m_running;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;  // last: goes first
};

}  // namespace brelvo
