/*
 * Holds the editing rules behind a member's rostering fields and the role lists offered beside
 * them. A draft starts as a copy of the member, so edits leave the member untouched, and `problem`
 * goes through the hours and exceptions before a save. Role names are matched without regard to
 * letter case throughout, while the spelling that is kept stays as it was typed.
 */
#include "features/settings/model/staff_roster_draft.h"

#include <QSet>

#include <algorithm>

namespace brelvo {

StaffRosterDraft StaffRosterDraft::from(const std::optional<Staff>& member)
{
    StaffRosterDraft draft;
    // With no member the draft keeps its member defaults: on the roster, no roles, no limit and no
    // hours.
    if (!member)
        return draft;
    draft.onRoster = member->onRoster;
    draft.roles = member->roles;
    draft.employmentType = member->employmentType;
    draft.maxHoursPerWeek = member->maxHoursPerWeek;
    draft.availability = member->availability;
    draft.availabilityExceptions = member->availabilityExceptions;
    return draft;
}

std::optional<QString> StaffRosterDraft::problem() const
{
    for (const AvailabilityWindow& window : availability)
        if (std::optional<QString> found = window.problem())
            return found;
    for (const AvailabilityException& exception : availabilityExceptions)
        if (std::optional<QString> found = exception.problem())
            return found;
    return std::nullopt;
}

bool StaffRosterDraft::holdsRole(const QString& name) const
{
    return std::any_of(roles.begin(), roles.end(),
                       [&](const QString& role) { return role.compare(name, Qt::CaseInsensitive) == 0; });
}

void StaffRosterDraft::toggleRole(const QString& name, bool on)
{
    QStringList next = roles;
    if (on) {
        // The name goes in as given, without trimming, so "Cook " would count as a different role
        // from "Cook".
        if (!holdsRole(name))
            next.append(name);
    } else {
        next.removeIf([&](const QString& role) { return role.compare(name, Qt::CaseInsensitive) == 0; });
    }
    roles = next;
}

void StaffRosterDraft::addHours()
{
    QList<AvailabilityWindow> next = availability;
    if (next.isEmpty())
        next.append(AvailabilityWindow{{1, 2, 3, 4, 5, 6, 7}, QStringLiteral("09:00"), QStringLiteral("17:00")});
    else
        next.append(AvailabilityWindow{next.last().days, QStringLiteral("17:00"), QStringLiteral("21:00")});
    availability = next;
}

void StaffRosterDraft::setMaxHoursText(const QString& text)
{
    bool whole = false;
    const int hours = text.trimmed().toInt(&whole);
    // Both tests are needed: "40.5" fails to parse, while "0" parses but is below 1.
    maxHoursPerWeek = whole && hours >= 1 ? std::optional(hours) : std::nullopt;
}

QStringList distinctRoleNames(const QStringList& names)
{
    QStringList kept;
    QSet<QString> seen;
    for (const QString& name : names) {
        const QString trimmed = name.trimmed();
        // The lower-case form serves only for matching. For example " Cook", "cook", "" and "Bar"
        // give "Cook" and "Bar".
        if (trimmed.isEmpty() || seen.contains(trimmed.toLower()))
            continue;
        seen.insert(trimmed.toLower());
        kept.append(trimmed);
    }
    return kept;
}

QStringList allRoleNames(const QStringList& siteRoles, const QStringList& draftRoles)
{
    // The site's roles come first, so their spelling wins: "chef" at the site and "Chef" in the
    // draft leave "chef".
    QStringList all = distinctRoleNames(siteRoles + draftRoles);
    std::stable_sort(all.begin(), all.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return all;
}

QStringList siteRoleNames(const QList<Staff>& staff)
{
    QStringList names;
    for (const Staff& member : staff)
        names += member.roles;
    return distinctRoleNames(names);
}

}  // namespace brelvo
