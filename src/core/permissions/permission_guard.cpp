/*
 * Decides whether a guarded action runs at once, runs after somebody with enough rights approves
 * it, or does not run. guard checks the current staff member, waits for the site's rules if they
 * are still loading, and only then asks for a PIN. guardNav wraps a navigation in the same path
 * and adds the elevated access an override grants.
 */
#include "core/permissions/permission_guard.h"

#include <algorithm>

namespace brelvo {

PermissionGuard::PermissionGuard(const PermissionContext& context, OverridePinPrompt& prompt,
                                 OverrideAuditLog& audit, ElevatedAccessHolder& elevation)
    : m_context(context), m_prompt(prompt), m_audit(audit), m_elevation(elevation)
{
}

bool PermissionGuard::canNow(Capability capability) const
{
    return brelvo::canNow(m_context.permissionService(), capability, m_context.currentStaffId(),
                          m_context.staffList());
}

QCoro::Task<bool> PermissionGuard::guard(Capability capability, Action action, OnOverride onOverride)
{
    if (canNow(capability)) {
        co_await action();
        co_return true;
    }
    if (m_context.permissionService().siteLoading) {
        if (!co_await m_context.untilSiteKnown())
            co_return false;
        // The rules that have just arrived may allow the action without an approval, so the check
        // is repeated before anybody is asked for a PIN.
        if (canNow(capability)) {
            co_await action();
            co_return true;
        }
    }
    // Read after the wait, because a level taken while the site was loading would come from empty
    // requirements.
    const Permissions required = m_context.permissionService().requiredLevelFor(capability);
    // The callback writes to this local by reference; it lives in the coroutine's frame, so it
    // stays valid while the prompt is open.
    std::optional<StaffEntry> approver;
    const bool approved = co_await m_prompt.requestApproval(
        required, [&approver](const StaffEntry& member) { approver = member; });
    if (!approved)
        co_return false;
    if (approver) {
        // Stays blank when nobody is signed in or the id is not in the list, so the record then
        // has an empty staffId and staffName.
        StaffEntry current;
        if (const auto staffId = m_context.currentStaffId()) {
            const QList<StaffEntry> staff = m_context.staffList();
            const auto found = std::find_if(staff.begin(), staff.end(),
                                            [&](const StaffEntry& member) { return member.id == *staffId; });
            if (found != staff.end())
                current = *found;
        }
        QJsonObject details;
        details.insert(QStringLiteral("capability"), memberName(capability));
        details.insert(QStringLiteral("requiredLevel"), memberName(required));
        details.insert(QStringLiteral("overrideStaffId"), approver->id);
        details.insert(QStringLiteral("overrideStaffName"), approver->displayName());
        details.insert(QStringLiteral("staffId"), current.id);
        details.insert(QStringLiteral("staffName"), current.displayName());
        // The record and onOverride both come before the action, so an error in the action does
        // not lose the record, and the action already sees the granted access.
        co_await m_audit.logPermissionOverride(std::move(details));
        if (onOverride)
            onOverride(*approver);
    }
    co_await action();
    co_return true;
}

// Not a coroutine itself: the lambdas are built here and handed to guard, whose frame keeps them.
QCoro::Task<bool> PermissionGuard::guardNav(Capability capability, QString pathPrefix,
                                            std::function<void()> navigate)
{
    Action action = [navigate = std::move(navigate)]() -> QCoro::Task<void> {
        navigate();
        co_return;
    };
    OnOverride grant = [this, pathPrefix = std::move(pathPrefix)](const StaffEntry& approver) {
        m_elevation.set(ElevatedAccess{pathPrefix, approver.level()});
    };
    return guard(capability, std::move(action), std::move(grant));
}

}  // namespace brelvo
