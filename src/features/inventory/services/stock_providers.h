#pragma once

// The stock reads the till's screens make. Stock is not kept on this device yet, so every item
// and summary reads as none and nothing shows stock.

#include "base/di/future_provider.h"
#include "base/di/provider.h"
#include "base/di/provider_family.h"
#include "features/inventory/data/stock_items_cached_repository.h"
#include "features/inventory/model/stock_item.h"
#include "features/inventory/model/stock_summary.h"

#include <QList>
#include <QString>

#include <optional>

namespace brelvo {

inline const FutureProviderFamily<std::optional<StockItem>, QString> stockItemFutureProvider{
    AutoDispose, [](Ref&, const QString&) -> QCoro::Task<std::optional<StockItem>> { co_return std::nullopt; }};

inline const FutureProviderFamily<std::optional<StockSummary>, QString> stockSummaryFutureProvider{
    AutoDispose, [](Ref&, const QString&) -> QCoro::Task<std::optional<StockSummary>> { co_return std::nullopt; }};

inline const Provider<StockItemsCachedRepository> stockItemsCachedRepositoryProvider{
    [](Ref&) { return std::make_unique<StockItemsCachedRepository>(); }};

// The account's stock items and the current site's summaries, empty for the same reason.
inline const FutureProvider<QList<StockItem>> stockItemsListFutureProvider{
    AutoDispose, [](Ref&) -> QCoro::Task<QList<StockItem>> { co_return QList<StockItem>{}; }};

inline const FutureProvider<QList<StockSummary>> stockSummariesListFutureProvider{
    AutoDispose, [](Ref&) -> QCoro::Task<QList<StockSummary>> { co_return QList<StockSummary>{}; }};

}  // namespace brelvo
