/*
 * Checks how a product is turned into a DynamoDB row and back, first by conversion alone and then
 * through the repository against a table in DynamoDB Local. A product without shop entries is
 * stored under its shop's SITE# key, and one with entries under the ACCOUNT# key, with a map
 * holding one entry a shop. The table tests write through the repository and then look at the raw
 * item, because a read through the repository would hide which attributes were really stored. They
 * change the fixture's site, account and rule between calls to steer what the repository sees.
 */
#include "dynamo_table.h"
#include "fake_clock.h"
#include "local_cloud.h"
#include "run_task.h"

#include "features/products/data/products_remote_repository.h"
#include "utils/dynamo_client.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

// The values sit at the edges of the conversion: a name with outer spaces, a description of spaces
// only, an empty barcode, nested options and a required option that has no choices. Tests compare
// against a fresh coffee(), so changing a value here changes what they expect.
Product coffee()
{
    Product product;
    product.id = QStringLiteral("p1");
    product.name = QStringLiteral("  Flat white ");
    product.description = QStringLiteral("   ");
    product.categoryId = QStringLiteral("hot");
    product.price = 5.5;
    product.costPrice = 1.25;
    product.barcode = QString();
    product.visibleToCustomer = true;
    product.sortWeb = 3;
    product.webImgKeys = {QStringLiteral("web/1.jpg")};
    product.consumes = {Consumption{QStringLiteral("milk"), 0.2, 95}};
    ProductOption large{.id = "o2", .name = "Large", .price = 0.8, .sortOrder = 1};
    ProductOption deep{.id = "o4", .name = "Deep"};
    // "Deep" sits at the third level, under "Size" and "Small", one level further than the row
    // keeps.
    ProductOption small{.id = "o3", .name = "Small", .options = {deep}};
    ProductOption size{.id = "o1", .name = "Size ", .webName = QStringLiteral("  "), .options = {small, large}, .mustChoose = true};
    // Required but without choices under it, so the flag has to be dropped on writing. Its price
    // is a marker constant that must come back unchanged.
    ProductOption note{.id = "o5", .name = "Note", .price = ProductOption::editorValuePositive, .mustChoose = true};
    product.options = {size, note};
    product.variantDims = {VariantDim{"Cup", {"8oz", "12oz"}}};
    product.variants = {ProductVariant{.id = "v1", .values = {"8oz"}, .sku = QString(), .barcode = QStringLiteral("9400"),
                                       .price = 5.0}};
    product.course = Course::main;
    return product;
}

// Each named shop gets the same entry, with a price and a category but no recipe, so these shops
// follow the shared recipe until a test gives one its own.
Product sharedCoffee(const QStringList& shops)
{
    Product product = coffee();
    QMap<QString, ProductSiteEntry> sites;
    for (const QString& shop : shops)
        sites.insert(shop, ProductSiteEntry{.price = 5.5, .categoryId = QStringLiteral("hot")});
    product.sites = sites;
    return product;
}

TEST(ProductRow, WritesTheStoredFormAndReadsItBack)
{
    const QJsonObject row = ProductsRemoteRepository::toDdb(coffee(), "s1");
    EXPECT_EQ(row.value("pk").toObject().value("S"), "SITE#s1");
    EXPECT_EQ(row.value("sk").toObject().value("S"), "PRODUCT#p1");
    EXPECT_EQ(row.value("name").toObject().value("S"), "Flat white");
    EXPECT_FALSE(row.contains("desc"));   // spaces only
    // An empty barcode is still written, unlike the blank description above, which is left out of
    // the row altogether.
    EXPECT_EQ(row.value("barcode").toObject().value("S"), "");
    // DynamoDB carries numbers as text under "N", so the expected value is a string.
    EXPECT_EQ(row.value("price").toObject().value("N"), "5.5");
    const QJsonArray options = row.value("options").toObject().value("L").toArray();
    const QJsonObject group = options[0].toObject().value("M").toObject();
    EXPECT_EQ(group.value("req").toObject().value("BOOL"), true);
    EXPECT_FALSE(group.contains("wname"));
    EXPECT_EQ(group.value("name").toObject().value("S"), "Size ");   // option names are kept as typed
    EXPECT_FALSE(options[1].toObject().value("M").toObject().contains("req"));   // a single option
    const QJsonObject variant = row.value("vars").toObject().value("L").toArray()[0].toObject().value("M").toObject();
    // An empty sku inside a variant is left out, though the product's own empty barcode is kept.
    // It therefore reads back as no value below, not as an empty one.
    EXPECT_FALSE(variant.contains("sku"));

    const Product read = ProductsRemoteRepository::fromDdb(row);
    EXPECT_EQ(read.name, "Flat white");
    EXPECT_EQ(read.description, QString());
    EXPECT_EQ(read.barcode, QString());
    EXPECT_EQ(read.price, 5.5);
    EXPECT_EQ(read.consumes, coffee().consumes);
    EXPECT_EQ(read.course, Course::main);
    // A row without a shops map must read as having no entries at all. An empty map would instead
    // turn a private product into a shared one at its next write.
    EXPECT_EQ(read.sites, std::nullopt);
    ASSERT_EQ(read.options.size(), 2);
    EXPECT_TRUE(read.options[0].mustChoose);
    EXPECT_FALSE(read.options[1].mustChoose);
    EXPECT_EQ(read.options[1].price, ProductOption::editorValuePositive);
    ASSERT_EQ(read.options[0].options.size(), 2);
    EXPECT_TRUE(read.options[0].options[0].options.isEmpty());   // a third level is not stored
    EXPECT_EQ(read.variants.value(0).sku, std::nullopt);
    EXPECT_EQ(read.variants.value(0).barcode, QStringLiteral("9400"));
    EXPECT_EQ(read.variantDims, coffee().variantDims);
}

TEST(ProductRow, ReadsWhatIsMissingOrUnreadableAsItsFallback)
{
    // Each attribute is broken in its own way: numbers that do not parse, a variant that is not a
    // map, a variant map with nothing in it, and a shop entry that is text. The name, category and
    // visibility are missing. None of this may make the read fail.
    const QJsonObject row{
        {"sk", QJsonObject{{"S", "PRODUCT#p9"}}},
        {"sortWeb", QJsonObject{{"N", "x"}}},
        {"options", QJsonObject{{"L", QJsonArray{QJsonObject{{"M", QJsonObject{{"sort", QJsonObject{{"N", "two"}}}}}}}}}},
        {"vars", QJsonObject{{"L", QJsonArray{QJsonObject{{"S", "odd"}}, QJsonObject{{"M", QJsonObject{}}}}}}},
        {"shops", QJsonObject{{"M", QJsonObject{{"s1", QJsonObject{{"M", QJsonObject{}}}}, {"s2", QJsonObject{{"S", "x"}}}}}}}};
    const Product read = ProductsRemoteRepository::fromDdb(row);
    // The id comes from the sort key with "PRODUCT#" taken off, as the row has no other attribute
    // that holds it.
    EXPECT_EQ(read.id, "p9");
    EXPECT_EQ(read.name, QString());
    EXPECT_EQ(read.categoryId, QString());
    EXPECT_EQ(read.sortWeb, std::nullopt);
    EXPECT_FALSE(read.visibleToCustomer);
    ASSERT_EQ(read.options.size(), 1);
    // Fallbacks differ by field: an unreadable sort number in an option becomes 0, while an
    // unreadable sortWeb on the product becomes no value.
    EXPECT_EQ(read.options[0].sortOrder, 0);
    EXPECT_TRUE(read.options[0].showOnline);
    EXPECT_TRUE(read.variants.isEmpty());
    ASSERT_TRUE(read.sites);
    // The entry for s1 is an empty map and is kept with its fields at their fallbacks. The one for
    // s2 is not a map, so that shop is dropped.
    ASSERT_EQ(read.sites->keys(), QStringList{"s1"});
    EXPECT_EQ(read.sites->value("s1").categoryId, QString());
    EXPECT_EQ(read.sites->value("s1").consumes, std::nullopt);
}

TEST(ProductRow, ASharedRowKeepsShopLevelValuesInTheEntriesOnly)
{
    Product product = sharedCoffee({"s1", "s2"});
    (*product.sites)["s2"].consumes = QList<Consumption>{};
    const QJsonObject row = ProductsRemoteRepository::toSharedDdb(product, "acc");
    EXPECT_EQ(row.value("pk").toObject().value("S"), "ACCOUNT#acc");
    // coffee() sets all five of these, so their absence shows that the shared form leaves them out
    // rather than that they were empty.
    for (const char* shopLevel : {"price", "catId", "vis", "sortWeb", "webImgs"})
        EXPECT_FALSE(row.contains(shopLevel)) << shopLevel;
    const QJsonObject shops = row.value("shops").toObject().value("M").toObject();
    EXPECT_EQ(shops.keys(), (QStringList{"s1", "s2"}));
    // A missing recipe and an empty one mean different things in an entry: without the attribute
    // s1 follows the shared recipe, while s2 has a recipe of its own that uses nothing.
    EXPECT_FALSE(shops.value("s1").toObject().value("M").toObject().contains("consumes"));
    EXPECT_TRUE(shops.value("s2").toObject().value("M").toObject().contains("consumes"));   // its own, even empty
}

// The repository over a fresh table of DynamoDB Local, at shop s1 of account acc.
class ProductsRemoteTable : public ::testing::Test {
protected:
    // Reads the raw item by its keys, past the repository, so tests can see archive rows and
    // absent attributes.
    std::optional<QJsonObject> stored(const QString& pk, const QString& sk) { return table.item(pk, sk); }
    QJsonObject shopsOf(const QJsonObject& row) { return row.value("shops").toObject().value("M").toObject(); }

    test::TestTable table;
    test::FakeClock clock;
    // The callbacks below read these three at each call, not once at construction, so a test can
    // change the shop, account or rule halfway through.
    std::optional<QString> site = QStringLiteral("s1");
    std::optional<QString> account = QStringLiteral("acc");
    std::optional<CatalogueMode> rule = CatalogueMode::own;
    // Declared last because its construction uses the table's endpoint and the clock, and its
    // callbacks read the members above.
    ProductsRemoteRepository products{
        DynamoService(test::localDynamoClient(table.endpoint()), [this] { return table.name(); }), clock,
        ProductsRemoteRepository::Context{.siteId = [this] { return site; },
                                          .accountId = [this] { return account; },
                                          .userId = [] { return std::optional<QString>("u1"); },
                                          .rule = [this] { return rule; }}};
};

TEST_F(ProductsRemoteTable, TwoShopsUpdatingOneSharedProductKeepBothEntries)
{
    using test::runTask;
    // The final true makes this a create, which sets down the entries of both shops. The calls
    // below leave it out and so update a row that must already exist.
    runTask(products.putProduct(sharedCoffee({"s1", "s2"}), "s1", std::nullopt, true));

    // Both copies start from the same first state, like two shops that have not seen each other's
    // change. The copy for s1 still holds 5.5 for s2, and the other way round.
    Product atS1 = sharedCoffee({"s1", "s2"}).copyWith({.name = QStringLiteral("Flat white (large)"), .price = [] { return 6.0; }});
    Product atS2 = sharedCoffee({"s1", "s2"}).copyWith({.price = [] { return 7.0; }, .visibleToCustomer = false});
    runTask(products.putProduct(atS1, "s1"));
    runTask(products.putProduct(atS2, "s2"));

    const QJsonObject row = *stored("ACCOUNT#acc", "PRODUCT#p1");
    for (const char* shopLevel : {"price", "catId", "vis", "sortWeb", "webImgs"})
        EXPECT_FALSE(row.contains(shopLevel)) << shopLevel;
    const QJsonObject shops = shopsOf(row);
    // s2 wrote last with an outdated 5.5 for s1 in its copy, yet s1 keeps 6. An update may touch
    // only the entry of the shop it is made for; writing the whole map would undo the other shop's
    // price.
    EXPECT_EQ(shops.value("s1").toObject().value("M").toObject().value("price").toObject().value("N"), "6");
    EXPECT_EQ(shops.value("s2").toObject().value("M").toObject().value("price").toObject().value("N"), "7");
    // The name belongs to the row, not to an entry, so the write for s2 puts the old name back
    // over "Flat white (large)".
    EXPECT_EQ(row.value("name").toObject().value("S"), "Flat white");   // the last writer's shared values
    EXPECT_TRUE(row.value("edit").toObject().value("S").toString().endsWith("#u1"));

    const QList<Product> shared = runTask(products.fetchSharedProducts());
    ASSERT_EQ(shared.size(), 1);
    EXPECT_EQ(shared[0].sites->value("s2").visibleToCustomer, false);
    EXPECT_EQ(shared[0].sites->value("s1").price, 6.0);
}

TEST_F(ProductsRemoteTable, AShopsOwnRecipeGoesIntoItsEntryAndAnEmptiedSharedOneIsRemoved)
{
    using test::runTask;
    Product product = sharedCoffee({"s1", "s2"});
    (*product.sites)["s1"].consumes = QList<Consumption>{};
    runTask(products.putProduct(product, "s1", std::nullopt, true));

    // s1 already has a recipe of its own, though an empty one, so a recipe saved at s1 goes into
    // its entry and the row keeps the milk that s2 still uses.
    const QList<Consumption> ownRecipe{Consumption{QStringLiteral("oat"), 0.25, 100}};
    runTask(products.putProduct(product.copyWith({.consumes = ownRecipe}), "s1"));
    QJsonObject row = *stored("ACCOUNT#acc", "PRODUCT#p1");
    EXPECT_EQ(row.value("consumes"), ProductsRemoteRepository::toSharedDdb(coffee(), "acc").value("consumes"));
    EXPECT_EQ(runTask(products.fetchSharedProduct("p1"))->sites->value("s1").consumes, ownRecipe);

    // s2 has no recipe of its own, so emptying it there empties the shared one. The attribute is
    // removed from the row rather than stored as an empty list.
    runTask(products.putProduct(product.copyWith({.consumes = QList<Consumption>{}}), "s2"));
    row = *stored("ACCOUNT#acc", "PRODUCT#p1");
    EXPECT_FALSE(row.contains("consumes"));
    // The product written for s2 carries an empty recipe for s1, which must not replace the oat
    // recipe stored since.
    EXPECT_EQ(runTask(products.fetchSharedProduct("p1"))->sites->value("s1").consumes, ownRecipe);
}

TEST_F(ProductsRemoteTable, DeleteLeavesTheArchiveRowAndLateWritesOfASharedRowFail)
{
    using test::runTask;
    runTask(products.putProduct(coffee(), "s1"));
    runTask(products.deleteProduct(coffee(), std::nullopt, "s1"));
    EXPECT_FALSE(stored("SITE#s1", "PRODUCT#p1"));
    // The archive row stays in the same partition, with "DEL#" put before the sort key, and keeps
    // the product's values.
    const std::optional<QJsonObject> archived = stored("SITE#s1", "DEL#PRODUCT#p1");
    ASSERT_TRUE(archived);
    EXPECT_EQ(archived->value("name").toObject().value("S"), "Flat white");
    EXPECT_TRUE(runTask(products.fetchProducts()).isEmpty());   // readers never see archives

    const Product shared = sharedCoffee({"s1"});
    runTask(products.putProduct(shared, "s1", std::nullopt, true));
    try {
        // A repeated create has to fail instead of putting the first values back over later
        // changes. It is refused as a cancelled transaction, whereas the late update further down
        // fails its own condition check.
        runTask(products.putProduct(shared, "s1", std::nullopt, true));
        ADD_FAILURE() << "a replayed create overwrote the row";
    } catch (const DynamoException& failure) {
        EXPECT_TRUE(failure.isTransactionCanceled()) << failure.what();
    }
    runTask(products.deleteProduct(shared, std::nullopt, "s1"));
    EXPECT_TRUE(stored("ACCOUNT#acc", "DEL#PRODUCT#p1"));
    try {
        // An update of a shared row requires the row to exist. Without that condition a shop that
        // had not heard of the deletion would bring the product back.
        runTask(products.putProduct(shared, "s1"));
        ADD_FAILURE() << "a late update recreated a deleted row";
    } catch (const DynamoException& failure) {
        EXPECT_TRUE(failure.isConditionalCheckFailed()) << failure.what();
    }
    EXPECT_FALSE(stored("ACCOUNT#acc", "PRODUCT#p1"));
}

TEST_F(ProductsRemoteTable, RefusalsComeBeforeAnyWrite)
{
    using test::runTask;
    // Under this rule a product without shop entries may not be written, and the check after the
    // catch confirms that no row was left behind.
    rule = CatalogueMode::sharedOnly;
    try {
        runTask(products.putProduct(coffee(), "s1"));
        ADD_FAILURE() << "a private write passed under sharedOnly";
    } catch (const PrivateProductRefusedException& refused) {
        EXPECT_EQ(refused.productId(), "p1");
        EXPECT_EQ(refused.userMessage(),
                  "This business shares every product, so a product cannot belong to one shop only: p1");
    }
    EXPECT_FALSE(stored("SITE#s1", "PRODUCT#p1"));

    rule = std::nullopt;   // still loading: no refusal
    EXPECT_NO_THROW(runTask(products.putProduct(coffee(), "s1")));

    // A shared row is keyed by the account, so without one there is no key to write to. Both the
    // create and the delete have to throw.
    account = std::nullopt;
    try {
        runTask(products.putProduct(sharedCoffee({"s1"}), "s1", std::nullopt, true));
        ADD_FAILURE() << "a shared write without an account";
    } catch (const AppException& refused) {
        EXPECT_EQ(refused.userMessage(), "No accountId available for a shared product write");
    }
    EXPECT_THROW(runTask(products.deleteProduct(sharedCoffee({"s1"}), std::nullopt, "s1")), AppException);
    // Reading shared products without an account gives an empty list, where writing throws.
    EXPECT_TRUE(runTask(products.fetchSharedProducts()).isEmpty());
}

TEST_F(ProductsRemoteTable, ShopRowsComeOrderedByCategoryWithoutOneFirst)
{
    using test::runTask;
    const QList<std::optional<QString>> categories{QStringLiteral("tea"), std::nullopt, QStringLiteral("cake")};
    for (int i = 0; i < categories.size(); ++i) {
        Product next = coffee();
        // The ids run p2, p3, p4 for tea, none and cake, so order by key would differ from the
        // order by category expected below.
        next.id = QStringLiteral("p%1").arg(i + 2);
        next.categoryId = categories[i];
        runTask(products.putProduct(next, "s1"));
    }
    QStringList order;
    for (const Product& product : runTask(products.fetchProducts()))
        order.append(product.categoryId.value_or("none"));
    EXPECT_EQ(order, (QStringList{"", "cake", "tea"}));   // no category reads back as the empty text
    EXPECT_EQ(runTask(products.fetchProduct("p3"))->categoryId, QString());
    EXPECT_EQ(runTask(products.fetchProduct("missing")), std::nullopt);
    // Without a shop the list reads as empty, but asking for a single product throws. That keeps
    // "no shop" apart from a product that does not exist, which gives no value.
    site = std::nullopt;
    EXPECT_TRUE(runTask(products.fetchProducts()).isEmpty());
    EXPECT_THROW(runTask(products.fetchProduct("p1")), AppException);
}

}  // namespace
