#pragma once

#include "core/audit/audit_event.h"

namespace brelvo::test {

// A cart deleted at 09:30 on 1 March 2026 in Auckland by the signed-in user, with the id abc.
inline AuditEvent cartDeletedAbc(const QString& reason = QStringLiteral("mistake"))
{
    AuditEvent event;
    event.id = QStringLiteral("abc");
    event.timestamp = QStringLiteral("2026-03-01T09:30:00+13:00");
    event.siteId = QStringLiteral("s1");
    event.deviceId = QStringLiteral("device-001");
    event.accountId = QStringLiteral("a1");
    event.userId = QStringLiteral("u1");
    event.actorName = QStringLiteral("Ana Ruiz");
    event.actorId = QStringLiteral("USER#u1");
    event.action = AuditAction::cartDeleted;
    event.metadata = QJsonObject{{"reason", reason}};
    return event;
}

}  // namespace brelvo::test
