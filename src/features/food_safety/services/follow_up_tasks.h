#pragma once

// One-off follow-up reminders. A filed record whose form marks a date field as a follow-up date
// asks for the same form again on that day; filing a form closes its one-off reminders that have
// fallen due. Both are queued as "foodSafetyTask" changes when the record is filed, so a record
// filed offline gets its reminder once the table is reachable; their writes are conditional, so
// a change sent twice never undoes a later filing.

#include "base/di/provider.h"
#include "base/di/provider_container.h"
#include "core/sync/sync_repository.h"
#include "features/food_safety/model/food_safety_form.h"
#include "features/food_safety/model/form_entry.h"
#include "features/food_safety/model/scheduled_task.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <QCoro/QCoroTask>

namespace brelvo {

struct FollowUpDate {
    QString fieldId;
    QDate day;

    bool operator==(const FollowUpDate&) const = default;
};

struct FollowUpTasks {
    static constexpr qint64 ttlAfterDueSeconds = 604800;   // 7 days
    static constexpr int defaultReminderHour = 6;

    // The follow-up date answers of a filed record, in element order; a text that reads as no
    // date gives none.
    static QList<FollowUpDate> followUpDates(const FormEntry& entry, const FoodSafetyForm& form);
    static QString taskId(const QString& entryId, const QString& fieldId);
    // The pending reminder to fill `form` again on `date.day` at `hour`, local time.
    static ScheduledTask reminder(const FormEntry& entry, const TaskForm& form, const FollowUpDate& date, int hour,
                                  const QTimeZone& zone);
    static QList<ScheduledTask> deriveOneOffTasks(const FormEntry& entry, const FoodSafetyForm& form, int reminderHour,
                                                  const QTimeZone& zone);
    // A one-off reminder of `formId` due by the end of `day` (one whose due time reads as no date
    // counts as due).
    static bool isDueOneOffOf(const ScheduledTask& task, const QString& formId, const QDate& day, const QTimeZone& zone);
};

// The change queue's handler of "foodSafetyTask": a change per step of a filing, the record's id
// as its record id, so the reminders are written before the due ones are closed.
class FollowUpTaskSync : public SyncRepository {
public:
    static inline const QString entityType = QStringLiteral("foodSafetyTask");

    explicit FollowUpTaskSync(ProviderContainer& container) : m_container(container) {}

    // Nothing is queued for a record without follow-up dates.
    QCoro::Task<void> queueSpawn(FormEntry entry, FoodSafetyForm form);
    // Closes the form's one-offs due by the end of the day it was filed on.
    QCoro::Task<void> queueCompleteDue(FormEntry entry, QDate filedOn);

    AfterCommit applyCreate(const QJsonObject&) override { return {}; }
    AfterCommit applyUpdate(const QJsonObject&) override { return {}; }
    AfterCommit applyDelete(const QJsonObject&) override;
    QCoro::Task<void> syncToRemote(SyncEvent event, CancellationToken cancel) override;

private:
    QCoro::Task<void> spawn(QJsonObject data);
    QCoro::Task<void> completeDue(QJsonObject data);

    ProviderContainer& m_container;
};

inline const Provider<FollowUpTaskSync> followUpTaskSyncProvider{
    [](Ref& ref) { return std::make_unique<FollowUpTaskSync>(ref.container()); }};

}  // namespace brelvo
