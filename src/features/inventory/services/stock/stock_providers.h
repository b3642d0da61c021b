#pragma once

// Where the stock records live in the container: the device's stores (bound at start-up), the
// cloud and cached repositories, the ledger and its outbox, the update counters every reader
// watches, and the reads the screens make.

#include "base/di/future_provider.h"
#include "base/di/notifier_provider.h"
#include "base/di/provider.h"
#include "base/di/provider_family.h"
#include "core/session/current_account.h"
#include "core/session/current_session.h"
#include "features/inventory/data/inventory_meta_repository.h"
#include "features/inventory/data/stock_items_cached_repository.h"
#include "features/inventory/data/stock_items_local_repository.h"
#include "features/inventory/data/stock_items_remote_repository.h"
#include "features/inventory/data/stock_ledger_repository.h"
#include "features/inventory/data/stock_movement_sync_repository.h"
#include "features/inventory/data/stock_summaries_local_repository.h"
#include "features/inventory/data/stock_summaries_remote_repository.h"
#include "features/inventory/data/stock_summaries_repository.h"
#include "features/inventory/data/update_counter.h"
#include "features/inventory/model/stock_item.h"
#include "features/inventory/model/stock_summary.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace brelvo {

// Before a shop is opened there is no stock to show, and no failure either: the reads give
// nothing until an account is open, then follow the cache's changes.
template <typename Notifier>
bool watchOpenShop(Ref& ref, const Notifier& cacheUpdates)
{
    ref.watch(currentSiteIdProvider);
    if (!watchCurrentAccountId(ref))
        return false;
    ref.watch(cacheUpdates);
    return true;
}

inline const NotifierProvider<StockUpdateCounter> stockItemsCacheUpdateNotifierProvider;
inline const NotifierProvider<StockUpdateCounter> stockSummariesUpdateNotifierProvider;

// Start-up opens these over the device's database and binds them here.
inline const Provider<StockItemsLocalRepository> stockItemsLocalRepositoryProvider{
    MustOverride{"StockItemsLocalRepository must be created at start-up"}};
inline const Provider<StockSummariesLocalRepository> stockSummariesLocalRepositoryProvider{
    MustOverride{"StockSummariesLocalRepository must be created at start-up"}};
inline const Provider<InventoryMetaRepository> inventoryMetaRepositoryProvider{
    MustOverride{"InventoryMetaRepository must be created at start-up"}};

// Made again for each site, so its work for the site before is never mixed with the next.
std::unique_ptr<StockItemsRemoteRepository> makeStockItemsRemoteRepository(Ref& ref);
inline const Provider<StockItemsRemoteRepository> stockItemsRemoteRepositoryProvider{&makeStockItemsRemoteRepository};
std::unique_ptr<StockItemsCachedRepository> makeStockItemsCachedRepository(Ref& ref);
inline const Provider<StockItemsCachedRepository> stockItemsCachedRepositoryProvider{&makeStockItemsCachedRepository};

std::unique_ptr<StockSummariesRemoteRepository> makeStockSummariesRemoteRepository(Ref& ref);
inline const Provider<StockSummariesRemoteRepository> stockSummariesRemoteRepositoryProvider{
    &makeStockSummariesRemoteRepository};
std::unique_ptr<StockSummariesRepository> makeStockSummariesRepository(Ref& ref);
inline const Provider<StockSummariesRepository> stockSummariesRepositoryProvider{&makeStockSummariesRepository};

std::unique_ptr<StockLedgerRepository> makeStockLedgerRepository(Ref& ref);
inline const Provider<StockLedgerRepository> stockLedgerRepositoryProvider{&makeStockLedgerRepository};
// For the life of the container: it holds the postings' one-at-a-time turn.
inline const Provider<StockMovementSyncRepository> stockMovementSyncRepositoryProvider{
    [](Ref& ref) { return std::make_unique<StockMovementSyncRepository>(ref.container()); }};

// The account's stock items and one of them; the current site's summaries and one of them.
QCoro::Task<QList<StockItem>> stockItemsList(Ref& ref);
inline const FutureProvider<QList<StockItem>> stockItemsListFutureProvider{AutoDispose, &stockItemsList};
QCoro::Task<std::optional<StockItem>> stockItemById(Ref& ref, const QString& id);
inline const FutureProviderFamily<std::optional<StockItem>, QString> stockItemFutureProvider{AutoDispose,
                                                                                             &stockItemById};
QCoro::Task<QList<StockSummary>> stockSummariesList(Ref& ref);
inline const FutureProvider<QList<StockSummary>> stockSummariesListFutureProvider{AutoDispose, &stockSummariesList};
QCoro::Task<std::optional<StockSummary>> stockSummaryByItem(Ref& ref, const QString& itemId);
inline const FutureProviderFamily<std::optional<StockSummary>, QString> stockSummaryFutureProvider{AutoDispose,
                                                                                                   &stockSummaryByItem};

// One item's on hand at each shop of the account, by site id: the current shop's from the device's
// mirror (its unsent movements counted), the others' read consistently from the cloud; a shop
// without a summary holds 0. Fails when a cloud read fails, so a reader never takes an unknown
// for nothing on hand.
QCoro::Task<QHash<QString, double>> stockOnHandAcrossSites(Ref& ref, const QString& itemId);
inline const FutureProviderFamily<QHash<QString, double>, QString> stockOnHandAcrossSitesProvider{
    AutoDispose, &stockOnHandAcrossSites};

// The storage location names offered at the current shop: its saved list and the locations its
// stock items use (`StockLocationsService::options`).
QCoro::Task<QStringList> stockLocationOptions(Ref& ref);
inline const FutureProvider<QStringList> stockLocationOptionsProvider{&stockLocationOptions};

}  // namespace brelvo
