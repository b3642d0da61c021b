/*
 * Adds up and prints worked time, loads the timesheet data, holds the entry form's draft and
 * writes corrections. The three public corrections each build a TimeEntryEdit, whose empty side
 * tells an add from a delete, and hand it to the permission guard. The guarded action does the
 * conditional write, drops the cached lists and then logs the audit event. Saving and adding check
 * the times first, so an impossible entry throws before the guard is asked.
 */
#include "features/settings/services/payroll.h"

#include "base/di/provider_container.h"
#include "base/di/settled.h"
#include "core/audit/audit_service.h"
#include "core/permissions/permission_providers.h"
#include "core/session/staff_list.h"
#include "features/settings/data/staff_list_providers.h"
#include "utils/date_extensions.h"
#include "utils/dynamo_client.h"

namespace brelvo {

std::chrono::seconds getTotalDuration(const QList<StaffTime>& times)
{
    // With both ends cut to the minute, 09:00:50 to 17:00:10 counts as 8 h, where the raw times
    // would give 7 h 59 min 20 s.
    qint64 seconds = 0;
    for (const StaffTime& time : times) {
        if (const std::optional<QDateTime> out = time.timeOutRnd())
            seconds += time.timeInRnd().secsTo(*out);
    }
    return std::chrono::seconds(seconds);
}

double durationAsTimeDec(std::chrono::seconds duration)
{
    // The integer division drops spare seconds before the floating one: 26,459 s is 440 whole
    // minutes, which gives 7.333 and not about 7.35.
    return static_cast<double>(duration.count() / 60) / 60.0;
}

QString durationAsTimeString(std::chrono::seconds duration)
{
    const qint64 minutes = duration.count() / 60;
    const qint64 hours = minutes / 60;
    const qint64 rest = std::abs(minutes % 60);
    QString text = QString::number(hours).rightJustified(2, QLatin1Char('0'));
    // Division truncates toward zero, so -5 min has 0 hours and would lose its sign; it prints as
    // -00:05, while -65 min already carries the sign in its hours, as -1:05.
    if (hours == 0 && minutes < 0)
        text = QStringLiteral("-00");
    return text + QLatin1Char(':') + QString::number(rest).rightJustified(2, QLatin1Char('0'));
}

StaffTimePeriod payrollRange(const QDateTime& endDate, int days)
{
    // Both end days count, hence the minus one: 7 days ending on the 14th start on the 8th.
    return StaffTimePeriod{addCalendarDays(endDate, -(days - 1)), endDate};
}

QCoro::Task<PayrollScreenData> payrollScreenData(Ref& ref, const StaffTimePeriod& period)
{
    // Both are asked for at once: watching starts each.
    const AsyncValue<QList<Staff>> staff = ref.watch(staffListFutureProvider);
    const AsyncValue<QList<QList<StaffTime>>> entries = ref.watch(staffAllTimeListFutureProvider(period));
    const QList<Staff>* members = settled(staff);
    const QList<QList<StaffTime>>* lists = settled(entries);
    // Until both lists are there this run waits to be replaced, so the screen is not handed half
    // of its data.
    if (!members || !lists) {
        co_await untilReplaced(ref);
        co_return PayrollScreenData{};
    }
    co_return PayrollScreenData{*members, *lists};
}

// ---- the entry form ----

TimeEntryDraft TimeEntryDraft::of(const StaffTime& time)
{
    TimeEntryDraft draft;
    draft.m_timeIn = time.timeIn;
    draft.m_timeOut = time.timeOut;
    // The picker times drop the seconds, while m_timeIn keeps them until a picker changes it. An
    // untouched check-in therefore still equals the stored one, which saveChangedStaffTime
    // compares.
    draft.m_timeInTime = QTime(time.timeIn.time().hour(), time.timeIn.time().minute());
    if (time.timeOut)
        draft.m_timeOutTime = QTime(time.timeOut->time().hour(), time.timeOut->time().minute());
    return draft;
}

TimeEntryDraft TimeEntryDraft::startingAt(const QDateTime& now)
{
    TimeEntryDraft draft;
    draft.m_timeIn = now;
    draft.m_timeInTime = QTime(now.time().hour(), now.time().minute());
    return draft;
}

QDateTime TimeEntryDraft::combine(QDate day, QTime time, const std::optional<QDateTime>& current) const
{
    // In the hour the clocks go back, the pass the value already had, else the first.
    const bool sameHour = current && current->date() == day && current->time().hour() == time.hour();
    // Both ends use the check-in's zone, and a picked time has no seconds. Where 02:00 to 03:00
    // happens twice, a value at 02:30 with the later pass's offset that is moved to 02:45 keeps
    // that offset and stays in the later pass.
    return atWallClock(day, QTime(time.hour(), time.minute()), m_timeIn.timeZone(),
                       sameHour ? std::optional(current->offsetFromUtc()) : std::nullopt);
}

QDate TimeEntryDraft::pickerDay(bool timeOut) const
{
    // Without a check-out the check-in's day is offered, so the picker opens on the day the shift
    // began.
    return timeOut && m_timeOut ? m_timeOut->date() : m_timeIn.date();
}

QTime TimeEntryDraft::pickerTime(bool timeOut) const
{
    return timeOut && m_timeOutTime ? *m_timeOutTime : m_timeInTime;
}

void TimeEntryDraft::pickDay(bool timeOut, QDate day)
{
    if (!timeOut)
        m_timeIn = combine(day, m_timeInTime, m_timeIn);
    else if (!m_timeOut)
        m_timeOut = combine(day, QTime(0, 0), std::nullopt);
    else
        m_timeOut = combine(day, m_timeOutTime.value_or(QTime(0, 0)), m_timeOut);
}

void TimeEntryDraft::pickTime(bool timeOut, QTime time)
{
    if (!timeOut) {
        m_timeInTime = time;
        m_timeIn = combine(m_timeIn.date(), time, m_timeIn);
        return;
    }
    m_timeOutTime = time;
    // A first check-out time lands on the check-in's day. For a shift from 22:00 to 06:00 that
    // lies before the check-in, and staffTimeProblem refuses it until the next day is picked.
    m_timeOut = combine(m_timeOut ? m_timeOut->date() : m_timeIn.date(), time, m_timeOut);
}

StaffTime TimeEntryDraft::entry(const QString& staffId, const QString& note) const
{
    const QString trimmed = note.trimmed();
    return StaffTime{staffId, m_timeIn, m_timeOut, trimmed.isEmpty() ? std::nullopt : std::optional(trimmed)};
}

// ---- writing ----

TimeEntryChanged::TimeEntryChanged() : TimeEntryRefused(QStringLiteral("This entry changed on another device.")) {}

std::optional<QString> staffTimeProblem(const StaffTime& time)
{
    // An open record passes, and so does a check-out at the very moment of the check-in; only an
    // earlier one is a problem.
    if (time.timeOut && *time.timeOut < time.timeIn)
        return QStringLiteral("Time out must be after time in.");
    return std::nullopt;
}

void discardStaffTimeLists(ProviderContainer& container)
{
    staffAllTimeListFutureProvider.invalidateAll(container);
    staffTimeListFutureProvider.invalidateAll(container);
}

namespace {

void refuseStaffTimeProblem(const StaffTime& time)
{
    if (const std::optional<QString> problem = staffTimeProblem(time))
        throw TimeEntryRefused(*problem);
}

// One correction: an add has nothing before, a delete nothing after.
struct TimeEntryEdit {
    Staff member;
    // At least one of the two must be set: the audit falls back to before when after is empty and
    // dereferences it unchecked.
    std::optional<StaffTime> before;
    std::optional<StaffTime> after;
};

QJsonValue auditMapOf(const std::optional<StaffTime>& time)
{
    // A missing side becomes JSON null, so the logged details hold both keys for adds and deletes
    // too.
    return time ? QJsonValue(time->toMap()) : QJsonValue();
}

QCoro::Task<void> auditTimeEntryEdit(ProviderContainer& container, const TimeEntryEdit& edit,
                                     const std::optional<StaffEntry>& approver)
{
    QJsonObject details{{"change", !edit.before  ? QStringLiteral("added")
                                   : !edit.after ? QStringLiteral("deleted")
                                                 : QStringLiteral("changed")},
                        {"staffId", edit.member.id},
                        {"staffName", edit.member.displayName()},
                        {"before", auditMapOf(edit.before)},
                        {"after", auditMapOf(edit.after)}};
    if (approver)
        details.insert(QStringLiteral("approvedBy"), approver->displayName());
    // The event is filed under the record as it now stands; a delete has only the old one to name.
    const StaffTime& record = edit.after ? *edit.after : *edit.before;
    co_await container.read(auditServiceProvider)
        .logEvent(AuditAction::timeEntryEdited, std::move(details), QStringLiteral("STAFF_TIME"), record.recordId());
}

QCoro::Task<void> writeTimeEntryEdit(ProviderContainer& container, TimeEntryEdit edit,
                                     std::optional<StaffEntry> approver)
{
    StaffRemoteRepository& remote = container.read(staffRemoteRepositoryProvider);
    bool changedElsewhere = false;
    bool keyTaken = false;
    try {
        // The last argument is what the table is expected to hold. in_place sets the outer
        // optional around an empty inner one, meaning no record, whereas a plain nullopt would
        // leave the outer one empty and state no expectation.
        if (!edit.before) {
            // Over nothing: a record already at that check-in is somebody else's.
            co_await remote.upsertStaffTime(*edit.after, std::nullopt,
                                            std::optional<std::optional<StaffTime>>(std::in_place));
        } else if (!edit.after) {
            co_await remote.deleteStaffTime(*edit.before);
        } else if (edit.after->timeInText() == edit.before->timeInText()) {
            co_await remote.upsertStaffTime(*edit.after, std::nullopt,
                                            std::optional<std::optional<StaffTime>>(std::in_place, edit.before));
        } else {
            co_await remote.moveStaffTime(*edit.before, *edit.after);
        }
    } catch (const DynamoException& failure) {
        // A cancelled transaction gives one reason per item, in order: index 0 failing means the
        // new key is occupied, index 1 that the old record is not as it was read. When both fail,
        // the second wins and the form is told the entry changed. value() yields an empty string
        // for a missing index, so a short list matches neither.
        const QStringList& reasons = failure.cancellationReasons();
        const QString failed = QStringLiteral("ConditionalCheckFailed");
        // On a single write, a failed condition means the record read earlier has changed, or, for
        // an add, that the key is already in use.
        if (failure.isConditionalCheckFailed()) {
            (edit.before ? changedElsewhere : keyTaken) = true;
        } else if (failure.isTransactionCanceled() && (reasons.value(0) == failed || reasons.value(1) == failed)) {
            (reasons.value(1) == failed ? changedElsewhere : keyTaken) = true;
        } else {
            throw;
        }
    }
    if (changedElsewhere) {
        discardStaffTimeLists(container);  // the form's copy is stale: show what the table holds
        throw TimeEntryChanged();
    }
    if (keyTaken)
        throw TimeEntryRefused(QStringLiteral("Another entry already starts at that time."));
    // The write has landed by now, so the lists are dropped before the audit is awaited; they are
    // read afresh even if logging throws.
    discardStaffTimeLists(container);
    co_await auditTimeEntryEdit(container, edit, approver);
}

// Not a coroutine itself: the guard's frame keeps the lambdas while it runs them.
QCoro::Task<bool> guardTimeEntryEdit(ProviderContainer& container, TimeEntryEdit edit)
{
    // Shared by both lambdas: the second fills it when another member's approval lets the edit
    // through, and the first reads it only when it runs. The guard has to call them in that order
    // for the approver to be logged.
    auto approver = std::make_shared<std::optional<StaffEntry>>();
    PermissionGuard::Action write = [&container, edit = std::move(edit), approver] {
        // Both values are passed by copy, so the coroutine's frame owns them; container is only
        // referenced and must outlive the edit.
        return writeTimeEntryEdit(container, edit, *approver);
    };
    PermissionGuard::OnOverride noteApprover = [approver](const StaffEntry& member) { *approver = member; };
    return container.read(permissionGuardProvider)
        .guard(kTimeEntryCapability, std::move(write), std::move(noteApprover));
}

}  // namespace

QCoro::Task<bool> saveChangedStaffTime(ProviderContainer& container, Staff member, StaffTime original,
                                       StaffTime changed)
{
    refuseStaffTimeProblem(changed);
    // The same moment is the same record, under the key it is stored with.
    if (changed.timeIn == original.timeIn)
        changed.storedIn = original.timeInText();
    // The original is moved from here, so the comparison and its key text have to be taken before
    // this.
    co_return co_await guardTimeEntryEdit(container,
                                          TimeEntryEdit{std::move(member), std::move(original), std::move(changed)});
}

QCoro::Task<bool> addStaffTime(ProviderContainer& container, Staff member, StaffTime time)
{
    refuseStaffTimeProblem(time);
    co_return co_await guardTimeEntryEdit(container, TimeEntryEdit{std::move(member), std::nullopt, std::move(time)});
}

QCoro::Task<bool> removeStaffTime(ProviderContainer& container, Staff member, StaffTime time)
{
    // The times are not checked here, so a record whose check-out lies before its check-in can
    // still be deleted.
    co_return co_await guardTimeEntryEdit(container, TimeEntryEdit{std::move(member), std::move(time), std::nullopt});
}

}  // namespace brelvo
