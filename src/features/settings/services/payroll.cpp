#include "features/settings/services/payroll.h"

#include "base/di/provider_container.h"
#include "base/di/settled.h"
#include "core/session/staff_list.h"
#include "exceptions/app_exception.h"
#include "features/settings/data/staff_list_providers.h"

namespace brelvo {

std::chrono::seconds getTotalDuration(const QList<StaffTime>& times)
{
    qint64 seconds = 0;
    for (const StaffTime& time : times) {
        if (const std::optional<QDateTime> out = time.timeOutRnd())
            seconds += time.timeInRnd().secsTo(*out);
    }
    return std::chrono::seconds(seconds);
}

double durationAsTimeDec(std::chrono::seconds duration)
{
    return static_cast<double>(duration.count() / 60) / 60.0;
}

QString durationAsTimeString(std::chrono::seconds duration)
{
    const qint64 minutes = duration.count() / 60;
    const qint64 hours = minutes / 60;
    const qint64 rest = std::abs(minutes % 60);
    QString text = QString::number(hours).rightJustified(2, QLatin1Char('0'));
    if (hours == 0 && minutes < 0)
        text = QStringLiteral("-00");
    return text + QLatin1Char(':') + QString::number(rest).rightJustified(2, QLatin1Char('0'));
}

StaffTimePeriod payrollRange(const QDateTime& endDate, int days)
{
    return StaffTimePeriod{endDate.addSecs(-qint64(days - 1) * 86400), endDate};
}

QCoro::Task<PayrollScreenData> payrollScreenData(Ref& ref, const StaffTimePeriod& period)
{
    // Both are asked for at once: watching starts each.
    const AsyncValue<QList<Staff>> staff = ref.watch(staffListFutureProvider);
    const AsyncValue<QList<QList<StaffTime>>> entries = ref.watch(staffAllTimeListFutureProvider(period));
    const QList<Staff>* members = settled(staff);
    const QList<QList<StaffTime>>* lists = settled(entries);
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

QDateTime TimeEntryDraft::combine(QDate day, QTime time) const
{
    return QDateTime(day, QTime(time.hour(), time.minute()), m_timeIn.timeZone());
}

QDate TimeEntryDraft::pickerDay(bool timeOut) const
{
    return timeOut && m_timeOut ? m_timeOut->date() : m_timeIn.date();
}

QTime TimeEntryDraft::pickerTime(bool timeOut) const
{
    return timeOut && m_timeOutTime ? *m_timeOutTime : m_timeInTime;
}

void TimeEntryDraft::pickDay(bool timeOut, QDate day)
{
    if (!timeOut)
        m_timeIn = combine(day, m_timeInTime);
    else if (!m_timeOut)
        m_timeOut = combine(day, QTime(0, 0));
    else
        m_timeOut = combine(day, m_timeOutTime.value_or(QTime(0, 0)));
}

void TimeEntryDraft::pickTime(bool timeOut, QTime time)
{
    if (!timeOut) {
        m_timeInTime = time;
        m_timeIn = combine(m_timeIn.date(), time);
        return;
    }
    m_timeOutTime = time;
    m_timeOut = combine(m_timeOut ? m_timeOut->date() : m_timeIn.date(), time);
}

StaffTime TimeEntryDraft::entry(const QString& staffId, const QString& note) const
{
    const QString trimmed = note.trimmed();
    return StaffTime{staffId, m_timeIn, m_timeOut, trimmed.isEmpty() ? std::nullopt : std::optional(trimmed)};
}

// ---- writing ----

std::optional<QString> staffTimeProblem(const StaffTime& time)
{
    if (time.timeOut && *time.timeOut < time.timeIn)
        return QStringLiteral("Time out must be after time in.");
    return std::nullopt;
}

namespace {

void refuseStaffTimeProblem(const StaffTime& time)
{
    if (const std::optional<QString> problem = staffTimeProblem(time))
        throw AppException(*problem);
}

}  // namespace

void discardStaffTimeLists(ProviderContainer& container)
{
    staffAllTimeListFutureProvider.invalidateAll(container);
    staffTimeListFutureProvider.invalidateAll(container);
}

QCoro::Task<void> saveChangedStaffTime(ProviderContainer& container, StaffTime original, StaffTime changed)
{
    refuseStaffTimeProblem(changed);
    StaffRemoteRepository& remote = container.read(staffRemoteRepositoryProvider);
    co_await remote.upsertStaffTime(changed);
    // The check-in is the stored record's key: a new one leaves the old record to delete.
    if (changed.timeInText() != original.timeInText()) {
        try {
            co_await remote.deleteStaffTime(original);
        } catch (...) {
            discardStaffTimeLists(container);   // the new record is in: show it beside the old
            throw;
        }
    }
    discardStaffTimeLists(container);
}

QCoro::Task<void> addStaffTime(ProviderContainer& container, StaffTime time)
{
    refuseStaffTimeProblem(time);
    co_await container.read(staffRemoteRepositoryProvider).upsertStaffTime(std::move(time));
    discardStaffTimeLists(container);
}

QCoro::Task<void> removeStaffTime(ProviderContainer& container, StaffTime time)
{
    co_await container.read(staffRemoteRepositoryProvider).deleteStaffTime(std::move(time));
    discardStaffTimeLists(container);
}

}  // namespace brelvo
