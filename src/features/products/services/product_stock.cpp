#include "features/products/services/product_stock.h"

#include "exceptions/app_exception.h"

namespace brelvo {

namespace {

AppException noStockKept()
{
    return AppException(QStringLiteral("Stock is not kept on this till"));
}

}  // namespace

QCoro::Task<std::optional<ProductStockItem>> NoProductStock::fetchOne(QString)
{
    co_return std::nullopt;
}

QCoro::Task<std::optional<StockBarcodeOwner>> NoProductStock::fetchByBarcode(QString)
{
    co_return std::nullopt;
}

ProductStockItem NoProductStock::renamed(const ProductStockItem& item, const QString& name) const
{
    ProductStockItem copy = item;
    copy.name = name;
    return copy;
}

QCoro::Task<void> NoProductStock::assertBarcodesFree(ProductStockItem)
{
    co_return;
}

QCoro::Task<void> NoProductStock::save(ProductStockItem)
{
    throw noStockKept();
    co_return;
}

QCoro::Task<void> NoProductStock::ensureSizeItems(Product, QString, ProductStockItem)
{
    throw noStockKept();
    co_return;
}

QCoro::Task<void> NoProductStock::postOpening(ProductStockItem, QString, double)
{
    throw noStockKept();
    co_return;
}

}  // namespace brelvo
