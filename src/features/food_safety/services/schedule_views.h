#pragma once

// What the schedules hold ahead: the coming days with their reminders, this week day by day,
// and the names of the checks that recur every day.

#include "base/di/future_provider.h"
#include "features/food_safety/model/scheduled_task.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace brelvo {

// One occurrence of one task on one day.
struct ScheduleItem {
    int atHour = 0;
    QString detail{};   // "Follow-up", "Daily", "Weekly", "Monthly", "Quarterly" or "One-off"
    QStringList formIds{};
    bool isFollowUp = false;
    QString title{};

    bool operator==(const ScheduleItem&) const = default;
};

struct ScheduleDay {
    QDateTime day{};   // local midnight
    QList<ScheduleItem> items{};

    bool operator==(const ScheduleDay&) const = default;
};

// Tomorrow up to the seventh day ahead, only days with items; daily tasks left out.
QList<ScheduleDay> deriveComingUp(const QList<ScheduledTask>& tasks, const QDateTime& now);
// Monday to Sunday of this week, seven days, daily tasks included.
QList<ScheduleDay> deriveWeekSchedule(const QList<ScheduledTask>& tasks, const QDateTime& now);
// The names of the daily form reminders, case ignored in the order, each text once.
QStringList deriveDailySchedules(const QList<ScheduledTask>& tasks);

extern const FutureProvider<QList<ScheduleDay>> comingUpProvider;
extern const FutureProvider<QList<ScheduleDay>> weekScheduleProvider;
extern const FutureProvider<QStringList> dailySchedulesProvider;

}  // namespace brelvo
