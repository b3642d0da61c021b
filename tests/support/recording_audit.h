#pragma once

// An audit trail that keeps every event it is given, in order, for tests to read back.

#include "core/audit/audit_service.h"

#include <vector>

namespace brelvo::test {

struct RecordedEvent {
    AuditAction action;
    QJsonObject details;
    std::optional<AuditTarget> target{};  // an operator's, into another trail
};

class RecordingAudit : public AuditService {
public:
    QCoro::Task<void> logEvent(AuditAction action, QJsonObject details, std::optional<QString>,
                               std::optional<QString>) override
    {
        events.push_back({action, std::move(details)});
        co_return;
    }
    QCoro::Task<void> logEventFor(AuditTarget target, AuditAction action, QJsonObject details, std::optional<QString>,
                                  std::optional<QString>) override
    {
        events.push_back({action, std::move(details), std::move(target)});
        co_return;
    }
    QCoro::Task<QList<AuditEvent>> getEventsByEntity(QString) override { co_return QList<AuditEvent>(); }
    QCoro::Task<QList<AuditEvent>> getEventsByDateRange(QDateTime, QDateTime, std::optional<AuditAction>) override
    {
        co_return QList<AuditEvent>();
    }
    std::vector<RecordedEvent> events;
};

}  // namespace brelvo::test
