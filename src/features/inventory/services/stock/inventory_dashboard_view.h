#pragma once

// What the inventory's home shows, worked out from the lists it reads: whether they have all
// been read (or one failed with nothing to show), the work list, whether the card of why and the
// getting-started steps show, and the lines said while it loads and when nothing needs doing.

#include "base/di/async_value.h"
#include "features/inventory/model/count_session.h"
#include "features/inventory/services/stock/work_list_service.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace brelvo {

struct InventoryDashboardInputs {
    AsyncValue<QList<StockItem>> items = AsyncValue<QList<StockItem>>::loading();
    AsyncValue<QList<StockSummary>> summaries = AsyncValue<QList<StockSummary>>::loading();
    AsyncValue<QList<CountSession>> openCounts = AsyncValue<QList<CountSession>>::loading();
    AsyncValue<QList<CountSession>> recentCounts = AsyncValue<QList<CountSession>>::loading();
    AsyncValue<QList<Purchase>> openDeliveries = AsyncValue<QList<Purchase>>::loading();
    AsyncValue<QList<Purchase>> recentDeliveries = AsyncValue<QList<Purchase>>::loading();
    AsyncValue<QList<Product>> products = AsyncValue<QList<Product>>::loading();
    std::optional<QString> siteId;  // none: no work list
    SiteSettings settings;
    std::optional<LedgerGap> gap;
    QDateTime nowUtc;
    QHash<QString, QDateTime> oldest;  // the oldest stock on the shelf per item, once read
};

struct InventoryDashboardView {
    bool loaded = false;  // every list has a value, the latest or an earlier one
    WorkList work;
    bool showWhy = false;  // a shop that has done none of the steps yet
    bool showStart = false;
    QString notReadText;  // while not loaded
    bool notReadFailed = false;
    QString nothingToDoText;  // when the work list holds nothing
};

InventoryDashboardView inventoryDashboardOf(const InventoryDashboardInputs& inputs, const WorkListService& work);

}  // namespace brelvo
