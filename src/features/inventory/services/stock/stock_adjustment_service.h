#pragma once

// Stock set or changed by hand, and a new item's opening count: each one `adjusted` movement
// through the change queue.

#include "base/di/provider.h"
#include "features/inventory/model/stock_item.h"
#include "features/inventory/model/stock_movement.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace brelvo {

class ProviderContainer;

class StockAdjustmentService {
public:
    virtual ~StockAdjustmentService() = default;

    // An item's opening movement at a site has one id, so a second post of it counts once.
    static QString openingMovementId(const QString& itemId) { return QStringLiteral("opening#") + itemId; }

    // Posts `qty` (signed, in the item's base unit) at `unitCost` per base unit; without a
    // `movementId` it gets "adj#" + a time-ordered id. Completes once the movement is queued;
    // fails with the queue's refusals (no site, nobody signed in). A stand-in that does not
    // record adjustments fails.
    virtual QCoro::Task<void> post(StockItem item, MovementReason reason, QString siteId, double qty, double unitCost,
                                   std::optional<QString> movementId = std::nullopt,
                                   std::optional<QString> note = std::nullopt);
    // Posts `quantity` as the item's opening stock at the site, at its unit cost (0 when it has
    // none), under `openingMovementId`.
    virtual QCoro::Task<void> postOpening(StockItem item, QString siteId, double quantity) = 0;
};

class LedgerStockAdjustments : public StockAdjustmentService {
public:
    explicit LedgerStockAdjustments(ProviderContainer& container) : m_container(container) {}

    QCoro::Task<void> post(StockItem item, MovementReason reason, QString siteId, double qty, double unitCost,
                           std::optional<QString> movementId = std::nullopt,
                           std::optional<QString> note = std::nullopt) override;
    QCoro::Task<void> postOpening(StockItem item, QString siteId, double quantity) override;

private:
    ProviderContainer& m_container;
};

inline const Provider<StockAdjustmentService> stockAdjustmentServiceProvider{[](Ref& ref) {
    return std::shared_ptr<StockAdjustmentService>(std::make_shared<LedgerStockAdjustments>(ref.container()));
}};

}  // namespace brelvo
