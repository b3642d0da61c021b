#pragma once

// A site's scheduled tasks, schedule settings and per-day due dismissals in the cloud table;
// no device copy. Pending tasks with e-mail on also carry the index keys through which the mail
// service outside the application finds them ("SCHEDULED_DUE").

#include "base/clock.h"
#include "base/di/future_provider.h"
#include "base/di/provider.h"
#include "features/food_safety/model/due_dismissal.h"
#include "features/food_safety/model/scheduled_task.h"
#include "utils/dynamo_service.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace brelvo {

class ScheduledTaskRepository {
public:
    static constexpr qint64 completedTtlSeconds = 604800;      // a done task goes 7 days later
    static constexpr qint64 dismissalTtlSeconds = 126230400;   // 4 years
    // A dismissal refused because another device dismissed the same day meanwhile is merged
    // again, at most this many times.
    static constexpr int dismissalAttempts = 3;
    // A change of a task's target forms refused because its status or due time moved on is
    // applied again to the task as read anew, at most this many times.
    static constexpr int targetFormsAttempts = 3;
    // What a change of target forms makes of the task as stored; none writes nothing.
    using TargetFormsChange = std::function<std::optional<QList<TaskForm>>(const ScheduledTask&)>;

    ScheduledTaskRepository(DynamoService table, const Clock& clock) : m_table(std::move(table)), m_clock(clock) {}

    static QString gsiDueSk(const ScheduledTask& task);
    // Holds while the stored status and "dueAt" are still `read`'s: a write of a copy a screen
    // read never puts back a reminder sent, done or cancelled elsewhere meanwhile.
    static ItemCondition unchangedSince(const ScheduledTask& read);

    // A whole-item put; `condition` (none: unconditional) lets a caller write only over the
    // copy it read. A condition that does not hold is the table's ConditionalCheckFailed.
    QCoro::Task<void> saveTask(ScheduledTask task, std::optional<ItemCondition> condition = std::nullopt);
    // Done, with its own "ttl" or one 7 days from now.
    QCoro::Task<void> completeTask(ScheduledTask task, std::optional<ItemCondition> condition = std::nullopt);
    QCoro::Task<void> cancelTask(ScheduledTask task, std::optional<ItemCondition> condition = std::nullopt);
    // Writes `change` of the copy read, holding only while the stored status and "dueAt" are the
    // copy's, so a reminder sent or cancelled elsewhere meanwhile is not put back. After a refusal
    // the task is read again consistently and the change applied to that copy; a task no longer
    // pending (or gone) is left alone. Gives the task written, none when nothing was.
    QCoro::Task<std::optional<ScheduledTask>> saveTargetForms(ScheduledTask read, TargetFormsChange change);
    // Read consistently; none when there is no such task.
    QCoro::Task<std::optional<ScheduledTask>> fetchTask(QString siteId, QString taskId);
    // By "dueAt" text, earliest first.
    QCoro::Task<QList<ScheduledTask>> getTasksForSite(QString siteId);
    QCoro::Task<QList<ScheduledTask>> getPendingTasks(QString siteId);

    QCoro::Task<std::optional<ScheduleConfig>> getConfig(QString siteId);
    QCoro::Task<void> saveConfig(QString siteId, ScheduleConfig config);

    // The dismissal of the day of `day` (its own calendar fields); none when there is none.
    QCoro::Task<std::optional<DueDismissal>> getDismissal(QString siteId, QDateTime day);
    // Merges with the day's stored dismissal and writes only over the copy read (or where none
    // is), so two devices dismissing the same day keep both; the record written.
    QCoro::Task<DueDismissal> saveDismissal(DueDismissal dismissal);

private:
    DynamoService m_table;
    const Clock& m_clock;
};

std::unique_ptr<ScheduledTaskRepository> makeScheduledTaskRepository(Ref& ref);
inline const Provider<ScheduledTaskRepository> scheduledTaskRepositoryProvider{&makeScheduledTaskRepository};

// The current site's pending tasks; none without a site, with no cloud call.
extern const FutureProvider<QList<ScheduledTask>> pendingScheduledTasksProvider;
extern const FutureProvider<std::optional<ScheduleConfig>> scheduleConfigProvider;

}  // namespace brelvo
