#include "loyalty_sync_repositories.h"

#include "core/sync/sync_coordinator.h"
#include "exceptions/app_exception.h"
#include "features/customers/data/laybys_remote_repository.h"
#include "features/customers/services/layby_service.h"
#include "utils/json_fields.h"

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

AfterCommit LaybyPaymentSyncRepository::applyDelete(const QJsonObject&)
{
    throw AppException(QStringLiteral("Layby payments are create-only"));
}

QCoro::Task<void> LaybyPaymentSyncRepository::syncToRemote(SyncEvent event, CancellationToken)
{
    const JsonFields fields(event.data);
    const QString laybyId = fields.required<QString>(QStringLiteral("laybyId"));
    const double paidTotal = fields.required<double>(QStringLiteral("cartTotalPaid"));
    ProviderContainer& container = m_container;
    LaybySyncService& sync = container.read(laybySyncServiceProvider);
    const bool applied = co_await sync.syncLaybyFromPaidTotal(laybyId, event.siteId, paidTotal);
    if (applied) {
        container.invalidate(laybyFutureProvider(laybyId));
        container.invalidate(laybyTransactionsFutureProvider(laybyId));
    }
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
