#pragma once

// The rostering fields of one opening of the user dialog: made from the member, changed in place
// by the roster section, saved with the record once `problem` finds nothing.

#include "features/settings/model/staff.h"

#include <QStringList>

#include <optional>

namespace brelvo {

struct StaffRosterDraft {
    bool onRoster = true;
    QStringList roles;
    std::optional<EmploymentType> employmentType;
    std::optional<int> maxHoursPerWeek;
    QList<AvailabilityWindow> availability;
    QList<AvailabilityException> availabilityExceptions;

    static StaffRosterDraft from(const std::optional<Staff>& member);
    // The first unsound window, then the first unsound exception; none when all are sound.
    std::optional<QString> problem() const;

    // Adds `name` unless a role equal to it in lower case is there; off removes every such role.
    void toggleRole(const QString& name, bool on);
    bool holdsRole(const QString& name) const;
    // No window yet: every day 09:00 to 17:00; else the last window's days, 17:00 to 21:00.
    void addHours();
    // "40" sets 40; empty, 0 or below, or not a whole number sets no limit.
    void setMaxHoursText(const QString& text);
};

// Trimmed, empty names dropped, the first spelling of a name met in any letter case kept, in the
// order met.
QStringList distinctRoleNames(const QStringList& names);
// The site's roles and the draft's, distinct, sorted without regard to letter case.
QStringList allRoleNames(const QStringList& siteRoles, const QStringList& draftRoles);
// The roles in use at the site, member by member in list order.
QStringList siteRoleNames(const QList<Staff>& staff);

}  // namespace brelvo
