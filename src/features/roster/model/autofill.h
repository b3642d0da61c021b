#pragma once

// Who takes a week's open shifts, by fixed rules (availability, role, clashes, weekly caps), the
// hours spread evenly; and for one shift, who could take it and why not. Pure and deterministic:
// the callers write what they accept.

#include "features/roster/model/shift.h"
#include "features/settings/model/staff.h"

#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>
#include <utility>

namespace brelvo {

enum class AutofillBlock { noStaff, unavailable, role, maxHours, clash, mixed, malformed };
QString valueName(AutofillBlock block);   // "noStaff", ...
QString label(AutofillBlock block);       // "No staff to roster", ...

struct AutofillResult {
    QList<Shift> filled{};     // in the order assigned
    QList<Shift> leftOpen{};   // in the order considered
    QList<std::pair<AutofillBlock, int>> blocks{};   // in the order the reasons first occurred

    // "Filled 5 shifts, 2 left open: nobody free has that role".
    QString summary() const;
};

struct WhoCanWork {
    Staff staff;
    std::optional<AutofillBlock> block{};   // none: free
    int minutes = 0;                        // rostered this week, this shift left out
    std::optional<int> capMinutes{};
    std::optional<Shift> clash{};
    std::optional<QString> role{};

    QString reason() const;
};

// Paid minutes are counted in the shop's `zone`.
AutofillResult autofillWeek(const QList<Shift>& weekShifts, const QList<Staff>& staff, const QTimeZone& zone);
QList<WhoCanWork> whoCanWork(const Shift& shift, const QList<Staff>& staff, const QList<Shift>& weekShifts,
                             const QTimeZone& zone);

// Minutes as hours to one decimal, halves away from zero, a whole value without decimals: "7.5".
QString rosterHours(int minutes);
// The same for hours: the one rounding every roster hour text uses.
QString roundedRosterHours(double hours);

}  // namespace brelvo
