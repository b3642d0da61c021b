#pragma once

// One roster week as the roster screen, its lenses, the action bar and the PDF read it: the
// seven days, the staff on the roster and the week's shifts by day and person.

#include "features/roster/model/shift.h"
#include "features/settings/model/staff.h"
#include "features/settings/model/staff_pay.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace brelvo {

class RosterWeekView {
public:
    static constexpr int nameColumnWidth = 148;
    static constexpr int dayColumnWidth = 132;
    static constexpr int gridWidth = nameColumnWidth + 7 * dayColumnWidth;

    RosterWeekView() = default;
    // `staff` in the order the screen lists them; hours are counted in the shop's `zone`.
    RosterWeekView(QList<QDate> days, QList<Staff> staff, QList<Shift> shifts, QTimeZone zone);

    const QList<QDate>& days() const { return m_days; }
    const QList<Staff>& staff() const { return m_staff; }
    const QList<Shift>& shifts() const { return m_shifts; }
    const QTimeZone& zone() const { return m_zone; }

    // By start time; none for the open shifts.
    QList<Shift> cell(const QDate& day, const std::optional<QString>& staffId) const;
    QList<Shift> onDay(const QDate& day) const;
    double hoursOn(const QDate& day) const;
    // None: the open shifts'.
    double hoursFor(const std::optional<QString>& staffId) const;
    int draftCount() const;
    int openCount() const;
    std::optional<Shift> firstOpenShift() const;
    // The drafts on view, which "Publish" may release.
    QSet<QString> draftIds() const;

    // "$200", "$200+" with hours nobody priced, "-" with no worked hours. Open shifts cost nothing.
    QString costOn(const QDate& day, const QMap<QString, StaffPay>& rates) const;
    // Whether anyone on view has a rate above 0.
    bool showsCost(const QMap<QString, StaffPay>& rates) const;

    // Paid hours of the valid shifts.
    double hoursOf(const QList<Shift>& shifts) const;

private:
    QTimeZone m_zone;
    QList<QDate> m_days;
    QList<Staff> m_staff;
    QList<Shift> m_shifts;
    QHash<QString, QList<Shift>> m_cells;
};

// "-" for none; else to one decimal, halves away from zero, a whole value without decimals.
QString formatRosterHours(double hours);

}  // namespace brelvo
