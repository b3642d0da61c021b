#pragma once

// Read-only summaries of the site's recent records and drafts: the forms filed today, the
// drafts being filled now, how many records were filed today and this week, the last 30 days'
// records with failed checks, and which forms were filed on each of the last days.

#include "base/di/future_provider.h"
#include "features/food_safety/model/food_safety_form.h"
#include "features/food_safety/model/form_due_today.h"
#include "features/food_safety/model/form_entry.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace brelvo {

struct FiledRecord {
    QDateTime at{};   // submission time, local
    QString by{};     // who verified it, else who filed it
    QString entryId{};

    bool operator==(const FiledRecord&) const = default;
};

struct FiledTodaySummary {
    int count = 0;
    QString formId{};
    QString formName{};
    QList<FiledRecord> records{};   // newest first

    bool operator==(const FiledTodaySummary&) const = default;
};

struct EntryCounts {
    int today = 0;
    int week = 0;

    bool operator==(const EntryCounts&) const = default;
};

// A filed record with failed checks that a corrective action can link to.
struct LinkableFailedEntry {
    QDateTime at{};   // the time the record covers, local
    std::optional<QString> by{};
    QString entryId{};
    QStringList failed{};   // the labels of its failed checks
    QString formName{};

    bool operator==(const LinkableFailedEntry&) const = default;
};

// Day key to the ids of the forms filed for that day.
using FiledByDay = QHash<QString, QSet<QString>>;

// Drafts saved at most this long ago (or in the future) are being filled in.
inline constexpr qint64 draftInProgressSeconds = 43200;
inline constexpr qint64 recentCountsSeconds = 691200;      // 8 days
inline constexpr qint64 linkableFailedSeconds = 2592000;   // 30 days

// By the time of submission, so a record filed today for an earlier day is among today's.
QList<FiledTodaySummary> summariseFiledToday(const QList<FormEntry>& entries);
std::optional<DraftInProgress> draftInProgress(const FormEntry& entry, const QDateTime& now);
// Per form, the draft in progress saved last; of equal times the first met.
QHash<QString, DraftInProgress> deriveInProgress(const QList<FormEntry>& drafts, const QDateTime& now);
// By the time of submission; the week starts at local midnight of this week's Monday.
EntryCounts summariseEntries(const QList<FormEntry>& entries, const QDateTime& now);
// Each record under the local day it covers.
FiledByDay groupFiledByDay(const QList<FormEntry>& entries);
// Filed records with a failed check, newest first, each with the labels of its failed checks.
QList<LinkableFailedEntry> deriveLinkableEntries(const QList<FormEntry>& entries,
                                                 const QHash<QString, FoodSafetyForm>& formsById);

// Each is read again after every write of records (the form service's revision).
extern const FutureProvider<QList<FiledTodaySummary>> formsFiledTodayDetailProvider;
extern const FutureProvider<QHash<QString, DraftInProgress>> formsInProgressProvider;
extern const FutureProvider<EntryCounts> formEntriesSummaryProvider;
extern const FutureProvider<QList<LinkableFailedEntry>> recentFailedEntriesProvider;
extern const FutureProvider<FiledByDay> filedFormsByDayProvider;

}  // namespace brelvo
