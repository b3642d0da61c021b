/*
 * Records hand-made stock changes as movements in the ledger. postOpening fills in the cost, the
 * reason and a fixed id, then goes through post like any other adjustment. post builds the
 * movement and hands it to the sync repository.
 */
#include "features/inventory/services/stock/stock_adjustment_service.h"

#include "base/clock_provider.h"
#include "core/session/current_session.h"
#include "exceptions/app_exception.h"
#include "features/inventory/services/stock/stock_providers.h"
#include "utils/id_gen.h"

namespace brelvo {

QCoro::Task<void> StockAdjustmentService::post(StockItem, MovementReason, QString, double, double,
                                               std::optional<QString>, std::optional<QString>)
{
    throw AppException(QStringLiteral("Stock adjustments are not recorded here"));
    // Never reached, but it makes the function a coroutine, so the exception arrives through the
    // task and not from the call itself.
    co_return;
}

QCoro::Task<void> LedgerStockAdjustments::post(StockItem item, MovementReason reason, QString siteId, double qty,
                                               double unitCost, std::optional<QString> movementId,
                                               std::optional<QString> note)
{
    const Clock& clock = m_container.read(clockProvider);
    // The same id names the movement and its reference, so a caller that passes its own id sets
    // both.
    const QString id = movementId.value_or(QStringLiteral("adj#") + timeOrderedId(clock));
    // The stock changes report groups by who made the change.
    const StockMovement movement =
        StockMovement::create(id, siteId, item.id, StockMovementType::adjusted, qty, unitCost,
                              StockMovementRef{QStringLiteral("adjust"), id, std::nullopt}, clock.now(),
                              {.reason = dbName(reason), .note = note, .userId = m_container.read(currentUserIdProvider)});
    co_await m_container.read(stockMovementSyncRepositoryProvider).record(movement, true);
}

QCoro::Task<void> LedgerStockAdjustments::postOpening(StockItem item, QString siteId, double quantity)
{
    // Cost and id are taken before the item is moved into post; afterwards its contents can't be
    // relied on.
    const double unitCost = item.unitCost().value_or(0);
    const QString id = openingMovementId(item.id);
    co_await post(std::move(item), MovementReason::opening, std::move(siteId), quantity, unitCost, id);
}

}  // namespace brelvo
