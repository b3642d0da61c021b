/*
 * Finds the product that sells an outer by its barcode, or creates one whose recipe takes the
 * outer's quantity from the item.
 */
#include "features/inventory/services/costing/outer_product_service.h"

#include "base/di/provider_container.h"
#include "features/products/data/products_cached_repository.h"
#include "utils/id_gen.h"

namespace brelvo {

QCoro::Task<QString> OuterProductService::sellOuter(StockItem item, StockPack outer)
{
    ProductsCachedRepository& products = m_container.read(productsCachedRepositoryProvider);
    const QString code = outer.barcode.value_or(QString()).trimmed();
    // A match is returned unchanged, whatever its name or recipe. With a blank barcode there is
    // nothing to look up, so the call goes straight to creating a product.
    if (!code.isEmpty())
        if (const std::optional<Product> existing = co_await products.fetchProduct(QStringLiteral("bc:") + code))
            co_return existing->id;
    Product product;
    product.id = idGen14();
    product.name = item.name + QStringLiteral(", ") + outer.name;
    if (!code.isEmpty())
        product.barcode = code;
    product.consumes = {Consumption{.stockItemId = item.id, .qtyBase = outer.qtyBase, .yieldPct = 100}};
    co_await products.createProduct(product, true);
    co_return product.id;
}

}  // namespace brelvo
