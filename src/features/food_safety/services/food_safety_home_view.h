#pragma once

// What the cards of the food-safety home are built from, each read from its providers: the day's
// summary, today's forms and what is coming up, with their headline lines. A card's body is made
// again only when its look changes.

#include "base/di/async_value.h"
#include "features/food_safety/model/form_due_today.h"
#include "features/food_safety/model/form_status.h"
#include "features/food_safety/services/entry_summaries.h"
#include "features/food_safety/services/missed_yesterday.h"
#include "features/food_safety/services/schedule_views.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace brelvo {

// "No checks scheduled for today", "All 2 done today", "1 of 3 done today"; empty while today's
// list has no value.
QString daySummaryLine(int filed, std::optional<int> total);
// The today card's headline for the lists it was given (none while they load, with the failure
// when they could not be read).
QString todayHeadline(const TodaysForms* forms, bool failed, int filedGroups);
FormStatus todayStatus(const TodaysForms* forms, int filedGroups);
// "No records filed yet today", "1 record today · 5 this week".
QString recordsLine(const EntryCounts& counts);

struct HomeSummaryLook {
    int filed = 0;
    std::optional<int> total{};   // none while today's list has no value
    QDate today{};
    QList<MissedForm> missed{};

    bool operator==(const HomeSummaryLook&) const = default;
};
// Each of the values is null while it has none.
HomeSummaryLook homeSummaryOf(const QList<FiledTodaySummary>* filed, const TodaysForms* forms,
                              const QList<MissedForm>* missed, const QDate& today);

struct HomeTodayLook {
    std::optional<TodaysForms> forms{};
    bool failed = false;
    QList<FiledTodaySummary> filed{};
    qint64 minute = 0;   // a draft's note reads the clock

    bool operator==(const HomeTodayLook&) const = default;
};
HomeTodayLook homeTodayOf(const AsyncValue<TodaysForms>& forms, const QList<FiledTodaySummary>* filed,
                          const QDateTime& now);

struct HomeComingUpLook {
    QList<ScheduleDay> days{};
    QStringList daily{};

    bool isEmpty() const { return days.isEmpty() && daily.isEmpty(); }
    bool operator==(const HomeComingUpLook&) const = default;
};
HomeComingUpLook homeComingUpOf(const QList<ScheduleDay>* days, const QStringList* daily);

}  // namespace brelvo
