#pragma once

// On a site that asks staff for a PIN, who may hand out which level: nobody gives a level above
// their own, nor raises their own, nor moves a permission bar that is or would be above them.

#include "core/permissions/capability.h"
#include "core/permissions/permissions.h"
#include "exceptions/app_exception.h"

#include <QString>

#include <optional>

namespace brelvo {

class ProviderContainer;

// "Staff", "Manager", "Admin", "Superadmin".
QString levelName(Permissions level);

// Refused by the level rules; the text is what the alert says.
class StaffLevelRefusedException : public AppException {
public:
    using AppException::AppException;
};

struct StaffEditor {
    bool exempt = false;   // an operator, or let in by the account password
    Permissions level = Permissions::staff;
    std::optional<QString> staffId;
};

// The signed-in staff member's level, or that of the PIN that let them in when higher. An
// operator, and the account password behind "Forgot PIN", are not bound.
StaffEditor currentStaffEditor(ProviderContainer& container);

// None when allowed, else the refusal; the rules hold only where `enforced` (the site asks staff
// for a PIN). `memberId` none: a member being added.
std::optional<QString> staffLevelRefusal(const StaffEditor& editor, bool enforced, const std::optional<QString>& memberId,
                                         Permissions stored, Permissions wanted);
// Any change to a member already stored (their PIN, enabled, deletion, level): refused when the
// member's stored level is above the editor's. While staff do not enter a PIN (`enforced` false)
// nobody's level is known, so a change of a member's level or PIN needs the account password.
std::optional<QString> memberChangeRefusal(const StaffEditor& editor, bool enforced, Permissions stored);
std::optional<QString> unguardedChangeRefusal(const StaffEditor& editor, bool enforced, bool levelOrPinChanged);
// Switching "Staff enter their PIN" off: an Admin, or the owner through the account password.
std::optional<QString> pinSwitchRefusal(const StaffEditor& editor, bool enforced, bool switchingOff);

std::optional<QString> barLevelRefusal(const StaffEditor& editor, bool enforced, Permissions stored, Permissions wanted);

// The level a capability's bar shows: its entry, else admin for pay rates and staff otherwise.
Permissions shownBarLevel(Capability capability, const CapabilityRequirements& requirements);

}  // namespace brelvo
