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

// The approving PIN; the staff PIN dialog binds it.
inline const Provider<OverridePinPrompt> overridePinPromptProvider{
    MustOverride{"The approving PIN comes with the staff PIN dialog; bind it in the container"}};

// Overrides go to the audit trail as "permissionOverride" events.
extern const Provider<OverrideAuditLog> overrideAuditLogProvider;

extern const Provider<PermissionGuard> permissionGuardProvider;

}  // namespace brelvo
