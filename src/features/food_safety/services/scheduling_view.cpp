/*
 * Turns the reads behind the scheduling page into one plain value to draw. schedulingViewOf
 * settles the body first; once there is a list, scheduleSections splits and sorts the tasks and
 * schedulePill gives each its state. The functions share no state, and the caller hands in `now`,
 * so a whole view is judged against one moment. The time zone of `now` also decides which day a
 * filing falls on.
 */
#include "features/food_safety/services/scheduling_view.h"

#include "core/connectivity/failure_after_lead.h"
#include "features/food_safety/model/day_key.h"
#include "utils/date_extensions.h"

#include <algorithm>

namespace brelvo {

namespace {

// Sorts by the number behind the recurrence, so reordering that enum reorders the page. A task
// without a recurrence gets 99 and would come last.
int rhythmOrder(const ScheduledTask& task)
{
    return task.recurrence ? static_cast<int>(*task.recurrence) : 99;
}

QString hourTwoDigits(int hour)
{
    return QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char('0'));
}

}  // namespace

ScheduleSections scheduleSections(const QList<ScheduledTask>& pending)
{
    ScheduleSections sections;
    for (const ScheduledTask& task : pending)
        (task.recurrence ? sections.recurring : sections.oneOff).append(task);
    // Stable, so tasks equal in rhythm and title keep the order they came in.
    std::stable_sort(sections.recurring.begin(), sections.recurring.end(),
                     [](const ScheduledTask& a, const ScheduledTask& b) {
                         if (rhythmOrder(a) != rhythmOrder(b))
                             return rhythmOrder(a) < rhythmOrder(b);
                         return a.displayTitle().toLower() < b.displayTitle().toLower();
                     });
    std::stable_sort(sections.oneOff.begin(), sections.oneOff.end(),
                     [](const ScheduledTask& a, const ScheduledTask& b) { return a.dueAt < b.dueAt; });
    return sections;
}

SchedulePill schedulePill(const ScheduledTask& task, const QHash<QString, QDateTime>& lastFiled,
                          const QSet<QString>& dismissedToday, const QDateTime& now)
{
    // Real filings are asked first, so a form both filed and dismissed today reads as done. The
    // midnight stamps below may therefore overwrite entries in the copy without hiding a filing
    // that counts.
    if (const std::optional<QDateTime> doneAt = scheduleSatisfiedAt(task, lastFiled, now))
        return {scheduleDoneLabel(*doneAt, now), FormStatus::pass};
    // A form dismissed for today counts as filed at midnight.
    QHash<QString, QDateTime> withDismissals = lastFiled;
    const QDateTime midnight = startOfDay(now);
    for (const QString& formId : dismissedToday)
        withDismissals.insert(formId, midnight);
    // Only yes or no is asked here, because the midnight stamp is not a real filing time to show.
    if (scheduleSatisfied(task, withDismissals, now))
        return {QStringLiteral("Dismissed today"), FormStatus::notStarted};
    const FormStatus status = scheduledTaskStatus(task, now);
    switch (task.timingOn(now)) {
    case ScheduledTaskTiming::upcoming: return {QStringLiteral("Upcoming"), status};
    case ScheduledTaskTiming::dueToday: return {QStringLiteral("Due today"), status};
    case ScheduledTaskTiming::overdue: return {QStringLiteral("Overdue"), status};
    }
    return {QStringLiteral("Upcoming"), status};
}

QString scheduleDoneLabel(const QDateTime& doneAt, const QDateTime& now)
{
    // The day is compared in the zone of `now`: a filing at 20:30 UTC on the 2nd is 09:30 on the
    // 3rd at UTC+13, so on the 3rd it is "Done today".
    const QDateTime local = doneAt.toTimeZone(now.timeZone());
    if (local.date() == now.date())
        return QStringLiteral("Done today");
    return QStringLiteral("Done ") + formatDate(local, QStringLiteral("EEE d"));
}

QString siteDefaultsLine(const std::optional<ScheduleConfig>& config)
{
    // Zone and hour fall back only when there is no config at all; a config without recipients
    // keeps its own zone and hour.
    const QString zone = config ? config->timezone : QStringLiteral("Pacific/Auckland");
    const int hour = config ? config->reminderHour : 6;
    const QString recipients =
        config && config->hasRecipients() ? config->recipientEmails : QStringLiteral("no default recipients");
    return QStringLiteral("Site defaults · ") + zone + QStringLiteral(" · default ") + hourTwoDigits(hour)
           + QStringLiteral(":00 · ") + recipients;
}

QString schedulingBodyName(SchedulingBody body)
{
    switch (body) {
    case SchedulingBody::loading:
        return QStringLiteral("loading");
    case SchedulingBody::error:
        return QStringLiteral("error");
    case SchedulingBody::list:
        return QStringLiteral("list");
    }
    return {};
}

SchedulingView schedulingViewOf(const AsyncValue<QList<ScheduledTask>>& pending,
                                const AsyncValue<QList<ScheduleDay>>& week, const FiledByDay& filed,
                                const std::optional<ScheduleConfig>& config, const LastFiledMap& lastFiled,
                                const QSet<QString>& dismissedToday, const QDateTime& now)
{
    SchedulingView view;
    view.now = now;
    view.defaultsLine = siteDefaultsLine(config);
    // An error rules out the list even if a value is still held. With neither value nor error, the
    // view goes back with its initial body, loading, and the defaults line already set.
    const QList<ScheduledTask>* shown = pending.hasError() ? nullptr : pending.latestValue();
    if (!shown) {
        if (const std::exception_ptr failure = pending.latestError()) {
            view.body = SchedulingBody::error;
            view.error = failureAfterLead(QStringLiteral("Could not load schedules: "), failure);
        }
        return view;
    }
    view.body = SchedulingBody::list;
    // A week that failed or is still loading does not hold back the list: `week` stays unset, and
    // `filed` is left empty with it.
    if (const QList<ScheduleDay>* days = week.hasError() ? nullptr : week.latestValue()) {
        view.week = *days;
        view.filed = filed;
    }
    view.guide = shown->isEmpty();
    const ScheduleSections sections = scheduleSections(*shown);
    for (const ScheduledTask& task : sections.recurring)
        view.recurring.append({task, schedulePill(task, lastFiled, dismissedToday, now)});
    for (const ScheduledTask& task : sections.oneOff)
        view.oneOff.append({task, schedulePill(task, lastFiled, dismissedToday, now)});
    return view;
}

}  // namespace brelvo
