/*
 * Carries audit events through the change queue to the audit table. An event is recorded as a
 * create change holding its JSON form, and syncToRemote later rebuilds it from that change and
 * saves it. Applying a create does no local work, while updates and deletes throw, so no change
 * can alter an event already recorded.
 */
#include "core/audit/audit_sync_repository.h"

#include "core/sync/record_sync.h"
#include "core/sync/sync_coordinator.h"
#include "exceptions/format_exception.h"
#include "utils/dynamo_client.h"
#include "utils/logging_providers.h"

namespace brelvo {

AuditSyncRepository::AuditSyncRepository(ProviderContainer& container, AuditRepository& repository)
    : m_container(container), m_repository(repository)
{
}

QCoro::Task<void> AuditSyncRepository::queueAuditEvent(AuditEvent event)
{
    // The JSON written here is what syncToRemote reads back through AuditEvent::fromJson, so the
    // two forms must stay in step.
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
    // Audit events are never given up, so one that no send can ever write is dropped here
    // rather than tried for ever.
    std::optional<QString> unwritable;
    try {
        co_await m_repository.saveEvent(AuditEvent::fromJson(event.data), cancel);
    } catch (const FormatException& unreadable) {
        unwritable = unreadable.userMessage();
    } catch (const DynamoException& refused) {
        // Only DynamoDB's rejection of the request itself is final. Other refusals, such as
        // throttling, are rethrown, so the event is not dropped for them.
        if (refused.type() != QLatin1String("ValidationException"))
            throw;
        unwritable = refused.message();
    }
    if (unwritable)
        m_container.read(debugLoggerProvider)
            .log(QStringLiteral("SyncEvent"), QStringLiteral("Audit event dropped: it cannot be written"),
                 QJsonObject{{"eventId", event.id}, {"error", *unwritable}});
}

}  // namespace brelvo
