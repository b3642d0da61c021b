/*
 * Resolves scanned barcodes against a small catalogue and checks whether each one ends as a stock
 * item, a recipe product or an unknown code. The fixture fills two local stores that the resolver
 * has to bring together: products, which say what a code sells, and stock items, which say what
 * can be counted. The till is offline, so a test can read from its queue how many changes a scan
 * made. Another test sells an outer through its own service on the same fixture, and the last one
 * checks size grouping and batch lookup on plain values, without a till.
 */
#include "inventory_till.h"

#include "features/inventory/services/costing/outer_product_service.h"
#include "features/inventory/services/stock/scan_resolver.h"
#include "features/products/data/products_cached_repository.h"
#include "features/products/data/products_local_repository.h"
#include "features/products/products_module.h"

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// A small catalogue with real EAN-13 codes.
const QString kWater = QStringLiteral("9401234000018");     // plain: sold as bought
const QString kSixPack = QStringLiteral("9401234000025");   // six cans of cola
const QString kPie = QStringLiteral("9401234000032");       // made from two ingredients
const QString kBeans = QStringLiteral("9401234000049");     // plain, its item shown in kg
const QString kLarge = QStringLiteral("9401234000056");     // the large size of a smoothie
const QString kCan = QStringLiteral("9401234000063");       // the cola can's own stock item
const QString kSelfTwo = QStringLiteral("9401234000070");   // its own item, two a sale

// An empty recipe leaves the product unlinked to stock. That is the state in which a first scan
// writes the link, as it does for the water and the beans.
Product scannedProduct(QString id, QString name, std::optional<QString> barcode, QList<Consumption> recipe = {})
{
    Product made;
    made.id = std::move(id);
    made.name = std::move(name);
    made.barcode = std::move(barcode);
    made.consumes = std::move(recipe);
    return made;
}

QList<Product> catalogue()
{
    // The smoothie has no barcode of its own and only Large carries one, so a scan of kLarge can
    // match nothing but the variant.
    Product smoothie = scannedProduct("p-smoothie", "Smoothie", std::nullopt);
    smoothie.variantDims = {VariantDim{"Size", {"Regular", "Large"}}};
    smoothie.variants = {ProductVariant{.id = "v-regular", .values = {"Regular"}},
                         ProductVariant{.id = "v-large", .values = {"Large"}, .barcode = kLarge}};
    return {scannedProduct("p-water", "Sparkling water 330ml", kWater),
            scannedProduct("p-six", "Cola six-pack", kSixPack, {Consumption{.stockItemId = "cola-can", .qtyBase = 6}}),
            scannedProduct("p-pie", "Mince pie", kPie,
                    {Consumption{.stockItemId = "mince", .qtyBase = 150}, Consumption{.stockItemId = "pastry", .qtyBase = 1}}),
            scannedProduct("p-beans", "Coffee beans 1kg", kBeans),
            scannedProduct("p-two", "Twin cookies", kSelfTwo, {Consumption{.stockItemId = "p-two", .qtyBase = 2}}),
            smoothie};
}

// One till, offline, with the catalogue above on its device: every change waits in its queue.
class ScanResolution : public testing::Test {
protected:
    test::InventoryTill till{QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("none"), QStringLiteral("s1"),
                             QStringLiteral("u1"),
                             [](DocumentDatabase& database, const Clock& clock, std::vector<Override>& bindings) {
                                 // Built on the till's own database and clock, so the catalogue
                                 // written in SetUp is the one the resolver and stored() read.
                                 bindings.push_back(productsLocalRepositoryProvider.overrideWithValue(
                                     std::make_shared<ProductsLocalRepository>(database, clock)));
                             }};

    void SetUp() override
    {
        // Offline before any test acts, so changes stay in the queue and pending() can count them.
        // The writes below go straight to the local repositories and queue nothing: the outer test
        // still finds pending() at 0 after them.
        till.goOffline();
        productsModule.registerEntityTypes(*till.container, till.coordinator(), till.kept);
        till.container->read(productsLocalRepositoryProvider).write("s1", catalogue());
        // The only one of the three items with a barcode. The other two can be reached only
        // through a product or a size.
        StockItem can;
        can.id = "cola-can";
        can.name = "Cola can";
        can.barcodes = {kCan};
        // Shares its id with the product p-beans, so a scan finds an item already there and only
        // the product's link is missing.
        StockItem beans;
        beans.id = "p-beans";
        beans.name = "Coffee beans";
        beans.baseUnit = BaseUnit::g;
        beans.displayUnit = DisplayUnit::kg;
        // Its id is the id of the Large variant, which is how a size and its stock item belong
        // together.
        StockItem large;
        large.id = "v-large";
        large.name = "Smoothie \u00B7 Large";
        for (const StockItem& item : {can, beans, large})
            till.localItems().upsert("acc", item);
    }
    ScanResolver& resolver() { return till.container->read(scanResolverProvider); }
    // Passes the code on untouched, so the trimming that the tests expect is the resolver's work.
    // A site of nullopt means scanning with no shop chosen.
    ScanResult scan(const QString& code, std::optional<QString> site = QStringLiteral("s1"))
    {
        return test::runTask(resolver().resolve(code, site));
    }
    // Fetches again on each call, so it shows the product as the scan just before left it. An id
    // that is not there gives nullopt.
    std::optional<Product> stored(const QString& id)
    {
        for (const Product& p : test::runTask(till.container->read(productsCachedRepositoryProvider).fetchProducts()))
            if (p.id == id)
                return p;
        return std::nullopt;
    }
};

TEST_F(ScanResolution, APlainProductBecomesItsOwnStockItemOnceAndOnlyOnce)
{
    // Has to be asked before the scan: it names the product that would become a stock item, and
    // once the scan has made that item the same question gives nullopt. Asking queues nothing,
    // since the count of 2 below is made up by the scan alone.
    EXPECT_EQ(test::runTask(resolver().productToTrack(kWater))->id, "p-water");
    const ScanResult first = scan("  " + kWater + "  ");
    ASSERT_TRUE(std::holds_alternative<ScanItem>(first));
    const ScanItem& item = std::get<ScanItem>(first);
    EXPECT_EQ(item.item.id, "p-water");
    EXPECT_EQ(item.item.barcodes, QStringList{kWater});
    EXPECT_TRUE(item.item.trackedAt("s1"));
    EXPECT_EQ(item.pack, std::nullopt);
    // The new link is one for one with full yield: one sale takes one from the item that shares
    // the product's id.
    EXPECT_EQ(stored("p-water")->consumes,
              (QList<Consumption>{Consumption{.stockItemId = "p-water", .qtyBase = 1, .yieldPct = 100}}));
    const int queued = till.pending();
    EXPECT_EQ(queued, 2);   // the item's create and the product's update

    // The second scan finds the item by its barcode and makes nothing more.
    const ScanResult second = scan(kWater);
    EXPECT_EQ(std::get<ScanItem>(second).item.id, "p-water");
    EXPECT_EQ(till.pending(), queued);
    EXPECT_EQ(test::runTask(resolver().productToTrack(kWater)), std::nullopt);
}

TEST_F(ScanResolution, RecipesPacksSizesAndUnknownCodes)
{
    // Six cans a six-pack: a pack of six named after the product, stored nowhere.
    const ScanItem six = std::get<ScanItem>(scan(kSixPack));
    EXPECT_EQ(six.item.id, "cola-can");
    EXPECT_EQ(six.pack, (StockPack{.name = "Cola six-pack", .qtyBase = 6}));
    // The six-pack already consumes another item, so there is nothing to start tracking.
    EXPECT_EQ(test::runTask(resolver().productToTrack(kSixPack)), std::nullopt);

    // With two ingredients no single item can stand for the pie, so the product itself comes back.
    // Neither mince nor pastry is set up as an item, and the result does not depend on them.
    EXPECT_EQ(std::get<ScanRecipeProduct>(scan(kPie)).product.id, "p-pie");

    // An item shown in kilograms sells a thousand grams a sale.
    EXPECT_EQ(std::get<ScanItem>(scan(kBeans)).item.id, "p-beans");
    // Relies on the scan just above: the beans start with an empty recipe, and front() on an empty
    // list is undefined.
    EXPECT_EQ(stored("p-beans")->consumes.front().qtyBase, 1000);

    // Its own item twice a sale counts as a pack of two.
    const ScanItem twin = std::get<ScanItem>(scan(kSelfTwo));
    // SetUp makes no p-two item, yet the scan returns one, because the recipe line points at the
    // product's own id. The p-gone product further down has a single line pointing at a different
    // id, and that one stays unknown.
    EXPECT_EQ(twin.item.id, "p-two");
    EXPECT_EQ(twin.pack->qtyBase, 2);

    // A size's code finds the size's own item.
    const ScanItem large = std::get<ScanItem>(scan(kLarge));
    EXPECT_EQ(large.item.id, "v-large");
    EXPECT_EQ(large.pack, std::nullopt);

    // A stock item's own barcode wins, and the product is not touched.
    EXPECT_EQ(std::get<ScanItem>(scan(kCan)).item.id, "cola-can");
    // Without a shop even a code from the catalogue is unknown, and the next check shows that the
    // product was left unlinked.
    EXPECT_EQ(std::get<ScanUnknown>(scan(kWater, std::nullopt)).code, kWater);
    EXPECT_FALSE(stored("p-water")->consumes.size());
    EXPECT_EQ(std::get<ScanUnknown>(scan(" 9400000000000 ")).code, "9400000000000");
    // A blank code is trimmed to an empty one and comes back as unknown instead of matching
    // products that have no barcode.
    EXPECT_EQ(std::get<ScanUnknown>(scan("   ")).code, "");

    // A single line whose item is gone resolves to nothing.
    till.container->read(productsLocalRepositoryProvider)
        .write("s1", {scannedProduct("p-gone", "Gone", "9401234000087", {Consumption{.stockItemId = "nothing", .qtyBase = 1}})});
    EXPECT_EQ(std::get<ScanUnknown>(scan("9401234000087")).code, "9401234000087");
}

TEST_F(ScanResolution, SellingAnOuterReusesTheProductOfItsBarcode)
{
    // The leading space must not hide the match with the six-pack. The barcode alone decides:
    // p-six is reused although it takes 6 cans and the tray holds 24, and nothing is queued.
    StockPack tray{.name = "Tray of 24", .qtyBase = 24, .barcode = " " + kSixPack};
    const StockItem can = *till.localItems().fetchOne("acc", "cola-can");
    EXPECT_EQ(test::runTask(till.container->read(outerProductServiceProvider).sellOuter(can, tray)), "p-six");
    EXPECT_EQ(till.pending(), 0);
    // No product has this code, so a new one is made. It is named after the item and the pack,
    // takes 24 cans a sale and stays hidden from customers.
    tray.barcode = "9401234000094";
    const QString made = test::runTask(till.container->read(outerProductServiceProvider).sellOuter(can, tray));
    const std::optional<Product> outer = stored(made);
    ASSERT_TRUE(outer);
    EXPECT_EQ(outer->name, "Cola can, Tray of 24");
    EXPECT_EQ(outer->consumes, (QList<Consumption>{Consumption{.stockItemId = "cola-can", .qtyBase = 24}}));
    EXPECT_EQ(outer->barcode, "9401234000094");
    EXPECT_FALSE(outer->visibleToCustomer);
}

TEST(SizeGroupsOf, SizesInVariantOrderAndProductsWithoutSizeItemsLeftOut)
{
    Product shirt;
    shirt.id = "shirt";
    // The XL size is inactive, yet its item is still expected in the group.
    shirt.variants = {ProductVariant{.id = "s-l", .values = {"L"}}, ProductVariant{.id = "s-s", .values = {"S"}},
                      ProductVariant{.id = "s-x", .values = {"XL"}, .active = false}};
    Product hat;
    hat.id = "hat";
    hat.variants = {ProductVariant{.id = "h-1", .values = {"One"}}};
    StockItem small{.id = "s-s", .name = "old"};
    StockItem smallAgain{.id = "s-s", .name = "new"};
    StockItem large{.id = "s-l"};
    StockItem extra{.id = "s-x"};
    // The items are passed out of order and s-s comes twice. The group follows the variants
    // instead (s-l, s-s, s-x), and of the two s-s items the later one, named "new", is kept.
    const SizeGroups groups = SizeGroups::of({shirt, hat}, {small, extra, large, smallAgain});
    ASSERT_TRUE(groups.byProduct.contains("shirt"));
    QStringList order;
    for (const StockItem& item : groups.byProduct["shirt"].items)
        order << item.id + ":" + item.name;
    EXPECT_EQ(order, (QStringList{"s-l:", "s-s:new", "s-x:"}));
    EXPECT_EQ(groups.productOfSize.value("s-x").id, "shirt");
    EXPECT_FALSE(groups.byProduct.contains("hat"));

    // Batches belong to a shop: the same item counts for s2 and not for s1. One item with batches
    // is enough, as extra has none.
    StockItem batched{.id = "b"};
    batched.siteSettings.insert("s2", StockSiteSettings{.batches = {StockBatch{.id = "x"}}});
    EXPECT_FALSE(ShopUses::batchesIn({batched}, "s1"));
    EXPECT_TRUE(ShopUses::batchesIn({extra, batched}, "s2"));
}

}  // namespace
}  // namespace brelvo
