#pragma once

// Timesheets: every member's clock records over a period of whole days with their totals, and
// the manager's corrections of one member's records, written straight to the cloud table.

#include "base/di/future_provider.h"
#include "base/di/provider_family.h"
#include "core/permissions/capability.h"
#include "exceptions/app_exception.h"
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

// The period ending at `endDate` (00:00 of its last day), `days` calendar days long in its zone,
// so a week with a clock change still holds seven days.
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
    QDateTime combine(QDate day, QTime time, const std::optional<QDateTime>& current) const;

    QDateTime m_timeIn;
    std::optional<QDateTime> m_timeOut;
    QTime m_timeInTime;
    std::optional<QTime> m_timeOutTime;
};

// "Time out must be after time in." for a check-out before the check-in, else none.
std::optional<QString> staffTimeProblem(const StaffTime& time);

// A correction refused, in the words the form shows alone: the problem above, or "Another entry
// already starts at that time.".
class TimeEntryRefused : public AppException {
public:
    using AppException::AppException;
};
// The record is no longer as it was read (checked out at the till, corrected or deleted
// elsewhere): nothing was written and the lists are read again.
class TimeEntryChanged : public TimeEntryRefused {
public:
    TimeEntryChanged();
};

// Correcting clock records is the roster's right, Manager by default: a manager mends a forgotten
// check-out, nobody below adds hours to themselves without a PIN that may.
inline constexpr Capability kTimeEntryCapability = Capability::manageRoster;

// The corrections of `member`'s records. Each runs through the permission guard (false when the
// PIN was not given, nothing written), is written only over the record as read, and is audited
// ("timeEntryEdited": whose, before and after, and who approved). A changed check-in is a new key:
// the new record and the old one's delete go in one transaction, so a failure leaves the old.
QCoro::Task<bool> saveChangedStaffTime(ProviderContainer& container, Staff member, StaffTime original,
                                       StaffTime changed);
QCoro::Task<bool> addStaffTime(ProviderContainer& container, Staff member, StaffTime time);
QCoro::Task<bool> removeStaffTime(ProviderContainer& container, Staff member, StaffTime time);
// Every period's lists, and the member's lists with and without a period.
void discardStaffTimeLists(ProviderContainer& container);

}  // namespace brelvo
