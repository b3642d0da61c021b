#pragma once

// What the scheduling page shows of the site's pending schedules: which body, the failure told in
// one sentence, the week ahead, the site's defaults in one line, and each schedule with its state
// today, recurring ones apart from one-offs.

#include "base/di/async_value.h"
#include "features/food_safety/model/form_status.h"
#include "features/food_safety/model/scheduled_task.h"
#include "features/food_safety/services/entry_summaries.h"
#include "features/food_safety/services/schedule_views.h"
#include "features/food_safety/services/todays_forms.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace brelvo {

// Recurring tasks by rhythm (daily to quarterly), then title in lower case; one-offs by "dueAt".
struct ScheduleSections {
    QList<ScheduledTask> recurring;
    QList<ScheduledTask> oneOff;
};
ScheduleSections scheduleSections(const QList<ScheduledTask>& pending);

// The state pill of a task today: done, dismissed, or its timing.
struct SchedulePill {
    QString text;
    FormStatus status = FormStatus::notStarted;

    bool operator==(const SchedulePill&) const = default;
};
SchedulePill schedulePill(const ScheduledTask& task, const QHash<QString, QDateTime>& lastFiled,
                          const QSet<QString>& dismissedToday, const QDateTime& now);
// "Done today", else "Done Mon 3".
QString scheduleDoneLabel(const QDateTime& doneAt, const QDateTime& now);
// "Site defaults · Pacific/Auckland · default 06:00 · no default recipients".
QString siteDefaultsLine(const std::optional<ScheduleConfig>& config);

enum class SchedulingBody { loading, error, list };
// "loading", "error" or "list".
QString schedulingBodyName(SchedulingBody body);

struct ScheduledTaskLook {
    ScheduledTask task;
    SchedulePill pill;
};

struct SchedulingView {
    SchedulingBody body = SchedulingBody::loading;
    QString error{};   // error
    // list, once the week is read:
    std::optional<QList<ScheduleDay>> week{};
    FiledByDay filed{};
    QDateTime now{};
    QString defaultsLine{};
    bool guide = false;   // a list without schedules
    QList<ScheduledTaskLook> recurring{};
    QList<ScheduledTaskLook> oneOff{};
};

// A read again keeps the list, or the failure, until it ends.
SchedulingView schedulingViewOf(const AsyncValue<QList<ScheduledTask>>& pending,
                                const AsyncValue<QList<ScheduleDay>>& week, const FiledByDay& filed,
                                const std::optional<ScheduleConfig>& config, const LastFiledMap& lastFiled,
                                const QSet<QString>& dismissedToday, const QDateTime& now);

}  // namespace brelvo
