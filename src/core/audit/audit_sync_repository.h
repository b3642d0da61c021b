#pragma once

// Audit events travel over the change queue as entity type "audit", operation "create". They
// have no local store: until sent they live only in the change log, where the trail reads them.

#include "core/audit/audit_repository.h"
#include "base/di/provider_container.h"
#include "core/sync/sync_repository.h"

namespace brelvo {

class AuditSyncRepository : public SyncRepository {
public:
    static inline const QString entityType = QStringLiteral("audit");

    // The change queue is read from `container` at each call.
    AuditSyncRepository(ProviderContainer& container, AuditRepository& repository);

    // Completes when the change is in the local change log.
    QCoro::Task<void> queueAuditEvent(AuditEvent event);

    AfterCommit applyCreate(const QJsonObject& data) override;
    AfterCommit applyUpdate(const QJsonObject& data) override;
    AfterCommit applyDelete(const QJsonObject& data) override;
    QCoro::Task<void> syncToRemote(SyncEvent event, CancellationToken cancel) override;

private:
    ProviderContainer& m_container;
    AuditRepository& m_repository;
};

inline const Provider<AuditSyncRepository> auditSyncRepositoryProvider{[](Ref& ref) {
    return std::make_unique<AuditSyncRepository>(ref.container(), ref.watch(auditRepositoryProvider));
}};

}  // namespace brelvo
