/*
 * Builds the system products in code and breaks any product down into the lines that can be sold.
 * The system products share one builder and differ in id, texts, type and amount option. For shelf
 * items, shelfItemsOf chooses between the product and its active variants, and the barcode lookup
 * searches that same list, so an inactive variant is not found by its code.
 */
#include "features/products/model/system_products.h"

namespace brelvo {

namespace {

// The price is a real 0.0, not none.
Product systemProduct(const QString& id, const QString& name, const QString& description, ProductType type,
                      QList<ProductOption> options)
{
    Product product{.id = id, .name = name, .description = description, .price = 0.0, .type = type};
    product.options = std::move(options);
    return product;
}

// The callers pass a sentinel as the price, which makes isEditorValModifier true for the option.
QList<ProductOption> amountOption(const QString& id, const QString& name, double price)
{
    return {ProductOption{.id = id, .name = name, .price = price}};
}

// " 123 " becomes "123", and text of spaces only becomes none, so a blank barcode is never carried
// on.
std::optional<QString> cleanBarcode(const std::optional<QString>& barcode)
{
    if (!barcode)
        return std::nullopt;
    const QString trimmed = barcode->trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

}  // namespace

Product SystemProducts::accountCredit()
{
    return systemProduct(QStringLiteral("SYS#ACCOUNT_CREDIT"), QStringLiteral("Account Credit"),
                         QStringLiteral("System product for account payments"), ProductType::accountCredit,
                         amountOption(QStringLiteral("SYS#AMOUNT"), QStringLiteral("Payment Amount"),
                                      ProductOption::editorValuePositive));
}

Product SystemProducts::giftVoucher()
{
    return systemProduct(QStringLiteral("SYS#GIFT_VOUCHER"), QStringLiteral("Gift Voucher"),
                         QStringLiteral("System product for gift voucher sales"), ProductType::giftVoucher,
                         amountOption(QStringLiteral("SYS#VOUCHER_AMOUNT"), QStringLiteral("Voucher Amount"),
                                      ProductOption::editorValuePositive));
}

// The negative sentinel makes userInputExpectedAsNegative true for this option, unlike the other
// two amounts.
Product SystemProducts::refund()
{
    return systemProduct(QStringLiteral("SYS#REFUND"), QStringLiteral("Refund"),
                         QStringLiteral("System product for processing refunds"), ProductType::refund,
                         amountOption(QStringLiteral("SYS#REFUND_AMOUNT"), QStringLiteral("Refund Amount"),
                                      ProductOption::editorValueNegative));
}

// Has no amount option, only the price of 0.0.
Product SystemProducts::delivery()
{
    return systemProduct(QStringLiteral("SYS#DELIVERY"), QStringLiteral("Delivery"),
                         QStringLiteral("System product for delivery charges"), ProductType::delivery, {});
}

QList<Product> SystemProducts::all()
{
    return {accountCredit(), giftVoucher(), refund()};
}

// byId searches this list, so delivery is found by id although all() leaves it out.
QList<Product> SystemProducts::known()
{
    return all() << delivery();
}

// The records are built afresh for this call, so the match can be moved out without touching
// anything shared.
std::optional<Product> SystemProducts::byId(const QString& id)
{
    for (Product& product : known()) {
        if (product.id == id)
            return std::move(product);
    }
    return std::nullopt;
}

// Looks at the prefix alone: "SYS#OTHER" passes here although byId finds nothing for it.
bool SystemProducts::isSystemProduct(const QString& id)
{
    return id.startsWith(idPrefix, Qt::CaseSensitive);
}

QList<ShelfItem> shelfItemsOf(const Product& product)
{
    if (!product.hasSizes())
        return {ShelfItem{product.id, product, std::nullopt, product.name, cleanBarcode(product.barcode),
                          product.price, product.costPrice}};
    // When every variant is inactive the list stays empty; the product itself does not step in.
    QList<ShelfItem> items;
    for (const ProductVariant& variant : product.variants) {
        if (variant.active)
            items.append(shelfItemOfVariant(product, variant));
    }
    return items;
}

// Does not look at `active`; shelfItemsOf filters before calling.
ShelfItem shelfItemOfVariant(const Product& product, const ProductVariant& variant)
{
    // Price and cost fall back to the product's only when the variant has none: with a product
    // price of 5.00, an unset variant price gives 5.00, but a variant price of 0.00 stays 0.00.
    // The barcode has no such fallback.
    return {variant.id,
            product,
            variant,
            product.name + QStringLiteral(" \u00B7 ") + variant.label(),
            cleanBarcode(variant.barcode),
            variant.price ? variant.price : product.price,
            variant.cost ? variant.cost : product.costPrice};
}

std::optional<ShelfItem> shelfItemForBarcode(const Product& product, const QString& code)
{
    // Both sides are trimmed and lowered, so "ab12 " finds "AB12".
    const QString wanted = code.trimmed().toLower();
    if (wanted.isEmpty())
        return std::nullopt;
    // If two variants carry the same barcode, the first in the product's order is returned.
    for (ShelfItem& item : shelfItemsOf(product)) {
        if (item.barcode && item.barcode->toLower() == wanted)
            return std::move(item);
    }
    return std::nullopt;
}

}  // namespace brelvo
