#pragma once

// What the roster screen shows, worked out from the week on screen, its shifts, the staff, the
// toggles and the sales curve: the frame (week label, busy, lens) and, once the shifts and the
// staff have loaded, the body (the week view, the banner, busy gaps, role suggestions).

#include "base/di/async_value.h"
#include "base/di/provider.h"
#include "features/roster/model/coverage_layout.h"
#include "features/roster/model/roster_actuals.h"
#include "features/roster/model/roster_week_view.h"
#include "features/roster/services/roster_controller.h"

#include <QDateTime>
#include <QHash>
#include <QMap>

#include <optional>

namespace brelvo {

struct RosterBodyInputs {
    QDate weekStart;
    QList<Shift> shifts;
    QList<Staff> staff;
    QHash<QString, bool> pending;
    QMap<QString, StaffPay> rates;
    std::optional<DemandCurve> curve;
    bool curveLoading = false;
    std::optional<RosterActuals> actuals;
    bool showDemand = false;
    QDateTime now;
};

struct RosterBody {
    RosterWeekView week;
    QMap<QString, StaffPay> rates;
    std::optional<DemandCurve> curve;
    bool curveLoading = false;
    std::optional<RosterActuals> actuals;   // only while clocked hours are shown
    bool currentOrFuture = true;
    bool busyActive = false;                // shown, and a current or later week
    QList<BusyGap> gaps;
    QStringList roleSuggestions;
    QString banner;
    int openCount = 0;
    QDateTime now;
};

struct RosterScreenState {
    QDate weekStart;
    QString weekLabel;
    bool isCurrentWeek = true;
    bool busy = false;
    RosterLens lens = RosterLens::people;
    bool showActuals = false;
    bool showDemand = false;
    AsyncValue<RosterBody> body;
};

RosterBody rosterBodyOf(const RosterBodyInputs& inputs);
// "Nothing rostered yet. ...", "2 shifts are not published yet. ..." or "Published. ...".
QString rosterBanner(int shifts, int drafts);
// "1 open shift", "3 open shifts".
QString rosterOpenShiftsText(int open);
// Every staff role, then every shift role of the week: trimmed, one per spelling ignoring case.
QStringList rosterRoleSuggestions(const QList<Staff>& staff, const QList<Shift>& shifts);

// Rebuilt whenever one of its inputs changes; released with the screen.
extern const Provider<RosterScreenState> rosterScreenStateProvider;

}  // namespace brelvo
