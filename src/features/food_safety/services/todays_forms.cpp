/*
 * Works out which forms are due now and which later today, from pending tasks, last filings,
 * dismissals and open drafts. The plain functions do the deciding and take the time as an
 * argument, while the providers gather the inputs, wait until they are there and pass them on.
 * todaysFormsProvider also sets a timer for the next moment the clock alone changes the result.
 * Dismissing writes the day record first, then the audit event, and then invalidates the
 * dismissals, which brings the list up to date through the provider chain.
 */
#include "features/food_safety/services/todays_forms.h"

#include "base/clock_provider.h"
#include "base/di/settled.h"
#include "core/audit/audit_service.h"
#include "core/session/current_session.h"
#include "features/food_safety/data/form_entry_local_repository.h"
#include "features/food_safety/data/form_remote_repository.h"
#include "features/food_safety/data/scheduled_task_repository.h"
#include "features/food_safety/model/day_key.h"
#include "features/food_safety/services/entry_summaries.h"
#include "features/food_safety/services/form_service.h"
#include "features/food_safety/services/forms_due_today_provider.h"
#include "utils/log_categories.h"

#include <QDebug>
#include <QJsonArray>

#include <algorithm>
#include <memory>

namespace brelvo {

namespace {

constexpr qint64 kLookbackSeconds = 8640000;   // 100 days

// Items by form id, remembering the order in which ids were first added.
template <typename T>
struct ItemsById {
    QStringList order;
    QHash<QString, T> items;

    // Null when the id is absent. The pointer leads into the hash, so use it before the next put
    // or remove.
    const T* find(const QString& id) const
    {
        const auto found = items.constFind(id);
        return found == items.constEnd() ? nullptr : &*found;
    }
    // Putting an id again replaces its item but keeps its first place in the order, so the stable
    // sorts later break ties by first appearance.
    void put(const QString& id, T item)
    {
        if (!items.contains(id))
            order.append(id);
        items.insert(id, std::move(item));
    }
    void remove(const QString& id)
    {
        if (items.remove(id))
            order.removeOne(id);
    }
    QList<T> values() const
    {
        QList<T> list;
        for (const QString& id : order)
            list.append(items.value(id));
        return list;
    }
};

// Compares whole hours: with a due hour of 14 the task is later today at 13:59 and due now from
// 14:00. An overdue task is not later today, whatever its hour.
bool laterToday(const ScheduledTask& task, ScheduledTaskTiming timing, const QDateTime& now)
{
    return timing == ScheduledTaskTiming::dueToday && now.time().hour() < task.dueHour();
}

}  // namespace

// Goes through each pair of task and target form, drops those filed or dismissed, and puts the
// rest into one of two maps keyed by form id. Several tasks may target the same form, so an entry
// already there is looked up first and partly carried over.
TodaysForms deriveTodaysForms(const QList<ScheduledTask>& tasks, const LastFiledMap& lastFiled, const QDateTime& now,
                              const QSet<QString>& dismissed, const InProgressMap& inProgress)
{
    ItemsById<FormDueToday> due;
    ItemsById<FormDueLaterToday> later;
    const QDateTime today = startOfDay(now);
    for (const ScheduledTask& task : tasks) {
        const ScheduledTaskTiming timing = task.timingOn(now);
        if (timing == ScheduledTaskTiming::upcoming)
            continue;
        const int hour = task.dueHour();
        const bool isLater = laterToday(task, timing, now);
        // A filing counts for the task's current period; a task without one is measured from
        // today's midnight.
        const QDateTime threshold = currentPeriodStart(task, now).value_or(today);
        for (const TaskForm& form : task.targetForms()) {
            const auto filed = lastFiled.constFind(form.id);
            // A filing at the very start of the period counts. With a period from Monday 00:00,
            // one at Monday 00:00 covers the form and one at Sunday 23:59 does not.
            if (filed != lastFiled.constEnd() && *filed >= threshold)
                continue;
            if (dismissed.contains(form.id))
                continue;
            const auto draft = inProgress.constFind(form.id);
            const std::optional<DraftInProgress> started =
                draft == inProgress.constEnd() ? std::nullopt : std::optional(*draft);
            if (isLater) {
                const FormDueLaterToday* existing = later.find(form.id);
                // A task that carries no name for the form must not wipe out the name an earlier
                // task gave.
                const QString name = !form.name.isEmpty() ? form.name : existing ? existing->formName : QString();
                later.put(form.id, FormDueLaterToday{.atHour = hour, .formId = form.id, .formName = name, .inProgress = started});
            } else {
                const FormDueToday* existing = due.find(form.id);
                const QString name = !form.name.isEmpty() ? form.name : existing ? existing->formName : QString();
                // Overdue sticks: if the first task made the form overdue and the second is merely
                // due today, the new entry is still overdue.
                const bool overdue = timing == ScheduledTaskTiming::overdue || (existing && existing->overdue);
                due.put(form.id, FormDueToday{.atHour = std::nullopt, .formId = form.id, .formName = name,
                                              .inProgress = started, .overdue = overdue});
            }
        }
    }
    // Done after the loop because a form can be due now through one task and later through
    // another, in either order. Due now wins, so the form is not listed twice.
    for (const QString& id : due.order)
        later.remove(id);
    return TodaysForms{.dueNow = sortedDue(due.values()), .laterToday = sortedLater(later.values())};
}

QList<FormDueToday> sortedDue(QList<FormDueToday> items)
{
    // A draft is checked before overdue, so an overdue form that has been started ranks 2 and goes
    // below the unstarted ones that are not overdue.
    const auto rank = [](const FormDueToday& item) { return item.inProgress ? 2 : item.overdue ? 0 : 1; };
    std::stable_sort(items.begin(), items.end(), [&](const FormDueToday& a, const FormDueToday& b) {
        if (rank(a) != rank(b))
            return rank(a) < rank(b);
        return a.formName.toLower() < b.formName.toLower();
    });
    return items;
}

QList<FormDueLaterToday> sortedLater(QList<FormDueLaterToday> items)
{
    std::stable_sort(items.begin(), items.end(), [](const FormDueLaterToday& a, const FormDueLaterToday& b) {
        if (a.atHour != b.atHour)
            return a.atHour < b.atHour;
        return a.formName.toLower() < b.formName.toLower();
    });
    return items;
}

// Tells how far back filings must be read to judge each pending task. Tasks without a current
// period don't move the start.
QDateTime scheduleLookbackStart(const QList<ScheduledTask>& tasks, const QDateTime& now)
{
    const QDateTime today = startOfDay(now);
    QDateTime start = today;
    for (const ScheduledTask& task : tasks) {
        if (task.status != ScheduledTaskStatus::pending)
            continue;
        if (const std::optional<QDateTime> period = currentPeriodStart(task, now); period && *period < start)
            start = *period;
    }
    // Bounds the read: a period that began 150 days ago is looked up for the last 100 days only.
    const QDateTime floor = today.addSecs(-kLookbackSeconds);
    return start < floor ? floor : start;
}

// Starts from the next midnight and moves forward to the earliest due hour still ahead. At 10:20
// with tasks due today at 9, 14 and 17 the result is 14:00; once 17:00 has come it is midnight.
QDateTime nextTodaysFormsChange(const QList<ScheduledTask>& tasks, const QDateTime& now)
{
    QDateTime next = localMidnight(now.date().addDays(1), now.timeZone());
    for (const ScheduledTask& task : tasks) {
        if (!laterToday(task, task.timingOn(now), now))
            continue;
        const QDateTime at(now.date(), QTime(task.dueHour(), 0), now.timeZone());
        if (at > now && at < next)
            next = at;
    }
    return next;
}

// Starts from the cloud's times and lets the device's complete entries raise them, never lower
// them: with 09:00 from the cloud, a local entry covering 11:30 gives 11:30 and one covering 08:00
// changes nothing. The site id is taken by value, so it lives as long as the coroutine.
QCoro::Task<LastFiledMap> lastFiledByFormSince(ProviderContainer& container, QString siteId, QDateTime since)
{
    const QTimeZone zone = container.read(clockProvider).timeZone();
    LastFiledMap latest = co_await container.read(formRemoteRepositoryProvider).lastFiledByFormSince(siteId, since);
    for (const FormEntry& entry : container.read(formEntryLocalRepositoryProvider).getEntriesForSite(siteId, since)) {
        if (!entry.isComplete)
            continue;
        // Brought into the clock's zone because the map holds local times; the comparison is by
        // instant and does not depend on it.
        const QDateTime covered = entry.coveredAt().toTimeZone(zone);
        const auto known = latest.constFind(entry.formId);
        if (known == latest.constEnd() || *known < covered)
            latest.insert(entry.formId, covered);
    }
    co_return latest;
}

QCoro::Task<void> dismissDueToday(ProviderContainer& container, QList<FormDueToday> items)
{
    const std::optional<QString> siteId = container.read(currentSiteIdProvider);
    if (!siteId || items.isEmpty())
        co_return;
    // One moment serves both the day key and dismissedAt, so the two agree even around midnight.
    const QDateTime now = container.read(clockProvider).now();
    QStringList ids;
    QStringList names;
    QJsonArray itemIds;
    int overdue = 0;
    // The ids for the record are unique, while names and itemIds keep one entry per item and so
    // match by position. Items A, A and B give two ids in the record, but three names and a count
    // of 3 in the audit event.
    for (const FormDueToday& item : items) {
        if (!ids.contains(item.formId))
            ids.append(item.formId);
        names.append(item.formName.isEmpty() ? item.formId : item.formName);
        itemIds.append(item.formId);
        if (item.overdue)
            ++overdue;
    }
    const FormService& forms = container.read(formServiceProvider);
    const DueDismissal dismissal{.siteId = *siteId,
                                 .date = dayKey(now),
                                 .formIds = ids,
                                 .formNames = names,
                                 .dismissedBy = forms.currentActorId(),
                                 .dismissedByName = forms.currentActorName(),
                                 .dismissedAt = now};
    // Awaited before the audit event, so a save that throws leaves no event of a dismissal that
    // was not stored.
    const DueDismissal saved = co_await container.read(scheduledTaskRepositoryProvider).saveDismissal(dismissal);
    QJsonObject details;
    details.insert("date", saved.date);
    details.insert("count", static_cast<int>(items.size()));
    details.insert("forms", QJsonArray::fromStringList(names));
    details.insert("formIds", itemIds);
    details.insert("overdue", overdue);
    co_await container.read(auditServiceProvider)
        .logEvent(AuditAction::foodSafetyDueDismissed, details, QStringLiteral("FOOD_SAFETY_DUE"), saved.date);
    // Makes the dismissals be read again; todaysFormsProvider watches them and drops the forms.
    container.invalidate(formsDismissedTodayProvider);
}

const FutureProvider<QSet<QString>> formsDismissedTodayProvider{
    AutoDispose, [](Ref& ref) -> QCoro::Task<QSet<QString>> {
        const std::optional<QString> siteId = ref.watch(currentSiteIdProvider);
        if (!siteId)
            co_return QSet<QString>{};
        try {
            const std::optional<DueDismissal> dismissal =
                co_await ref.read(scheduledTaskRepositoryProvider).getDismissal(*siteId, ref.read(clockProvider).now());
            if (!dismissal)
                co_return QSet<QString>{};
            // Reached only with a stored dismissal. A failure below ends in an empty set instead,
            // so forms stay listed rather than the whole list failing.
            co_return QSet<QString>(dismissal->formIds.begin(), dismissal->formIds.end());
        } catch (const std::exception& error) {
            qCDebug(lcFoodSafety).noquote() << QStringLiteral("\u26A0\uFE0F  could not read today's dismissals: ")
                                                   + QString::fromUtf8(error.what());
            co_return QSet<QString>{};
        }
    }};

const FutureProvider<LastFiledMap> formsLastFiledProvider{
    AutoDispose, [](Ref& ref) -> QCoro::Task<LastFiledMap> {
        const std::optional<QString> siteId = ref.watch(currentSiteIdProvider);
        if (!siteId)
            co_return LastFiledMap{};
        // Both are watched before either is tested, so a change in one of them runs this again.
        const QList<FiledTodaySummary>* filedToday = settled(ref.watch(formsFiledTodayDetailProvider));
        const QList<ScheduledTask>* tasks = settled(ref.watch(pendingScheduledTasksProvider));
        // Waits instead of returning at once, since an empty map would read as if nothing had been
        // filed.
        if (!filedToday || !tasks) {
            co_await untilReplaced(ref);
            co_return LastFiledMap{};
        }
        const QDateTime now = ref.read(clockProvider).now();
        LastFiledMap today;
        // Summaries without records are skipped, as they have no time to offer.
        for (const FiledTodaySummary& summary : *filedToday)
            if (!summary.records.isEmpty())
                today.insert(summary.formId, summary.records.first().at);
        const QDateTime lookback = scheduleLookbackStart(*tasks, now);
        // When no pending task's period began before today, today's filings are enough and the
        // wider read is spared.
        if (lookback >= startOfDay(now))
            co_return today;
        LastFiledMap merged = co_await lastFiledByFormSince(ref.container(), *siteId, lookback);
        // Today's times go in last and replace those of the wider read for the same form.
        for (auto it = today.constBegin(); it != today.constEnd(); ++it)
            merged.insert(it.key(), it.value());
        co_return merged;
    }};

const FutureProvider<TodaysForms> todaysFormsProvider{
    AutoDispose, [](Ref& ref) -> QCoro::Task<TodaysForms> {
        if (!ref.watch(currentSiteIdProvider))
            co_return TodaysForms{};
        const QList<ScheduledTask>* tasks = settled(ref.watch(pendingScheduledTasksProvider));
        // Each input is watched only once the one before it is there, so a null inProgress stands
        // for a gap anywhere in the chain and the single test below covers all four.
        const LastFiledMap* lastFiled = tasks ? settled(ref.watch(formsLastFiledProvider)) : nullptr;
        const QSet<QString>* dismissed = lastFiled ? settled(ref.watch(formsDismissedTodayProvider)) : nullptr;
        const InProgressMap* inProgress = dismissed ? settled(ref.watch(formsInProgressProvider)) : nullptr;
        if (!inProgress) {
            co_await untilReplaced(ref);
            co_return TodaysForms{};
        }
        Clock& clock = ref.read(clockProvider);
        const QDateTime now = clock.now();
        // One timer: the list changes by the clock at the next listed due hour and at midnight,
        // when the day's dismissals and filings are read again.
        const QDateTime next = nextTodaysFormsChange(*tasks, now);
        // Only midnight lies on another date. At a due hour the stored inputs still hold and
        // recomputing the list is enough.
        const bool newDay = next.date() != now.date();
        ProviderContainer& container = ref.container();
        Ref* self = &ref;
        // The callback keeps a bare pointer to ref, so the timer must not outlive it; the
        // onDispose below cancels it through the shared handle. The wait is turned from
        // milliseconds into microseconds: 30 seconds are 30,000 ms and become 30,000,000.
        auto timer = std::make_shared<TimerHandle>(clock.singleShot(
            Clock::Duration((next.toMSecsSinceEpoch() - now.toMSecsSinceEpoch()) * 1000), [self, &container, newDay] {
                if (newDay) {
                    container.invalidate(formsDismissedTodayProvider);
                    container.invalidate(formsFiledTodayDetailProvider);
                }
                self->invalidateSelf();
            }));
        ref.onDispose([timer] { timer->cancel(); });
        // Uses the same now as the timer, so no due hour can slip between the two.
        co_return deriveTodaysForms(*tasks, *lastFiled, now, *dismissed, *inProgress);
    }};

// Just the due-now half of todaysFormsProvider, waiting as long as that has no result.
const FutureProvider<QList<FormDueToday>> formsDueTodayProvider{
    AutoDispose, [](Ref& ref) -> QCoro::Task<QList<FormDueToday>> {
        const TodaysForms* forms = settled(ref.watch(todaysFormsProvider));
        if (!forms) {
            co_await untilReplaced(ref);
            co_return QList<FormDueToday>{};
        }
        co_return forms->dueNow;
    }};

}  // namespace brelvo
