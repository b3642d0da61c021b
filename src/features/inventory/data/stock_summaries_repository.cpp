#include "features/inventory/data/stock_summaries_repository.h"

#include "base/clock_provider.h"
#include "core/session/current_session.h"
#include "features/inventory/data/inventory_log.h"
#include "features/inventory/data/stock_movement_sync_repository.h"
#include "features/inventory/services/stock/stock_providers.h"
#include "utils/dynamo_service.h"
#include "utils/error_handlers.h"
#include "utils/error_logger.h"

namespace brelvo {

namespace {

AfterCommit bumpSummaries(ProviderContainer& container)
{
    return [&container] { container.read(stockSummariesUpdateNotifierProvider.notifier()).bump(); };
}

}  // namespace

MirrorState MirrorState::from(const std::optional<QJsonObject>& stored)
{
    MirrorState state;
    if (!stored)
        return state;
    const QJsonValue applied = stored->value("applied");
    if (!applied.isObject())
        return state;
    state.applied = applied.toObject();
    for (auto it = state.applied.begin(); it != state.applied.end(); ++it)
        if (!it.value().isString())
            it.value() = it.value().toVariant().toString();
    return state;
}

QJsonObject MirrorState::toJson() const
{
    return QJsonObject{{"applied", applied}};
}

StockSummariesRepository::StockSummariesRepository(ProviderContainer& container, StockSummariesLocalRepository& local,
                                                   StockSummariesRemoteRepository& remote,
                                                   InventoryMetaRepository& meta)
    : m_container(container), m_local(local), m_remote(remote), m_meta(meta), m_tasks([](std::exception_ptr failure) {
          reportInterfaceError(failure, "StockSummariesRepository");
      })
{
}

QString StockSummariesRepository::stampNow() const
{
    return DynamoService::getDateAsIdString(m_container.read(clockProvider).nowUtc(), 14);
}

StockSummariesRepository::Applied StockSummariesRepository::applyLocal(const StockMovement& movement)
{
    Applied result;
    m_local.database().transaction([&] {
        const QString key = InventoryMetaRepository::mirrorKey(movement.siteId);
        MirrorState state = MirrorState::from(m_meta.get(key));
        if (state.applied.contains(movement.movementId)) {
            result.summary = m_local.fetchOne(movement.siteId, movement.itemId)
                                 .value_or(StockSummary::empty(movement.siteId, movement.itemId));
            return;
        }
        result.summary = m_local.apply(movement);
        state.applied.insert(movement.movementId, stampNow());
        m_meta.put(key, state.toJson());
        result.afterCommit = bumpSummaries(m_container);
    });
    return result;
}

QCoro::Task<std::optional<StockSummary>> StockSummariesRepository::fetchOne(QString itemId)
{
    const std::optional<QString> siteId = m_container.read(currentSiteIdProvider);
    if (!siteId)
        co_return std::nullopt;
    co_return m_local.fetchOne(*siteId, itemId);
}

QCoro::Task<QList<StockSummary>> StockSummariesRepository::fetchForSite()
{
    const std::optional<QString> siteId = m_container.read(currentSiteIdProvider);
    if (!siteId)
        co_return QList<StockSummary>{};
    co_return m_local.fetchForSite(*siteId);
}

void StockSummariesRepository::replaceMirror(const QString& siteId, const QList<StockSummary>& fetched)
{
    StockMovementSyncRepository& movements = m_container.read(stockMovementSyncRepositoryProvider);
    AfterCommit reapplied;
    const QString cutOff = DynamoService::getDateAsIdString(
        m_container.read(clockProvider).nowUtc().addSecs(-std::chrono::seconds(keptApplied).count()), 14);
    // No wait inside: a movement recorded around the refresh is either in the queue (and taken in
    // again below) or was counted by the cloud, never both nor neither.
    m_local.database().transaction([&] {
        const QSet<QString> pending = movements.pendingIds(siteId);
        m_local.replaceSite(siteId, fetched);
        const QString key = InventoryMetaRepository::mirrorKey(siteId);
        MirrorState state = MirrorState::from(m_meta.get(key));
        // Entries of sent movements stay a day, so one that reaches the mirror again is still
        // skipped; pending ones go, since the cloud's summaries do not hold them yet.
        for (auto it = state.applied.begin(); it != state.applied.end();)
            it = pending.contains(it.key()) || it.value().toString() < cutOff ? state.applied.erase(it) : std::next(it);
        m_meta.put(key, state.toJson());
        reapplied = movements.reapplyPending(siteId, *this);
    });
    if (reapplied)
        reapplied();
}

QCoro::Task<void> StockSummariesRepository::refresh()
{
    const std::optional<QString> siteId = m_container.read(currentSiteIdProvider);
    if (!siteId || m_refreshing)
        co_return;
    m_refreshing = true;
    const CancellationToken alive = m_tasks.token();
    ProviderContainer& container = m_container;
    StockMovementSyncRepository& movements = container.read(stockMovementSyncRepositoryProvider);
    bool replaced = false;
    try {
        // While it reads, no posting is in flight: a movement is in the summaries read, or still
        // waiting in the queue, or both only once its answer said so.
        co_await movements.exclusive([&]() -> QCoro::Task<void> {
            if (alive.isCancelled())
                co_return;
            const QList<StockSummary> fetched = co_await m_remote.fetchForSite(*siteId);
            if (alive.isCancelled() || container.read(currentSiteIdProvider) != siteId)
                co_return;
            // Read after the summaries: a movement they hold has its marker by now.
            co_await movements.settleTried(*siteId);
            if (alive.isCancelled() || container.read(currentSiteIdProvider) != siteId)
                co_return;
            replaceMirror(*siteId, fetched);
            replaced = true;
        });
    } catch (...) {
        if (!alive.isCancelled())
            qCInfo(inventoryLog) << "stock summaries refresh failed:"
                                 << ErrorLogger::errorText(std::current_exception());
    }
    if (alive.isCancelled())
        co_return;
    m_refreshing = false;
    // Last: what hears of it may replace this repository.
    if (replaced)
        container.read(stockSummariesUpdateNotifierProvider.notifier()).bump();
}

}  // namespace brelvo
