#pragma once

// The audit trail as the rest of the application writes to it. This base records nothing;
// the audit service proper replaces it in the container.

#include "core/di/provider.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace brelvo {

enum class AuditAction { staffLogin, staffLogout, permissionOverride };

QString auditActionCode(AuditAction action);   // "staff_login", "staff_logout", "permission_override"

class AuditService {
public:
    virtual ~AuditService() = default;
    // Returns at once; the event is stamped with the current site, user and staff member.
    virtual void logEvent(AuditAction action, QJsonObject details, std::optional<QString> entityType = std::nullopt,
                          std::optional<QString> entityId = std::nullopt);
};

inline const Provider<AuditService> auditServiceProvider{[](Ref&) { return std::make_unique<AuditService>(); }};

}  // namespace brelvo
