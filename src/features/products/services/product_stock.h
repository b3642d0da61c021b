#pragma once

// What the product screens do with stock: the product's own stock item and those of its sizes,
// the barcodes stock items carry and the opening count. The inventory stands above the
// catalogue, so it fills this hook from its module (`productStockProvider`); the plain default
// finds no stock item and refuses every write with its reason.

#include "base/di/provider.h"
#include "features/products/model/product.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <any>
#include <memory>
#include <optional>

namespace brelvo {

// The product's own stock item as the product screens hold it: its id and name, and the
// inventory's whole record, which only the hook reads.
struct ProductStockItem {
    QString id;
    QString name;
    std::any record;
};

// A stock item found by a barcode, its own or one of its outers'.
struct StockBarcodeOwner {
    QString itemId;
    QString itemName;
};

class ProductStock {
public:
    virtual ~ProductStock() = default;

    // The stock item of that id: the device's, else the cloud's; none when neither has it or the
    // cloud cannot be read.
    virtual QCoro::Task<std::optional<ProductStockItem>> fetchOne(QString id) = 0;
    virtual QCoro::Task<std::optional<StockBarcodeOwner>> fetchByBarcode(QString code) = 0;
    virtual bool trackedAt(const ProductStockItem& item, const QString& siteId) const = 0;
    virtual ProductStockItem renamed(const ProductStockItem& item, const QString& name) const = 0;
    // Tracking off and archived at the shop, its other settings there kept.
    virtual ProductStockItem untrackedAt(const ProductStockItem& item, const QString& siteId) const = 0;
    // Each fails with DuplicateBarcode (exceptions/duplicate_barcode.h) when another stock item
    // carries one of the item's codes.
    virtual QCoro::Task<void> assertBarcodesFree(ProductStockItem item) = 0;
    virtual QCoro::Task<void> save(ProductStockItem item) = 0;
    // The tracked stock items of the product's sold sizes, when its own item is tracked there.
    virtual QCoro::Task<void> ensureSizeItems(Product product, QString siteId, ProductStockItem item) = 0;
    // The item's one opening movement at the shop, in its base unit, under an id derived from the
    // item's id, so a repeat never counts twice.
    virtual QCoro::Task<void> postOpening(ProductStockItem item, QString siteId, double quantity) = 0;
};

// No stock is kept: no item is found and every write fails with its reason.
class NoProductStock : public ProductStock {
public:
    QCoro::Task<std::optional<ProductStockItem>> fetchOne(QString id) override;
    QCoro::Task<std::optional<StockBarcodeOwner>> fetchByBarcode(QString code) override;
    bool trackedAt(const ProductStockItem&, const QString&) const override { return false; }
    ProductStockItem renamed(const ProductStockItem& item, const QString& name) const override;
    ProductStockItem untrackedAt(const ProductStockItem& item, const QString&) const override { return item; }
    QCoro::Task<void> assertBarcodesFree(ProductStockItem item) override;
    QCoro::Task<void> save(ProductStockItem item) override;
    QCoro::Task<void> ensureSizeItems(Product product, QString siteId, ProductStockItem item) override;
    QCoro::Task<void> postOpening(ProductStockItem item, QString siteId, double quantity) override;
};

inline const Provider<ProductStock> productStockProvider{
    [](Ref&) { return std::shared_ptr<ProductStock>(std::make_shared<NoProductStock>()); }};

}  // namespace brelvo
