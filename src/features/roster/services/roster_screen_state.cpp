/*
 * Gathers all that the roster screen shows into one value. The provider watches the week, the
 * switches and the loaded data, and returns early with an error or loading body until both shifts
 * and staff are there. It then packs them into inputs for rosterBodyOf, which works from those
 * alone and touches no provider. Pay rates, demand and actuals never hold the body back; they are
 * filled in once they arrive.
 */
#include "features/roster/services/roster_screen_state.h"

#include "base/clock_provider.h"
#include "core/session/staff_list.h"
#include "features/food_safety/model/day_key.h"
#include "features/roster/data/roster_remote_repository.h"
#include "features/roster/services/roster_demand.h"
#include "features/roster/services/roster_people.h"
#include "features/settings/data/staff_pay_repository.h"

#include <QSet>

#include <algorithm>

namespace brelvo {

// An empty week is tested first, so it never reads as published; a single draft gets its own
// wording for the singular.
QString rosterBanner(int shifts, int drafts)
{
    if (shifts == 0)
        return QStringLiteral("Nothing rostered yet. Copy last week, or tap a cell to add a shift.");
    if (drafts > 0)
        return (drafts == 1 ? QStringLiteral("1 shift is") : QString::number(drafts) + QStringLiteral(" shifts are")) +
               QStringLiteral(" not published yet. Edits save as you go - Publish is what staff see.");
    return QStringLiteral("Published. Staff can see this week.");
}

QString rosterOpenShiftsText(int open)
{
    return open == 1 ? QStringLiteral("1 open shift") : QString::number(open) + QStringLiteral(" open shifts");
}

// Roles are compared trimmed and without case, and the first spelling met wins. Staff come before
// shifts, so "Barista" on a member hides "barista " on a shift.
QStringList rosterRoleSuggestions(const QList<Staff>& staff, const QList<Shift>& shifts)
{
    QStringList roles;
    QSet<QString> seen;
    const auto add = [&](const QString& role) {
        const QString trimmed = role.trimmed();
        if (trimmed.isEmpty() || seen.contains(trimmed.toLower()))
            return;
        seen.insert(trimmed.toLower());
        roles.append(trimmed);
    };
    for (const Staff& member : staff)
        for (const QString& role : member.roles)
            add(role);
    for (const Shift& shift : shifts)
        if (shift.role)
            add(*shift.role);
    std::stable_sort(roles.begin(), roles.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return roles;
}

RosterBody rosterBodyOf(const RosterBodyInputs& inputs)
{
    // Holders of a shift keep their row even when they are not ticked, so their shifts do not
    // vanish from the week.
    QSet<QString> withShifts;
    for (const Shift& shift : inputs.shifts)
        if (shift.staffId)
            withShifts.insert(*shift.staffId);
    const QList<QDate> days = rosterWeekDays(inputs.weekStart);
    RosterBody body;
    body.week = RosterWeekView(days, rosteredStaff(inputs.staff, inputs.pending, withShifts), inputs.shifts,
                               inputs.now.timeZone());
    body.rates = inputs.rates;
    body.curve = inputs.curve;
    body.curveLoading = inputs.curveLoading;
    body.actuals = inputs.actuals;
    body.now = inputs.now;
    // Both sides are reduced to the start of their week, so the running week counts as current up
    // to its last day.
    body.currentOrFuture = startOfRosterWeek(inputs.weekStart) >= startOfRosterWeek(inputs.now.date());
    body.busyActive = inputs.showDemand && body.currentOrFuture;
    // A curve whose peak is 0 has no busy hours to compare with, so no gaps are looked for. The
    // provider loads the curve for the coverage lens only, so the other lenses get no gaps either.
    if (body.busyActive && inputs.curve && inputs.curve->peak() > 0)
        body.gaps = busyGaps(inputs.curve, days, inputs.shifts, inputs.now);
    body.roleSuggestions = rosterRoleSuggestions(inputs.staff, inputs.shifts);
    body.banner = rosterBanner(inputs.shifts.size(), body.week.draftCount());
    body.openCount = body.week.openCount();
    return body;
}

namespace {

// Turns a reload with an earlier value into plain data, so the screen does not fall back to
// loading. A first load has no earlier value and stays loading, and an error that is not being
// reloaded passes through.
template <typename T>
AsyncValue<T> rosterStillOrNow(const AsyncValue<T>& value)
{
    // A reload keeps what was shown until the new value arrives.
    if (const T* latest = value.latestValue(); latest && value.isLoading())
        return AsyncValue<T>::data(*latest);
    return value;
}

}  // namespace

const Provider<RosterScreenState> rosterScreenStateProvider{AutoDispose, [](Ref& ref) {
    RosterScreenState state;
    // Taken once, so the current-week flag and the body are judged by the same moment.
    const QDateTime now = ref.watch(clockProvider).now();
    state.weekStart = ref.watch(rosterWeekStartProvider);
    state.weekLabel = describeRosterWeek(state.weekStart);
    state.isCurrentWeek = state.weekStart == startOfRosterWeek(now.date());
    state.busy = ref.watch(rosterControllerProvider).isLoading();
    state.lens = ref.watch(rosterLensProvider);
    state.showActuals = ref.watch(rosterShowActualsProvider);
    state.showDemand = ref.watch(rosterShowDemandProvider);
    const QString key = dayKey(state.weekStart);
    const AsyncValue<QList<Shift>> shifts = rosterStillOrNow(ref.watch(rosterWeekProvider(key)));
    // Watched before the shifts are checked, so both lists load side by side instead of one after
    // the other.
    const AsyncValue<QList<Staff>> staff = rosterStillOrNow(ref.watch(staffListFutureProvider));
    // The shifts are judged before the staff, and an error before loading, so a failed week shows
    // its error even while the staff list still loads.
    if (shifts.hasError()) {
        state.body = AsyncValue<RosterBody>::error(shifts.error());
        return state;
    }
    if (shifts.isLoading()) {
        state.body = AsyncValue<RosterBody>::loading();
        return state;
    }
    if (staff.hasError()) {
        state.body = AsyncValue<RosterBody>::error(staff.error());
        return state;
    }
    if (staff.isLoading()) {
        state.body = AsyncValue<RosterBody>::loading();
        return state;
    }
    RosterBodyInputs inputs{.weekStart = state.weekStart,
                            .shifts = shifts.value(),
                            .staff = staff.value(),
                            .pending = ref.watch(rosterPendingTicksProvider),
                            .showDemand = state.showDemand,
                            .now = now};
    // Neither loading nor failing rates stop the body; the inputs just keep their default until a
    // value is there.
    const AsyncValue<QMap<QString, StaffPay>> rates = ref.watch(staffPayRatesProvider);
    if (const auto* loaded = rates.latestValue())
        inputs.rates = *loaded;
    // Watched only under the coverage lens, so the other lenses do not start the demand query.
    if (state.lens == RosterLens::coverage) {
        const AsyncValue<std::optional<DemandCurve>> curve = ref.watch(rosterDemandCurveProvider);
        inputs.curveLoading = curve.isLoading();
        if (const auto* loaded = curve.latestValue())
            inputs.curve = *loaded;
    }
    // Needs both the people lens and the switch; otherwise the week's actuals are not requested.
    if (state.lens == RosterLens::people && state.showActuals) {
        const AsyncValue<RosterActuals> actuals = ref.watch(rosterWeekActualsProvider(key));
        if (const auto* loaded = actuals.latestValue())
            inputs.actuals = *loaded;
    }
    state.body = AsyncValue<RosterBody>::data(rosterBodyOf(inputs));
    return state;
}};

}  // namespace brelvo
