#include "features/roster/model/roster_week_view.h"

#include "features/food_safety/model/day_key.h"
#include "features/roster/model/autofill.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace brelvo {

namespace {

QString weekViewCellKey(const QString& date, const std::optional<QString>& staffId)
{
    return date + QLatin1Char('|') + staffId.value_or(QString());
}

void sortByFrom(QList<Shift>& shifts)
{
    std::stable_sort(shifts.begin(), shifts.end(), [](const Shift& a, const Shift& b) { return a.from < b.from; });
}

}  // namespace

RosterWeekView::RosterWeekView(QList<QDate> days, QList<Staff> staff, QList<Shift> shifts, QTimeZone zone)
    : m_zone(std::move(zone)), m_days(std::move(days)), m_staff(std::move(staff)), m_shifts(std::move(shifts))
{
    for (const Shift& shift : m_shifts)
        if (rosterDay(shift.date))
            m_cells[weekViewCellKey(shift.date, shift.staffId)].append(shift);
    for (QList<Shift>& cell : m_cells)
        sortByFrom(cell);
}

QList<Shift> RosterWeekView::cell(const QDate& day, const std::optional<QString>& staffId) const
{
    return m_cells.value(weekViewCellKey(dayKey(day), staffId));
}

QList<Shift> RosterWeekView::onDay(const QDate& day) const
{
    const QString key = dayKey(day);
    QList<Shift> shifts;
    for (const Shift& shift : m_shifts)
        if (shift.date == key)
            shifts.append(shift);
    sortByFrom(shifts);
    return shifts;
}

double RosterWeekView::hoursOf(const QList<Shift>& shifts) const
{
    int minutes = 0;
    for (const Shift& shift : shifts)
        if (!shift.problem())
            minutes += shift.paidMinutes(m_zone);
    return minutes / 60.0;
}

double RosterWeekView::hoursOn(const QDate& day) const
{
    return hoursOf(onDay(day));
}

double RosterWeekView::hoursFor(const std::optional<QString>& staffId) const
{
    QList<Shift> theirs;
    for (const Shift& shift : m_shifts)
        if (shift.staffId == staffId)
            theirs.append(shift);
    return hoursOf(theirs);
}

int RosterWeekView::draftCount() const
{
    return static_cast<int>(std::count_if(m_shifts.begin(), m_shifts.end(),
                                          [](const Shift& s) { return s.status != ShiftStatus::published; }));
}

int RosterWeekView::openCount() const
{
    return static_cast<int>(std::count_if(m_shifts.begin(), m_shifts.end(), [](const Shift& s) { return s.isOpen(); }));
}

std::optional<Shift> RosterWeekView::firstOpenShift() const
{
    std::optional<Shift> first;
    for (const Shift& shift : m_shifts) {
        if (!shift.isOpen() || !rosterDay(shift.date))
            continue;
        if (!first || std::tie(shift.date, shift.from) < std::tie(first->date, first->from))
            first = shift;
    }
    return first;
}

QSet<QString> RosterWeekView::draftIds() const
{
    QSet<QString> ids;
    for (const Shift& shift : m_shifts)
        if (shift.status != ShiftStatus::published)
            ids.insert(shift.id);
    return ids;
}

QString RosterWeekView::costOn(const QDate& day, const QMap<QString, StaffPay>& rates) const
{
    double sum = 0;
    bool unpriced = false;
    for (const Staff& member : m_staff) {
        const double hours = hoursOf(cell(day, member.id));
        if (hours <= 0)
            continue;
        const auto rate = rates.constFind(member.id);
        if (rate != rates.constEnd() && rate->rate > 0)
            sum += rate->rate * hours;
        else
            unpriced = true;
    }
    if (sum <= 0 && !unpriced)
        return QStringLiteral("-");
    return QLatin1Char('$') + QString::number(static_cast<qint64>(std::round(sum))) +
           (unpriced ? QStringLiteral("+") : QString());
}

bool RosterWeekView::showsCost(const QMap<QString, StaffPay>& rates) const
{
    return std::any_of(m_staff.begin(), m_staff.end(), [&](const Staff& member) {
        const auto rate = rates.constFind(member.id);
        return rate != rates.constEnd() && rate->rate > 0;
    });
}

QString formatRosterHours(double hours)
{
    if (!(hours > 0))
        return QStringLiteral("-");
    return roundedRosterHours(hours);
}

}  // namespace brelvo
