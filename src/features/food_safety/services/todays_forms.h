#pragma once

// Today's due list: which forms must be filed now and which later today, worked out from the
// site's pending tasks, the latest filing of each form, today's dismissal and the open drafts;
// and the one write of the list, dismissing what is due for the rest of the day.

#include "base/di/future_provider.h"
#include "base/di/provider_container.h"
#include "features/food_safety/model/form_due_today.h"
#include "features/food_safety/model/scheduled_task.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

// Form id to the local time of its latest filing.
using LastFiledMap = QHash<QString, QDateTime>;
// Form id to the draft of it being filled in.
using InProgressMap = QHash<QString, DraftInProgress>;

// Each form at most once across both lists; a form several tasks target takes the hour and
// name of the last of them and stays overdue once any of them made it so.
TodaysForms deriveTodaysForms(const QList<ScheduledTask>& tasks, const LastFiledMap& lastFiled, const QDateTime& now,
                              const QSet<QString>& dismissed, const InProgressMap& inProgress);
// Overdue and unstarted first, then unstarted, then those with a draft; each by name, case ignored.
QList<FormDueToday> sortedDue(QList<FormDueToday> items);
// By hour, then by name, case ignored.
QList<FormDueLaterToday> sortedLater(QList<FormDueLaterToday> items);
// The earliest start of a pending task's current period, today's midnight at the latest and
// never more than 100 days before it.
QDateTime scheduleLookbackStart(const QList<ScheduledTask>& tasks, const QDateTime& now);
// When the list can next change by the clock alone: the next due hour of a task listed for
// later today, else the next local midnight.
QDateTime nextTodaysFormsChange(const QList<ScheduledTask>& tasks, const QDateTime& now);

// Per form, the latest time a complete record covers from `since` on, the cloud's and the
// device's (records still waiting to be sent count as filed).
QCoro::Task<LastFiledMap> lastFiledByFormSince(ProviderContainer& container, QString siteId, QDateTime since);
// Dismisses the forms for the rest of today: one merged day record and one audit event. Nothing
// happens without a site or items; a failed save is passed on and nothing else is done.
QCoro::Task<void> dismissDueToday(ProviderContainer& container, QList<FormDueToday> items);

// Recomputed as the clock passes the next due hour of a listed form and at local midnight.
extern const FutureProvider<TodaysForms> todaysFormsProvider;
extern const FutureProvider<LastFiledMap> formsLastFiledProvider;
// A failed read counts as no dismissal.
extern const FutureProvider<QSet<QString>> formsDismissedTodayProvider;

}  // namespace brelvo
