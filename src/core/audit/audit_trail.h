#pragma once

// The audit trail proper: events built from the device's sign-in context and queued, and the
// read side over the audit table and the change log.

#include "base/async/task_scope.h"
#include "core/audit/audit_repository.h"
#include "core/audit/audit_service.h"
#include "core/audit/audit_sync_repository.h"
#include "core/session/current_site.h"
#include "core/session/current_user.h"
#include "base/di/provider_container.h"

namespace brelvo {

// What an event is stamped with, read at the moment of the call. The staff member's name is
// read apart, since it may still be loading.
struct AuditContext {
    std::optional<QString> siteId;
    std::optional<QString> staffId;
    std::optional<AppUser> user;
    std::optional<Site> site;

    static AuditContext read(ProviderContainer& container);
    // The current staff member's name, waiting while their record loads; "Unknown Staff" when
    // there is none or it fails to load.
    static QCoro::Task<QString> staffName(ProviderContainer& container);
    static QString userName(const AppUser& user);
};

// 2026-03-01T09:30:00+13:00: the local time without fraction, then the offset.
QString auditTimestamp(const QDateTime& localTime);

// Keeps the newest `limit` events by the instant each stamp names, whatever offset it carries.
QList<AuditEvent> newestAuditEvents(QList<AuditEvent> events, int limit);

class AuditTrail : public AuditService {
public:
    static inline const QString deviceId = QStringLiteral("device-001");

    AuditTrail(ProviderContainer& container, AuditRepository& repository, AuditSyncRepository& queue);

    QCoro::Task<void> logEvent(AuditAction action, QJsonObject metadata, std::optional<QString> entityType,
                               std::optional<QString> entityId) override;
    QCoro::Task<void> logEventFor(AuditTarget target, AuditAction action, QJsonObject metadata,
                                  std::optional<QString> entityType, std::optional<QString> entityId) override;
    QCoro::Task<QList<AuditEvent>> getEventsByEntity(QString entityId) override;
    QCoro::Task<QList<AuditEvent>> getEventsByDateRange(QDateTime startDate, QDateTime endDate,
                                                        std::optional<AuditAction> action) override;

private:
    QCoro::Task<void> record(std::optional<AuditTarget> target, AuditAction action, QJsonObject metadata,
                             std::optional<QString> entityType, std::optional<QString> entityId);
    QString requireSiteId() const;

    ProviderContainer& m_container;
    AuditRepository& m_repository;
    AuditSyncRepository& m_queue;
    // Last: queued hand-offs and waits that outlive the trail touch nothing of it.
    TaskScope m_tasks;
};

}  // namespace brelvo
