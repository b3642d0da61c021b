#pragma once

// The audit records of signing in; the pages never wait for them, and their failures never
// reach a page.

#include "core/app_tasks.h"
#include "core/audit/audit_service.h"
#include "base/di/provider_container.h"
#include "features/auth/model/app_user.h"

#include <QJsonObject>

namespace brelvo {

// "First Last", trimmed, as the records name a user.
inline QString auditUserName(const AppUser& user)
{
    return (user.firstName + QLatin1Char(' ') + user.lastName).trimmed();
}

inline void logSignInEvent(ProviderContainer& container, AuditAction action, QJsonObject details,
                           std::optional<QString> entityType = std::nullopt,
                           std::optional<QString> entityId = std::nullopt)
{
    try {
        container.read(appTasksProvider)
            .start(container.read(auditServiceProvider)
                       .logEvent(action, std::move(details), std::move(entityType), std::move(entityId)));
    } catch (...) {
    }
}

}  // namespace brelvo
