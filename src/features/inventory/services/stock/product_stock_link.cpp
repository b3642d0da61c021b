/*
 * Lets product code work with stock items through ProductStockItem, a wrapper with an id, a name
 * and the full inventory record inside. held wraps a record and recordOf takes it out again; the
 * other methods unwrap, hand the work to the stock repository or adjustment service, and wrap what
 * comes back. renamed and untrackedAt only return changed copies, so nothing is stored until save
 * is called.
 */
#include "features/inventory/services/stock/product_stock_link.h"

#include "features/inventory/services/stock/stock_adjustment_service.h"
#include "features/inventory/services/stock/stock_providers.h"

#include <stdexcept>

namespace brelvo {

ProductStockItem InventoryProductStock::held(const StockItem& item)
{
    return ProductStockItem{item.id, item.name, item};
}

StockItem InventoryProductStock::recordOf(const ProductStockItem& item)
{
    // any_cast matches the exact type, so a wrapper whose record was left empty or holds something
    // else ends in the exception.
    const auto* record = std::any_cast<StockItem>(&item.record);
    if (!record)
        throw std::logic_error("a product's stock item without its inventory record");
    return *record;
}

QCoro::Task<std::optional<ProductStockItem>> InventoryProductStock::fetchOne(QString id)
{
    const std::optional<StockItem> item = co_await m_container.read(stockItemsCachedRepositoryProvider).fetchOne(id);
    co_return item ? std::optional<ProductStockItem>(held(*item)) : std::nullopt;
}

QCoro::Task<std::optional<StockBarcodeOwner>> InventoryProductStock::fetchByBarcode(QString code)
{
    const std::optional<StockBarcodeMatch> match =
        co_await m_container.read(stockItemsCachedRepositoryProvider).fetchByBarcode(code);
    // Only the owner's id and name are passed on; the pack that may have matched is dropped.
    co_return match ? std::optional<StockBarcodeOwner>(StockBarcodeOwner{match->item.id, match->item.name})
                    : std::nullopt;
}

bool InventoryProductStock::trackedAt(const ProductStockItem& item, const QString& siteId) const
{
    return recordOf(item).trackedAt(siteId);
}

ProductStockItem InventoryProductStock::renamed(const ProductStockItem& item, const QString& name) const
{
    // Wrapping again keeps the outer name and the record's name the same. Changing the outer name
    // alone would be lost on save, which writes the record.
    return held(recordOf(item).copyWith({.name = name}));
}

ProductStockItem InventoryProductStock::untrackedAt(const ProductStockItem& item, const QString& siteId) const
{
    const StockItem record = recordOf(item);
    // The site's other settings are kept, and a site without settings starts from the defaults.
    // Settings of other sites are not touched here.
    const StockSiteSettings* here = record.settingsFor(siteId);
    const StockSiteSettings settings = (here ? *here : StockSiteSettings{}).copyWith({.track = false, .archived = true});
    return held(record.withSiteSettings(siteId, settings));
}

QCoro::Task<void> InventoryProductStock::assertBarcodesFree(ProductStockItem item)
{
    co_await m_container.read(stockItemsCachedRepositoryProvider).assertBarcodesFree(recordOf(item));
}

QCoro::Task<void> InventoryProductStock::save(ProductStockItem item)
{
    co_await m_container.read(stockItemsCachedRepositoryProvider).save(recordOf(item));
}

QCoro::Task<void> InventoryProductStock::ensureSizeItems(Product product, QString siteId, ProductStockItem item)
{
    co_await m_container.read(stockItemsCachedRepositoryProvider)
        .ensureSizeItems(std::move(product), std::move(siteId), recordOf(item));
}

QCoro::Task<void> InventoryProductStock::postOpening(ProductStockItem item, QString siteId, double quantity)
{
    // An opening quantity goes through the adjustment service, as a stock movement, and not into
    // the item's record.
    co_await m_container.read(stockAdjustmentServiceProvider).postOpening(recordOf(item), std::move(siteId), quantity);
}

}  // namespace brelvo
