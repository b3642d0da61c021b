#pragma once

// Stock set or changed by hand, and a new item's opening count.

#include "base/di/provider.h"
#include "features/inventory/model/stock_item.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

namespace brelvo {

class StockAdjustmentService {
public:
    virtual ~StockAdjustmentService() = default;

    // An item's opening movement at a site has one id, so a second post of it counts once.
    static QString openingMovementId(const QString& itemId) { return QStringLiteral("opening#") + itemId; }

    // Posts `quantity` (in the item's base unit) as the item's opening stock at the site, at its
    // unit cost, under `openingMovementId`; completes once the movement is queued.
    virtual QCoro::Task<void> postOpening(StockItem item, QString siteId, double quantity) = 0;
};

// Hand adjustments are not posted on this till yet: each post fails with that reason, so no
// caller takes an opening count for stored.
class NoStockAdjustments : public StockAdjustmentService {
public:
    QCoro::Task<void> postOpening(StockItem item, QString siteId, double quantity) override;
};

inline const Provider<StockAdjustmentService> stockAdjustmentServiceProvider{
    [](Ref&) { return std::shared_ptr<StockAdjustmentService>(std::make_shared<NoStockAdjustments>()); }};

}  // namespace brelvo
