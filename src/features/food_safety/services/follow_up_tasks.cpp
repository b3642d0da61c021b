/*
 * Turns the follow-up dates of a filed record into one-off reminders and closes the reminders that
 * a new filing answers. The work runs in two halves: the queue methods pack what is needed into a
 * change when a record is filed, and syncToRemote later unpacks that change and writes to the
 * table. The later half sees only the queued JSON, so a value it needs must be put there by the
 * first half or read afresh from the container. The date and task rules are static functions
 * without stored state. Every table write here carries a condition, and a refused condition counts
 * as a normal outcome.
 */
#include "features/food_safety/services/follow_up_tasks.h"

#include "base/clock_provider.h"
#include "core/sync/record_sync.h"
#include "core/sync/sync_coordinator.h"
#include "exceptions/app_exception.h"
#include "features/food_safety/data/scheduled_task_repository.h"
#include "features/food_safety/model/day_key.h"
#include "utils/dynamo_client.h"

#include <QJsonArray>

#include <algorithm>

namespace brelvo {

namespace {

// These texts are stored inside queued changes and compared again in syncToRemote. Changing one
// would leave changes already queued under the old text without effect.
const QString kSpawn = QStringLiteral("spawn");
const QString kCompleteDue = QStringLiteral("completeDue");

// Reads an answer as a calendar day; a value that is no string, is blank or reads as no date gives
// none. "2025-03-10" and "2025-03-10T23:30:00-05:00" both give 10 March, because the time is never
// converted to another zone.
std::optional<QDate> dayOf(const QJsonValue& value)
{
    if (!value.isString() || value.toString().trimmed().isEmpty())
        return std::nullopt;
    const QString text = value.toString().trimmed();
    const QDate date = QDate::fromString(text, Qt::ISODate);
    if (date.isValid())
        return date;
    // The day as written, whatever zone the time names.
    const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (time.isValid())
        return QDate::fromString(text.left(10), Qt::ISODate);
    return std::nullopt;
}

// A refused conditional write: a later write got there first.
template <typename F>
QCoro::Task<void> unlessRefused(F write)
{
    try {
        co_await write();
    } catch (const DynamoException& failure) {
        if (!failure.isConditionalCheckFailed())
            throw;
    }
}

}  // namespace

QList<FollowUpDate> FollowUpTasks::followUpDates(const FormEntry& entry, const FoodSafetyForm& form)
{
    QList<FollowUpDate> dates;
    // An unfinished record asks for nothing, even when its date is already filled in.
    if (!entry.isComplete)
        return dates;
    for (const FormElement& element : form.allElements()) {
        if (!element.isFollowUpDate || element.type != FieldType::date)
            continue;
        if (const std::optional<QDate> day = dayOf(entry.fieldValues.value(element.id)); day && day->isValid())
            dates.append({element.id, *day});
    }
    return dates;
}

// The id depends on the record and field alone: entry "e1" and field "next_check" give
// "followup_e1_next_check". Spawning again therefore addresses the same reminder instead of adding
// a second one.
QString FollowUpTasks::taskId(const QString& entryId, const QString& fieldId)
{
    return QStringLiteral("followup_") + entryId + QLatin1Char('_') + fieldId;
}

// Reads only id, siteId and formName of the entry, because spawn passes one with just those
// filled. Using another entry field here means queueing it in queueSpawn as well.
ScheduledTask FollowUpTasks::reminder(const FormEntry& entry, const TaskForm& form, const FollowUpDate& date, int hour,
                                      const QTimeZone& zone)
{
    ScheduledTask task;
    task.id = taskId(entry.id, date.fieldId);
    task.siteId = entry.siteId;
    task.type = ScheduledTaskType::formReminder;
    task.title = entry.formName;
    task.dueAt = buildDueAt(date.day, hour);
    task.channels = TaskChannels{.email = true, .inApp = true};
    task.payload = QJsonObject{{"targetForms", QJsonArray{QJsonObject{{"id", form.id}, {"name", form.name}}}},
                               {"triggeredByEntryId", entry.id},
                               {"sourceFieldId", date.fieldId}};
    task.status = ScheduledTaskStatus::pending;
    // QTime accepts hours 0 to 23 only, hence the clamp. The expiry counts from the due moment in
    // the given zone: due 10 March 06:00 UTC gives a ttl of 17 March 06:00 UTC.
    const QDateTime due(date.day, QTime(std::clamp(hour, 0, 23), 0), zone);
    task.ttl = due.toSecsSinceEpoch() + ttlAfterDueSeconds;
    return task;
}

// Builds the tasks without storing them, through the same reminder() that spawn uses.
QList<ScheduledTask> FollowUpTasks::deriveOneOffTasks(const FormEntry& entry, const FoodSafetyForm& form,
                                                      int reminderHour, const QTimeZone& zone)
{
    QList<ScheduledTask> tasks;
    for (const FollowUpDate& date : followUpDates(entry, form))
        tasks.append(reminder(entry, {form.id, form.name}, date, reminderHour, zone));
    return tasks;
}

bool FollowUpTasks::isDueOneOffOf(const ScheduledTask& task, const QString& formId, const QDate& day,
                                  const QTimeZone& zone)
{
    if (task.recurrence || task.status != ScheduledTaskStatus::pending)
        return false;
    const QList<TaskForm> targets = task.targetForms();
    if (std::none_of(targets.begin(), targets.end(), [&formId](const TaskForm& form) { return form.id == formId; }))
        return false;
    const std::optional<QDateTime> due = task.dueDateTime(zone);
    // The whole filing day counts, not the moment of filing. A form filed at 05:00 on 10 March
    // closes a reminder due at 06:00 that day, while one due on 11 March stays open.
    return !due || *due <= QDateTime(day, QTime(23, 59, 59), zone);
}

AfterCommit FollowUpTaskSync::applyDelete(const QJsonObject&)
{
    throw UnsupportedOperationException(QStringLiteral("Follow-up task changes are create/update only"));
}

// Queues one change for all dates of the record. The days travel as day keys and are parsed back
// as ISO dates in spawn.
QCoro::Task<void> FollowUpTaskSync::queueSpawn(FormEntry entry, FoodSafetyForm form)
{
    const QList<FollowUpDate> dates = FollowUpTasks::followUpDates(entry, form);
    if (dates.isEmpty())
        co_return;
    QJsonArray queued;
    for (const FollowUpDate& date : dates)
        queued.append(QJsonObject{{"fieldId", date.fieldId}, {"day", dayKey(date.day)}});
    // "title" is the form name held by the record and becomes the task's title; "formName" is the
    // form's own name and goes into the task's target form.
    const QJsonObject data{{"step", kSpawn},         {"siteId", entry.siteId}, {"entryId", entry.id},
                           {"formId", form.id},      {"formName", form.name},  {"title", entry.formName},
                           {"dates", queued}};
    co_await m_container.read(syncCoordinatorProvider).recordChange(data, entityType, QStringLiteral("create"), entry.id);
}

// The filing day travels with the change, so a late sync still judges by it. Filed on 10 March and
// sent on 12 March, it leaves a reminder due on 11 March open.
QCoro::Task<void> FollowUpTaskSync::queueCompleteDue(FormEntry entry, QDate filedOn)
{
    const QJsonObject data{{"step", kCompleteDue},
                           {"siteId", entry.siteId},
                           {"entryId", entry.id},
                           {"formId", entry.formId},
                           {"filedOn", dayKey(filedOn)}};
    co_await m_container.read(syncCoordinatorProvider).recordChange(data, entityType, QStringLiteral("update"), entry.id);
}

// A change with an unknown step ends without a write and without an error.
QCoro::Task<void> FollowUpTaskSync::syncToRemote(SyncEvent event, CancellationToken)
{
    const QString step = event.data.value("step").toString();
    if (step == kSpawn)
        co_await spawn(event.data);
    else if (step == kCompleteDue)
        co_await completeDue(event.data);
}

QCoro::Task<void> FollowUpTaskSync::spawn(QJsonObject data)
{
    ScheduledTaskRepository& tasks = m_container.read(scheduledTaskRepositoryProvider);
    const QString siteId = data.value("siteId").toString();
    const std::optional<ScheduleConfig> config = co_await tasks.getConfig(siteId);
    // The hour is the one configured when the change is sent, not when the record was filed; a
    // site without a configuration gets 6.
    const int hour = config ? config->reminderHour : FollowUpTasks::defaultReminderHour;
    FormEntry entry;
    entry.id = data.value("entryId").toString();
    entry.siteId = siteId;
    entry.formName = data.value("title").toString();
    const TaskForm form{data.value("formId").toString(), data.value("formName").toString()};
    const QTimeZone zone = m_container.read(clockProvider).timeZone();
    bool wrote = false;
    for (const QJsonValue& queued : data.value("dates").toArray()) {
        const QDate day = QDate::fromString(queued.toObject().value("day").toString(), Qt::ISODate);
        if (!day.isValid())
            continue;
        const ScheduledTask task =
            FollowUpTasks::reminder(entry, form, {queued.toObject().value("fieldId").toString(), day}, hour, zone);
        // A reminder a later filing completed stays done; a new date makes it pending again.
        const ItemCondition stillOpen{QStringLiteral("attribute_not_exists(pk) OR #status = :pending OR #dueAt <> :dueAt"),
                                      QJsonObject{{"#status", "status"}, {"#dueAt", "dueAt"}},
                                      QJsonObject{{":pending", QJsonObject{{"S", storedName(ScheduledTaskStatus::pending)}}},
                                                  {":dueAt", QJsonObject{{"S", task.dueAt}}}}};
        // For a completed reminder of 10 March the same due time is refused, while a new date of
        // 12 March meets the last clause and is written as pending. The # names are needed because
        // "status" is a reserved word in DynamoDB expressions.
        co_await unlessRefused([&]() { return tasks.saveTask(task, stillOpen); });
        // Set after a refused write too: the table then holds a later state than the cached list
        // may show.
        wrote = true;
    }
    if (wrote)
        m_container.invalidate(pendingScheduledTasksProvider);
}

// Reads the pending tasks first and then completes the matching ones singly, so one refused write
// does not keep the others from being closed.
QCoro::Task<void> FollowUpTaskSync::completeDue(QJsonObject data)
{
    ScheduledTaskRepository& tasks = m_container.read(scheduledTaskRepositoryProvider);
    const QString formId = data.value("formId").toString();
    const QDate filedOn = QDate::fromString(data.value("filedOn").toString(), Qt::ISODate);
    const QTimeZone zone = m_container.read(clockProvider).timeZone();
    bool completed = false;
    for (const ScheduledTask& task : co_await tasks.getPendingTasks(data.value("siteId").toString())) {
        if (!FollowUpTasks::isDueOneOffOf(task, formId, filedOn, zone))
            continue;
        // Only the reminder as it was read: one moved to another day meanwhile stays open.
        const ItemCondition asRead{QStringLiteral("#status = :pending AND #dueAt = :dueAt"),
                                   QJsonObject{{"#status", "status"}, {"#dueAt", "dueAt"}},
                                   QJsonObject{{":pending", QJsonObject{{"S", storedName(ScheduledTaskStatus::pending)}}},
                                               {":dueAt", QJsonObject{{"S", task.dueAt}}}}};
        // If the task was read as due on 10 March and has since moved to 12 March, #dueAt no
        // longer equals :dueAt and the write is refused.
        co_await unlessRefused([&]() { return tasks.completeTask(task, asRead); });
        completed = true;
    }
    if (completed)
        m_container.invalidate(pendingScheduledTasksProvider);
}

}  // namespace brelvo
