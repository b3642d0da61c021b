#pragma once

#include "features/products/model/product.h"

#include <QList>
#include <QString>

#include <optional>

namespace brelvo {

// The built-in products the till sells without a catalogue row. Every access builds new records.
namespace SystemProducts {
inline const QString idPrefix = QStringLiteral("SYS#");

Product accountCredit();
Product giftVoucher();
Product refund();
Product delivery();

QList<Product> all();     // account credit, gift voucher, refund: what the product search appends
QList<Product> known();   // all() and delivery
std::optional<Product> byId(const QString& id);
bool isSystemProduct(const QString& id);   // case-sensitive prefix
}  // namespace SystemProducts

// One sellable line of a product: the product itself, or one of its active variants.
struct ShelfItem {
    QString id{};   // the product's, or the variant's
    Product product{};
    std::optional<ProductVariant> variant{};
    QString name{};
    std::optional<QString> barcode{};   // trimmed, never blank
    std::optional<double> price{};
    std::optional<double> cost{};
};

QList<ShelfItem> shelfItemsOf(const Product& product);
ShelfItem shelfItemOfVariant(const Product& product, const ProductVariant& variant);
std::optional<ShelfItem> shelfItemForBarcode(const Product& product, const QString& code);

}  // namespace brelvo
