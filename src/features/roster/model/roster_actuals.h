#pragma once

// One roster week's clock records by person and day, for the week grid's cells. A record
// belongs to the calendar day of its clock-in, also when it runs past midnight.

#include "features/settings/model/staff_time.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

namespace brelvo {

class RosterActuals {
public:
    RosterActuals() = default;
    // Each cell's records earliest clock-in first.
    explicit RosterActuals(const QList<StaffTime>& records);
    // One list per person, as the staff repository reads them.
    static RosterActuals fromGroups(const QList<QList<StaffTime>>& groups);

    QList<StaffTime> forCell(const QString& staffId, const QDate& day) const;
    bool isEmpty() const { return m_byCell.isEmpty(); }

    // "06:58-11:02", or "09:05-" while still clocked in; seconds are dropped.
    static QString describe(const StaffTime& record);
    // A cell's records as the grid prints them: "06:58-11:02, 16:30-".
    static QString describeAll(const QList<StaffTime>& records);

private:
    QHash<QString, QList<StaffTime>> m_byCell;
};

}  // namespace brelvo
