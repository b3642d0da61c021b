#pragma once

// Timesheets: every member's clock records over a period of whole days with their totals, and
// the manager's corrections of one member's records, written straight to the cloud table.

#include "base/di/future_provider.h"
#include "base/di/provider_family.h"
#include "features/settings/model/staff.h"
#include "features/settings/model/staff_time.h"
#include "features/settings/services/staff_clock_service.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>
#include <QTimeZone>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

namespace brelvo {

class ProviderContainer;

// The worked time of the closed records, each cut to the minute first; open ones add nothing.
std::chrono::seconds getTotalDuration(const QList<StaffTime>& times);
// Whole minutes over 60: 7 h 20 min is 7.333….
double durationAsTimeDec(std::chrono::seconds duration);
// "07:05", "123:00".
QString durationAsTimeString(std::chrono::seconds duration);

// The period ending at `endDate` (00:00 of its last day), `days` long: the start is that many
// fixed 24-hour days earlier, less one.
StaffTimePeriod payrollRange(const QDateTime& endDate, int days);

struct PayrollScreenData {
    QList<Staff> staff;                  // the site's staff, disabled members too
    QList<QList<StaffTime>> entries;     // one list per member with records, newest first
};

QCoro::Task<PayrollScreenData> payrollScreenData(Ref& ref, const StaffTimePeriod& period);
inline const FutureProviderFamily<PayrollScreenData, StaffTimePeriod> payrollScreenDataProvider{AutoDispose,
                                                                                                 &payrollScreenData};

// One record being written in the entry form, as the pickers change it.
class TimeEntryDraft {
public:
    // The record's own times, seconds kept.
    static TimeEntryDraft of(const StaffTime& time);
    // Checked in at `now`, to the microsecond; no check-out.
    static TimeEntryDraft startingAt(const QDateTime& now);

    const QDateTime& timeIn() const { return m_timeIn; }
    const std::optional<QDateTime>& timeOut() const { return m_timeOut; }
    QTime timeInTime() const { return m_timeInTime; }
    std::optional<QTime> timeOutTime() const { return m_timeOutTime; }

    // Where the date and time pickers start for the check-in or the check-out.
    QDate pickerDay(bool timeOut) const;
    QTime pickerTime(bool timeOut) const;
    void pickDay(bool timeOut, QDate day);
    void pickTime(bool timeOut, QTime time);
    // The time of day picked for the check-out stays for a later date.
    void clearTimeOut() { m_timeOut.reset(); }

    // The record for `staffId`, its note trimmed (none when empty).
    StaffTime entry(const QString& staffId, const QString& note) const;

private:
    QDateTime combine(QDate day, QTime time) const;

    QDateTime m_timeIn;
    std::optional<QDateTime> m_timeOut;
    QTime m_timeInTime;
    std::optional<QTime> m_timeOutTime;
};

// "Time out must be after time in." for a check-out before the check-in, else none.
std::optional<QString> staffTimeProblem(const StaffTime& time);

// The corrections, each refused (AppException) with the problem above and writing nothing then.
// A changed check-in is a new record: it is written before the old one is deleted, so a failure
// between the two leaves both, never neither.
QCoro::Task<void> saveChangedStaffTime(ProviderContainer& container, StaffTime original, StaffTime changed);
QCoro::Task<void> addStaffTime(ProviderContainer& container, StaffTime time);
QCoro::Task<void> removeStaffTime(ProviderContainer& container, StaffTime time);
// Every period's lists, and the member's lists with and without a period.
void discardStaffTimeLists(ProviderContainer& container);

}  // namespace brelvo
