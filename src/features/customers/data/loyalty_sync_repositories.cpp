#include "loyalty_sync_repositories.h"

#include "core/sync/sync_coordinator.h"

#include <QJsonObject>

namespace brelvo {

QCoro::Task<void> LaybyPaymentSyncRepository::record(QString laybyId, double cartTotalPaid)
{
    QJsonObject data{{"laybyId", laybyId}, {"cartTotalPaid", cartTotalPaid}};
    SyncCoordinator& queue = m_container.read(syncCoordinatorProvider);
    const QString operation = QStringLiteral("create");
    const std::optional<QString> recordId = laybyId;
    co_await queue.recordChange(std::move(data), entityType, operation, recordId);
}

QCoro::Task<void> LoyaltySyncRepository::queueForCompletedOrder(Cart cart, std::optional<QString> userId)
{
    if (!cart.account)
        co_return;
    QJsonObject data{{"cart", QString::fromUtf8(cart.toJson())}};
    if (userId && !userId->isEmpty())
        data.insert(QStringLiteral("userId"), *userId);
    SyncCoordinator& queue = m_container.read(syncCoordinatorProvider);
    const QString operation = QStringLiteral("create");
    const std::optional<QString> recordId = cart.id;
    co_await queue.recordChange(std::move(data), entityType, operation, recordId);
}

}  // namespace brelvo
