/*
 * Turns a scanned code into something stock work can count. Stock item barcodes are tried first,
 * then a product stored under "bc:" and the code, whose recipe decides the outcome. resolve may
 * write: a product with no recipe gets a stock item and a recipe line on the way. productToTrack
 * walks the same path without those writes, so it can be called first to ask the user. The rest
 * groups size items under their products and tells whether batches are in use.
 */
#include "features/inventory/services/stock/scan_resolver.h"

#include "core/session/current_session.h"
#include "features/inventory/services/costing/recipe_resolver.h"
#include "features/inventory/services/stock/stock_providers.h"
#include "features/products/data/products_cached_repository.h"
#include "features/products/model/system_products.h"

namespace brelvo {

QCoro::Task<ScanResult> ScanResolver::resolve(QString code, std::optional<QString> siteId)
{
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty())
        co_return ScanUnknown{QString()};
    if (std::optional<StockBarcodeMatch> match = co_await m_items.fetchByBarcode(trimmed))
        co_return ScanItem{std::move(match->item), std::move(match->pack)};
    // The product path needs a site, because ensureForProduct sets the item up for one.
    if (!siteId)
        co_return ScanUnknown{trimmed};
    const std::optional<Product> product = co_await m_products.fetchProduct(QStringLiteral("bc:") + trimmed);
    if (!product)
        co_return ScanUnknown{trimmed};
    ScanResult result = co_await resolveProduct(*product, trimmed, *siteId);
    const std::optional<ShelfItem> shelf = shelfItemForBarcode(*product, trimmed);
    // A barcode that belongs to one size should count that size, so its item replaces the
    // product's. When the size has no stock item yet, the product's own result stands.
    if (shelf && shelf->variant && std::holds_alternative<ScanItem>(result))
        if (std::optional<StockItem> size = co_await m_items.fetchOne(shelf->variant->id))
            co_return ScanItem{std::move(*size), std::nullopt};
    co_return result;
}

QCoro::Task<ScanResult> ScanResolver::resolveProduct(Product product, QString code, QString siteId)
{
    if (product.consumes.isEmpty()) {
        StockItem item = co_await m_items.ensureForProduct(product, siteId);
        // One sale of an item shown in kg or l takes 1000 base units, and one of any other item
        // takes 1.
        const double factor =
            item.displayUnit == DisplayUnit::kg || item.displayUnit == DisplayUnit::l ? 1000 : 1;
        // From now on a sale of the product takes one of its own stock item off.
        product.consumes = {Consumption{.stockItemId = product.id, .qtyBase = factor, .yieldPct = 100}};
        // Saved after the item is ensured, so the stored recipe does not point to an item that has
        // yet to be made.
        co_await m_products.updateProduct(product);
        co_return ScanItem{std::move(item), std::nullopt};
    }
    // With several ingredients, no single item stands for the scan.
    if (product.consumes.size() > 1)
        co_return ScanRecipeProduct{std::move(product)};
    const Consumption line = product.consumes.front();
    std::optional<StockItem> item;
    // A self line can name an item that does not exist yet, so it is ensured. A line using another
    // item is only looked up, and a missing one makes the code unknown.
    if (RecipeResolver::isSelfLine(product))
        item = co_await m_items.ensureForProduct(product, siteId);
    else
        item = co_await m_items.fetchOne(line.stockItemId);
    if (!item)
        co_return ScanUnknown{code};
    const double gross = RecipeResolver::grossQty(line);
    // One base unit of the product's own item needs no pack, as a scan without a pack counts one.
    // A self line of 1000 goes on and gets a pack of 1000.
    if (gross == 1 && line.stockItemId == product.id)
        co_return ScanItem{std::move(*item), std::nullopt};
    // A pack of the scan's own, stored nowhere: a six-pack product that uses six cans counts six.
    StockPack pack;
    pack.name = product.name;
    pack.qtyBase = gross;
    co_return ScanItem{std::move(*item), pack};
}

QCoro::Task<std::optional<Product>> ScanResolver::productToTrack(QString code)
{
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty())
        co_return std::nullopt;
    if (co_await m_items.fetchByBarcode(trimmed))
        co_return std::nullopt;
    const std::optional<Product> product = co_await m_products.fetchProduct(QStringLiteral("bc:") + trimmed);
    if (!product)
        co_return std::nullopt;
    // An empty recipe or a self line passes; several ingredients or another product's item would
    // not lead to a new stock item.
    if (!product->consumes.isEmpty() && !RecipeResolver::isSelfLine(*product))
        co_return std::nullopt;
    // The item would carry the product's id, so finding one means it is tracked already.
    if (co_await m_items.fetchOne(product->id))
        co_return std::nullopt;
    co_return product;
}

SizeGroups SizeGroups::of(const QList<Product>& products, const QList<StockItem>& items)
{
    QHash<QString, StockItem> byId;
    for (const StockItem& item : items)
        byId.insert(item.id, item);
    SizeGroups groups;
    for (const Product& product : products) {
        if (product.variants.isEmpty())
            continue;
        QList<StockItem> sizes;
        for (const ProductVariant& variant : product.variants) {
            // A size's stock item has the variant's id. Sizes without an item are skipped, and a
            // product with none found gets no group.
            const auto found = byId.constFind(variant.id);
            if (found == byId.constEnd())
                continue;
            groups.productOfSize.insert(variant.id, product);
            sizes.push_back(*found);
        }
        if (!sizes.isEmpty())
            groups.byProduct.insert(product.id, SizeGroup{product, sizes});
    }
    return groups;
}

bool ShopUses::batchesIn(const QList<StockItem>& items, const QString& siteId)
{
    return std::any_of(items.begin(), items.end(), [&siteId](const StockItem& item) {
        const StockSiteSettings* here = item.settingsFor(siteId);
        return here && !here->batches.isEmpty();
    });
}

std::unique_ptr<ScanResolver> makeScanResolver(Ref& ref)
{
    return std::make_unique<ScanResolver>(ref.watch(stockItemsCachedRepositoryProvider),
                                          ref.watch(productsCachedRepositoryProvider));
}

std::optional<bool> shopUsesBatches(Ref& ref)
{
    // Both watches come before the early return, so a change of site or of items runs this again
    // even when the first answer was none.
    const std::optional<QString> siteId = ref.watch(currentSiteIdProvider);
    const AsyncValue<QList<StockItem>>& items = ref.watch(stockItemsListFutureProvider);
    if (!siteId || !items.valueOrNull())
        return std::nullopt;
    return ShopUses::batchesIn(*items.valueOrNull(), *siteId);
}

}  // namespace brelvo
