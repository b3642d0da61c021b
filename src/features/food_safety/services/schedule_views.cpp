/*
 * Derives the schedule lists from the pending tasks: the coming days, the current Monday-to-Sunday
 * week and the names of daily reminders. The two day lists expand each task into dated occurrences
 * through itemsByDay and differ in their bounds, in whether daily tasks count and in whether empty
 * days appear. The derive functions take the tasks, and the time where needed, as arguments; the
 * providers at the end supply them and watch the pending tasks.
 */
#include "features/food_safety/services/schedule_views.h"

#include "base/clock_provider.h"
#include "base/di/settled.h"
#include "features/food_safety/data/scheduled_task_repository.h"
#include "features/food_safety/model/day_key.h"

#include <QSet>

#include <algorithm>
#include <map>

namespace brelvo {

namespace {

bool isFollowUpReminder(const ScheduledTask& task)
{
    // Both conditions matter: a repeating task that carries a triggering entry is shown by its
    // recurrence, not as a follow-up.
    return !task.recurrence && task.triggeredByEntryId().has_value();
}

ScheduleItem itemOf(const ScheduledTask& task, const QDateTime& occurrence)
{
    ScheduleItem item;
    item.title = task.displayTitle();
    if (item.title.isEmpty())
        item.title = QStringLiteral("Reminder");
    item.isFollowUp = isFollowUpReminder(task);
    item.detail = item.isFollowUp     ? QStringLiteral("Follow-up")
                  : task.recurrence ? label(*task.recurrence)
                                    : QStringLiteral("One-off");
    // The hour comes from this occurrence, not from the task.
    item.atHour = occurrence.time().hour();
    for (const TaskForm& form : task.targetForms())
        item.formIds.append(form.id);
    return item;
}

void sortItems(QList<ScheduleItem>& items)
{
    // Hour first, then title without regard to case. The sort is stable, so items equal in both
    // stay in the order of the task list.
    std::stable_sort(items.begin(), items.end(), [](const ScheduleItem& a, const ScheduleItem& b) {
        if (a.atHour != b.atHour)
            return a.atHour < b.atHour;
        return a.title.toLower() < b.title.toLower();
    });
}

// Each occurrence after `from`'s day up to `to`'s day, under its calendar day.
std::map<QDate, QList<ScheduleItem>> itemsByDay(const QList<ScheduledTask>& tasks, const QDateTime& from,
                                                 const QDateTime& to, bool withDaily)
{
    // A map ordered by date, so callers that walk it get the days in calendar order without
    // sorting.
    std::map<QDate, QList<ScheduleItem>> days;
    for (const ScheduledTask& task : tasks) {
        if (!withDaily && task.recurrence == ScheduledRecurrence::daily)
            continue;
        for (const QDateTime& occurrence : occurrencesWithin(task, from, to))
            days[occurrence.date()].append(itemOf(task, occurrence));
    }
    for (auto& [day, items] : days)
        sortItems(items);
    return days;
}

// Shared by the two providers whose derivation takes tasks and a time. The function is copied into
// the closure, which outlives this call.
template <typename Derive>
FutureProvider<QList<ScheduleDay>> scheduleProvider(Derive derive)
{
    return FutureProvider<QList<ScheduleDay>>{AutoDispose, [derive](Ref& ref) -> QCoro::Task<QList<ScheduleDay>> {
        const QList<ScheduledTask>* tasks = settled(ref.watch(pendingScheduledTasksProvider));
        if (!tasks) {
            // With no settled task list this run waits here instead of publishing an empty
            // schedule, which would look like a site with no reminders.
            co_await untilReplaced(ref);
            co_return QList<ScheduleDay>{};
        }
        co_return derive(*tasks, ref.read(clockProvider).now());
    }};
}

}  // namespace

QList<ScheduleDay> deriveComingUp(const QList<ScheduledTask>& tasks, const QDateTime& now)
{
    // Today itself is left out, because itemsByDay begins after the day of its lower bound. On
    // Wednesday 5 March the list runs from Thursday 6 to Wednesday 12 March. Days without an
    // occurrence are absent, and daily tasks are skipped.
    const QDateTime from = startOfDay(now);
    const QDateTime to = localMidnight(now.date().addDays(7), now.timeZone());
    QList<ScheduleDay> days;
    for (const auto& [day, items] : itemsByDay(tasks, from, to, false))
        days.append(ScheduleDay{.day = localMidnight(day, now.timeZone()), .items = items});
    return days;
}

QList<ScheduleDay> deriveWeekSchedule(const QList<ScheduledTask>& tasks, const QDateTime& now)
{
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so Wednesday steps back 2 days and Sunday
    // 6.
    const QDate monday = now.date().addDays(1 - now.date().dayOfWeek());
    const QTimeZone zone = now.timeZone();
    const std::map<QDate, QList<ScheduleItem>> found =
        itemsByDay(tasks, localMidnight(monday.addDays(-1), zone), localMidnight(monday.addDays(6), zone), true);
    // The lower bound is the Sunday before, since its own day is excluded; that way Monday counts.
    QList<ScheduleDay> week;
    // Walks all seven dates rather than the map, so a day without items still gets an entry, with
    // an empty list.
    for (int offset = 0; offset < 7; ++offset) {
        const QDate day = monday.addDays(offset);
        const auto items = found.find(day);
        week.append(ScheduleDay{.day = localMidnight(day, zone), .items = items == found.end() ? QList<ScheduleItem>{} : items->second});
    }
    return week;
}

QStringList deriveDailySchedules(const QList<ScheduledTask>& tasks)
{
    // Tasks with the same name collapse into one. The match is exact, so "Fridge" and "fridge"
    // both stay.
    QSet<QString> names;
    for (const ScheduledTask& task : tasks) {
        if (task.recurrence != ScheduledRecurrence::daily || task.type != ScheduledTaskType::formReminder)
            continue;
        QString name = task.title.trimmed();
        // A blank title falls back to the forms' summary; a task with neither is left out.
        if (name.isEmpty())
            name = task.formsSummary();
        name = name.trimmed();
        if (!name.isEmpty())
            names.insert(name);
    }
    QStringList sorted(names.begin(), names.end());
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        const QString lowerA = a.toLower();
        const QString lowerB = b.toLower();
        // Names that differ only in case are ordered by a case-sensitive comparison. Without it
        // their order could vary, since a QSet has no fixed order.
        return lowerA != lowerB ? lowerA < lowerB : a < b;
    });
    return sorted;
}

const FutureProvider<QList<ScheduleDay>> comingUpProvider = scheduleProvider(&deriveComingUp);
const FutureProvider<QList<ScheduleDay>> weekScheduleProvider = scheduleProvider(&deriveWeekSchedule);

// Written out separately because its result is a list of names and needs no clock; it waits for
// the tasks in the same way.
const FutureProvider<QStringList> dailySchedulesProvider{AutoDispose, [](Ref& ref) -> QCoro::Task<QStringList> {
    const QList<ScheduledTask>* tasks = settled(ref.watch(pendingScheduledTasksProvider));
    if (!tasks) {
        co_await untilReplaced(ref);
        co_return QStringList{};
    }
    co_return deriveDailySchedules(*tasks);
}};

}  // namespace brelvo
