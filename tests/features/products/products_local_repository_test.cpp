/*
 * Drives the local product store through its repository over a real database file in a temporary
 * directory, then checks the functions that merge, fold and filter product lists. The storage
 * tests write through the repository and read back through it, dropping to the database beneath to
 * count rows or to plant rows by hand. Calls that return a task are run to the end with runTask,
 * while write, append, put and read act at once. That difference matters in the test of
 * overlapping changes, where read shows the list while queued updates are still waiting.
 */
#include "fake_clock.h"
#include "run_task.h"

#include "base/async/shared_result.h"
#include "base/async/start_detached.h"
#include "core/storage/document_database.h"
#include "features/products/data/product_merge.h"
#include "features/products/data/products_local_repository.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

Product productNamed(const QString& id, const QString& name, std::optional<QString> category = std::nullopt)
{
    Product product;
    product.id = id;
    product.name = name;
    product.categoryId = std::move(category);
    return product;
}

QStringList idsOf(const QList<Product>& products)
{
    QStringList ids;
    for (const Product& product : products)
        ids.append(product.id);
    return ids;
}

class ProductsLocal : public ::testing::Test {
protected:
    QString path() const { return QDir(m_directory.path()).filePath(QStringLiteral("brelvo-local.db")); }

    // Members are built in this order and destroyed in reverse: path() reads m_directory, so the
    // directory must exist before m_database opens its file and must outlive it. m_products holds
    // on to both the database and the clock, so it comes last.
    QTemporaryDir m_directory;
    test::FakeClock m_clock;
    std::unique_ptr<DocumentDatabase> m_database = DocumentDatabase::open(path());
    ProductsLocalRepository m_products{*m_database, m_clock};
};

TEST_F(ProductsLocal, KeepsOneRowPerProductAndChangesItInPlace)
{
    using test::runTask;
    // "b" is put ahead of "a" on purpose, so that list order and key order give different answers
    // below.
    runTask(m_products.setProducts("s1", {productNamed("b", "Latte"), productNamed("a", "Flat white")}));
    runTask(m_products.updateProduct("s1", productNamed("a", "Flat white large")));
    // "c" is not in the list yet, so the update adds it at the end instead of failing.
    runTask(m_products.updateProduct("s1", productNamed("c", "Mocha")));
    runTask(m_products.setProducts("s2", {productNamed("z", "Scone")}));

    const QList<Product> s1 = runTask(m_products.fetchProducts("s1"));
    EXPECT_EQ(idsOf(s1), (QStringList{"b", "a", "c"}));   // list order, not key order
    EXPECT_EQ(s1.at(1).name, "Flat white large");
    EXPECT_EQ(idsOf(runTask(m_products.fetchProducts("s2"))), QStringList{"z"});
    EXPECT_EQ(runTask(m_products.fetchProduct("s1", "c"))->name, "Mocha");
    EXPECT_FALSE(runTask(m_products.fetchProduct("s2", "c")));
    EXPECT_EQ(m_database->count(ProductsLocalRepository::store.name), 3 + 1 + 2);   // a place row a shop

    // Appending an id that is already listed moves it: b, a, c becomes a, c, b, with no second "b"
    // left behind.
    m_products.append("s1", productNamed("b", "Latte again"));
    EXPECT_EQ(idsOf(m_products.read("s1")), (QStringList{"a", "c", "b"}));
    runTask(m_products.deleteProduct("s1", "a"));
    EXPECT_EQ(idsOf(runTask(m_products.fetchProducts("s1"))), (QStringList{"c", "b"}));
    // The new list replaces the old one whole, so "c" and "b" go. Of two products with the same id
    // the first is kept, which leaves one row named "Tea".
    runTask(m_products.setProducts("s1", {productNamed("d", "Tea"), productNamed("d", "Tea twice")}));
    EXPECT_EQ(m_products.read("s1").value(0).name, "Tea");
    EXPECT_EQ(m_products.read("s1").size(), 1);
    runTask(m_products.clearSite("s1"));
    EXPECT_TRUE(runTask(m_products.fetchProducts("s1")).isEmpty());
    EXPECT_FALSE(runTask(m_products.fetchProducts("s2")).isEmpty());
}

// A row the reader of its text does not know (here one a later version wrote, with a field this
// one has not heard of) is parsed whole, in its place.
TEST_F(ProductsLocal, RowsOfAnotherFormReadInTheirPlace)
{
    // Gives "a" and "c" rows in the repository's own form. Only "a" stays that way, so the read
    // below has to mix both forms in one list.
    m_products.write("s1", {productNamed("a", "Flat white", "coffee"), productNamed("c", "Mocha")});
    QJsonObject later = productNamed("b", "Latte \u00e9").toJson();
    later.insert("glutenFree", true);
    // The row key is the shop id, the separator U+001F and the product id. Place 1 puts "b"
    // between the others, which is why "c" is written again at place 2.
    m_database->put(ProductsLocalRepository::store, QStringLiteral("s1\u001fb"),
                    QJsonObject{{"place", 1}, {"product", later}});
    m_database->put(ProductsLocalRepository::store, QStringLiteral("s1\u001fc"),
                    QJsonObject{{"place", 2}, {"product", productNamed("c", "Mocha").toJson()}});

    const QList<Product> products = m_products.read("s1");
    EXPECT_EQ(idsOf(products), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(products.at(0), productNamed("a", "Flat white", "coffee"));
    // Whole products are compared, so the unknown field must not disturb the known ones and the
    // accented letter must survive the parse.
    EXPECT_EQ(products.at(1), productNamed("b", "Latte \u00e9"));
}

// The record each shop's list was kept in before, written as the previous version wrote it.
void putListAsBefore(DocumentDatabase& database, const QString& key, const QString& siteId, const QList<Product>& products)
{
    QJsonArray items;
    for (const Product& product : products)
        items.append(product.toJson());
    // The shop id is held in the body as well as in the record key, so a caller can make the two
    // disagree.
    const QJsonObject body{{"siteId", siteId}, {"products", items}, {"cachedAt", "2025-03-01T09:00:00.000"}};
    database.put(mainStore, key, QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact)));
}

TEST_F(ProductsLocal, ListsKeptAsOneRecordMoveIntoRowsOnce)
{
    // Carries a category and a price, so the comparison after the move covers more than id and
    // name.
    Product priced = productNamed("m", "Muffin", "bakery");
    priced.price = 5.5;
    putListAsBefore(*m_database, "products_site_s1", "s1", {productNamed("z", "Scone"), priced, productNamed("a", "Tea")});
    // The key says s2 but the body says s9. Such a record is removed without giving s2 any rows.
    putListAsBefore(*m_database, "products_site_s2", "s9", {productNamed("x", "Another shop's")});
    m_database->put(mainStore, "products_site_s3", QStringLiteral("{\"siteId\":\"s3\",\"products\":[{\"name\":1}]}"));
    // This key starts like the list keys but has "s_seen" where they have "_" and a shop id, so
    // the migration has to leave it alone.
    m_database->put(mainStore, "products_sites_seen", QJsonObject{{"kept", true}});   // not a list

    // The result counts the records taken away, not the lists that gave rows: s1, s2 and s3 make
    // 3, though only s1 has products to show afterwards.
    EXPECT_EQ(ProductsLocalRepository::migrateLegacyLists(*m_database), 3);
    const QList<Product> s1 = m_products.read("s1");
    EXPECT_EQ(idsOf(s1), (QStringList{"z", "m", "a"}));
    EXPECT_EQ(s1.at(1), priced);
    EXPECT_TRUE(m_products.read("s2").isEmpty());   // it read empty before too
    EXPECT_TRUE(m_products.read("s3").isEmpty());   // unreadable: the next refresh fills it
    EXPECT_EQ(m_database->count(mainStore.name), 1);
    // A product added after the move must get a place behind the migrated ones, so "n" follows
    // "a".
    m_products.put("s1", productNamed("n", "New"));
    EXPECT_EQ(idsOf(m_products.read("s1")), (QStringList{"z", "m", "a", "n"}));

    // With the old records gone a second run finds nothing and returns 0. The 3 moved rows and the
    // one added since stay as they are.
    EXPECT_EQ(ProductsLocalRepository::migrateLegacyLists(*m_database), 0);
    EXPECT_EQ(m_products.read("s1").size(), 4);
}

TEST_F(ProductsLocal, ChangesStartedTogetherDuringAReplacementAreAllKept)
{
    using test::runTask;
    runTask(m_products.setProducts("s1", {productNamed("old", "Old")}));
    // Acts as a gate: the replacement stays suspended, still holding its turn on s1, until the
    // test sets a value.
    SharedResult<bool> fetched;
    // A replacement that writes the fetched list, then waits (re-applying queued changes) before
    // it reads the list back.
    QCoro::Task<QList<Product>> replacement = m_products.exclusive("s1", [&]() -> QCoro::Task<QList<Product>> {
        // Inside the exclusive body the list is changed through the calls that act at once, since
        // updateProduct would queue behind this very body.
        m_products.write("s1", {productNamed("cloud", "From the cloud")});
        co_await fetched;
        m_products.append("s1", productNamed("mine", "Re-applied"));
        co_return m_products.read("s1");
    });
    // A QCoro task starts running when it is called, so both updates are already queued here, in
    // this order, before anything awaits them.
    QCoro::Task<void> first = m_products.updateProduct("s1", productNamed("n1", "New one"));
    QCoro::Task<void> second = m_products.updateProduct("s1", productNamed("n2", "New two"));
    EXPECT_EQ(idsOf(m_products.read("s1")), QStringList{"cloud"});   // both wait their turn

    fetched.setValue(true);
    EXPECT_EQ(idsOf(runTask(std::move(replacement))), (QStringList{"cloud", "mine"}));
    runTask(std::move(first));
    runTask(std::move(second));
    // The updates apply to the list the replacement left, in the order they were started. Had they
    // worked from the list as it was when they were called, "old" would come back or "cloud" and
    // "mine" would be lost.
    EXPECT_EQ(idsOf(runTask(m_products.fetchProducts("s1"))), (QStringList{"cloud", "mine", "n1", "n2"}));
}

// Merging the shop's own rows with the account's shared ones.
Product sharedRow(const QString& id, QMap<QString, ProductSiteEntry> sites)
{
    // The row's own category, price, visibility and image differ from what the entries below hold,
    // so a value that leaks from the row into the folded product shows up.
    Product product = productNamed(id, "Shared " + id, QStringLiteral("row-cat"));
    product.price = 9.0;
    product.visibleToCustomer = true;
    product.webImgKeys = {"row.jpg"};
    product.consumes = {Consumption{.stockItemId = "milk", .qtyBase = 200, .yieldPct = 100}};
    product.sites = std::move(sites);
    return product;
}

TEST(ProductMerge, OwnRowsWinAndSharedRowsAreFoldedForTheShop)
{
    ProductSiteEntry plain{.price = std::nullopt, .categoryId = "c1", .visibleToCustomer = false};
    ProductSiteEntry ownRecipe{.price = 4.5, .categoryId = "a0", .visibleToCustomer = true, .sortWeb = 2,
                               .webImgKeys = {"mine.jpg"},
                               .consumes = QList<Consumption>{Consumption{.stockItemId = "oat", .qtyBase = 150, .yieldPct = 90}}};
    const QList<Product> own{productNamed("p1", "Own", QStringLiteral("b")), productNamed("dup", "Own copy")};
    const QList<Product> shared{sharedRow("s-plain", {{"me", plain}}), sharedRow("s-own", {{"me", ownRecipe}}),
                                sharedRow("s-other", {{"them", plain}}), sharedRow("dup", {{"me", plain}})};
    QStringList both;
    // The callback hears of each id found in both lists, here only "dup", whose own copy is the
    // one kept. "s-other" has an entry for "them" but none for "me", so it drops out.
    const QList<Product> merged = mergeForSite("me", own, shared, [&](const QString& id) { both.append(id); });

    EXPECT_EQ(both, QStringList{"dup"});
    EXPECT_EQ(idsOf(merged), (QStringList{"dup", "s-own", "p1", "s-plain"}));   // "", "a0", "b", "c1"
    const Product& folded = merged[3];
    EXPECT_EQ(folded.price, std::nullopt);   // an entry without a price empties the row's
    EXPECT_FALSE(folded.visibleToCustomer);
    EXPECT_TRUE(folded.webImgKeys.isEmpty());
    EXPECT_EQ(folded.consumes.first().stockItemId, "milk");   // the row's recipe stays
    const Product& withRecipe = merged[1];
    EXPECT_EQ(withRecipe.price, 4.5);
    EXPECT_EQ(withRecipe.sortWeb, 2);
    EXPECT_EQ(withRecipe.webImgKeys, QStringList{"mine.jpg"});
    EXPECT_EQ(withRecipe.consumes.first().stockItemId, "oat");
    // A product without shop entries has nothing to fold, so the result is no product rather than
    // the row unchanged.
    EXPECT_EQ(foldForSite("me", productNamed("private", "Private")), std::nullopt);
}

TEST(ProductMerge, FilterKeepsCategoriesAndNameMatches)
{
    const QList<Product> products{productNamed("1", "Flat White", QStringLiteral("hot")),
                                  productNamed("2", "Iced latte", QStringLiteral("cold")),
                                  productNamed("3", "Latte", QStringLiteral("hot"))};
    struct Case {
        std::optional<QStringList> categories;
        std::optional<QString> query;
        QStringList ids;
    };
    // An empty category list and a query of spaces both mean no filter. When both filters are
    // given a product must pass both: "hot" with "latte" leaves only 3. The query " latte" finds
    // "Iced latte", where a space precedes the word, but not "Latte".
    const QList<Case> cases{
        {std::nullopt, QStringLiteral("   "), {"1", "2", "3"}},
        {QStringList{}, std::nullopt, {"1", "2", "3"}},
        {QStringList{"hot"}, std::nullopt, {"1", "3"}},
        {std::nullopt, QStringLiteral("LATTE"), {"2", "3"}},
        {QStringList{"hot"}, QStringLiteral("latte"), {"3"}},
        {std::nullopt, QStringLiteral(" latte"), {"2"}},   // the query is not trimmed
    };
    for (const Case& c : cases)
        EXPECT_EQ(idsOf(filterProducts(products, c.categories, c.query)), c.ids) << c.query.value_or("-").toStdString();
}

}  // namespace
