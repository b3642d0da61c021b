/*
 * Assigns a week's open shifts to staff, and explains for one shift who could take it. Both start
 * from the same tally per person, loaded with the shifts that person already holds, and apply the
 * same checks. Autofill is greedy: it goes through the open shifts in time order, gives each to
 * the least loaded person who passes, and updates that tally before the next. Nothing is undone
 * later, so an early choice can leave a later shift open. The input lists are not changed.
 */
#include "features/roster/model/autofill.h"

#include <QDate>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace brelvo {

QString valueName(AutofillBlock block)
{
    switch (block) {
    case AutofillBlock::noStaff: return QStringLiteral("noStaff");
    case AutofillBlock::unavailable: return QStringLiteral("unavailable");
    case AutofillBlock::role: return QStringLiteral("role");
    case AutofillBlock::maxHours: return QStringLiteral("maxHours");
    case AutofillBlock::clash: return QStringLiteral("clash");
    case AutofillBlock::mixed: return QStringLiteral("mixed");
    case AutofillBlock::malformed: return QStringLiteral("malformed");
    }
    return {};
}

QString label(AutofillBlock block)
{
    switch (block) {
    case AutofillBlock::noStaff: return QStringLiteral("No staff to roster");
    case AutofillBlock::unavailable: return QStringLiteral("Nobody is available then");
    case AutofillBlock::role: return QStringLiteral("Nobody free has that role");
    case AutofillBlock::maxHours: return QStringLiteral("Everyone free is at their hours");
    case AutofillBlock::clash: return QStringLiteral("Everyone free is already on");
    case AutofillBlock::mixed: return QStringLiteral("Nobody free");
    case AutofillBlock::malformed: return QStringLiteral("Check the shift times");
    }
    return {};
}

namespace {

// Expects a whole number of tenths, which both callers get by rounding first: 380 gives "38", 375
// gives "37.5".
QString rosterTenthsText(double tenths)
{
    if (std::fmod(tenths, 10.0) == 0.0)
        return QString::number(static_cast<qint64>(tenths / 10.0));
    return QString::number(tenths / 10.0, 'f', 1);
}

}  // namespace

QString rosterHours(int minutes)
{
    // Tenths straight from the minutes, so no rounding error meets a half; round() takes halves away from zero.
    return rosterTenthsText(std::round(minutes / 6.0));
}

QString roundedRosterHours(double hours)
{
    return rosterTenthsText(std::round(hours * 10.0));
}

namespace {

// Shifts of all days on one line: day number since 1970-01-01 times 1440.
MinuteSpan autofillAbsoluteSpan(const Shift& shift)
{
    // The date must parse, so callers rule out shift.problem() first. A span of 1320 to 1800 on
    // day 1 becomes 2760 to 3240, and so overlaps one on day 2 that starts at 300, which is 3180.
    const qint64 day = QDate(1970, 1, 1).daysTo(*rosterDay(shift.date));
    const MinuteSpan span = shift.span();
    return MinuteSpan{static_cast<int>(span.start + day * 1440), static_cast<int>(span.end + day * 1440)};
}

// One person's running tally for the week, with spans on the absolute line. Only take() makes it
// grow, so each shift the person holds or is given must pass through it.
struct AutofillCandidate {
    Staff staff;
    QTimeZone zone;
    int minutes = 0;
    int shiftCount = 0;
    QList<MinuteSpan> spans{};

    bool hasRole(const std::optional<QString>& asked) const
    {
        // No role asked, or no roles recorded for the person, counts as a match.
        if (!asked || asked->isEmpty() || staff.roles.isEmpty())
            return true;
        const QString wanted = asked->toLower();
        return std::any_of(staff.roles.begin(), staff.roles.end(),
                           [&](const QString& held) { return held.toLower() == wanted; });
    }

    // Gives the first obstacle in a fixed order, so maxHours means the person is available, has
    // the role and is not already on, as the label texts claim.
    std::optional<AutofillBlock> reject(const Shift& shift, const MinuteSpan& absolute) const
    {
        if (!staff.availabilityFor(*rosterDay(shift.date)).covers(shift.span()))
            return AutofillBlock::unavailable;
        if (!hasRole(shift.role))
            return AutofillBlock::role;
        if (std::any_of(spans.begin(), spans.end(), [&](const MinuteSpan& held) { return held.overlaps(absolute); }))
            return AutofillBlock::clash;
        // Landing exactly on the cap is allowed: with 38 hours, 1800 + 480 = 2280 minutes passes
        // and one minute more doesn't. Without a cap, hours never block.
        if (staff.maxHoursPerWeek && minutes + shift.paidMinutes(zone) > *staff.maxHoursPerWeek * 60)
            return AutofillBlock::maxHours;
        return std::nullopt;
    }

    void take(const Shift& shift)
    {
        minutes += shift.paidMinutes(zone);
        ++shiftCount;
        spans.append(autofillAbsoluteSpan(shift));
    }
};

// By staff id, compared as plain text.
std::map<QString, AutofillCandidate> autofillCandidates(const QList<Staff>& staff, const QTimeZone& zone)
{
    // emplace keeps the first of two entries with one id. Staff left out here are given no shifts,
    // and those they already hold are not tallied.
    std::map<QString, AutofillCandidate> candidates;
    for (const Staff& member : staff)
        if (member.enabled && member.onRoster)
            candidates.emplace(member.id, AutofillCandidate{member, zone});
    return candidates;
}

}  // namespace

AutofillResult autofillWeek(const QList<Shift>& weekShifts, const QList<Staff>& staff, const QTimeZone& zone)
{
    std::map<QString, AutofillCandidate> candidates = autofillCandidates(staff, zone);
    QList<Shift> open;
    for (const Shift& shift : weekShifts) {
        // Tested before problem(), so a malformed open shift is still reported as left open,
        // whereas a malformed assigned one is passed over and adds no hours.
        if (shift.isOpen()) {
            open.append(shift);
            continue;
        }
        if (shift.problem())
            continue;
        const auto found = candidates.find(*shift.staffId);
        if (found != candidates.end())
            found->second.take(shift);
    }
    // The order decides who gets what, because each fill changes a tally; sorting by date, times
    // and id keeps the result from depending on the input order.
    std::stable_sort(open.begin(), open.end(), [](const Shift& a, const Shift& b) {
        return std::tie(a.date, a.from, a.to, a.id) < std::tie(b.date, b.from, b.to, b.id);
    });

    AutofillResult result;
    const auto leaveOpen = [&result](const Shift& shift, AutofillBlock block) {
        result.leftOpen.append(shift);
        const auto counted = std::find_if(result.blocks.begin(), result.blocks.end(),
                                          [block](const auto& entry) { return entry.first == block; });
        if (counted == result.blocks.end())
            result.blocks.append({block, 1});
        else
            ++counted->second;
    };
    for (const Shift& shift : open) {
        if (shift.problem()) {
            leaveOpen(shift, AutofillBlock::malformed);
            continue;
        }
        const MinuteSpan absolute = autofillAbsoluteSpan(shift);
        // Points into the map, whose entries stay put. Fewest minutes wins, then fewest shifts:
        // 600 minutes in 1 shift beats 600 in 2, and 540 in 3 beats both.
        AutofillCandidate* chosen = nullptr;
        QList<AutofillBlock> reasons;
        for (auto& [id, candidate] : candidates) {
            if (const std::optional<AutofillBlock> reason = candidate.reject(shift, absolute)) {
                reasons.append(*reason);
                continue;
            }
            // Candidates come in id order, so the first of equals keeps the shift.
            if (!chosen || candidate.minutes < chosen->minutes ||
                (candidate.minutes == chosen->minutes && candidate.shiftCount < chosen->shiftCount))
                chosen = &candidate;
        }
        if (!chosen) {
            // Unavailable three times gives unavailable; unavailable and role together give mixed;
            // noStaff remains when there was no candidate at all.
            AutofillBlock block = AutofillBlock::noStaff;
            if (!reasons.isEmpty())
                block = std::all_of(reasons.begin(), reasons.end(), [&](AutofillBlock r) { return r == reasons.front(); })
                            ? reasons.front()
                            : AutofillBlock::mixed;
            leaveOpen(shift, block);
            continue;
        }
        Shift copy = shift.copyWith(std::nullopt, chosen->staff.id, ShiftStatus::draft);
        // Done at once, so the next open shift sees these hours and this span.
        chosen->take(copy);
        result.filled.append(copy);
    }
    return result;
}

QString AutofillResult::summary() const
{
    if (filled.isEmpty() && leftOpen.isEmpty())
        return QStringLiteral("No open shifts to fill");
    QString text = filled.size() == 1 ? QStringLiteral("Filled 1 shift")
                                      : QStringLiteral("Filled %1 shifts").arg(filled.size());
    if (leftOpen.isEmpty())
        return text;
    text += QStringLiteral(", %1 left open: ").arg(leftOpen.size());
    const std::pair<AutofillBlock, int>* most = nullptr;
    // Only a higher count replaces the pick: with role 1, clash 2, maxHours 2 in that order the
    // text names clash, while the number before it counts all 5.
    for (const auto& entry : blocks)
        if (!most || entry.second > most->second)
            most = &entry;
    if (most)
        text += label(most->first).toLower();
    return text;
}

QList<WhoCanWork> whoCanWork(const Shift& shift, const QList<Staff>& staff, const QList<Shift>& weekShifts,
                             const QTimeZone& zone)
{
    if (shift.problem())
        return {};
    std::map<QString, AutofillCandidate> candidates = autofillCandidates(staff, zone);
    std::map<QString, QList<Shift>> othersOf;
    for (const Shift& other : weekShifts) {
        // The shift itself is left out by id, or its own span would clash with it for the person
        // who holds it now.
        if (other.id == shift.id || other.isOpen() || other.problem())
            continue;
        const auto found = candidates.find(*other.staffId);
        if (found != candidates.end())
            found->second.take(other);
        othersOf[*other.staffId].append(other);
    }
    const MinuteSpan absolute = autofillAbsoluteSpan(shift);
    QList<WhoCanWork> lines;
    for (const auto& [id, candidate] : candidates) {
        WhoCanWork line{candidate.staff};
        line.block = candidate.reject(shift, absolute);
        line.minutes = candidate.minutes;
        if (candidate.staff.maxHoursPerWeek)
            line.capMinutes = *candidate.staff.maxHoursPerWeek * 60;
        if (line.block == AutofillBlock::clash) {
            // A clash block means at least one of these overlaps; the first in weekShifts order is
            // named.
            for (const Shift& other : othersOf[id]) {
                if (autofillAbsoluteSpan(other).overlaps(absolute)) {
                    line.clash = other;
                    break;
                }
            }
        }
        line.role = shift.role;
        lines.append(line);
    }
    // Equal minutes go straight to the id here, without the shift count, so the top line can
    // differ from the person autofillWeek would choose.
    std::stable_sort(lines.begin(), lines.end(), [](const WhoCanWork& a, const WhoCanWork& b) {
        const bool freeA = !a.block;
        const bool freeB = !b.block;
        if (freeA != freeB)
            return freeA;
        if (a.minutes != b.minutes)
            return a.minutes < b.minutes;
        return a.staff.id < b.staff.id;
    });
    return lines;
}

QString WhoCanWork::reason() const
{
    // 1800 minutes under a cap of 2280 reads "Free. 30 of 38 h this week"; the minutes leave out
    // the shift being asked about.
    if (!block) {
        if (capMinutes)
            return QStringLiteral("Free. ") + rosterHours(minutes) + QStringLiteral(" of ") + rosterHours(*capMinutes) +
                   QStringLiteral(" h this week");
        return QStringLiteral("Free. ") + rosterHours(minutes) + QStringLiteral(" h this week");
    }
    switch (*block) {
    case AutofillBlock::unavailable: return QStringLiteral("Not available then");
    case AutofillBlock::clash:
        return clash ? QStringLiteral("Already on ") + clash->from + QLatin1Char('-') + clash->to
                     : QStringLiteral("Already on");
    case AutofillBlock::maxHours: return QStringLiteral("Would go over ") + rosterHours(capMinutes.value_or(0)) + " h";
    case AutofillBlock::role: return QStringLiteral("No ") + role.value_or(QString()) + QStringLiteral(" role");
    default: return label(*block);
    }
}

}  // namespace brelvo
