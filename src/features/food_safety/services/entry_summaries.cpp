/*
 * Boils lists of records and drafts down to small summaries, and wraps each summary in a provider.
 * The summary functions depend only on their arguments, with the time passed in where it matters.
 * The providers fetch the lists: four go through `recordsSince`, which ties them to the current
 * site and the records revision, while the in-progress one works from the open drafts. Without a
 * current site, those four give an empty result.
 */
#include "features/food_safety/services/entry_summaries.h"

#include "base/clock_provider.h"
#include "base/di/settled.h"
#include "core/session/current_session.h"
#include "features/food_safety/model/day_key.h"
#include "features/food_safety/services/form_service.h"
#include "features/food_safety/services/record_form.h"

#include <algorithm>
#include <functional>

namespace brelvo {

QList<FiledTodaySummary> summariseFiledToday(const QList<FormEntry>& entries)
{
    // The hash has no order of its own, so this list remembers the order in which forms were first
    // met. The stable sort below then leaves full ties in that order.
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
    // A group is created together with its first record, so `first()` always has something to
    // return. It is the newest one because the records were sorted above. Forms with equal times
    // go by name, ignoring case.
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
    // A draft without a draft save time is dated by `submittedAt` instead.
    const QDateTime at = entry.draftUpdatedAt.value_or(entry.submittedAt);
    // The limit is 12 hours and inclusive: a draft saved at 08:00 still counts at exactly 20:00
    // and drops out a millisecond later. A time ahead of `now` gives a negative difference and
    // counts too.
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
        // There is no upper bound, and today lies inside the week, so a record filed today raises
        // both counts.
        if (entry.submittedAt >= week)
            ++counts.week;
        if (entry.submittedAt >= today)
            ++counts.today;
    }
    return counts;
}

// Uses the covered time, not the submission time: a record filed on Tuesday for Monday lands under
// Monday. The set holds a form once per day however often it was filed.
FiledByDay groupFiledByDay(const QList<FormEntry>& entries)
{
    FiledByDay days;
    for (const FormEntry& entry : entries)
        if (entry.isComplete)
            days[dayKey(entry.coveredAt())].insert(entry.formId);
    return days;
}

QList<LinkableFailedEntry> deriveLinkableEntries(const QList<FormEntry>& entries, const QHash<QString, FoodSafetyForm>& formsById)
{
    QList<LinkableFailedEntry> linkable;
    for (const FormEntry& entry : entries) {
        if (!entry.isComplete)
            continue;
        // The computed statuses alone decide whether a record is listed. The labels are gathered
        // separately afterwards, and the form is looked up through `formsById` for that.
        if (std::none_of(entry.computedStatuses.begin(), entry.computedStatuses.end(),
                         [](ComputedStatusValue value) { return value == ComputedStatusValue::fail; }))
            continue;
        LinkableFailedEntry item{.at = entry.coveredAt(),
                                 .by = entry.submittedByName.isEmpty() ? std::nullopt : std::optional(entry.submittedByName),
                                 .entryId = entry.id,
                                 .failed = {},
                                 .formName = entry.formName};
        for (const FailedDeclaration& failed :
             ReportBuilder::failedDeclarations(entry, ReportBuilder::formForEntry(entry, formsById)))
            item.failed.append(failed.label);
        linkable.append(item);
    }
    std::stable_sort(linkable.begin(), linkable.end(),
                     [](const LinkableFailedEntry& a, const LinkableFailedEntry& b) { return a.at > b.at; });
    return linkable;
}

namespace {

// The current site's records from `start` on, read again after every write of records.
QCoro::Task<std::optional<QList<FormEntry>>> recordsSince(Ref& ref, const std::function<QDateTime(const QDateTime&)>& start)
{
    const std::optional<QString> siteId = ref.watch(currentSiteIdProvider);
    ref.watch(entriesRevisionProvider);
    if (!siteId)
        co_return std::nullopt;
    co_return co_await ref.read(formServiceProvider).entriesSince(*siteId, start(ref.read(clockProvider).now()));
}

// Eight days reach past Monday's midnight even late on a Sunday, when it is almost seven days
// back, so the week count has its whole span.
QDateTime lastEightDays(const QDateTime& now)
{
    return now.addSecs(-recentCountsSeconds);
}

}  // namespace

const FutureProvider<QList<FiledTodaySummary>> formsFiledTodayDetailProvider{
    AutoDispose, [](Ref& ref) -> QCoro::Task<QList<FiledTodaySummary>> {
        const std::optional<QList<FormEntry>> entries = co_await recordsSince(ref, &startOfDay);
        co_return entries ? summariseFiledToday(*entries) : QList<FiledTodaySummary>{};
    }};

const FutureProvider<QHash<QString, DraftInProgress>> formsInProgressProvider{
    AutoDispose, [](Ref& ref) -> QCoro::Task<QHash<QString, DraftInProgress>> {
        const QList<FormEntry>* drafts = settled(ref.watch(openDraftsProvider));
        // With no settled list the body waits here instead of reporting at once that nothing is in
        // progress. The drafts are already being watched by then.
        if (!drafts) {
            co_await untilReplaced(ref);
            co_return QHash<QString, DraftInProgress>{};
        }
        // Age is judged when this body runs, so a draft passing the 12-hour limit stays in the
        // result until the next run.
        co_return deriveInProgress(*drafts, ref.read(clockProvider).now());
    }};

const FutureProvider<EntryCounts> formEntriesSummaryProvider{AutoDispose, [](Ref& ref) -> QCoro::Task<EntryCounts> {
    const std::optional<QList<FormEntry>> entries = co_await recordsSince(ref, &lastEightDays);
    co_return entries ? summariseEntries(*entries, ref.read(clockProvider).now()) : EntryCounts{};
}};

const FutureProvider<QList<LinkableFailedEntry>> recentFailedEntriesProvider{
    AutoDispose, [](Ref& ref) -> QCoro::Task<QList<LinkableFailedEntry>> {
        if (!ref.watch(currentSiteIdProvider))
            co_return QList<LinkableFailedEntry>{};
        const QList<FoodSafetyForm>* forms = settled(ref.watch(formsProvider));
        if (!forms) {
            co_await untilReplaced(ref);
            co_return QList<LinkableFailedEntry>{};
        }
        // The forms are copied into the map before the `co_await` below, so nothing after the
        // suspension relies on the `forms` pointer.
        QHash<QString, FoodSafetyForm> byId;
        for (const FoodSafetyForm& form : *forms)
            byId.insert(form.id, form);
        const std::optional<QList<FormEntry>> entries =
            co_await recordsSince(ref, [](const QDateTime& now) { return now.addSecs(-linkableFailedSeconds); });
        co_return entries ? deriveLinkableEntries(*entries, byId) : QList<LinkableFailedEntry>{};
    }};

// The window is counted back from the current moment, not from midnight: at 15:00 it opens at
// 15:00 eight days earlier.
const FutureProvider<FiledByDay> filedFormsByDayProvider{AutoDispose, [](Ref& ref) -> QCoro::Task<FiledByDay> {
    const std::optional<QList<FormEntry>> entries = co_await recordsSince(ref, &lastEightDays);
    co_return entries ? groupFiledByDay(*entries) : FiledByDay{};
}};

}  // namespace brelvo
