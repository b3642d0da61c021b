/*
 * Checks the program's built-in products and the way a product with variants becomes sellable
 * shelf lines. The first test compares the listed products with the wider known set and looks
 * records up by id. The shelf tests share one sample product whose padded, blank and mixed-case
 * barcodes exercise both the listing and the barcode lookup.
 */
#include "features/products/model/system_products.h"

#include <gtest/gtest.h>

using namespace brelvo;

TEST(SystemProducts, FourBuiltInProductsOfWhichTheSearchListsThree)
{
    QStringList ids;
    for (const Product& product : SystemProducts::all())
        ids.append(product.id);
    // Delivery is left out of this list, though it is among the four known products and byId finds
    // it.
    EXPECT_EQ(ids, (QStringList{"SYS#ACCOUNT_CREDIT", "SYS#GIFT_VOUCHER", "SYS#REFUND"}));
    EXPECT_EQ(SystemProducts::known().size(), 4);

    const Product refund = SystemProducts::refund();
    EXPECT_EQ(refund.type, ProductType::refund);
    EXPECT_EQ(refund.price, 0.0);
    ASSERT_EQ(refund.options.size(), 1);
    EXPECT_EQ(refund.options[0].name, "Refund Amount");
    EXPECT_TRUE(refund.options[0].userInputExpectedAsNegative());
    EXPECT_TRUE(SystemProducts::accountCredit().options[0].isEditorValModifier());
    EXPECT_TRUE(SystemProducts::delivery().options.isEmpty());
    EXPECT_EQ(SystemProducts::refund(), refund);   // a new record with equal contents each time

    EXPECT_EQ(SystemProducts::byId("SYS#DELIVERY")->name, "Delivery");
    EXPECT_FALSE(SystemProducts::byId("SYS#OTHER").has_value());
    // The check goes by the case-sensitive prefix, so an id that byId cannot find still counts as
    // a system id.
    EXPECT_TRUE(SystemProducts::isSystemProduct("SYS#OTHER"));
    EXPECT_FALSE(SystemProducts::isSystemProduct("sys#REFUND"));
}

namespace {

Product sizedProduct()
{
    Product product{.id = "tee", .name = "Tee", .price = 30, .costPrice = 10, .barcode = "  "};
    // "s" has its own price, "m" is inactive, and "l" has neither price nor cost, so it falls back
    // to the product's 30 and 10.
    product.variants = {ProductVariant{.id = "s", .values = {"S", "Red"}, .barcode = " AB12 ", .price = 25},
                        ProductVariant{.id = "m", .values = {"M", "Red"}, .cost = 12, .active = false},
                        ProductVariant{.id = "l", .values = {"L", "Red"}, .barcode = "cd34"}};
    return product;
}

}  // namespace

TEST(ShelfItems, ActiveVariantsAreTheSellableLines)
{
    const QList<ShelfItem> items = shelfItemsOf(sizedProduct());
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].name, QStringLiteral("Tee \u00B7 S \u00B7 Red"));
    EXPECT_EQ(items[0].barcode, "AB12");
    EXPECT_EQ(items[0].price, 25);
    EXPECT_EQ(items[0].cost, 10);   // the product's cost where the variant has none
    EXPECT_EQ(items[1].price, 30);

    EXPECT_EQ(shelfItemForBarcode(sizedProduct(), "  ab12 ")->id, "s");
    EXPECT_EQ(shelfItemForBarcode(sizedProduct(), "CD34")->id, "l");
    // A blank search finds nothing, even though the product's own barcode is blank too.
    EXPECT_FALSE(shelfItemForBarcode(sizedProduct(), "   ").has_value());
}

TEST(ShelfItems, WithoutActiveVariantsTheProductIsItsOwnLine)
{
    Product product = sizedProduct();
    for (ProductVariant& variant : product.variants)
        variant.active = false;
    const QList<ShelfItem> items = shelfItemsOf(product);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].id, "tee");
    EXPECT_FALSE(items[0].barcode.has_value());   // blank is none
    // The code belongs to an inactive variant, so it no longer finds anything.
    EXPECT_FALSE(shelfItemForBarcode(product, "AB12").has_value());
    product.barcode = "9400";
    EXPECT_EQ(shelfItemForBarcode(product, "9400")->name, "Tee");
}
