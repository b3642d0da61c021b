/*
 * Stores tasks, schedule settings and day dismissals as items of one site partition, told apart by
 * their sort keys. Every change of a task, whether done, cancelled or given new target forms, ends
 * in saveTask, which writes the whole item and decides whether it carries the index keys. Changes
 * that may race with another device read consistently, write under a condition and retry a limited
 * number of times, then raise an AppException. Settings are simply overwritten.
 */
#include "features/food_safety/data/scheduled_task_repository.h"

#include "base/clock_provider.h"
#include "core/clients/cloud_table.h"
#include "core/session/current_session.h"
#include "exceptions/app_exception.h"
#include "features/food_safety/data/fs_attributes.h"
#include "features/food_safety/model/day_key.h"
#include "utils/dynamo_attributes.h"
#include "utils/dynamo_client.h"

#include <algorithm>

namespace brelvo {

namespace {

QString scheduleSitePk(const QString& siteId)
{
    return QStringLiteral("SITE#") + siteId;
}

// The key attributes are inserted last, so they replace any entry of the same name that the record
// itself brought along.
QJsonObject keyed(QJsonObject attributes, const QString& pk, const QString& sk, const QString& entityType)
{
    attributes.insert("pk", QJsonObject{{"S", pk}});
    attributes.insert("sk", QJsonObject{{"S", sk}});
    attributes.insert("EntityType", QJsonObject{{"S", entityType}});
    return attributes;
}

const QString kTaskPrefix = QStringLiteral("SCHEDULED_TASK#");
const QString kConfigKey = QStringLiteral("FS_SCHEDULE_CONFIG");
const QString kDismissalPrefix = QStringLiteral("FS_DUE_DISMISSAL#");

}  // namespace

// The due text leads, so index entries sort by due time. Site and task id follow to keep apart
// tasks due at the same moment: dueAt "D", site "s1" and id "t7" give "D#s1#t7".
QString ScheduledTaskRepository::gsiDueSk(const ScheduledTask& task)
{
    return task.dueAt + QLatin1Char('#') + task.siteId + QLatin1Char('#') + task.id;
}

QCoro::Task<void> ScheduledTaskRepository::saveTask(ScheduledTask task, std::optional<ItemCondition> condition)
{
    QJsonObject item = keyed(fsRecordToDdb(task.toJson()), scheduleSitePk(task.siteId), kTaskPrefix + task.id,
                             QStringLiteral("SCHEDULED_TASK"));
    // The put replaces the whole item, so saving a task that is done, cancelled or has e-mail off
    // also removes index keys written earlier, and the task drops out of the index. No separate
    // removal is needed, but a partial update in place of the put would leave the old keys behind.
    if (task.status == ScheduledTaskStatus::pending && task.channels.email) {
        item.insert("gsi1_pk", QJsonObject{{"S", "SCHEDULED_DUE"}});
        item.insert("gsi1_sk", QJsonObject{{"S", gsiDueSk(task)}});
    }
    if (condition)
        co_await m_table.putItemIf(std::move(item), *condition);
    else
        co_await m_table.upsertItem(std::move(item));
}

QCoro::Task<void> ScheduledTaskRepository::completeTask(ScheduledTask task, std::optional<ItemCondition> condition)
{
    // A task that already has a ttl keeps it. Otherwise one completed at epoch second 1700000000
    // gets 1700604800, seven days later.
    const qint64 ttl = task.ttl.value_or(m_clock.nowUtc().toSecsSinceEpoch() + completedTtlSeconds);
    co_await saveTask(task.copyWith({.status = ScheduledTaskStatus::done, .ttl = ttl}), std::move(condition));
}

QCoro::Task<void> ScheduledTaskRepository::cancelTask(ScheduledTask task, std::optional<ItemCondition> condition)
{
    // No ttl is set here, unlike for a completed task.
    co_await saveTask(task.copyWith({.status = ScheduledTaskStatus::cancelled}), std::move(condition));
}

// Names go through placeholders because "status" is a reserved word in DynamoDB expressions. On a
// deleted item both comparisons fail, so a put under this condition does not bring the task back.
ItemCondition ScheduledTaskRepository::unchangedSince(const ScheduledTask& read)
{
    return ItemCondition{QStringLiteral("#st = :st AND #due = :due"), QJsonObject{{"#st", "status"}, {"#due", "dueAt"}},
                         QJsonObject{{":st", QJsonObject{{"S", storedName(read.status)}}},
                                     {":due", QJsonObject{{"S", read.dueAt}}}}};
}

QCoro::Task<std::optional<ScheduledTask>> ScheduledTaskRepository::fetchTask(QString siteId, QString taskId)
{
    // Read before the wait: a provider's read may outlive the repository.
    const QTimeZone zone = m_clock.timeZone();
    const std::optional<QJsonObject> item = co_await m_table.fetchItem(scheduleSitePk(siteId), kTaskPrefix + taskId, true);
    // An item without attributes is treated as absent, here and in the other single-item reads of
    // this class.
    if (!item || item->isEmpty())
        co_return std::nullopt;
    co_return ScheduledTask::fromJson(ddbToJson(*item), zone);
}

QCoro::Task<std::optional<ScheduledTask>> ScheduledTaskRepository::saveTargetForms(ScheduledTask read,
                                                                                    TargetFormsChange change)
{
    // The first attempt trusts the caller's copy and costs no read. Only after a refusal is the
    // task fetched, so `current` can be empty from the second attempt on.
    std::optional<ScheduledTask> current = std::move(read);
    for (int attempt = 0; attempt < targetFormsAttempts; ++attempt) {
        if (!current || current->status != ScheduledTaskStatus::pending)
            co_return std::nullopt;
        // Runs once per attempt, each time on a newer copy, so `change` has to work from its
        // argument and must bear being called up to three times.
        const std::optional<QList<TaskForm>> forms = change(*current);
        if (!forms)
            co_return std::nullopt;
        const ScheduledTask written = current->withTargetForms(*forms);
        // The refusal is carried out of the handler in a flag because C++ does not allow co_await
        // inside a catch block, and the next step is an awaited read.
        bool refused = false;
        try {
            co_await saveTask(written, unchangedSince(*current));
        } catch (const DynamoException& failure) {
            if (!failure.isConditionalCheckFailed())
                throw;
            refused = true;
        }
        if (!refused)
            co_return written;
        current = co_await fetchTask(written.siteId, written.id);
    }
    throw AppException(QStringLiteral("The schedule was changed on another device; try again"));
}

QCoro::Task<QList<ScheduledTask>> ScheduledTaskRepository::getTasksForSite(QString siteId)
{
    const QTimeZone zone = m_clock.timeZone();
    const QList<QJsonObject> items = co_await m_table.fetchList(scheduleSitePk(siteId), kTaskPrefix);
    QList<ScheduledTask> tasks;
    for (const QJsonObject& item : items)
        tasks.append(ScheduledTask::fromJson(ddbToJson(item), zone));
    // Compares the due times as text, not as parsed moments. The stable sort leaves tasks with
    // equal texts in the order the table gave them.
    std::stable_sort(tasks.begin(), tasks.end(),
                     [](const ScheduledTask& a, const ScheduledTask& b) { return a.dueAt < b.dueAt; });
    co_return tasks;
}

QCoro::Task<QList<ScheduledTask>> ScheduledTaskRepository::getPendingTasks(QString siteId)
{
    // All tasks of the site are fetched and the others dropped here, which keeps the order by due
    // time.
    QList<ScheduledTask> tasks = co_await getTasksForSite(std::move(siteId));
    tasks.removeIf([](const ScheduledTask& task) { return task.status != ScheduledTaskStatus::pending; });
    co_return tasks;
}

QCoro::Task<std::optional<ScheduleConfig>> ScheduledTaskRepository::getConfig(QString siteId)
{
    const std::optional<QJsonObject> item = co_await m_table.fetchItem(scheduleSitePk(siteId), kConfigKey);
    if (!item || item->isEmpty())
        co_return std::nullopt;
    co_return ScheduleConfig::fromJson(ddbToJson(*item));
}

QCoro::Task<void> ScheduledTaskRepository::saveConfig(QString siteId, ScheduleConfig config)
{
    co_await m_table.upsertItem(
        keyed(fsRecordToDdb(config.toJson()), scheduleSitePk(siteId), kConfigKey, QStringLiteral("FS_SCHEDULE_CONFIG")));
}

QCoro::Task<std::optional<DueDismissal>> ScheduledTaskRepository::getDismissal(QString siteId, QDateTime day)
{
    const QTimeZone zone = m_clock.timeZone();
    const std::optional<QJsonObject> item = co_await m_table.fetchItem(scheduleSitePk(siteId), kDismissalPrefix + dayKey(day));
    if (!item || item->isEmpty())
        co_return std::nullopt;
    co_return DueDismissal::fromJson(ddbToJson(*item), zone);
}

// Each attempt starts again from the caller's `dismissal` and merges it into what is stored at
// that moment, so nothing from a refused attempt carries over. The record returned may therefore
// hold more than the one passed in.
QCoro::Task<DueDismissal> ScheduledTaskRepository::saveDismissal(DueDismissal dismissal)
{
    const QString pk = scheduleSitePk(dismissal.siteId);
    const QString sk = kDismissalPrefix + dayKey(dismissal.dismissedAt);
    for (int attempt = 0; attempt < dismissalAttempts; ++attempt) {
        // A consistent read, and a write that holds only over what it read: another device's
        // dismissal in between is merged on the next try instead of being dropped.
        const std::optional<QJsonObject> storedItem = co_await m_table.fetchItem(pk, sk, true);
        const bool stored = storedItem && !storedItem->isEmpty();
        DueDismissal record =
            stored ? DueDismissal::fromJson(ddbToJson(*storedItem), m_clock.timeZone()).mergedWith(dismissal) : dismissal;
        // Counted from the dismissal's own time, not from now, and only where the merged record
        // has no ttl yet.
        if (!record.ttl)
            record.ttl = record.dismissedAt.toSecsSinceEpoch() + dismissalTtlSeconds;
        // Three cases: no item, so the key must still be free; an item with "dismissedAt", which
        // must still hold that value; an item without it, which must still exist and still lack
        // it. The value is sent back exactly as read, since text rebuilt from a parsed time might
        // differ and never match.
        ItemCondition unchanged{QStringLiteral("attribute_not_exists(pk)"), {}, {}};
        if (stored && storedItem->contains("dismissedAt"))
            unchanged = {QStringLiteral("#at = :at"), QJsonObject{{"#at", "dismissedAt"}},
                         QJsonObject{{":at", storedItem->value("dismissedAt")}}};
        else if (stored)
            unchanged = {QStringLiteral("attribute_exists(pk) AND attribute_not_exists(#at)"),
                         QJsonObject{{"#at", "dismissedAt"}}, {}};
        const QJsonObject item = keyed(fsRecordToDdb(record.toJson()), scheduleSitePk(record.siteId),
                                       kDismissalPrefix + record.date, QStringLiteral("FS_DUE_DISMISSAL"));
        bool refused = false;
        try {
            co_await m_table.putItemIf(item, unchanged);
        } catch (const DynamoException& failure) {
            if (!failure.isConditionalCheckFailed())
                throw;
            refused = true;
        }
        if (!refused)
            co_return record;
    }
    throw AppException(QStringLiteral("The day's due list was changed on another device; try again"));
}

std::unique_ptr<ScheduledTaskRepository> makeScheduledTaskRepository(Ref& ref)
{
    // The repository keeps the clock by reference, so the clock has to outlive it.
    return std::make_unique<ScheduledTaskRepository>(ref.read(dynamoServiceProvider), ref.read(clockProvider));
}

const FutureProvider<QList<ScheduledTask>> pendingScheduledTasksProvider{
    [](Ref& ref) -> QCoro::Task<QList<ScheduledTask>> {
        const std::optional<QString> siteId = ref.watch(currentSiteIdProvider);
        if (!siteId)
            co_return QList<ScheduledTask>{};
        co_return co_await ref.read(scheduledTaskRepositoryProvider).getPendingTasks(*siteId);
    }};

// An empty result means either no current site or a site without stored settings; a caller that
// must tell them apart has to check the site itself.
const FutureProvider<std::optional<ScheduleConfig>> scheduleConfigProvider{
    [](Ref& ref) -> QCoro::Task<std::optional<ScheduleConfig>> {
        const std::optional<QString> siteId = ref.watch(currentSiteIdProvider);
        if (!siteId)
            co_return std::nullopt;
        co_return co_await ref.read(scheduledTaskRepositoryProvider).getConfig(*siteId);
    }};

}  // namespace brelvo
