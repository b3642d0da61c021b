#pragma once

// What a scanned or typed code is to stock work: a stock item (and the outer scanned), a product
// made from several ingredients, or nothing known. A product sold the way it is bought becomes a
// stock item of its own on its first scan. Also the stock items that are one product's sizes,
// and whether the shop keeps batches at all.

#include "base/di/future_provider.h"
#include "base/di/provider.h"
#include "features/inventory/model/stock_item.h"
#include "features/products/model/product.h"

#include <QHash>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>
#include <variant>

namespace brelvo {

class ProductsCachedRepository;
class StockItemsCachedRepository;

// One scan counts as the pack's `qtyBase` when a pack is given, else as one base unit.
struct ScanItem {
    StockItem item;
    std::optional<StockPack> pack{};

    bool operator==(const ScanItem&) const = default;
};
// Made from more than one ingredient: the caller asks what to do with it.
struct ScanRecipeProduct {
    Product product;

    bool operator==(const ScanRecipeProduct&) const = default;
};
struct ScanUnknown {
    QString code;   // trimmed

    bool operator==(const ScanUnknown&) const = default;
};
using ScanResult = std::variant<ScanItem, ScanRecipeProduct, ScanUnknown>;

class ScanResolver {
public:
    ScanResolver(StockItemsCachedRepository& items, ProductsCachedRepository& products)
        : m_items(items), m_products(products)
    {
    }

    // Without a site id only stock items are found. Repository failures pass on, DuplicateBarcode
    // among them.
    QCoro::Task<ScanResult> resolve(QString code, std::optional<QString> siteId);
    // The product a scan of the code would make a new stock item of, so the user can be asked
    // first; none when it would make nothing.
    QCoro::Task<std::optional<Product>> productToTrack(QString code);

private:
    QCoro::Task<ScanResult> resolveProduct(Product product, QString code, QString siteId);

    StockItemsCachedRepository& m_items;
    ProductsCachedRepository& m_products;
};

struct SizeGroup {
    Product product;
    QList<StockItem> items;   // in the order of the product's variants

    bool operator==(const SizeGroup&) const = default;
};

struct SizeGroups {
    QHash<QString, Product> productOfSize;   // size item id → its product
    QHash<QString, SizeGroup> byProduct;     // product id → its sizes

    static SizeGroups of(const QList<Product>& products, const QList<StockItem>& items);
};

namespace ShopUses {
bool batchesIn(const QList<StockItem>& items, const QString& siteId);
}  // namespace ShopUses

std::unique_ptr<ScanResolver> makeScanResolver(Ref& ref);
inline const Provider<ScanResolver> scanResolverProvider{&makeScanResolver};

// None while there is no site or the items have not loaded.
std::optional<bool> shopUsesBatches(Ref& ref);
inline const Provider<std::optional<bool>> shopUsesBatchesProvider{AutoDispose, &shopUsesBatches};

}  // namespace brelvo
