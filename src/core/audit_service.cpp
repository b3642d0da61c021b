/*
 * Gives each audit action its fixed text code and supplies the base service's logEvent, which
 * discards what it is given.
 */
#include "core/audit_service.h"

namespace brelvo {

QString auditActionCode(AuditAction action)
{
    switch (action) {
    case AuditAction::staffLogin:
        return QStringLiteral("staff_login");
    case AuditAction::staffLogout:
        return QStringLiteral("staff_logout");
    case AuditAction::permissionOverride:
        return QStringLiteral("permission_override");
    }
    // Reached only by a value outside the enumeration; the result is a null string.
    return {};
}

void AuditService::logEvent(AuditAction, QJsonObject, std::optional<QString>, std::optional<QString>) {}

}  // namespace brelvo
