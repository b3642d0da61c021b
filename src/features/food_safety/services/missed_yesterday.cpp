/*
 * Works out which forms of pending recurring tasks were left undone yesterday. The derivation is a
 * pure function of tasks, records, dismissals and the time; the provider gathers those inputs and
 * runs it twice, first without records or dismissals to learn whether they need reading at all.
 */
#include "features/food_safety/services/missed_yesterday.h"

#include "base/clock_provider.h"
#include "base/di/settled.h"
#include "core/session/current_session.h"
#include "features/food_safety/data/scheduled_task_repository.h"
#include "features/food_safety/model/day_key.h"
#include "features/food_safety/services/form_service.h"
#include "utils/log_categories.h"

#include <QDebug>

#include <algorithm>

namespace brelvo {

QList<MissedForm> deriveMissedYesterday(const QList<ScheduledTask>& tasks, const QList<FormEntry>& yesterdaysEntries,
                                        const QSet<QString>& dismissed, const QDateTime& now)
{
    QSet<QString> filed;
    // An unfinished draft does not count as filed, so its form can still be listed.
    for (const FormEntry& entry : yesterdaysEntries)
        if (entry.isComplete)
            filed.insert(entry.formId);
    const QTimeZone zone = now.timeZone();
    // Midnights come from calendar dates, not from subtracting 24 hours, so they hold across a
    // clock change, when a day lasts 23 or 25 hours.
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
            // One occurrence at or after creation keeps the task: created at 10:00 with
            // occurrences at 08:00 and 14:00, it stays because of the second. A task without a
            // creation time skips this test.
            if (std::all_of(occurrences.begin(), occurrences.end(), [&](const QDateTime& at) { return at < created; }))
                continue;
        }
        if (occurrencesWithin(task, yesterday, today).isEmpty())
            continue;
        for (const TaskForm& form : task.targetForms()) {
            if (filed.contains(form.id) || dismissed.contains(form.id))
                continue;
            // Several tasks may target the same form; the first one met supplies the name.
            const bool listed = std::any_of(missed.begin(), missed.end(), [&](const MissedForm& m) { return m.formId == form.id; });
            if (!listed)
                missed.append(MissedForm{form.id, form.name});
        }
    }
    std::stable_sort(missed.begin(), missed.end(),
                     [](const MissedForm& a, const MissedForm& b) { return a.formName.toLower() < b.formName.toLower(); });
    return missed;
}

const FutureProvider<QList<MissedForm>> missedYesterdayProvider{
    AutoDispose, [](Ref& ref) -> QCoro::Task<QList<MissedForm>> {
        const std::optional<QString> siteId = ref.watch(currentSiteIdProvider);
        if (!siteId)
            co_return QList<MissedForm>{};
        const QList<ScheduledTask>* tasks = settled(ref.watch(pendingScheduledTasksProvider));
        if (!tasks) {
            // Answering at once with an empty list would look the same as nothing having been
            // missed.
            co_await untilReplaced(ref);
            co_return QList<MissedForm>{};
        }
        // Copied because the pointer refers to the provider's value, which may change while this
        // coroutine is suspended below.
        const QList<ScheduledTask> pending = *tasks;
        // Taken once, so both derivations agree on the day even if midnight passes during the
        // reads.
        const QDateTime now = ref.read(clockProvider).now();
        const QDateTime yesterday = localMidnight(now.date().addDays(-1), now.timeZone());
        // Records and dismissals can only remove forms, so an empty result here is final and both
        // reads are spared.
        if (deriveMissedYesterday(pending, {}, {}, now).isEmpty())
            co_return QList<MissedForm>{};
        const QList<FormEntry> entries = co_await ref.read(formServiceProvider).entriesForDay(*siteId, yesterday);
        QSet<QString> dismissed;
        try {
            const std::optional<DueDismissal> dismissal =
                co_await ref.read(scheduledTaskRepositoryProvider).getDismissal(*siteId, yesterday);
            if (dismissal)
                dismissed = QSet<QString>(dismissal->formIds.begin(), dismissal->formIds.end());
        } catch (const std::exception& error) {
            // Unreadable dismissals count as none, so a dismissed form may reappear; a failure to
            // read the records, outside this try, fails the provider instead.
            qCDebug(lcFoodSafety).noquote()
                << QStringLiteral("could not read yesterday's dismissals: ") + QString::fromUtf8(error.what());
        }
        co_return deriveMissedYesterday(pending, entries, dismissed, now);
    }};

}  // namespace brelvo
