#include "features/auth/services/current_staff_id.h"

#include "features/audit/services/audit_service.h"

#include <QJsonObject>

namespace brelvo {

void CurrentStaffId::set(std::optional<QString> staffId, bool skipAuditLog)
{
    if (!isMounted())
        return;
    const std::optional<QString> previous = state();
    setState(std::move(staffId));
    if (!state() && previous && !skipAuditLog)
        ref().read(auditServiceProvider)
            .logEvent(AuditAction::staffLogout, QJsonObject{{"staffId", *previous}, {"reason", "manual"}});
}

}  // namespace brelvo
