/*
 * Adapts the inventory's stock items to the interface the product code calls, so that code handles
 * ProductStockItem and needs no StockItem of its own. The object keeps no stock state, only the
 * container from which each call reads its repository or service.
 */
#pragma once

// The product screens' stock (`ProductStock`, features/products/services/product_stock.h) over
// the account's stock items and the hand adjustments; the inventory module binds it.

#include "features/products/services/product_stock.h"

namespace brelvo {

class ProviderContainer;
// A declaration is enough for the signatures below; code that calls held or recordOf needs the
// full type.
struct StockItem;

class InventoryProductStock : public ProductStock {
public:
    explicit InventoryProductStock(ProviderContainer& container) : m_container(container) {}

    static ProductStockItem held(const StockItem& item);
    // Throws std::logic_error when the wrapper holds no StockItem, so pass only wrappers made by
    // held.
    static StockItem recordOf(const ProductStockItem& item);

    QCoro::Task<std::optional<ProductStockItem>> fetchOne(QString id) override;
    QCoro::Task<std::optional<StockBarcodeOwner>> fetchByBarcode(QString code) override;
    bool trackedAt(const ProductStockItem& item, const QString& siteId) const override;
    ProductStockItem renamed(const ProductStockItem& item, const QString& name) const override;
    ProductStockItem untrackedAt(const ProductStockItem& item, const QString& siteId) const override;
    QCoro::Task<void> assertBarcodesFree(ProductStockItem item) override;
    QCoro::Task<void> save(ProductStockItem item) override;
    QCoro::Task<void> ensureSizeItems(Product product, QString siteId, ProductStockItem item) override;
    QCoro::Task<void> postOpening(ProductStockItem item, QString siteId, double quantity) override;

private:
    // Not owned: the container must outlive this object and any task it has started.
    ProviderContainer& m_container;
};

}  // namespace brelvo
