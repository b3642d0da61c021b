#include "features/roster/model/roster_actuals.h"

#include "features/food_safety/model/day_key.h"

#include <QStringList>

#include <algorithm>

namespace brelvo {

namespace {

QString actualsCellKey(const QString& staffId, const QDate& day)
{
    return staffId + QLatin1Char('|') + dayKey(day);
}

QString actualsHhmm(const QDateTime& time)
{
    return QStringLiteral("%1:%2")
        .arg(time.time().hour(), 2, 10, QLatin1Char('0'))
        .arg(time.time().minute(), 2, 10, QLatin1Char('0'));
}

}  // namespace

RosterActuals::RosterActuals(const QList<StaffTime>& records)
{
    for (const StaffTime& record : records)
        m_byCell[actualsCellKey(record.staffId, record.timeIn.date())].append(record);
    for (QList<StaffTime>& cell : m_byCell)
        std::stable_sort(cell.begin(), cell.end(),
                         [](const StaffTime& a, const StaffTime& b) { return a.timeIn < b.timeIn; });
}

RosterActuals RosterActuals::fromGroups(const QList<QList<StaffTime>>& groups)
{
    QList<StaffTime> all;
    for (const QList<StaffTime>& group : groups)
        all.append(group);
    return RosterActuals(all);
}

QList<StaffTime> RosterActuals::forCell(const QString& staffId, const QDate& day) const
{
    return m_byCell.value(actualsCellKey(staffId, day));
}

QString RosterActuals::describe(const StaffTime& record)
{
    QString text = actualsHhmm(record.timeIn) + QLatin1Char('-');
    if (record.timeOut)
        text += actualsHhmm(*record.timeOut);
    return text;
}

QString RosterActuals::describeAll(const QList<StaffTime>& records)
{
    QStringList parts;
    for (const StaffTime& record : records)
        parts.append(describe(record));
    return parts.join(QStringLiteral(", "));
}

}  // namespace brelvo
