/*
 * Serves an account's stock items from the device, turns to the cloud when the device has none,
 * and queues edits as changes to send. save checks barcodes, then attaches the previously stored
 * copy to the change as its base; send later takes that base out and passes it to the remote's
 * conditional upsert. The items made for products and their sizes go through the same save, so the
 * barcode check covers them too. Methods that use members after a wait take an alive token first
 * and check it before going on.
 */
#include "features/inventory/data/stock_items_cached_repository.h"

#include "features/inventory/services/stock/stock_providers.h"
#include "features/products/model/system_products.h"

namespace brelvo {

namespace {

// Written by save and read by send. Queued changes already carry this key, so under a new name
// send would treat them as having no base.
const QString kStockItemBaseKey = QStringLiteral("base");

StockSiteSettings trackedSettings()
{
    StockSiteSettings settings;
    settings.track = true;
    return settings;
}

}  // namespace

StockItemsCachedRepository::StockItemsCachedRepository(ProviderContainer& container, StockItemsLocalRepository& local,
                                                       StockItemsRemoteRepository& remote)
    : AccountRecordSync(container, local, stockItemsCacheUpdateNotifierProvider, "StockItemsCachedRepository"),
      m_remote(remote)
{
}

QCoro::Task<void> StockItemsCachedRepository::send(StockItem record, SyncEvent event, QJsonObject extra,
                                                   CancellationToken cancel)
{
    // A change recorded before its base travelled with it is sent as a new item would be: the
    // put lands only on no item, else its fields are laid over the cloud's.
    std::optional<QJsonObject> base;
    if (event.operation != QLatin1String("create") && extra.value(kStockItemBaseKey).isObject())
        base = extra.value(kStockItemBaseKey).toObject();
    // The change goes to the account it was recorded for, even if another is current by now; the
    // remote uses the current account only when this one is missing or empty.
    co_await m_remote.upsert(std::move(record), std::move(base), event.accountId, std::move(cancel));
}

QCoro::Task<QList<StockItem>> StockItemsCachedRepository::fetchAll()
{
    const CancellationToken alive = aliveToken();
    ProviderContainer& owner = container();
    const QString accountId = requireAccountId(owner);
    QList<StockItem> local = m_local.fetchAll(accountId);
    // A single stored item is enough to skip the cloud; this call fills an empty copy but does not
    // refresh one.
    if (!local.isEmpty())
        co_return local;
    // Taken before the cloud read, so replaceAll learns when the read began and not when it ended.
    const QDateTime start = owner.read(clockProvider).now();
    try {
        const QList<StockItem> fetched = co_await m_remote.fetchAll();
        // An empty answer from the cloud writes nothing and signals no update.
        if (alive.isCancelled() || fetched.isEmpty())
            co_return local;
        replaceAll(accountId, fetched, start);
        // Read back instead of returning the fetched list, so the caller gets what the store holds
        // after the replace.
        local = m_local.fetchAll(accountId);
        bump();
    } catch (...) {
        qCInfo(inventoryLog) << "stock items not filled from the cloud:"
                             << ErrorLogger::errorText(std::current_exception());
    }
    co_return local;
}

QCoro::Task<std::optional<StockItem>> StockItemsCachedRepository::fetchOne(QString id)
{
    const QString accountId = requireAccountId(container());
    if (std::optional<StockItem> local = m_local.fetchOne(accountId, id))
        co_return local;
    try {
        // Awaited inside the try, so that a failed read is caught here and becomes none.
        co_return co_await m_remote.fetchOne(std::move(id));
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<StockItem>> StockItemsCachedRepository::fetchOneOrFail(QString id)
{
    const QString accountId = requireAccountId(container());
    if (std::optional<StockItem> local = m_local.fetchOne(accountId, id))
        co_return local;
    co_return co_await m_remote.fetchOne(std::move(id));
}

// Scans the account's items one by one, and own barcodes go before packs only within one item: if
// the first item has the code on a pack and the second has it as its own, the first item is
// returned with that pack.
std::optional<StockBarcodeMatch> StockItemsCachedRepository::findByBarcode(const QString& accountId,
                                                                           const QString& code)
{
    const QString wanted = code.toLower();
    for (StockItem& item : m_local.fetchAll(accountId)) {
        for (const QString& own : item.barcodes)
            if (own.toLower() == wanted)
                return StockBarcodeMatch{std::move(item), std::nullopt};
        if (std::optional<StockPack> pack = item.packForBarcode(code))
            return StockBarcodeMatch{std::move(item), std::move(pack)};
    }
    return std::nullopt;
}

QCoro::Task<std::optional<StockBarcodeMatch>> StockItemsCachedRepository::fetchByBarcode(QString code)
{
    co_return findByBarcode(requireAccountId(container()), code);
}

QCoro::Task<void> StockItemsCachedRepository::assertBarcodesFree(StockItem item)
{
    const QString accountId = requireAccountId(container());
    QStringList codes = item.barcodes;
    for (const StockPack& pack : item.packs)
        if (pack.barcode)
            codes.append(*pack.barcode);
    for (const QString& code : codes) {
        // Blank codes are no barcodes, so two items may both have one without a clash.
        if (code.trimmed().isEmpty())
            continue;
        const std::optional<StockBarcodeMatch> found = findByBarcode(accountId, code);
        if (found && found->item.id != item.id)
            throw DuplicateBarcode(code, found->item.name);
    }
    co_return;
}

QCoro::Task<void> StockItemsCachedRepository::save(StockItem item)
{
    const CancellationToken alive = aliveToken();
    const QString accountId = requireAccountId(container());
    co_await assertBarcodesFree(item);
    if (alive.isCancelled())
        co_return;
    // The stored copy travels with the change, so the send can tell this device's edits from
    // what another device wrote meanwhile.
    const std::optional<StockItem> stored = m_local.fetchOne(accountId, item.id);
    QJsonObject extra;
    if (stored)
        extra.insert(kStockItemBaseKey, stored->toJson());
    // Named with its class because the save declared here hides it. Without a stored copy the
    // change is a create and extra stays empty.
    co_await RecordSync::save(std::move(item), !stored, std::move(extra));
}

QCoro::Task<StockItem> StockItemsCachedRepository::ensureForProduct(Product product, QString siteId)
{
    const CancellationToken alive = aliveToken();
    const QString accountId = requireAccountId(container());
    // The product's id is also the stock item's id, so repeated calls find the same item. An
    // existing one keeps its name, cost and barcodes; only its size items are brought up to date.
    if (std::optional<StockItem> existing = m_local.fetchOne(accountId, product.id)) {
        co_await ensureSizeItems(product, siteId, existing);
        co_return StockItem(*existing);
    }
    StockItem made;
    made.id = product.id;
    made.name = product.name;
    if (product.barcode && !product.barcode->isEmpty())
        made.barcodes = {*product.barcode};
    made.typedCost = product.costPrice;
    made.siteSettings.insert(siteId, trackedSettings());
    co_await save(made);
    if (alive.isCancelled())
        co_return made;
    // Passes the new item along, so its tracking at the site is known without another read.
    co_await ensureSizeItems(std::move(product), std::move(siteId), made);
    co_return made;
}

QCoro::Task<void> StockItemsCachedRepository::ensureSizeItems(Product product, QString siteId,
                                                              std::optional<StockItem> productItem)
{
    if (!product.hasSizes())
        co_return;
    const CancellationToken alive = aliveToken();
    const QString accountId = requireAccountId(container());
    // A caller without the item at hand may pass none, and the stored one is used.
    if (!productItem)
        productItem = m_local.fetchOne(accountId, product.id);
    if (!productItem || !productItem->trackedAt(siteId))
        co_return;
    // A barcode held by another item makes save throw and ends the loop; sizes saved before that
    // stay saved.
    for (const ShelfItem& shelf : shelfItemsOf(product)) {
        if (alive.isCancelled())
            co_return;
        const QStringList barcodes = shelf.barcode ? QStringList{*shelf.barcode} : QStringList{};
        const std::optional<StockItem> stored = m_local.fetchOne(accountId, shelf.id);
        if (!stored) {
            StockItem made;
            made.id = shelf.id;
            made.name = shelf.name;
            // Copied only when the size item is made; the update below leaves the category alone.
            made.category = productItem->category;
            made.siteSettings.insert(siteId, trackedSettings());
            made.typedCost = shelf.cost;
            made.barcodes = barcodes;
            co_await save(made);
            continue;
        }
        StockItem updated =
            stored->copyWith({.name = shelf.name, .typedCost = [&shelf] { return shelf.cost; }, .barcodes = barcodes});
        // Settings the item already has for this site are kept and only tracking is switched on.
        // The pointer may refer into updated, so it must not be used after the assignment.
        const StockSiteSettings* settings = updated.settingsFor(siteId);
        updated = updated.withSiteSettings(siteId, settings ? settings->copyWith({.track = true}) : trackedSettings());
        // Queues a change only if something differs, so repeated calls for an unchanged product
        // send nothing.
        if (updated.toJson() != stored->toJson())
            co_await save(updated);
    }
}

}  // namespace brelvo
