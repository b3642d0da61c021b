#include "features/food_safety/services/entry_summaries.h"

#include "features/food_safety/model/day_key.h"

#include <algorithm>

namespace brelvo {

QList<FiledTodaySummary> summariseFiledToday(const QList<FormEntry>& entries)
{
    QStringList order;
    QHash<QString, FiledTodaySummary> groups;
    for (const FormEntry& entry : entries) {
        if (!entry.isComplete)
            continue;
        auto group = groups.find(entry.formId);
        if (group == groups.end()) {
            order.append(entry.formId);
            group = groups.insert(entry.formId, FiledTodaySummary{.formId = entry.formId, .formName = entry.formName});
        }
        group->records.append(FiledRecord{.at = entry.submittedAt,
                                          .by = entry.verifiedBy.isEmpty() ? entry.submittedByName : entry.verifiedBy,
                                          .entryId = entry.id});
    }
    QList<FiledTodaySummary> summaries;
    for (const QString& id : order) {
        FiledTodaySummary summary = groups.value(id);
        std::stable_sort(summary.records.begin(), summary.records.end(),
                         [](const FiledRecord& a, const FiledRecord& b) { return a.at > b.at; });
        summary.count = static_cast<int>(summary.records.size());
        summaries.append(summary);
    }
    std::stable_sort(summaries.begin(), summaries.end(), [](const FiledTodaySummary& a, const FiledTodaySummary& b) {
        const QDateTime& newestA = a.records.first().at;
        const QDateTime& newestB = b.records.first().at;
        if (newestA != newestB)
            return newestA > newestB;
        return a.formName.toLower() < b.formName.toLower();
    });
    return summaries;
}

std::optional<DraftInProgress> draftInProgress(const FormEntry& entry, const QDateTime& now)
{
    if (entry.isComplete)
        return std::nullopt;
    const QDateTime at = entry.draftUpdatedAt.value_or(entry.submittedAt);
    if (at.msecsTo(now) > draftInProgressSeconds * 1000)
        return std::nullopt;
    return DraftInProgress{.at = at, .by = entry.submittedByName};
}

QHash<QString, DraftInProgress> deriveInProgress(const QList<FormEntry>& drafts, const QDateTime& now)
{
    QHash<QString, DraftInProgress> latest;
    for (const FormEntry& draft : drafts) {
        const std::optional<DraftInProgress> started = draftInProgress(draft, now);
        if (!started)
            continue;
        const auto known = latest.constFind(draft.formId);
        if (known == latest.constEnd() || known->at < started->at)
            latest.insert(draft.formId, *started);
    }
    return latest;
}

EntryCounts summariseEntries(const QList<FormEntry>& entries, const QDateTime& now)
{
    const QDateTime today = startOfDay(now);
    // Monday by calendar days, so a clock change inside the week leaves its start on midnight.
    const QDateTime week = localMidnight(now.date().addDays(1 - now.date().dayOfWeek()), now.timeZone());
    EntryCounts counts;
    for (const FormEntry& entry : entries) {
        if (!entry.isComplete)
            continue;
        if (entry.submittedAt >= week)
            ++counts.week;
        if (entry.submittedAt >= today)
            ++counts.today;
    }
    return counts;
}

FiledByDay groupFiledByDay(const QList<FormEntry>& entries)
{
    FiledByDay days;
    for (const FormEntry& entry : entries)
        if (entry.isComplete)
            days[dayKey(entry.coveredAt())].insert(entry.formId);
    return days;
}

}  // namespace brelvo
