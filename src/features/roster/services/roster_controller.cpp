/*
 * Runs the roster's writes and reports them through one shared state. An operation sets loading,
 * starts its work against the repository and hands the task to valued() when it yields a result,
 * or to run() when it only succeeds or fails. Those two wait, catch exceptions, make the loaded
 * weeks reload and then settle the state. Copying and filling a week start from a fresh read of
 * the table, not from what is on screen.
 */
#include "features/roster/services/roster_controller.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "base/di/settled.h"
#include "core/session/staff_list.h"
#include "features/food_safety/model/day_key.h"
#include "features/roster/data/roster_remote_repository.h"

#include <stdexcept>

namespace brelvo {

QString label(RosterLens lens)
{
    return lens == RosterLens::coverage ? QStringLiteral("Coverage") : QStringLiteral("People");
}

QDate RosterWeekStart::build(Ref& ref)
{
    // The clock's date picks the week: on Sunday 4 May 2025 the roster opens on Monday 28 April.
    return startOfRosterWeek(ref.read(clockProvider).now().date());
}

AsyncValue<std::monostate> RosterController::build(Ref&)
{
    return AsyncValue<std::monostate>::data({});
}

namespace {

std::exception_ptr rosterFailure(std::exception_ptr caught)
{
    // A null pointer would pass for success, since the callers test the failure itself to tell how
    // the work ended.
    return caught ? caught : std::make_exception_ptr(std::runtime_error("Roster write failed"));
}

// Every loaded week reads the table again, whoever is still watching.
void rosterReloadWeeks(ProviderContainer& container)
{
    rosterWeekProvider.invalidateAll(container);
}

}  // namespace

template <typename T>
QCoro::Task<std::optional<T>> RosterController::valued(QCoro::Task<T> work)
{
    // The controller may be gone after a wait: only the token and the container are used then.
    ProviderContainer& container = ref().container();
    const CancellationToken alive = ref().cancellationToken();
    std::optional<T> value;
    std::exception_ptr failure;
    try {
        value = co_await std::move(work);
    } catch (...) {
        failure = rosterFailure(std::current_exception());
    }
    // Failed work reloads the weeks too, since a failure does not prove that nothing was written.
    // Going through the container, this happens even when the controller is gone and its state is
    // left alone.
    rosterReloadWeeks(container);
    if (!alive.isCancelled())
        setState(failure ? AsyncValue<std::monostate>::error(failure) : AsyncValue<std::monostate>::data({}));
    co_return failure ? std::nullopt : value;
}

// Does for work without a result what valued() does for work with one; true means that no
// exception came out of the task.
QCoro::Task<bool> RosterController::run(QCoro::Task<void> work)
{
    ProviderContainer& container = ref().container();
    const CancellationToken alive = ref().cancellationToken();
    std::exception_ptr failure;
    try {
        co_await std::move(work);
    } catch (...) {
        failure = rosterFailure(std::current_exception());
    }
    rosterReloadWeeks(container);
    if (!alive.isCancelled())
        setState(failure ? AsyncValue<std::monostate>::error(failure) : AsyncValue<std::monostate>::data({}));
    co_return !failure;
}

namespace {

// A failure before the first wait is the task's, as one after it would be.
template <typename T, typename F>
QCoro::Task<T> rosterStarted(F start)
{
    // The callable is held by value in this coroutine, so what it captured, such as the
    // repository, lives until the inner task ends. The operation that made it may return before
    // that.
    co_return co_await start();
}

QCoro::Task<int> rosterCopyLastWeek(ProviderContainer& container, QDate weekStart)
{
    RosterRemoteRepository repository = container.read(rosterRemoteRepositoryProvider);
    const QList<Shift> lastWeek = co_await repository.fetchWeek(shiftRosterWeek(weekStart, -1));
    const QList<Shift> copies = RosterController::copiedIntoWeek(lastWeek, weekStart);
    // With nothing to copy the write is skipped and the count is 0, which is a success, unlike the
    // none that a failure gives.
    if (!copies.isEmpty())
        co_await repository.upsertShifts(copies);
    co_return static_cast<int>(copies.size());
}

}  // namespace

QCoro::Task<AutofillResult> autofillRosterWeek(ProviderContainer& container, QDate weekStart)
{
    RosterRemoteRepository repository = container.read(rosterRemoteRepositoryProvider);
    const QList<Shift> week = co_await repository.fetchWeek(weekStart);
    // Week and staff are read one after the other, and an exception from either leaves before
    // anything is written.
    const QList<Staff> staff = co_await settledValue(container, staffListFutureProvider);
    AutofillResult result = autofillWeek(week, staff, container.read(clockProvider).timeZone());
    if (!result.filled.isEmpty())
        co_await repository.upsertShifts(result.filled);
    co_return result;
}

QList<Shift> RosterController::copiedIntoWeek(const QList<Shift>& lastWeek, const QDate& weekStart)
{
    const QList<QDate> days = rosterWeekDays(weekStart);
    QList<Shift> copies;
    for (const Shift& shift : lastWeek) {
        const std::optional<QDate> day = rosterDay(shift.date);
        if (!day)
            continue;
        // Weekdays count from 1 and the list from 0: a shift of Wednesday 30 April 2025 copied
        // into the week of 5 May takes days[2], which is 7 May.
        Shift copy = shift.repeatedOn(dayKey(days[day->dayOfWeek() - 1]));
        // repeatedOn() carries status and source over, so without this reset a published shift
        // would be copied as published.
        copy.status = ShiftStatus::draft;
        copy.source = ShiftSource::manual;
        copies.append(copy);
    }
    return copies;
}

QCoro::Task<std::optional<int>> RosterController::publish(QDate weekStart, QSet<QString> shownDraftIds)
{
    // Loading has to be set before the work is created: a QCoro task starts running when called,
    // and work that ends without waiting settles the state at once, which a later loading would
    // overwrite.
    setState(AsyncValue<std::monostate>::loading());
    RosterRemoteRepository repository = ref().read(rosterRemoteRepositoryProvider);
    return valued(rosterStarted<int>([repository, weekStart, ids = std::move(shownDraftIds)]() mutable {
        return repository.publishWeek(weekStart, ids);
    }));
}

QCoro::Task<std::optional<AutofillResult>> RosterController::autofill(QDate weekStart)
{
    setState(AsyncValue<std::monostate>::loading());
    return valued(autofillRosterWeek(ref().container(), weekStart));
}

QCoro::Task<std::optional<int>> RosterController::copyLastWeek(QDate weekStart)
{
    setState(AsyncValue<std::monostate>::loading());
    return valued(rosterCopyLastWeek(ref().container(), weekStart));
}

QCoro::Task<bool> RosterController::save(Shift shift)
{
    setState(AsyncValue<std::monostate>::loading());
    RosterRemoteRepository repository = ref().read(rosterRemoteRepositoryProvider);
    return run(rosterStarted<void>([repository, shift]() mutable { return repository.upsertShift(shift); }));
}

QCoro::Task<bool> RosterController::saveAll(QList<Shift> shifts)
{
    setState(AsyncValue<std::monostate>::loading());
    RosterRemoteRepository repository = ref().read(rosterRemoteRepositoryProvider);
    return run(rosterStarted<void>([repository, shifts]() mutable { return repository.upsertShifts(shifts); }));
}

QCoro::Task<bool> RosterController::move(Shift shift, QString newDate)
{
    setState(AsyncValue<std::monostate>::loading());
    RosterRemoteRepository repository = ref().read(rosterRemoteRepositoryProvider);
    // The shift goes in with its date unchanged beside newDate, so the repository gets both days.
    return run(rosterStarted<void>(
        [repository, shift, newDate]() mutable { return repository.moveShift(shift, newDate); }));
}

QCoro::Task<bool> RosterController::remove(Shift shift)
{
    setState(AsyncValue<std::monostate>::loading());
    RosterRemoteRepository repository = ref().read(rosterRemoteRepositoryProvider);
    return run(rosterStarted<void>([repository, shift]() mutable { return repository.deleteShift(shift); }));
}

}  // namespace brelvo
