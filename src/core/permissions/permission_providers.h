#pragma once

#include "base/di/provider.h"
#include "core/permissions/permission_guard.h"

#include <chrono>

namespace brelvo {

// The decision for the current user and staff member, rebuilt when the staff record, the site
// or the operator flag changes.
extern const Provider<PermissionService> permissionServiceProvider;

// How long a guarded action or an approval waits for the current site's record to arrive.
inline constexpr std::chrono::seconds kSiteWaitLimit{15};

// Waits while the current site's record loads: true once its rules are known (or no site is
// chosen any more), false when it has not arrived within `kSiteWaitLimit` on the container's clock.
QCoro::Task<bool> untilCurrentSiteKnown(ProviderContainer& container);

// The one elevated access an override opened; dropped whenever the current staff member changes.
extern const Provider<ElevatedAccessHolder> elevatedAccessProvider;

// The guard's fresh reads, over the session's providers.
class ProviderPermissionContext : public PermissionContext {
public:
    explicit ProviderPermissionContext(ProviderContainer& container) : m_container(container) {}
    PermissionService permissionService() const override;
    std::optional<QString> currentStaffId() const override;
    QList<StaffEntry> staffList() const override;
    QCoro::Task<bool> untilSiteKnown() const override { return untilCurrentSiteKnown(m_container); }

private:
    ProviderContainer& m_container;
};

// Where no PIN dialog is bound (a container without the sign-in feature's overrides), nobody can
// approve: an action below the staff member's level is refused, never run unapproved, and guards
// still serve everything else. The application binds the staff PIN dialog in its place.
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
