#include "features/food_safety/services/missed_yesterday.h"

#include "base/clock_provider.h"
#include "base/di/settled.h"
#include "core/session/current_session.h"
#include "features/food_safety/data/scheduled_task_repository.h"
#include "features/food_safety/model/day_key.h"

#include <QDebug>

#include <algorithm>

namespace brelvo {

QList<MissedForm> deriveMissedYesterday(const QList<ScheduledTask>& tasks, const QList<FormEntry>& yesterdaysEntries,
                                        const QSet<QString>& dismissed, const QDateTime& now)
{
    QSet<QString> filed;
    for (const FormEntry& entry : yesterdaysEntries)
        if (entry.isComplete)
            filed.insert(entry.formId);
    const QTimeZone zone = now.timeZone();
    const QDateTime today = localMidnight(now.date(), zone);
    const QDateTime yesterday = localMidnight(now.date().addDays(-1), zone);
    const QDateTime dayBefore = localMidnight(now.date().addDays(-2), zone);
    QList<MissedForm> missed;
    for (const ScheduledTask& task : tasks) {
        if (!task.recurrence || task.status != ScheduledTaskStatus::pending)
            continue;
        const QList<QDateTime> occurrences = occurrencesWithin(task, dayBefore, yesterday);
        if (occurrences.isEmpty())
            continue;
        if (task.createdAt) {
            const QDateTime created = task.createdAt->toTimeZone(zone);
            if (std::all_of(occurrences.begin(), occurrences.end(), [&](const QDateTime& at) { return at < created; }))
                continue;
        }
        if (occurrencesWithin(task, yesterday, today).isEmpty())
            continue;
        for (const TaskForm& form : task.targetForms()) {
            if (filed.contains(form.id) || dismissed.contains(form.id))
                continue;
            const bool listed = std::any_of(missed.begin(), missed.end(), [&](const MissedForm& m) { return m.formId == form.id; });
            if (!listed)
                missed.append(MissedForm{form.id, form.name});
        }
    }
    std::stable_sort(missed.begin(), missed.end(),
                     [](const MissedForm& a, const MissedForm& b) { return a.formName.toLower() < b.formName.toLower(); });
    return missed;
}

}  // namespace brelvo
