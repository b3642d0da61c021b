#pragma once

// The audit trail as the whole application writes to and reads from it. The test double
// (tests/support/recording_audit.h) replaces it in the container; `auditServiceProvider`
// gives the trail proper (core/audit_trail.h).

#include "core/audit/audit_event.h"
#include "base/di/provider.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

// Where an operator's action on another business is recorded: the trail of the site it changed,
// never that of the shop this device has open. An empty site id is the operators' own trail,
// which outlives any site (a site's deletion or reset, a user of no site).
struct AuditTarget {
    QString siteId;
    QString accountId;
};
inline const QString kOperatorTrail = QStringLiteral("OPERATOR");

class AuditService {
public:
    virtual ~AuditService() = default;
    // Stamps the event with the current site, account, user and staff member and hands it to the
    // change queue, without waiting for the queue. Never fails; the audited action need not wait.
    virtual QCoro::Task<void> logEvent(AuditAction action, QJsonObject metadata,
                                       std::optional<QString> entityType = std::nullopt,
                                       std::optional<QString> entityId = std::nullopt) = 0;
    // The same for an operator's action, into the target's trail: the actor is the signed-in user
    // and no shop need be open.
    virtual QCoro::Task<void> logEventFor(AuditTarget target, AuditAction action, QJsonObject metadata,
                                          std::optional<QString> entityType = std::nullopt,
                                          std::optional<QString> entityId = std::nullopt) = 0;
    // One order's events of the current site, sent and still queued; at most 100, newest kept.
    // Fails with "No site selected" when no site is current.
    virtual QCoro::Task<QList<AuditEvent>> getEventsByEntity(QString entityId) = 0;
    // The current site's events between the two times, newest first, of one action when given.
    virtual QCoro::Task<QList<AuditEvent>> getEventsByDateRange(QDateTime startDate, QDateTime endDate,
                                                                std::optional<AuditAction> action = std::nullopt) = 0;
};

extern const Provider<AuditService> auditServiceProvider;

}  // namespace brelvo
