/*
 * Connects the permission rules to the session: it builds the current PermissionService from the
 * staff, operator and site providers, and supplies the guard with its context, audit log and
 * elevated access. The guard's context reads the providers again on each call instead of keeping
 * values. While a chosen site has no record the service is marked as loading, and
 * untilCurrentSiteKnown lets a guard wait for that to end.
 */
#include "core/permissions/permission_providers.h"

#include "base/async/shared_result.h"
#include "core/audit/audit_service.h"
#include "base/clock_provider.h"
#include "core/session/current_session.h"
#include "core/session/current_staff.h"
#include "core/session/current_staff_id.h"
#include "core/session/loaded_site.h"
#include "core/session/staff_list.h"
#include "features/settings/model/site_permissions.h"

#include <QTimer>

namespace brelvo {

namespace {

class AuditOverrideLog : public OverrideAuditLog {
public:
    explicit AuditOverrideLog(AuditService& audit) : m_audit(audit) {}
    QCoro::Task<void> logPermissionOverride(QJsonObject details) override
    {
        m_audit.logEvent(AuditAction::permissionOverride, std::move(details));
        co_return;
    }

private:
    AuditService& m_audit;
};

const Provider<ProviderPermissionContext> permissionContextProvider{
    [](Ref& ref) { return std::make_unique<ProviderPermissionContext>(ref.container()); }};

}  // namespace

const Provider<PermissionService> permissionServiceProvider{[](Ref& ref) {
    PermissionService service;
    // Two things can be missing: a loaded value, and a staff member within it. Either way the
    // level stays none, which fails any enforced check above staff.
    if (const auto* staff = ref.watch(currentStaffStreamProvider).valueOrNull(); staff && *staff)
        service.level = (*staff)->level();
    service.isAdmin = ref.watch(currentUserIsAdminProvider);
    const std::optional<QString> siteId = ref.watch(currentSiteIdProvider);
    if (const std::optional<Site> site = siteAsLastLoaded(ref.watch(currentSiteProvider), siteId)) {
        service.enforced = site->requireStaffAuth;
        service.requirements = siteCapabilityRequirements(*site);
    } else {
        // Not "not enforced": a guarded action taken now would skip the approval the site asks for.
        service.siteLoading = siteId.has_value();
    }
    return service;
}};

// Returns true at once when no site is chosen, since siteLoading is set only for a chosen site.
// Otherwise the provider's update and the time limit race to set one result.
QCoro::Task<bool> untilCurrentSiteKnown(ProviderContainer& container)
{
    if (!container.read(permissionServiceProvider).siteLoading)
        co_return true;
    // Shared with the callbacks, so a queued zero timer that fires after this coroutine has ended
    // still has a result to write to.
    auto known = std::make_shared<SharedResult<bool>>();
    // The subscription and the timer handle are locals of the coroutine, so both last until the
    // awaited result is in.
    ProviderSubscription watching = container.listen(permissionServiceProvider, [known](const PermissionService& now) {
        // Resumed from the event loop, not inside the provider's own update, as `settledValue` does.
        if (!now.siteLoading)
            QTimer::singleShot(0, [known] { known->setValue(true); });
    });
    TimerHandle limit = container.read(clockProvider).singleShot(kSiteWaitLimit, [known] { known->setValue(false); });
    const bool arrived = co_await *known;
    co_return arrived;
}

const Provider<ElevatedAccessHolder> elevatedAccessProvider{[](Ref& ref) {
    auto holder = std::make_shared<ElevatedAccessHolder>();
    // The holder must know the present staff member before any change is reported. If it started
    // with none while somebody was signed in, their sign-out would report none as well, look like
    // no change, and leave the access open.
    holder->followStaff(ref.read(currentStaffIdProvider));
    // The listener holds the holder weakly, so it does not keep it alive, and does nothing once it
    // is gone.
    ref.listen(currentStaffIdProvider,
               [weak = std::weak_ptr<ElevatedAccessHolder>(holder)](const std::optional<QString>& staffId) {
                   if (const auto held = weak.lock())
                       held->followStaff(staffId);
               });
    return holder;
}};

const Provider<OverrideAuditLog> overrideAuditLogProvider{
    [](Ref& ref) { return std::make_shared<AuditOverrideLog>(ref.watch(auditServiceProvider)); }};

const Provider<PermissionGuard> permissionGuardProvider{[](Ref& ref) {
    return std::make_unique<PermissionGuard>(ref.watch(permissionContextProvider), ref.watch(overridePinPromptProvider),
                                             ref.watch(overrideAuditLogProvider), ref.watch(elevatedAccessProvider));
}};

PermissionService ProviderPermissionContext::permissionService() const
{
    return m_container.read(permissionServiceProvider);
}

std::optional<QString> ProviderPermissionContext::currentStaffId() const
{
    return m_container.read(currentStaffIdProvider);
}

// Gives an empty list when no staff list has loaded; canNow then falls back to the level in the
// service.
QList<StaffEntry> ProviderPermissionContext::staffList() const
{
    QList<StaffEntry> entries;
    if (const QList<Staff>* staff = m_container.read(staffListFutureProvider).valueOrNull())
        for (const Staff& member : *staff)
            entries.append(member.entry());
    return entries;
}

}  // namespace brelvo
