#pragma once

#include "core/di/provider.h"
#include "core/permissions/permission_guard.h"

namespace brelvo {

// The decision for the current user and staff member, rebuilt when the staff record, the site
// or the operator flag changes.
extern const Provider<PermissionService> permissionServiceProvider;

// The one elevated access an override opened; dropped whenever the current staff member changes.
extern const Provider<ElevatedAccessHolder> elevatedAccessProvider;

// The guard's fresh reads, over the session's providers.
class ProviderPermissionContext : public PermissionContext {
public:
    explicit ProviderPermissionContext(ProviderContainer& container) : m_container(container) {}
    PermissionService permissionService() const override;
    std::optional<QString> currentStaffId() const override;
    QList<StaffEntry> staffList() const override;

private:
    ProviderContainer& m_container;
};

// Until the staff PIN dialog binds the approving PIN, nobody can approve: an action below the
// staff member's level is refused, never run unapproved, and guards still serve everything else.
class NoApprovalPrompt final : public OverridePinPrompt {
public:
    QCoro::Task<bool> requestApproval(Permissions, std::function<void(const StaffEntry&)>) override { co_return false; }
};

inline const Provider<OverridePinPrompt> overridePinPromptProvider{
    [](Ref&) -> std::shared_ptr<OverridePinPrompt> { return std::make_shared<NoApprovalPrompt>(); }};

// Overrides go to the audit trail as "permissionOverride" events.
extern const Provider<OverrideAuditLog> overrideAuditLogProvider;

extern const Provider<PermissionGuard> permissionGuardProvider;

}  // namespace brelvo
