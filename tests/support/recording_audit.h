#pragma once

// An audit trail that keeps every event it is given, in order, for tests to read back.

#include "core/audit_service.h"

#include <vector>

namespace brelvo::test {

struct RecordedEvent {
    AuditAction action;
    QJsonObject details;
};

class RecordingAudit : public AuditService {
public:
    void logEvent(AuditAction action, QJsonObject details, std::optional<QString>, std::optional<QString>) override
    {
        events.push_back({action, std::move(details)});
    }
    std::vector<RecordedEvent> events;
};

}  // namespace brelvo::test
