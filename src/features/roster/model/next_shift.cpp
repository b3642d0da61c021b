#include "features/roster/model/next_shift.h"

#include <algorithm>
#include <tuple>

namespace brelvo {

namespace {

void byDateThenStart(QList<Shift>& shifts)
{
    std::stable_sort(shifts.begin(), shifts.end(),
                     [](const Shift& a, const Shift& b) { return std::tie(a.date, a.from) < std::tie(b.date, b.from); });
}

}  // namespace

NextShiftSummary nextShiftSummary(const QString& staffId, const QList<Shift>& upcoming,
                                  const QHash<QString, QString>& names, const QString& todayKey)
{
    QList<Shift> mine;
    QList<Shift> othersToday;
    for (const Shift& shift : upcoming) {
        if (shift.status != ShiftStatus::published)
            continue;
        if (shift.staffId == staffId)
            mine.append(shift);
        else if (shift.staffId && shift.date == todayKey)
            othersToday.append(shift);
    }
    byDateThenStart(mine);
    byDateThenStart(othersToday);
    NextShiftSummary summary;
    for (const Shift& shift : mine) {
        if (shift.date == todayKey)
            summary.today.append(shift);
        else if (shift.date > todayKey && !summary.next)
            summary.next = shift;
    }
    for (const Shift& shift : othersToday) {
        const auto name = names.constFind(*shift.staffId);
        if (name != names.constEnd())
            summary.others.append(*name + QStringLiteral("  ") + shift.from + QLatin1Char('-') + shift.to);
    }
    return summary;
}

QString describeNextShift(const Shift& shift)
{
    QString text = shift.from + QLatin1Char('-') + shift.to;
    if (shift.role && !shift.role->isEmpty())
        text += QStringLiteral(" \u00b7 ") + *shift.role;
    return text;
}

}  // namespace brelvo
