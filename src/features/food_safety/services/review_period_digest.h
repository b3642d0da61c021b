#pragma once

// A review period's records as plain text the assistant reads before it pencils in a review
// form: the period, how much was filed, how each form fared against its own reminder, the
// failed checks and what was noted about them, the review form's last records, and what the
// temperature probes show. Pure: reads only what it is given.

#include "features/food_safety/model/food_safety_form.h"
#include "features/food_safety/model/form_entry.h"
#include "features/food_safety/model/scheduled_task.h"
#include "features/food_safety/model/sensor_records.h"
#include "features/food_safety/services/voice_fill.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace brelvo {

// The days since the review form was last filed (within the last 90), else the form's
// cadence's usual stretch: 7 days for daily and weekly, 30 for monthly or no reminder, 90 for
// quarterly. `now` is local time; the period ends today.
ReviewPeriod resolveReviewPeriod(std::optional<ScheduledRecurrence> cadence, const QString& formName,
                                 const std::optional<QDateTime>& lastRecordedAt, const QDateTime& now);

// The most frequent recurrence of the pending tasks that remind the site of the form.
std::optional<ScheduledRecurrence> cadenceOf(const QList<ScheduledTask>& tasks, const QString& formId);

// `entries`: the site's records since the period began; `earlierRecords`: the review form's
// latest filed ones, newest first.
QString buildReviewDigest(const QList<FormEntry>& entries, const QList<FoodSafetyForm>& forms, const ReviewPeriod& period,
                          const QList<FormEntry>& earlierRecords, const FoodSafetyForm& form,
                          const QList<ScheduledTask>& tasks);

// Empty without sensors. `sensors` in the monitoring service's order (out of range first).
QString buildMonitoringDigest(const QList<FoodSafetyAlert>& alerts, const ReviewPeriod& period,
                              const QList<SensorWithReading>& sensors);

// One record's answers on one line, at most 500 characters and "…".
QString describeEntryValues(const FoodSafetyForm& form, const FormEntry& entry);

// 5 Mar 2025: the day without a leading zero, the English month's abbreviation and the year.
QString humanDate(const QDate& day);

}  // namespace brelvo
