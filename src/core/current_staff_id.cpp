#include "core/current_staff_id.h"

#include "core/audit_service.h"
#include "core/current_staff.h"

#include <QJsonObject>

namespace brelvo {

void CurrentStaffId::set(std::optional<QString> staffId, bool skipAuditLog)
{
    if (!isMounted())
        return;
    const std::optional<QString> previous = state();
    const bool writesLogout = !staffId && previous && !skipAuditLog;
    // The name is looked up while the member is still current; afterwards there is no entry.
    QString staffName;
    if (writesLogout) {
        if (const auto* entry = ref().read(currentStaffStreamProvider).valueOrNull(); entry && *entry)
            staffName = (*entry)->displayName();
    }
    setState(std::move(staffId));
    if (writesLogout)
        ref().read(auditServiceProvider)
            .logEvent(AuditAction::staffLogout,
                      QJsonObject{{"staffId", *previous}, {"staffName", staffName}, {"reason", "manual"}});
}

}  // namespace brelvo
