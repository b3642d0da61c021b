/*
 * Decides whether an editor may make a change: a rule returns none to allow it, or the text to
 * show. currentStaffEditor builds the editor from the session and any elevated grant, and callers
 * hand that to the rules together with the enforced flag. The rules read no providers themselves,
 * so their outcome depends on the arguments alone. An exempt editor passes each of them.
 */
#include "features/settings/services/staff_level_gate.h"

#include "base/di/provider_container.h"
#include "core/permissions/permission_providers.h"
#include "core/permissions/permission_service.h"
#include "core/session/current_staff_id.h"

namespace brelvo {

QString levelName(Permissions level)
{
    switch (level) {
    case Permissions::superadmin:
        return QStringLiteral("Superadmin");
    case Permissions::admin:
        return QStringLiteral("Admin");
    case Permissions::manager:
        return QStringLiteral("Manager");
    case Permissions::staff:
        break;
    }
    // Staff breaks out of the switch to here, which also gives a value outside the enum a name.
    return QStringLiteral("Staff");
}

StaffEditor currentStaffEditor(ProviderContainer& container)
{
    const PermissionService service = container.read(permissionServiceProvider);
    StaffEditor editor;
    editor.staffId = container.read(currentStaffIdProvider);
    editor.level = service.level.value_or(Permissions::staff);
    const std::optional<ElevatedAccess>& grant = container.read(elevatedAccessProvider).current();
    // A grant can only raise the level: a manager let in by an admin's PIN acts as admin, while an
    // admin with a manager's grant stays admin.
    if (grant && atLeast(grant->level, editor.level))
        editor.level = grant->level;
    // The account password ("Forgot PIN") opens the users page at the top level.
    const bool passwordGrant = grant && grant->level == Permissions::superadmin;
    editor.exempt = service.isAdmin || passwordGrant;
    return editor;
}

std::optional<QString> staffLevelRefusal(const StaffEditor& editor, bool enforced, const std::optional<QString>& memberId,
                                         Permissions stored, Permissions wanted)
{
    if (!enforced || editor.exempt || wanted == stored)
        return std::nullopt;
    // A manager raising their own record to admin gets this text, not the general one below;
    // lowering it to staff passes both checks.
    if (memberId && editor.staffId == memberId && rank(wanted) > rank(stored))
        return QStringLiteral("You cannot raise your own level.");
    if (!atLeast(editor.level, wanted))
        return QStringLiteral("You can only give levels up to your own (") + levelName(editor.level) + QStringLiteral(").");
    return std::nullopt;
}

std::optional<QString> memberChangeRefusal(const StaffEditor& editor, bool enforced, Permissions stored)
{
    if (!enforced || editor.exempt || atLeast(editor.level, stored))
        return std::nullopt;
    return QStringLiteral("You can only change staff up to your own level (") + levelName(editor.level)
           + QStringLiteral(").");
}

std::optional<QString> unguardedChangeRefusal(const StaffEditor& editor, bool enforced, bool levelOrPinChanged)
{
    // The reverse of the other rules: this one applies only while PINs are off.
    if (enforced || editor.exempt || !levelOrPinChanged)
        return std::nullopt;
    return QStringLiteral("Staff sign in without a PIN here: enter the account password (Forgot PIN) to change a "
                          "level or a PIN.");
}

std::optional<QString> pinSwitchRefusal(const StaffEditor& editor, bool enforced, bool switchingOff)
{
    if (!enforced || !switchingOff || editor.exempt || atLeast(editor.level, Permissions::admin))
        return std::nullopt;
    return QStringLiteral("Only an Admin, or the owner with the account password, can stop staff entering their PIN.");
}

std::optional<QString> barLevelRefusal(const StaffEditor& editor, bool enforced, Permissions stored, Permissions wanted)
{
    if (!enforced || editor.exempt || wanted == stored)
        return std::nullopt;
    // Both ends count: a manager may neither set a bar to admin nor lower one that stands at
    // admin.
    if (!atLeast(editor.level, wanted) || !atLeast(editor.level, stored))
        return QStringLiteral("You can only give levels up to your own (") + levelName(editor.level) + QStringLiteral(").");
    return std::nullopt;
}

Permissions shownBarLevel(Capability capability, const CapabilityRequirements& requirements)
{
    return capability == Capability::viewPayRates ? requiredForPayRates(requirements)
                                                  : requiredFor(capability, requirements);
}

}  // namespace brelvo
