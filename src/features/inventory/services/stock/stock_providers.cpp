/*
 * Builds the stock repositories and answers the stock reads from them. The remote repositories
 * watch the current site, and the cached and combined ones watch those, so a site switch rebuilds
 * the chain from the bottom up. The list and single-record reads first pass `watchOpenShop`, which
 * ties them to the site, the account and an update counter, and only then touch a repository; a
 * change in any of these runs the read again. The cross-site figures and the location options
 * instead combine several providers, each with its own answer for what has not loaded.
 */
#include "features/inventory/services/stock/stock_providers.h"

#include "base/di/settled.h"
#include "core/clients/cloud_table.h"
#include "core/session/current_account.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "features/inventory/services/stock/stock_locations_service.h"

#include <algorithm>

namespace brelvo {

std::unique_ptr<StockItemsRemoteRepository> makeStockItemsRemoteRepository(Ref& ref)
{
    // The value is dropped on purpose: watching it is what gets the repository replaced on a site
    // switch. The service is only read, so a change of it alone rebuilds nothing.
    ref.watch(currentSiteIdProvider);
    return std::make_unique<StockItemsRemoteRepository>(ref.container(), ref.read(dynamoServiceProvider));
}

std::unique_ptr<StockItemsCachedRepository> makeStockItemsCachedRepository(Ref& ref)
{
    // Both parts are watched, not read, so this never goes on holding a remote repository that a
    // site switch has replaced.
    return std::make_unique<StockItemsCachedRepository>(ref.container(), ref.watch(stockItemsLocalRepositoryProvider),
                                                        ref.watch(stockItemsRemoteRepositoryProvider));
}

std::unique_ptr<StockSummariesRemoteRepository> makeStockSummariesRemoteRepository(Ref& ref)
{
    ref.watch(currentSiteIdProvider);
    return std::make_unique<StockSummariesRemoteRepository>(ref.container(), ref.read(dynamoServiceProvider));
}

std::unique_ptr<StockSummariesRepository> makeStockSummariesRepository(Ref& ref)
{
    return std::make_unique<StockSummariesRepository>(ref.container(), ref.watch(stockSummariesLocalRepositoryProvider),
                                                      ref.watch(stockSummariesRemoteRepositoryProvider),
                                                      ref.watch(inventoryMetaRepositoryProvider));
}

std::unique_ptr<StockLedgerRepository> makeStockLedgerRepository(Ref& ref)
{
    ref.watch(currentSiteIdProvider);
    return std::make_unique<StockLedgerRepository>(ref.container(), ref.read(dynamoServiceProvider));
}

QCoro::Task<QList<StockItem>> stockItemsList(Ref& ref)
{
    if (!watchOpenShop(ref, stockItemsCacheUpdateNotifierProvider))
        co_return QList<StockItem>{};
    // Reading is enough here, since the site watched above already runs this again when the
    // repository is replaced.
    StockItemsCachedRepository& items = ref.read(stockItemsCachedRepositoryProvider);
    co_return co_await items.fetchAll();
}

QCoro::Task<std::optional<StockItem>> stockItemById(Ref& ref, const QString& id)
{
    if (!watchOpenShop(ref, stockItemsCacheUpdateNotifierProvider))
        co_return std::nullopt;
    StockItemsCachedRepository& items = ref.read(stockItemsCachedRepositoryProvider);
    co_return co_await items.fetchOne(id);
}

QCoro::Task<QList<StockSummary>> stockSummariesList(Ref& ref)
{
    if (!watchOpenShop(ref, stockSummariesUpdateNotifierProvider))
        co_return QList<StockSummary>{};
    StockSummariesRepository& summaries = ref.read(stockSummariesRepositoryProvider);
    co_return co_await summaries.fetchForSite();
}

QCoro::Task<std::optional<StockSummary>> stockSummaryByItem(Ref& ref, const QString& itemId)
{
    if (!watchOpenShop(ref, stockSummariesUpdateNotifierProvider))
        co_return std::nullopt;
    StockSummariesRepository& summaries = ref.read(stockSummariesRepositoryProvider);
    co_return co_await summaries.fetchOne(itemId);
}

QCoro::Task<QHash<QString, double>> stockOnHandAcrossSites(Ref& ref, const QString& itemId)
{
    // Both watches run the whole function again, so a change in the device's summaries also
    // repeats the cloud reads of the other shops.
    const std::optional<QString> current = ref.watch(currentSiteIdProvider);
    ref.watch(stockSummariesUpdateNotifierProvider);
    const QList<Site>* sites = settled(ref.watch(accountSitesProvider));
    if (!sites) {
        // Waits here rather than answering with an empty hash, which would look like no stock at
        // any shop.
        co_await untilReplaced(ref);
        co_return QHash<QString, double>{};
    }
    // Copied, like the item id below, because the loop suspends: a pointer or reference into
    // someone else's data may not outlive the wait.
    const QList<Site> shops = *sites;
    const QString item = itemId;
    QHash<QString, double> onHand;
    // Entered before the loop so that the `contains` check skips it. With shops A, B and C and A
    // current, A comes from the device and B and C take one cloud read each, in turn.
    if (current) {
        const std::optional<StockSummary> here =
            ref.read(stockSummariesLocalRepositoryProvider).fetchOne(*current, item);
        onHand.insert(*current, StockSummary::heldOf(here));
    }
    for (const Site& shop : shops) {
        if (onHand.contains(shop.id))
            continue;
        // Read again after each wait: a site switch replaces the repository.
        StockSummariesRemoteRepository& remote = ref.read(stockSummariesRemoteRepositoryProvider);
        const std::optional<StockSummary> there = co_await remote.fetchOne(shop.id, item);
        onHand.insert(shop.id, StockSummary::heldOf(there));
    }
    co_return onHand;
}

QCoro::Task<QStringList> stockLocationOptions(Ref& ref)
{
    const std::optional<QString> siteId = ref.watch(currentSiteIdProvider);
    // Absence has two layers: a null pointer while there is no value, and an empty optional when
    // the value is no site. Both must be ruled out before the settings are reached.
    const std::optional<Site>* site = ref.watch(currentSiteProvider).valueOrNull();
    const QList<StockItem>* items = ref.watch(stockItemsListFutureProvider).valueOrNull();
    // What has not loaded yet offers nothing; each arrival runs this again.
    const QStringList saved = site && *site ? (*site)->settings.stockLocations : QStringList{};
    co_return StockLocationsService::options(items ? *items : QList<StockItem>{}, saved, siteId);
}

}  // namespace brelvo
