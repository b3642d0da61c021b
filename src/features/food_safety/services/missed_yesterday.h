#pragma once

// The recurring checks that were due yesterday and never filed nor dismissed.

#include "base/di/future_provider.h"
#include "features/food_safety/model/form_entry.h"
#include "features/food_safety/model/scheduled_task.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

namespace brelvo {

struct MissedForm {
    QString formId;
    QString formName;

    bool operator==(const MissedForm&) const = default;
};

// Only checks that occur both yesterday and today count (the daily ones): any other's period
// is still running, and its form stays due in today's list. Each form once, by name.
QList<MissedForm> deriveMissedYesterday(const QList<ScheduledTask>& tasks, const QList<FormEntry>& yesterdaysEntries,
                                        const QSet<QString>& dismissed, const QDateTime& now);

extern const FutureProvider<QList<MissedForm>> missedYesterdayProvider;

}  // namespace brelvo
