/*
 * Drives ProductsRemoteRepository against a DynamoDB Local table and a moto bucket, following
 * products between a shop's partition (SITE#id) and the account's (ACCOUNT#id). The fixture's
 * tests write rows through the repository, then share, carry, reprice, unshare or seed them, and
 * read raw attributes back, so the stored shape is checked too. The repository gets the table
 * name, the shop list and the media service through lambdas over the fixture's members. runTask
 * finishes each coroutine before the next step, so a step sees the writes of the one before. The
 * last test matches categories in memory, without a table.
 */
#include "dynamo_table.h"
#include "fake_clock.h"
#include "local_cloud.h"
#include "moto_bucket.h"
#include "run_task.h"

#include "features/products/data/products_remote_repository.h"
#include "features/products/services/product_media_service.h"
#include "utils/dynamo_client.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace brelvo;
using test::runTask;

namespace {

// The id doubles as the shop's name, and the account is fixed at acc to agree with the account the
// fixture's context reports.
Site shopOf(const QString& id, QList<Category> categories)
{
    Site site;
    site.id = id;
    site.accountId = QStringLiteral("acc");
    site.name = id;
    site.categories = std::move(categories);
    return site;
}

// Unwraps a DynamoDB string attribute: {"S": "hot"} gives hot. A missing attribute, or one of
// another type, gives an empty string rather than an error.
QString textOf(const QJsonValue& attribute)
{
    return attribute.toObject().value("S").toString();
}
// Unwraps a DynamoDB list of strings in its stored order: {"L": [{"S": "a"}, {"S": "b"}]} gives a,
// b. A missing list gives an empty one.
QStringList textsOf(const QJsonValue& attribute)
{
    QStringList values;
    for (const QJsonValue& item : attribute.toObject().value("L").toArray())
        values.append(textOf(item));
    return values;
}

// Shop s1 of account acc, with s2 and s5 as its sister shops, over DynamoDB Local and a bucket
// of moto_server.
class ProductSharing : public ::testing::Test {
protected:
    // An empty optional means there is no such row, so tests check absence with EXPECT_FALSE and
    // dereference only where the row is expected.
    std::optional<QJsonObject> stored(const QString& pk, const QString& sk) { return table.item(pk, sk); }
    // Follows shops, then the map of shops, then the map of that shop's fields. A shop that is
    // absent and a shop whose entry has no fields both come back as an empty object.
    QJsonObject entryOf(const QJsonObject& row, const QString& shop)
    {
        return row.value("shops").toObject().value("M").toObject().value(shop).toObject().value("M").toObject();
    }
    // Leaves sites unset, which is what makes the product private; a product with sites counts as
    // shared. Its category hot is the one that shop s1 has in the fixture.
    Product privateProduct(QStringList imageKeys = {})
    {
        Product product;
        product.id = QStringLiteral("p1");
        product.name = QStringLiteral("Flat white");
        product.price = 5.5;
        product.categoryId = QStringLiteral("hot");
        product.visibleToCustomer = true;
        product.imageKeys = std::move(imageKeys);
        return product;
    }

    // Declaration order matters: media and products are built from table, bucket and clock, and
    // products asks for the table's endpoint in its initializer. Members are initialized in this
    // order and destroyed in reverse.
    test::TestTable table;
    test::MotoBucket bucket;
    test::FakeClock clock;
    // Trimmed and lower-cased, the three drinks names are equal, so hot at s1 corresponds to h2 at
    // s2 and h5 at s5. At s2 the match is second in the list, so picking by position would give x
    // and fail.
    QList<Site> sites{shopOf("s1", {Category{.id = "hot", .name = "Drinks "}}),
                      shopOf("s2", {Category{.id = "x", .name = "Food"}, Category{.id = "h2", .name = "drinks"}}),
                      shopOf("s5", {Category{.id = "h5", .name = " DRINKS"}})};
    // Counts the calls to sitesForAccount, so a test can prove that a refusal came before the shop
    // list was read.
    int siteReads = 0;
    ProductMediaService media{[this] { return bucket.client(clock); }, [this] { return bucket.name(); }, clock};
    // The context fixes the acting shop at s1. Calls that take no shop of their own, such as
    // shareProduct and unshareProduct, act for s1 throughout these tests.
    ProductsRemoteRepository products{
        DynamoService(test::localDynamoClient(table.endpoint()), [this] { return table.name(); }), clock,
        ProductsRemoteRepository::Context{.siteId = [] { return std::optional<QString>("s1"); },
                                          .accountId = [] { return std::optional<QString>("acc"); },
                                          .userId = [] { return std::optional<QString>("u1"); },
                                          .rule = [] { return std::optional<CatalogueMode>(CatalogueMode::own); },
                                          .sitesForAccount = [this](QString) -> QCoro::Task<QList<Site>> {
                                              ++siteReads;
                                              co_return QList<Site>(sites);  // a copy: GCC moves a returned member away
                                          },
                                          .media = [this]() -> ProductMediaService& { return media; }}};
};

// Sharing replaces the s1 row with a DEL# archive and writes one row for the account, with an
// entry for each chosen shop. The archive keeps the old photo keys, and the old objects stay in
// the bucket for it.
TEST_F(ProductSharing, SharingMovesTheRowsAndCopiesThePhotosToTheAccount)
{
    bucket.put("SITE#s1/p1/a.jpg", "first");
    bucket.put("SITE#s2/p1/b.jpg", "seeded from s2");  // a seeded shop keeps its template's keys
    const Product product = privateProduct({"SITE#s1/p1/a.jpg", "SITE#s2/p1/b.jpg"});
    runTask(products.putProduct(product, "s1"));

    runTask(products.shareProduct(product, {"s1", "s2", "s9"}));
    EXPECT_FALSE(stored("SITE#s1", "PRODUCT#p1"));
    const QJsonObject archived = *stored("SITE#s1", "DEL#PRODUCT#p1");
    EXPECT_EQ(textsOf(archived.value("imgs")), product.imageKeys);
    const QJsonObject shared = *stored("ACCOUNT#acc", "PRODUCT#p1");
    // Only the owner prefix changes: SITE#s2/p1/b.jpg becomes ACCOUNT#acc/p1/b.jpg. Photos from
    // both shops end up under the one account prefix, in their original order.
    EXPECT_EQ(textsOf(shared.value("imgs")), (QStringList{"ACCOUNT#acc/p1/a.jpg", "ACCOUNT#acc/p1/b.jpg"}));
    // The archive and the shared row carry the same edit stamp.
    EXPECT_EQ(textOf(shared.value("edit")), textOf(archived.value("edit")));
    EXPECT_EQ(bucket.get("ACCOUNT#acc/p1/b.jpg").body, "seeded from s2");
    EXPECT_TRUE(bucket.exists("SITE#s1/p1/a.jpg"));

    // The sharing shop keeps its own category and visibility in its entry.
    EXPECT_EQ(textOf(entryOf(shared, "s1").value("catId")), "hot");
    EXPECT_EQ(entryOf(shared, "s1").value("vis").toObject().value("BOOL"), true);
    const QJsonObject atS2 = entryOf(shared, "s2");
    // hot is "Drinks " at s1, which matches "drinks" at s2 and so becomes h2. The sister shop
    // starts at the same price of 5.5 but hidden, although the product is visible at s1.
    EXPECT_EQ(textOf(atS2.value("catId")), "h2");
    EXPECT_EQ(atS2.value("price").toObject().value("N"), "5.5");
    EXPECT_EQ(atS2.value("vis").toObject().value("BOOL"), false);
    EXPECT_FALSE(entryOf(shared, "s9").contains("catId"));  // not one of the account's shops
    EXPECT_FALSE(entryOf(shared, "s9").isEmpty());
}

// The share has to archive the private row and create the account row together. If the second
// cannot be created, the first must not be archived.
TEST_F(ProductSharing, AFailedShareLeavesBothRowsAsTheyWere)
{
    const Product product = privateProduct();
    runTask(products.putProduct(product, "s1"));
    Product already = product;
    already.sites = QMap<QString, ProductSiteEntry>{{"s2", {}}};
    // With the last argument true the row goes to the account's partition, not to that of the s2
    // named here; the check on ACCOUNT#acc below relies on it.
    runTask(products.putProduct(already, "s2", std::nullopt, true));  // a shared row of that id is there

    EXPECT_THROW(runTask(products.shareProduct(product, {"s1"})), DynamoException);
    EXPECT_TRUE(stored("SITE#s1", "PRODUCT#p1"));
    EXPECT_FALSE(stored("SITE#s1", "DEL#PRODUCT#p1"));
    // The row that was already there has gained no entry for s1.
    EXPECT_EQ(entryOf(*stored("ACCOUNT#acc", "PRODUCT#p1"), "s1"), QJsonObject());
}

TEST_F(ProductSharing, APhotoOfAnotherAccountFailsTheShareBeforeAnythingIsWritten)
{
    bucket.put("ACCOUNT#other/p1/secret.jpg", "their photo");
    bucket.put("SITE#s1/p1/a.jpg", "ours");
    // Three kinds of foreign key: another account's photo, a photo of shop s7 that the account
    // does not have, and a path that starts with the shop's own prefix but climbs out of it.
    for (const QString& foreign : {QString("ACCOUNT#other/p1/secret.jpg"), QString("SITE#s7/p1/x.jpg"),
                                   QString("SITE#s1/../ACCOUNT#other/p1/secret.jpg")}) {
        // The shop's own photo comes first in the list, so copying photo by photo while checking
        // would already have copied a.jpg when the foreign key is met.
        const Product product = privateProduct({"SITE#s1/p1/a.jpg", foreign});
        runTask(products.putProduct(product, "s1"));
        try {
            runTask(products.shareProduct(product, {"s1", "s2"}));
            FAIL() << "shared " << foreign.toStdString();
        } catch (const AppException& error) {
            EXPECT_EQ(error.userMessage(), "Photo " + foreign + " does not belong to this account");
        }
        EXPECT_TRUE(stored("SITE#s1", "PRODUCT#p1"));
        EXPECT_FALSE(stored("SITE#s1", "DEL#PRODUCT#p1"));
        EXPECT_FALSE(stored("ACCOUNT#acc", "PRODUCT#p1"));
    }
    // The filter names acc because the bucket also holds the ACCOUNT#other photo put there above.
    EXPECT_EQ(bucket.keys().filter("ACCOUNT#acc").size(), 0);
}

TEST_F(ProductSharing, RefusalsComeBeforeAnyReadOrWrite)
{
    bucket.put("SITE#s1/p1/a.jpg", "ours");
    Product shared = privateProduct({"SITE#s1/p1/a.jpg"});
    // Setting sites is enough to make the product count as shared. No row is stored in this test,
    // so the refusals must come from the object passed in.
    shared.sites = QMap<QString, ProductSiteEntry>{{"s1", {}}};
    // Runs the task and returns the message of the AppException it throws, or an empty string if
    // it succeeds, which then fails the comparison. The parameter is auto so that tasks of
    // different result types fit, and it is moved because a task cannot be copied.
    const auto refusal = [](auto task) {
        try {
            runTask(std::move(task));
        } catch (const AppException& error) {
            return error.userMessage();
        }
        return QString();
    };
    EXPECT_EQ(refusal(products.shareProduct(shared, {"s1"})), "Product p1 is already shared");
    EXPECT_EQ(refusal(products.shareProduct(privateProduct({"SITE#s1/p1/a.jpg"}), {"s2"})),
              "A share must include the shop doing the sharing");
    EXPECT_EQ(refusal(products.setCarriedSites(privateProduct(), {"s1"})), "Product p1 is not shared");
    EXPECT_EQ(refusal(products.setCarriedSites(shared, {})), "A shared product must be carried somewhere: p1");
    // The same call again, this time for the exception's own type, which a caller can catch apart
    // from other AppExceptions.
    EXPECT_THROW(runTask(products.setCarriedSites(shared, {})), ProductCarriedNowhereException);
    EXPECT_EQ(refusal(products.unshareProduct(privateProduct())), "Product p1 is not shared");
    // Shared, but carried only at s2, while the acting shop is s1.
    Product elsewhere = shared;
    elsewhere.sites = QMap<QString, ProductSiteEntry>{{"s2", {}}};
    EXPECT_EQ(refusal(products.unshareProduct(elsewhere)), "Product p1 is not carried at this shop");
    EXPECT_EQ(siteReads, 0);
    EXPECT_EQ(bucket.keys().filter("ACCOUNT#").size(), 0);
}

TEST_F(ProductSharing, CarryingShopsChangeInOneUpdateAndUnsharingKeepsAnArchiveAtTheLastShop)
{
    Product product = privateProduct();
    runTask(products.putProduct(product, "s1"));
    runTask(products.shareProduct(product, {"s1", "s2"}));
    Product shared = ProductsRemoteRepository::fromDdb(*stored("ACCOUNT#acc", "PRODUCT#p1"));

    const QString before = textOf(stored("ACCOUNT#acc", "PRODUCT#p1")->value("edit"));
    // Moves the clock so that a write would leave a different edit stamp; without this, equal
    // stamps would not show that nothing was written.
    clock.advance(std::chrono::seconds(5));
    runTask(products.setCarriedSites(shared, {"s2", "s1"}));  // the same set: nothing written
    EXPECT_EQ(textOf(stored("ACCOUNT#acc", "PRODUCT#p1")->value("edit")), before);

    // Fills in the price and category as s1 sees them before the carriers change from s1, s2 to
    // s1, s5.
    shared.price = 5.5;
    shared.categoryId = QStringLiteral("hot");
    runTask(products.setCarriedSites(shared, {"s1", "s5"}));
    QJsonObject row = *stored("ACCOUNT#acc", "PRODUCT#p1");
    EXPECT_NE(textOf(row.value("edit")), before);
    EXPECT_TRUE(entryOf(row, "s2").isEmpty());
    EXPECT_EQ(textOf(entryOf(row, "s5").value("catId")), "h5");

    shared = ProductsRemoteRepository::fromDdb(row);
    shared.price = 6.0;  // as this shop sees it
    runTask(products.unshareProduct(shared));
    // The private row takes the price of the product passed in, 6.0, not the 5.5 stored in the
    // shared entry. The shared row loses s1 but stays, because s5 still carries it.
    EXPECT_EQ(ProductsRemoteRepository::fromDdb(*stored("SITE#s1", "PRODUCT#p1")).price, 6.0);
    row = *stored("ACCOUNT#acc", "PRODUCT#p1");
    EXPECT_TRUE(entryOf(row, "s1").isEmpty());
    EXPECT_FALSE(entryOf(row, "s5").isEmpty());

    shared = ProductsRemoteRepository::fromDdb(row);
    shared.sites = QMap<QString, ProductSiteEntry>{{"s1", shared.sites->value("s5")}};  // s1 the last carrier
    runTask(products.unshareProduct(shared));
    // With no carrier left in the passed product, the account row is archived under DEL# instead
    // of being kept with an empty shop map.
    EXPECT_FALSE(stored("ACCOUNT#acc", "PRODUCT#p1"));
    EXPECT_TRUE(stored("ACCOUNT#acc", "DEL#PRODUCT#p1"));
    EXPECT_TRUE(stored("SITE#s1", "PRODUCT#p1"));
}

TEST_F(ProductSharing, OtherShopsPricesAreSetOnlyWhereTheShopStillCarriesTheProduct)
{
    Product product = privateProduct();
    runTask(products.putProduct(product, "s1"));
    runTask(products.shareProduct(product, {"s1", "s2", "s5"}));
    const Product shared = ProductsRemoteRepository::fromDdb(*stored("ACCOUNT#acc", "PRODUCT#p1"));

    // The three entries cover the three cases: 6.5 sets the price at s2, nullopt removes the price
    // at s5, and s9 is skipped because it has no entry in the row. s1 is not in the map and keeps
    // 5.5.
    runTask(products.setShopPrices(shared, std::nullopt, {{"s2", 6.5}, {"s5", std::nullopt}, {"s9", 7.0}}));
    const QJsonObject row = *stored("ACCOUNT#acc", "PRODUCT#p1");
    EXPECT_EQ(entryOf(row, "s2").value("price").toObject().value("N"), "6.5");
    EXPECT_EQ(textOf(entryOf(row, "s2").value("catId")), "h2");   // the rest of the entry stays
    EXPECT_FALSE(entryOf(row, "s5").contains("price"));
    EXPECT_TRUE(entryOf(row, "s5").contains("vis"));
    EXPECT_FALSE(row.value("shops").toObject().value("M").toObject().contains("s9"));
    EXPECT_EQ(entryOf(row, "s1").value("price").toObject().value("N"), "5.5");
}

TEST_F(ProductSharing, ANewShopSeededWithAnotherShopsProductsKeepsTheirIds)
{
    Product first = privateProduct();
    Product second = privateProduct();
    second.id = QStringLiteral("p2");
    runTask(products.putProduct(first, "s1"));
    runTask(products.putProduct(second, "s1"));

    // The trailing underscore is needed because template is a C++ keyword.
    const QList<Product> template_ = runTask(products.fetchProductsForSite("s1"));
    EXPECT_EQ(runTask(products.seedProductsForNewSite("s5", template_)), 2);
    QStringList ids;
    for (const Product& product : runTask(products.fetchProductsForSite("s5")))
        ids.append(product.id);
    EXPECT_EQ(ids, (QStringList{"p1", "p2"}));
    // An empty template is valid and reports zero products written.
    EXPECT_EQ(runTask(products.seedProductsForNewSite("s6", {})), 0);
}

TEST_F(ProductSharing, ANewShopCarriesTheSharedCatalogueAtTheTemplatesPrices)
{
    // Writes a row straight into the account's partition with exactly the given shop entries,
    // without going through shareProduct.
    const auto sharedRow = [&](const QString& id, QMap<QString, ProductSiteEntry> shops) {
        Product product = privateProduct();
        product.id = id;
        product.sites = std::move(shops);
        runTask(products.putProduct(product, "s1", std::nullopt, true));
    };
    sharedRow("a", {{"s1", {.price = 4.0, .categoryId = QStringLiteral("hot")}}});
    sharedRow("b", {{"s1", {.price = 3.0}}, {"s5", {.price = 9.0}}});  // carries the new shop already
    sharedRow("c", {{"s2", {.price = 2.0}}});                          // not at the template shop

    // Two rows change: a and c gain an entry for s5, while b has one already and keeps its price
    // of 9. For a, the template's 4.0 is stored as "4" and hot becomes h5.
    EXPECT_EQ(runTask(products.carryNewSiteOnSharedProducts("acc", sites, "s5", "s1")), 2);
    const QJsonObject atA = entryOf(*stored("ACCOUNT#acc", "PRODUCT#a"), "s5");
    EXPECT_EQ(atA.value("price").toObject().value("N"), "4");
    EXPECT_EQ(textOf(atA.value("catId")), "h5");
    EXPECT_EQ(atA.value("vis").toObject().value("BOOL"), false);
    EXPECT_EQ(entryOf(*stored("ACCOUNT#acc", "PRODUCT#b"), "s5").value("price").toObject().value("N"), "9");
    const QJsonObject atC = entryOf(*stored("ACCOUNT#acc", "PRODUCT#c"), "s5");
    // The template shop s1 has no entry in c, so s5 is added without a price instead of borrowing
    // the 2.0 of s2.
    EXPECT_FALSE(atC.isEmpty());
    EXPECT_FALSE(atC.contains("price"));
    // A second run finds s5 on every row and writes nothing, so the call can be repeated.
    EXPECT_EQ(runTask(products.carryNewSiteOnSharedProducts("acc", sites, "s5", "s1")), 0);
}

TEST(CategoryByName, MatchesTheTrimmedNameWithoutRegardToCase)
{
    const Site from = shopOf("s1", {Category{.id = "d1", .name = "Drinks "}, Category{.id = "e1", .name = ""}});
    // Both d2 and d3 match "Drinks " once trimmed and case-folded; the first in list order, d2,
    // wins.
    const Site to =
        shopOf("s2", {Category{.id = "x", .name = "Food"}, Category{.id = "d2", .name = "drinks"}, Category{.id = "d3", .name = "DRINKS"}});
    EXPECT_EQ(ProductsRemoteRepository::matchCategoryByName(QString("d1"), &from, &to), "d2");
    // No category, a category with an empty name, an unknown id and a null target shop all give an
    // empty string, not an error.
    EXPECT_EQ(ProductsRemoteRepository::matchCategoryByName(std::nullopt, &from, &to), "");
    EXPECT_EQ(ProductsRemoteRepository::matchCategoryByName(QString("e1"), &from, &to), "");
    EXPECT_EQ(ProductsRemoteRepository::matchCategoryByName(QString("zz"), &from, &to), "");
    EXPECT_EQ(ProductsRemoteRepository::matchCategoryByName(QString("d1"), &from, nullptr), "");
}

}  // namespace
