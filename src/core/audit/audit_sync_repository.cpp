#include "core/audit/audit_sync_repository.h"

#include "core/sync/record_sync.h"
#include "core/sync/sync_coordinator.h"

namespace brelvo {

AuditSyncRepository::AuditSyncRepository(ProviderContainer& container, AuditRepository& repository)
    : m_container(container), m_repository(repository)
{
}

QCoro::Task<void> AuditSyncRepository::queueAuditEvent(AuditEvent event)
{
    co_await m_container.read(syncCoordinatorProvider)
        .recordChange(event.toJson(), entityType, QStringLiteral("create"), event.id);
}

AfterCommit AuditSyncRepository::applyCreate(const QJsonObject&)
{
    return {};
}

AfterCommit AuditSyncRepository::applyUpdate(const QJsonObject&)
{
    throw UnsupportedOperationException(QStringLiteral("Audit events cannot be updated"));
}

AfterCommit AuditSyncRepository::applyDelete(const QJsonObject&)
{
    throw UnsupportedOperationException(QStringLiteral("Audit events cannot be deleted"));
}

QCoro::Task<void> AuditSyncRepository::syncToRemote(SyncEvent event, CancellationToken cancel)
{
    co_await m_repository.saveEvent(AuditEvent::fromJson(event.data), cancel);
}

}  // namespace brelvo
