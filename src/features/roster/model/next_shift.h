#pragma once

// What a staff member is told of their coming shifts: today's, or else the next one, and who
// else works today. Only published shifts reach it.

#include "features/roster/model/shift.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace brelvo {

struct NextShiftSummary {
    QList<Shift> today{};            // theirs, earliest first
    std::optional<Shift> next{};     // their first after today
    QStringList others{};            // "Ana  09:00-17:00", earliest first

    bool isEmpty() const { return today.isEmpty() && !next && others.isEmpty(); }
};

// `upcoming` the published shifts from today; `names` staff id to display name.
NextShiftSummary nextShiftSummary(const QString& staffId, const QList<Shift>& upcoming,
                                  const QHash<QString, QString>& names, const QString& todayKey);
// "09:00-17:00 · Barista".
QString describeNextShift(const Shift& shift);

}  // namespace brelvo
