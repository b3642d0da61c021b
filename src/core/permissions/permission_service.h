#pragma once

#include "core/permissions/capability.h"

#include <QList>
#include <QString>

#include <optional>

namespace brelvo {

// What the permission rules and the app bar need to know of one member of the site's staff list.
struct StaffEntry {
    QString id;
    QString name;
    bool hasPin = false;
    bool enabled = true;
    QList<Permissions> levels;
    QString initials{};   // as the member stored them, often empty
    QString username{};

    Permissions level() const { return effectiveLevel(levels); }
    // The name, else the stored initials, else the username.
    QString displayName() const;
    // The stored initials, else the first letters of the name's first two words; none when
    // neither gives a letter.
    std::optional<QString> initialsOrDefault() const;
};

// The entry for the capability, else staff.
Permissions requiredFor(Capability capability, const CapabilityRequirements& requirements);
// The entry for pay rates, else admin.
Permissions requiredForPayRates(const CapabilityRequirements& requirements);
bool evaluate(bool isAdmin, bool enforced, Permissions required, std::optional<Permissions> held);

// The decision for the current user and staff member; a value, rebuilt when its inputs change.
struct PermissionService {
    std::optional<Permissions> level;  // none when no staff member is signed in
    bool enforced = false;             // the site makes staff sign in with a PIN
    bool isAdmin = false;              // the signed-in user is an operator
    CapabilityRequirements requirements;
    // A site is chosen but its record has not arrived: its rules are not known yet, so nothing
    // guarded is allowed, except for an operator.
    bool siteLoading = false;

    Permissions requiredLevelFor(Capability capability) const;
    bool can(Capability capability) const;
    bool canViewPayRates() const { return can(Capability::viewPayRates); }

    bool operator==(const PermissionService&) const = default;
};

// The same decision with the held level taken from the staff list as last loaded, so a level
// changed a moment ago counts before the current staff record catches up.
bool canNow(const PermissionService& service, Capability capability,
            const std::optional<QString>& currentStaffId, const QList<StaffEntry>& staffList);

// The capabilities that no enabled staff member with a PIN could approve, in the map's order.
QList<Capability> unsatisfiableBars(const CapabilityRequirements& requirements,
                                    const QList<StaffEntry>& staffList);

}  // namespace brelvo
