#pragma once

#include "core/permissions/elevated_access.h"
#include "core/permissions/permission_service.h"

#include <QJsonObject>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace brelvo {

// What the guard reads afresh at every check.
class PermissionContext {
public:
    virtual ~PermissionContext() = default;
    virtual PermissionService permissionService() const = 0;
    virtual std::optional<QString> currentStaffId() const = 0;
    virtual QList<StaffEntry> staffList() const = 0;  // as last loaded
    // Waits while the current site's record loads; false when it has not arrived in time.
    virtual QCoro::Task<bool> untilSiteKnown() const { co_return true; }
};

// Asks for the PIN of somebody at `minimumLevel` or above, cancellable and dismissible. Calls
// `onApprover` with the member whose PIN was accepted, then completes with true; a cancel, a
// dismissal or a request it will not open completes with false. The approver is not signed in.
// The staff PIN dialog's approval side; its sign-in side is `PinCodeDialogOpener`
// (features/auth/ui/pin_code_dialog.h).
class OverridePinPrompt {
public:
    virtual ~OverridePinPrompt() = default;
    virtual QCoro::Task<bool> requestApproval(Permissions minimumLevel,
                                              std::function<void(const StaffEntry&)> onApprover) = 0;
};

// Where an approved override is recorded, for the current site, user and staff member.
class OverrideAuditLog {
public:
    virtual ~OverrideAuditLog() = default;
    virtual QCoro::Task<void> logPermissionOverride(QJsonObject details) = 0;
};

// Runs guarded actions: at once for whoever may, after an approving PIN for anybody else. While
// the site's record loads its rules are not known, so a guard waits for them first.
class PermissionGuard {
public:
    using Action = std::function<QCoro::Task<void>()>;
    using OnOverride = std::function<void(const StaffEntry&)>;

    PermissionGuard(const PermissionContext& context, OverridePinPrompt& prompt, OverrideAuditLog& audit,
                    ElevatedAccessHolder& elevation);

    bool canNow(Capability capability) const;

    // Whether the action ran. Errors of the action pass to the caller.
    QCoro::Task<bool> guard(Capability capability, Action action, OnOverride onOverride = {});
    // A guarded navigation; an override also opens everything under `pathPrefix` at the
    // approver's level, set before `navigate` runs so the redirect already sees it.
    QCoro::Task<bool> guardNav(Capability capability, QString pathPrefix, std::function<void()> navigate);

private:
    const PermissionContext& m_context;
    OverridePinPrompt& m_prompt;
    OverrideAuditLog& m_audit;
    ElevatedAccessHolder& m_elevation;
};

}  // namespace brelvo
