/*
 * Writes critical alerts to the console and the debug log, and raises one for each change that the
 * sync queue gives up on or sets aside. The provider builds the service and ties it to the
 * coordinator's notices at once.
 */
#include "features/notifications/services/notification_service.h"

#include "core/audit/audit_repository.h"
#include "core/sync/sync_coordinator.h"
#include "core/sync/sync_notices.h"
#include "utils/log_categories.h"
#include "utils/logging_providers.h"

namespace brelvo {

NotificationService::NotificationService(DebugLoggerService& log) : m_log(log) {}

NotificationService::~NotificationService()
{
    // The connected lambda captures this without a receiver object, so Qt does not drop it when
    // the service goes; a later notice would then call into a destroyed service.
    QObject::disconnect(m_gaveUp);
    QObject::disconnect(m_setAside);
}

void NotificationService::critical(const QString& message, const QJsonObject& metadata)
{
    qCCritical(lcSync).noquote() << QStringLiteral("NotificationService: [CRITICAL] ") + alertTitle
                                        + QStringLiteral(": ") + message;
    if (!metadata.isEmpty())
        qCCritical(lcSync).noquote() << QStringLiteral("  Metadata: ") + auditValueText(metadata);
    // Empty metadata is logged as no data at all, so the debug page shows no data line for it.
    m_log.log(logTag, alertTitle + QStringLiteral(": ") + message,
              metadata.isEmpty() ? std::nullopt : std::optional(metadata));
}

void NotificationService::listenTo(SyncNotices& notices)
{
    // Cutting the old connections first keeps a second call from alerting twice for one change.
    QObject::disconnect(m_gaveUp);
    QObject::disconnect(m_setAside);
    const auto alert = [this](const SyncEvent&, const QString& message, const QJsonObject& metadata) {
        critical(message, metadata);
    };
    m_gaveUp = QObject::connect(&notices, &SyncNotices::changeGaveUp, alert);
    m_setAside = QObject::connect(&notices, &SyncNotices::changeSetAside, alert);
}

const Provider<NotificationService> notificationServiceProvider{[](Ref& ref) {
    auto service = std::make_unique<NotificationService>(ref.watch(debugLoggerProvider));
    service->listenTo(ref.watch(syncCoordinatorProvider).notices());
    return service;
}};

}  // namespace brelvo
