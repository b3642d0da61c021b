/*
 * Checks the product catalogue from its plain search, sort and wording rules, through the screen
 * driven by simulated clicks and keys, to sharing products through DynamoDB Local. The screen
 * tests stand on one base that holds the clock, router, provider container and view, puts
 * recorders in place of area navigation and stock, and has to be started before the screen is used
 * and stopped afterwards. A test typically stores products, opens the route, acts on widgets found
 * by object name, and reads the outcome from the snack bar, the list or the local store. Work that
 * finishes later is awaited by polling, while a check placed directly after an action demands that
 * the screen has already reacted. The last group repeats one walk through the screen per theme and
 * width and compares pictures.
 */
#include "dynamo_table.h"
#include "fake_clock.h"
#include "local_cloud.h"
#include "queue_over_cut_cloud.h"
#include "run_task.h"
#include "screen_check.h"

#include "base/clock_provider.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/pos_chip.h"
#include "common_widgets/reduced_motion.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/theme_controller.h"
#include "core/clients/cloud_table.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/storage/document_database.h"
#include "core/sync/local_event_log.h"
#include "core/sync/sync_coordinator.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "features/labels/labels_module.h"
#include "features/labels/model/shelf_ticket.h"
#include "features/products/data/products_cached_repository.h"
#include "features/products/data/products_local_repository.h"
#include "features/products/model/system_products.h"
#include "features/products/products_module.h"
#include "features/products/services/catalogue_stock.h"
#include "features/products/services/catalogue_view.h"
#include "features/products/services/products_catalog_controller.h"
#include "features/products/ui/catalog/catalogue_rows.h"
#include "features/products/ui/catalog/product_quick_add_row.h"
#include "features/products/ui/catalog/products_screen.h"
#include "layout/route_page.h"
#include "layout/router_view.h"
#include "layout/screen_registry.h"
#include "routing/app_route_table.h"
#include "routing/app_router_provider.h"
#include "routing/area_go_from.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

using namespace std::chrono_literals;

// ---- What the screen shows, as rules ------------------------------------------------------------

Product catalogueProduct(const QString& id, const QString& name, std::optional<double> price,
                         std::optional<QString> categoryId = QStringLiteral("hot"))
{
    // Leaving out the last argument files the product under "hot". A test that wants no category
    // has to pass std::nullopt or an empty QString; the filter test below relies on both counting
    // as uncategorised.
    Product product;
    product.id = id;
    product.name = name;
    product.price = price;
    product.categoryId = std::move(categoryId);
    return product;
}

// The ids and their order matter beyond this helper: "hot" is the default of catalogueProduct, the
// filing test clicks the button named file-under-food, and the picture test gives index 0 a
// swatch.
QList<Category> catalogueCategories()
{
    return {Category{.id = QStringLiteral("hot"), .name = QStringLiteral("Hot drinks")},
            Category{.id = QStringLiteral("food"), .name = QStringLiteral("Food")}};
}

// visible() answers with positions into index.catalogue(), which leaves built-in products out, so
// the ids must be looked up there and not in the list the index was built from. The order is kept,
// so callers can compare whole sorted lists.
QStringList idsOf(const CatalogueIndex& index, const QList<int>& positions)
{
    QStringList ids;
    for (int i : positions)
        ids.append(index.catalogue()[i].id);
    return ids;
}

// The products differ in which field carries the searched text, so a wrong match points at the
// field that leaked into the search. The description and the bare category id hold text that must
// not be found.
TEST(CatalogueRules, TheSearchReadsNameBarcodeAndCategoryNameAndNothingElse)
{
    Product oat = catalogueProduct("oat", "Oat milk", 1.0, "food");
    oat.description = QStringLiteral("barista");
    Product scone = catalogueProduct("scone", "Scone", 4.0, "food");
    scone.barcode = QStringLiteral("9400000012345");
    Product latte = catalogueProduct("latte", "Latte", 5.5);
    Product orphan = catalogueProduct("orphan", "Mystery", 3.0, "gone");
    // The built-in product's name also contains "milk", so the first query below would return two
    // ids if such products were searched.
    const CatalogueIndex index({oat, scone, latte, orphan, catalogueProduct("SYS#giftVoucher", "Gift milk", 0.0)},
                               catalogueCategories());
    EXPECT_EQ(index.catalogue().size(), 4);  // the built-in product is no part of it
    const auto found = [&](const QString& query) {
        return idsOf(index, index.visible(query, CatalogueFilter::all, CatalogueSort::name));
    };
    // The query is trimmed and case does not matter. A match may also lie in the middle of a
    // field: "0001234" sits inside 9400000012345.
    EXPECT_EQ(found("  MILK "), QStringList{"oat"});
    EXPECT_EQ(found("0001234"), QStringList{"scone"});
    EXPECT_EQ(found("DRINKS"), QStringList{"latte"});
    // Neither name contains "foo"; both products are found through their category, "Food".
    EXPECT_EQ(found("foo"), (QStringList{"oat", "scone"}));
    EXPECT_TRUE(found("barista").isEmpty());
    EXPECT_TRUE(found("gone").isEmpty());  // an unknown category has no name to match
    // A query of blanks trims to nothing and so lets all four through, by name: Latte, Mystery,
    // Oat milk, Scone.
    EXPECT_EQ(found("   "), (QStringList{"latte", "orphan", "oat", "scone"}));
}

// Three products cover the edge values: "free" has no price and no edit stamp, "cheap" has a null
// category, and "dear" has an empty category id and is the one listed online.
TEST(CatalogueRules, SortsAndFiltersAsTheChipsAndMenuSay)
{
    Product free = catalogueProduct("free", "Water", std::nullopt);
    Product cheap = catalogueProduct("cheap", "apple", 2.0, std::nullopt);
    cheap.lastEdit = QStringLiteral("2026-12-01T10:00:00+13:00#u1");
    Product dear = catalogueProduct("dear", "Banana", 9.0, QString());
    dear.lastEdit = QStringLiteral("2026-12-03T10:00:00+13:00#u1");
    dear.visibleToCustomer = true;
    const CatalogueIndex index({free, cheap, dear}, catalogueCategories());
    const auto shown = [&](CatalogueFilter filter, CatalogueSort sort) { return idsOf(index, index.visible({}, filter, sort)); };
    // "apple" comes before "Banana" and "Water", so the name order ignores case; a plain character
    // comparison would put it last.
    EXPECT_EQ(shown(CatalogueFilter::all, CatalogueSort::name), (QStringList{"cheap", "dear", "free"}));
    // A missing price sorts ahead of 2.0 and 9.0. In the recent order it is the other way round:
    // newest edit first, and a product without an edit stamp at the end.
    EXPECT_EQ(shown(CatalogueFilter::all, CatalogueSort::price), (QStringList{"free", "cheap", "dear"}));
    EXPECT_EQ(shown(CatalogueFilter::all, CatalogueSort::recent), (QStringList{"dear", "cheap", "free"}));
    EXPECT_EQ(shown(CatalogueFilter::noPrice, CatalogueSort::name), QStringList{"free"});
    // A null and an empty category id both count as no category, while "free" is filed under "hot"
    // and stays out.
    EXPECT_EQ(shown(CatalogueFilter::noCategory, CatalogueSort::name), (QStringList{"cheap", "dear"}));
    EXPECT_EQ(shown(CatalogueFilter::listed, CatalogueSort::name), QStringList{"dear"});
    EXPECT_EQ(shown(CatalogueFilter::notListed, CatalogueSort::name), (QStringList{"cheap", "free"}));
    // Listed and not listed split the catalogue between them, 1 + 2 = 3, whereas the other two
    // counts are independent and may overlap with them.
    EXPECT_EQ(index.counts(), (CatalogueCounts{.noPrice = 1, .noCategory = 2, .listed = 1, .notListed = 2}));
    // "free" has a category, so the filter alone would drop it; its id in the last argument
    // carries it through. The other two pass the filter but fail the search for "water".
    EXPECT_EQ(idsOf(index, index.visible("water", CatalogueFilter::noCategory, CatalogueSort::name, QSet<QString>{"free"})),
              QStringList{"free"});  // a scan match passes whatever the filter and the search
}

// One row of the table: the stock on hand, the amount sold over seven days (nullopt when unknown),
// and the expected text as UTF-8, since the dash lies outside ASCII.
struct CoverCase {
    double onHand;
    std::optional<double> vel7;
    const char* shown;
};
class DaysOfCover : public testing::TestWithParam<CoverCase> {};
// Cover is the stock divided by the daily average, which is the week's sales over seven.
TEST_P(DaysOfCover, ReadsTheLastWeeksSales)
{
    EXPECT_EQ(daysOfCover(GetParam().onHand, GetParam().vel7), QString::fromUtf8(GetParam().shown));
}
// 10 on hand with 14 sold a week is 10 / 2 = 5 days. Negative stock reads as 0d, unknown or zero
// sales give a dash instead of a division, 1000 / 1 is capped at 90d, and 2.5 / 1 shows as 3d, not
// 2d.
INSTANTIATE_TEST_SUITE_P(Rows, DaysOfCover,
                         testing::Values(CoverCase{10, 14, "5d"}, CoverCase{-3, 14, "0d"}, CoverCase{10, std::nullopt, "—"},
                                         CoverCase{1000, 7, "90d"}, CoverCase{5, 0, "—"}, CoverCase{2.5, 7, "3d"}));

// The first number is how many writes went through and the second how many were asked for. When
// they differ, the text names both and invites another try.
TEST(CatalogueRules, ReportsSayHowFarABulkActionGot)
{
    EXPECT_EQ(bulkReport(3, 3, "deleted"), "3 deleted");
    EXPECT_EQ(bulkReport(2, 3, "filed"), "2 of 3 filed -- try again");
    // Products with sizes are a third number, kept out of the first two: with 2 of 2 listed and 1
    // left out, the report still counts as complete. The wording also switches between "stays" and
    // "stay" with that number.
    EXPECT_EQ(listingReport(2, 2, 1), "2 listed · 1 with sizes stays off the online menu");
    EXPECT_EQ(listingReport(1, 2, 2), "1 of 2 listed -- try again · 2 with sizes stay off the online menu");
    EXPECT_EQ(listingReport(0, 0, 1), "0 listed · 1 with sizes stays off the online menu");
    EXPECT_EQ(shareReport(1, 3), "Shared 1 of 3. Try again to finish the rest.");
    EXPECT_EQ(shareReport(3, 3), "Shared 3");
    EXPECT_EQ(sharedProductsBannerText(1), "This business shares every product -- 1 from this shop isn't shared yet.");
    EXPECT_EQ(sharedProductsBannerText(3), "This business shares every product -- 3 from this shop aren't shared yet.");
    // Blanks around the price are ignored and a comma works as the decimal sign, so " 12,5 " is
    // 12.5. A lone point holds no digits and yields no price, not zero.
    EXPECT_EQ(quickAddPrice(" 12,5 "), 12.5);
    EXPECT_EQ(quickAddPrice("."), std::nullopt);
}

// ---- The screen ---------------------------------------------------------------------------------

template <typename T>
std::shared_ptr<T> lentToCatalogue(T* object)
{
    // The empty deleter means that the pointer shares access without owning anything. The lender
    // has to keep the object alive for as long as the container may use it.
    return std::shared_ptr<T>(object, [](T*) {});
}

// Any id other than "A" gets the second name. Both shops belong to account "acc", the same value
// that start sets as the current account, and carry the same categories.
Site catalogueShop(const QString& id)
{
    Site site;
    site.id = id;
    site.accountId = QStringLiteral("acc");
    site.name = id == "A" ? QStringLiteral("Harbour Cafe") : QStringLiteral("Beach Kiosk");
    site.categories = catalogueCategories();
    return site;
}

// Makes the device's store refuse to queue the change of one product, as a full disk would.
void refuseQueuedChangesOf(const QString& databasePath, const QString& productId)
{
    // Works over a second connection to the same database file. A trigger is part of the stored
    // schema, so it also fires for inserts made through the app's own connection.
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(databasePath.toUtf8().constData(), &handle), SQLITE_OK);
    // Matches only rows of the sync_events store whose JSON names this record, so other products
    // can still be queued. RAISE(ABORT) undoes the insert and reports an error to the caller. The
    // id is pasted into the trigger's name as well as into the text it compares with, so it must
    // be a plain word such as p2.
    const QByteArray sql = QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE INSERT ON records WHEN NEW.store = "
                                          "'sync_events' AND json_extract(NEW.value, '$.recordId') = '%1' BEGIN "
                                          "SELECT RAISE(ABORT, 'database or disk is full'); END;")
                               .arg(productId)
                               .toUtf8();
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(handle, sql.constData(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    // sqlite3_exec allocates the message, so it is released with sqlite3_free, which accepts null
    // when there was no error.
    sqlite3_free(error);
    sqlite3_close(handle);
}

// Shop A of account acc over its local product list, the app's routes in a router view and the
// labels module's way to the labels screen. `cloud` says where the cloud table is: nowhere unless
// a peer test points it at DynamoDB Local.
class CatalogueScreenBase {
protected:
    // The base is not a gtest fixture itself, so one can mix it in beside testing::Test and call
    // start and stop. Members are destroyed in reverse order, which takes the view before its
    // parent root, the container before the router, and the database before the directory that
    // holds its file.
    QTemporaryDir ownDirectory;
    test::FakeClock ownClock;
    // start and longPressRow go through this pointer and not through ownClock, so a fixture may
    // aim it at another clock before calling start.
    test::FakeClock* clock = &ownClock;
    std::unique_ptr<DocumentDatabase> ownDatabase;
    // While this is null, start opens a database in ownDirectory and builds the log on it. A
    // fixture that brings its own must set log as well, because start then skips both steps.
    DocumentDatabase* database = nullptr;
    std::shared_ptr<LocalEventLog> log;
    Site site = catalogueShop("A");
    QList<Site> shops{catalogueShop("A")};
    std::unique_ptr<Router> router;
    ScreenRegistry registry;
    std::unique_ptr<ProviderContainer> container;
    // The top-level window of the test. Dialogs, snack bars and sheets are looked up from here and
    // not from the screen, since they need not be children of the screen.
    QWidget root;
    std::unique_ptr<RouterView> view;
    // Route names asked for through areaGoFromProvider. Such a request ends in this list and
    // leaves the router where it was.
    QList<QString> went;
    QHash<QString, CatalogueStockFigures> stock;  // what the inventory would say of each product
    QStringList stockWatched;
    KeptAlive kept;

    // Builds the app around the fixture's fields in order of dependence: database, router,
    // overrides, container, current ids, registrations, view. Features and shops are best set
    // beforehand; a later change to site is seen only after currentSiteProvider is invalidated.
    void start(std::function<DynamoService()> cloud, int width = 1280)
    {
        // Set before any widget exists. It is a process-wide override, so stop has to take it back
        // or later tests would inherit it.
        ReducedMotion::setOverride(true);
        clock->setTimeZone(QTimeZone("Pacific/Auckland"));
        if (!database) {
            ownDatabase = DocumentDatabase::open(ownDirectory.filePath("brelvo-local.db"));
            database = ownDatabase.get();
            log = std::make_shared<LocalEventLog>(*database, *clock);
        }
        router = std::make_unique<Router>(appRouteTable(), RedirectFunction{}, notFoundScreen, QStringLiteral("/"));
        // The site, shop and stock overrides read the fixture's fields when they run, not when
        // they are listed here. The clock is handed out with an empty deleter because it belongs
        // to the fixture.
        std::vector<Override> overrides{
            clockProvider.overrideWith([this](Ref&) { return std::shared_ptr<Clock>(clock, [](Clock*) {}); }),
            localEventLogProvider.overrideWithValue(log),
            currentSiteProvider.overrideWith(
                [this](Ref&) -> QCoro::Task<std::optional<Site>> { co_return std::optional<Site>(site); }),
            accountSitesProvider.overrideWith([this](Ref&) -> QCoro::Task<QList<Site>> { co_return QList<Site>(shops); }),
            dynamoServiceProvider.overrideWith([cloud](Ref&) { return cloud(); }),
            appRouterProvider.overrideWithValue(lentToCatalogue(router.get())),
            areaGoFromProvider.overrideWithValue(AreaGoFrom(
                [this](const QWidget*, const QString& name, const PathParameters&, const QueryParameters&) {
                    went.append(name);
                })),
            watchCatalogueStockProvider.overrideWithValue(WatchCatalogueStock(
                [this](QString id, std::function<void(const std::optional<CatalogueStockFigures>&)> shown) {
                    stockWatched.append(id);
                    // The callback runs before the watch is returned and is not called again, so a
                    // product's figures must be in stock before its row is first watched. An id
                    // without figures is answered with nullopt.
                    shown(stock.contains(id) ? std::optional(stock.value(id)) : std::nullopt);
                    return CatalogueStockWatch(std::make_shared<int>(0));
                })),
        };
        labelsModule.addOverrides(overrides);
        // Works on the same list of overrides, so it has to finish before the list is moved into
        // the container on the next line.
        test::runTask(productsModule.openLocalRepositories(*database, *clock, overrides));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        // The shop, user and account are set before the registrations and before the view gets its
        // router, so the first page built already finds them.
        container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("A"));
        container->read(currentUserIdProvider.notifier()).set(QStringLiteral("u1"));
        container->read(currentSiteAccountIdProvider.notifier()).set(QStringLiteral("acc"));
        productsModule.registerEntityTypes(*container, container->read(syncCoordinatorProvider), kept);
        productsModule.registerScreens(registry, *container);
        view = std::make_unique<RouterView>(*container, registry, &root);
        root.resize(width, 800);
        view->resize(root.size());
        root.show();
        // Attached last, when the window has its size and is shown, so that pages are laid out at
        // the width under test.
        view->setRouter(router.get());
    }
    // Takes things down from the outside in: the view and the kept registrations were made with
    // the container and go before it. Fixtures call it from TearDown, while the database, router
    // and clock still exist.
    void stop()
    {
        view.reset();
        kept.clear();
        container.reset();
        ReducedMotion::setOverride(std::nullopt);
    }

    // Writes straight to the local repository, which queues nothing for the cloud; the listing
    // test counts on that when it expects exactly two pending events. The invalidate is needed so
    // that the list provider reads the store again.
    void storeAll(const QList<Product>& products)
    {
        container->read(productsLocalRepositoryProvider).write(QStringLiteral("A"), products);
        container->invalidate(productsListFutureProvider);
    }
    QList<Product> localProducts()
    {
        return test::runTask(container->read(productsLocalRepositoryProvider).fetchProducts(QStringLiteral("A")));
    }
    // A product that is no longer stored comes back as nullopt, which is how tests tell a deleted
    // one from a kept one. Check it before dereferencing if its presence is in question.
    std::optional<Product> local(const QString& id)
    {
        for (const Product& product : localProducts())
            if (product.id == id)
                return product;
        return std::nullopt;
    }
    // Waits until the page on top holds a visible screen with either its list or its empty state.
    // The check is an EXPECT, because gtest's ASSERT macros cannot be used in a function that
    // returns a value, so a caller may get null after a timeout.
    ProductsScreen* open()
    {
        router->go(QStringLiteral("/products"));
        ProductsScreen* screen = nullptr;
        EXPECT_TRUE(test::waitUntil([&] {
            RoutePage* page = view->topPage();
            screen = page ? page->findChild<ProductsScreen*>() : nullptr;
            return screen && screen->isVisible() && (screen->list() || screen->findChild<QWidget*>("products-start"));
        }));
        // Lets pending layout and paint events run, so that row rectangles and visibility are
        // settled before the test clicks.
        QApplication::processEvents();
        return screen;
    }
    // The text of the first visible bar, or an empty string when there is none. An earlier bar may
    // still be showing, so a test that expects a second message should wait for its exact text.
    QString snack() const
    {
        for (SnackBar* bar : root.findChildren<SnackBar*>())
            if (bar->isVisible())
                return bar->text();
        return {};
    }
    template <typename W = QWidget>
    W* find(ProductsScreen* screen, const QString& name)
    {
        return screen->findChild<W*>(name);
    }
    // Reads the records behind the list and not the painted rows, so rows scrolled out of view
    // count too and the order is the one shown.
    static QStringList shownIds(ProductsScreen* screen)
    {
        QStringList ids;
        for (const CatalogueRowLook& row : screen->list()->rows().records())
            ids.append(row.id);
        return ids;
    }
    // The click goes to a point in the viewport, so the row is scrolled into view first and the
    // event loop is run before its rectangle is asked for. The id must be among the shown rows.
    void tapRow(ProductsScreen* screen, const QString& id)
    {
        CatalogueListView* list = screen->list();
        list->scrollTo(list->rows().indexOf(id));
        QApplication::processEvents();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowRect(id).center());
    }
    // Does not scroll, so the row must already be in view. Moving the fake clock between press and
    // release makes the hold long enough without any real waiting.
    void longPressRow(ProductsScreen* screen, const QString& id)
    {
        CatalogueListView* list = screen->list();
        const QPoint at = list->rowRect(id).center();
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at);
        clock->advance(CatalogueListView::longPress);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
    }
    // The dialog may open some time after the click, so it is polled for. On a timeout the
    // expectation fails and the result can be null or hidden, so callers assert on it.
    AlertDialog* question()
    {
        AlertDialog* dialog = nullptr;
        EXPECT_TRUE(test::waitUntil([&] { return (dialog = root.findChild<AlertDialog*>()) && dialog->isVisible(); }));
        return dialog;
    }
};

// 2,000 products: every tenth without a price, every seventh without a category, every fifth
// listed online; "Oat milk" among them.
QList<Product> twoThousandProducts()
{
    // The chip counts follow from the steps: 2000 / 10 = 200 without a price, 286 multiples of
    // seven from 0 to 1999 without a category, and 2000 / 5 = 400 listed, leaving 1600.
    QList<Product> products;
    for (int i = 0; i < 2000; ++i) {
        // Ids are padded to four digits, p0000 to p1999. Prices run from 2.0 to 14.0, because i %
        // 13 is at most 12.
        Product product = catalogueProduct(QStringLiteral("p%1").arg(i, 4, 10, QLatin1Char('0')),
                                           QStringLiteral("Item %1").arg(i), i % 10 == 0 ? std::nullopt : std::optional(2.0 + i % 13),
                                           i % 7 == 0 ? std::nullopt : std::optional<QString>(i % 2 ? "hot" : "food"));
        product.visibleToCustomer = i % 5 == 0;
        products.append(product);
    }
    // Index 1234 is no multiple of 10, 7 or 5, so changing this product disturbs none of the
    // counts. At 1.0 it is cheaper than any generated price.
    products[1234].name = QStringLiteral("Oat milk");
    products[1234].price = 1.0;
    return products;
}

class ProductsCatalog : public testing::Test, protected CatalogueScreenBase {
protected:
    void SetUp() override
    {
        // Online ordering has to be on before start, since the listing chips and the bulk listing
        // button depend on it.
        site.enabledFeatures.append(SiteFeature::selfOrder);
        // The cloud client points at a table named "nowhere". The tests of this fixture take their
        // products from storeAll and look at the local store, so they need no answer from it.
        start([] {
            return DynamoService(test::localDynamoClient(QUrl(QStringLiteral("http://127.0.0.1:9"))),
                                 [] { return QStringLiteral("nowhere"); });
        });
    }
    void TearDown() override { stop(); }
};

TEST_F(ProductsCatalog, TwoThousandProductsSearchSortAndCountAsTheChipsSay)
{
    storeAll(twoThousandProducts());
    ProductsScreen* screen = open();
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->list(), nullptr);
    EXPECT_EQ(find<QLabel>(screen, "products-count")->text(), "2000");
    EXPECT_EQ(find<PosChip>(screen, "catalog-chip-no-price")->text(), "No price  200");
    EXPECT_EQ(find<PosChip>(screen, "catalog-chip-no-category")->text(), "No category  286");
    EXPECT_EQ(find<PosChip>(screen, "catalog-chip-listed")->text(), "Listed  400");
    EXPECT_EQ(find<PosChip>(screen, "catalog-chip-not-listed")->text(), "Not listed  1600");
    EXPECT_EQ(shownIds(screen).size(), 2000);

    // The rows are read straight after the typing with no wait, so the search has to take effect
    // while the key is handled. A delay added to the search field would need a wait here.
    QTest::keyClicks(find<QLineEdit>(screen, "catalog-search"), "  MILK ");
    EXPECT_EQ(shownIds(screen), QStringList{"p1234"});
    EXPECT_EQ(find<PosChip>(screen, "catalog-chip-no-price")->text(), "No price  200");  // the whole catalogue
    screen->setQuery("no such thing");
    EXPECT_FALSE(screen->list()->isVisible());
    EXPECT_TRUE(find<QLabel>(screen, "products-nothing")->isVisible());
    screen->setQuery({});

    screen->setSort(CatalogueSort::price);
    const QStringList byPrice = shownIds(screen);
    QHash<QString, Product> byId;
    for (const Product& product : localProducts())
        byId.insert(product.id, product);
    // Products without a price come first in this order, so they fill positions 0 to 199 and the
    // cheapest priced one lands at 200.
    for (int i = 0; i < 200; ++i)
        ASSERT_FALSE(byId.value(byPrice[i]).price.has_value()) << i;
    EXPECT_EQ(byPrice[200], "p1234");  // the cheapest priced one

    QTest::mouseClick(find<PosChip>(screen, "catalog-chip-listed"), Qt::LeftButton);
    EXPECT_EQ(shownIds(screen).size(), 400);
    // Only the rows on screen watch their stock, not 400 of them.
    ASSERT_TRUE(test::waitUntil([&] { return !screen->list()->watchedIds().isEmpty(); }));
    EXPECT_LT(screen->list()->watchedIds().size(), 30);
}

TEST_F(ProductsCatalog, WithOnlineOrderingOffThereIsNoListingAnywhere)
{
    // SetUp has already started the app with the feature on, so the site is changed and its
    // provider invalidated before the screen is opened.
    site.enabledFeatures.removeAll(SiteFeature::selfOrder);
    container->invalidate(currentSiteProvider);
    storeAll({catalogueProduct("a", "Latte", 5.0)});
    ProductsScreen* screen = open();
    ASSERT_NE(screen->list(), nullptr);
    EXPECT_FALSE(find<PosChip>(screen, "catalog-chip-listed")->isVisible());
    EXPECT_FALSE(find<PosChip>(screen, "catalog-chip-not-listed")->isVisible());
    EXPECT_FALSE(screen->list()->onlineShown());
    // The listing button sits in the selection bar, so the selection is opened first; a hidden bar
    // would make the check pass for the wrong reason.
    QTest::mouseClick(find<QPushButton>(screen, "products-select"), Qt::LeftButton);
    EXPECT_FALSE(find<QPushButton>(screen, "products-bulk-list")->isVisible());
}

TEST_F(ProductsCatalog, AnEmptyCatalogueShowsTheThreeWaysIn)
{
    // The store is not empty here: it holds the built-in voucher, which must not count as a
    // product of the catalogue.
    storeAll({SystemProducts::giftVoucher()});
    ProductsScreen* screen = open();
    ASSERT_NE(screen, nullptr);
    auto* start = find(screen, "products-start");
    ASSERT_TRUE(test::waitUntil([&] { return start->isVisible(); }));
    QTest::mouseClick(find<QPushButton>(screen, "add-product-button-empty"), Qt::LeftButton);
    // Adding goes through areaGoFromProvider and is only recorded, while import moves the router
    // itself; hence the two different checks.
    EXPECT_EQ(went, QStringList{"productAdd"});
    QTest::mouseClick(find<QPushButton>(screen, "products-start-import"), Qt::LeftButton);
    EXPECT_EQ(router->location(), "/products/import");
}

TEST_F(ProductsCatalog, ASaveAnotherTillRefusedIsSaidUntilDismissed)
{
    storeAll({SystemProducts::giftVoucher()});
    ProductsScreen* screen = open();
    ASSERT_NE(screen, nullptr);
    auto* text = find<QLabel>(screen, "products-refused-text");
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(text->isVisible());
    // The message is added to the provider directly, standing in for a refused save. Dismissing
    // must empty the provider as well as hide the text, or the message would return when the
    // screen is built again.
    container->read(productSaveRefusalsProvider.notifier())
        .add("Latte was changed on another till; your change was not saved");
    ASSERT_TRUE(test::waitUntil([&] { return text->isVisible(); }));
    EXPECT_EQ(text->text(), "Latte was changed on another till; your change was not saved");
    QTest::mouseClick(find<QPushButton>(screen, "products-refused-dismiss"), Qt::LeftButton);
    EXPECT_FALSE(text->isVisible());
    EXPECT_TRUE(container->read(productSaveRefusalsProvider).isEmpty());
}

// A selection remembers how it began. One begun by a long press ends when its last tick goes,
// while one begun by the button stays open with nothing ticked until Done.
TEST_F(ProductsCatalog, SelectionStartsWithSelectOrALongPressAndEndsAsItBegan)
{
    storeAll({catalogueProduct("a", "Americano", 4.0), catalogueProduct("b", "Babycino", 1.0),
              catalogueProduct("c", "Chai", 5.0)});
    ProductsScreen* screen = open();
    ASSERT_NE(screen->list(), nullptr);
    auto* count = find<QLabel>(screen, "products-selected-count");

    longPressRow(screen, "b");
    EXPECT_TRUE(screen->inSelect());
    EXPECT_EQ(count->text(), "1 selected");
    tapRow(screen, "b");  // unticking the last one ends a selection a long press began
    EXPECT_FALSE(screen->inSelect());
    EXPECT_FALSE(find(screen, "products-bulk-bar")->isVisible());

    QTest::mouseClick(find<QPushButton>(screen, "products-select"), Qt::LeftButton);
    EXPECT_EQ(count->text(), "Tap products to tick them");
    EXPECT_FALSE(find<QPushButton>(screen, "products-bulk-labels")->isEnabled());
    tapRow(screen, "a");
    tapRow(screen, "a");
    EXPECT_TRUE(screen->inSelect());  // "Select" keeps it
    // The third tap leaves "a" ticked. The search then hides it, and "ch" matches Chai alone, so
    // select all adds "c" to a tick that is out of sight.
    tapRow(screen, "a");
    screen->setQuery("ch");
    QTest::mouseClick(find<QPushButton>(screen, "products-select-all"), Qt::LeftButton);
    EXPECT_EQ(screen->selected(), (QSet<QString>{"a", "c"}));  // the match added, the earlier tick kept
    EXPECT_TRUE(find<QPushButton>(screen, "products-bulk-labels")->isEnabled());
    QTest::mouseClick(find<QToolButton>(screen, "products-select-done"), Qt::LeftButton);
    EXPECT_FALSE(screen->inSelect());

    tapRow(screen, "c");  // out of selection a tap opens the product
    EXPECT_EQ(router->location(), "/products/c/edit");
}

TEST_F(ProductsCatalog, ABulkDeleteThatFailsPartWaySaysHowFarItGotAndReadsTheListAgain)
{
    storeAll({catalogueProduct("p1", "Americano", 4.0), catalogueProduct("p2", "Babycino", 1.0),
              catalogueProduct("p3", "Chai", 5.0), catalogueProduct("p4", "Drip", 3.0)});
    ProductsScreen* screen = open();
    ASSERT_NE(screen->list(), nullptr);
    // p1 goes through, the queue refuses p2, and the run stops there, so p3 is ticked but not
    // attempted. p4 was not ticked and shows that the list is otherwise intact.
    refuseQueuedChangesOf(database->path(), "p2");
    QTest::mouseClick(find<QPushButton>(screen, "products-select"), Qt::LeftButton);
    for (const char* id : {"p1", "p2", "p3"})
        tapRow(screen, id);
    QTest::mouseClick(find<QPushButton>(screen, "products-bulk-delete"), Qt::LeftButton);
    AlertDialog* ask = question();
    ASSERT_NE(ask, nullptr);
    QTest::mouseClick(ask->defaultButton(), Qt::LeftButton);

    ASSERT_TRUE(test::waitUntil([&] { return !snack().isEmpty(); }));
    EXPECT_EQ(snack(), "1 of 3 deleted -- try again");
    // The selection closes even though the run failed, and the controller keeps its failed state
    // for the next read.
    EXPECT_FALSE(screen->inSelect());
    EXPECT_TRUE(container->read(productsCatalogControllerProvider).isFailed());
    // The list is waited for separately, because its new reading may arrive after the snack bar.
    ASSERT_TRUE(test::waitUntil([&] { return shownIds(screen) == QStringList{"p2", "p3", "p4"}; }));
    EXPECT_EQ(find<QLabel>(screen, "products-count")->text(), "3");
    EXPECT_TRUE(local("p3").has_value());  // after the failure nothing more was touched
}

TEST_F(ProductsCatalog, DeletingOneAsksOfOneProductAndCancelWritesNothing)
{
    storeAll({catalogueProduct("p1", "Americano", 4.0)});
    ProductsScreen* screen = open();
    longPressRow(screen, "p1");
    QTest::mouseClick(find<QPushButton>(screen, "products-bulk-delete"), Qt::LeftButton);
    AlertDialog* ask = question();
    ASSERT_NE(ask, nullptr);
    QStringList texts;
    for (QLabel* label : ask->findChildren<QLabel*>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains("Delete 1 products?")) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts.contains("This cannot be undone."));
    QTest::mouseClick(ask->cancelButton(), Qt::LeftButton);
    // Gives any work started by the dialog's closing a chance to run, so a deletion set off by
    // mistake would show in the store. Cancelling also keeps the selection, so nothing has to be
    // ticked again.
    QApplication::processEvents();
    EXPECT_TRUE(local("p1").has_value());
    EXPECT_TRUE(screen->inSelect());
}

TEST_F(ProductsCatalog, ListingPassesOverAProductWithSizesAndSaysSo)
{
    // Having variants is what makes this product one with sizes. It stays selectable but is left
    // out of the listing run, so the report reads 2 of 2 plus 1 passed over.
    Product sized = catalogueProduct("p3", "Tee", 30.0);
    sized.variantDims = {VariantDim{.name = "Size", .values = {"S", "M"}}};
    sized.variants = {ProductVariant{.id = "vS", .values = {"S"}}, ProductVariant{.id = "vM", .values = {"M"}}};
    storeAll({catalogueProduct("p1", "Americano", 4.0), catalogueProduct("p2", "Babycino", 1.0), sized});
    ProductsScreen* screen = open();
    QTest::mouseClick(find<QPushButton>(screen, "products-select"), Qt::LeftButton);
    for (const char* id : {"p1", "p2", "p3"})
        tapRow(screen, id);
    QTest::mouseClick(find<QPushButton>(screen, "products-bulk-list"), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !snack().isEmpty(); }));
    EXPECT_EQ(snack(), "2 listed · 1 with sizes stays off the online menu");
    EXPECT_TRUE(local("p1")->visibleToCustomer);
    EXPECT_TRUE(local("p2")->visibleToCustomer);
    EXPECT_FALSE(local("p3")->visibleToCustomer);
    // Storing the products queued nothing, so the two pending events are the writes of p1 and p2.
    EXPECT_EQ(log->getPendingCount(), 2);  // the sized one was not written at all
}

TEST_F(ProductsCatalog, LabelsOpenWithOneTicketPerShelfItem)
{
    Product sized = catalogueProduct("p2", "Tee", 30.0);
    sized.variantDims = {VariantDim{.name = "Size", .values = {"S", "M"}}};
    sized.variants = {ProductVariant{.id = "vS", .values = {"S"}}, ProductVariant{.id = "vM", .values = {"M"}}};
    storeAll({catalogueProduct("p1", "Americano", 4.0), sized, catalogueProduct("p3", "Chai", 5.0)});
    ProductsScreen* screen = open();
    QTest::mouseClick(find<QPushButton>(screen, "products-select"), Qt::LeftButton);
    // Ticked in reverse of the list order. Americano gives one ticket and Tee one per variant, so
    // 1 + 2 = 3; Chai is not ticked and gives none.
    tapRow(screen, "p2");
    tapRow(screen, "p1");
    QTest::mouseClick(find<QPushButton>(screen, "products-bulk-labels"), Qt::LeftButton);
    EXPECT_EQ(router->location(), "/products/labels");
    // The tickets travel as an attachment of the route and not in its path, so they are read from
    // the state of the page on top.
    const auto* tickets = router->pages().back().state.attachedAs<QList<ShelfTicket>>();
    ASSERT_NE(tickets, nullptr);
    ASSERT_EQ(tickets->size(), 3);
    EXPECT_EQ((*tickets)[0].name, "Americano");  // the list's order, not the order ticked
    EXPECT_EQ((*tickets)[1].id, "vS");
    EXPECT_EQ((*tickets)[2].id, "vM");
}

TEST_F(ProductsCatalog, FilingUnderACategoryAsksWhichAndSaysHowMany)
{
    storeAll({catalogueProduct("p1", "Americano", 4.0), catalogueProduct("p2", "Babycino", 1.0, std::nullopt)});
    ProductsScreen* screen = open();
    QTest::mouseClick(find<QPushButton>(screen, "products-select"), Qt::LeftButton);
    QTest::mouseClick(find<QPushButton>(screen, "products-select-all"), Qt::LeftButton);
    QTest::mouseClick(find<QPushButton>(screen, "products-bulk-category"), Qt::LeftButton);
    QPushButton* food = nullptr;
    // The buttons are named after category ids and appear once the picker has opened, so the wait
    // asks for one that exists and is visible.
    ASSERT_TRUE(test::waitUntil([&] { return (food = root.findChild<QPushButton*>("file-under-food")) && food->isVisible(); }));
    QTest::mouseClick(food, Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !snack().isEmpty(); }));
    EXPECT_EQ(snack(), "2 filed");
    EXPECT_EQ(local("p1")->categoryId, "food");
    EXPECT_EQ(local("p2")->categoryId, "food");
    // Filing writes the whole product back, so this checks that a field it has no business with
    // keeps its value.
    EXPECT_EQ(local("p1")->price, 4.0);
}

TEST_F(ProductsCatalog, QuickAddStoresEachProductAndStartsTheNext)
{
    storeAll({catalogueProduct("p1", "Americano", 4.0)});
    ProductsScreen* screen = open();
    QTest::mouseClick(find<QToolButton>(screen, "catalog-quick-add"), Qt::LeftButton);
    ProductQuickAddRow* row = screen->quickAddRow();
    ASSERT_NE(row, nullptr);
    auto* name = row->findChild<QLineEdit*>("quick-add-name");
    auto* price = row->findChild<QLineEdit*>("quick-add-price");
    ASSERT_TRUE(test::waitUntil([&] { return name->hasFocus(); }));

    // A name and a price are given but no category, so saving is refused. What was typed stays in
    // the fields, and the next keys are added to it.
    QTest::keyClicks(name, "a");
    QTest::keyClicks(price, "5");
    QTest::mouseClick(row->findChild<QPushButton*>("quick-add-save"), Qt::LeftButton);
    EXPECT_EQ(row->error(), "Needs a name, a category and a price.");

    QTest::keyClicks(name, "b flat white");
    // The earlier "a" became "A" and each further word gets a capital, so "a" followed by "b flat
    // white" reads "Ab Flat White".
    EXPECT_EQ(name->text(), "Ab Flat White");
    auto* category = row->findChild<QComboBox*>("category-dropdown");
    category->setCurrentIndex(category->findData("hot"));
    // In Qt, activated is sent for a choice made by the user and not by setCurrentIndex, so the
    // test sends it itself to make the row notice the category.
    emit category->activated(category->currentIndex());
    price->clear();
    QTest::keyClicks(price, "12.345x-");
    // The field drops characters as they are typed: the third decimal, the letter and the minus
    // sign are refused, which leaves 12.34.
    EXPECT_EQ(price->text(), "12.34");
    price->clear();
    QTest::keyClicks(price, "12,5");
    QTest::keyClick(name, Qt::Key_Return);  // Enter in the name moves on, it does not save
    EXPECT_TRUE(price->hasFocus());
    EXPECT_EQ(localProducts().size(), 1);
    QTest::keyClick(price, Qt::Key_Return);

    ASSERT_TRUE(test::waitUntil([&] { return row->added() == 1; }));
    EXPECT_EQ(row->findChild<QLabel*>("quick-add-count")->text(), "1 added");
    // After a save the name and price are emptied and the focus returns to the name, ready for the
    // next product. The category is kept, which the second product below relies on.
    EXPECT_TRUE(name->text().isEmpty());
    EXPECT_TRUE(price->text().isEmpty());
    EXPECT_TRUE(name->hasFocus());
    std::optional<Product> added;
    for (const Product& product : localProducts())
        if (product.name == "Ab Flat White")
            added = product;
    ASSERT_TRUE(added.has_value());
    EXPECT_EQ(added->price, 12.5);
    EXPECT_EQ(added->categoryId, "hot");
    EXPECT_EQ(added->id.size(), 14);
    EXPECT_FALSE(added->visibleToCustomer);

    QTest::keyClicks(name, "Scone");
    QTest::keyClicks(price, "4");
    QTest::keyClick(price, Qt::Key_Return);  // the category stays chosen
    ASSERT_TRUE(test::waitUntil([&] { return row->added() == 2; }));
    EXPECT_EQ(row->findChild<QLabel*>("quick-add-count")->text(), "2 added");
    // The row counts a product as added once it is saved; the list behind it may catch up later
    // and gets its own wait.
    ASSERT_TRUE(test::waitUntil([&] { return shownIds(screen).size() == 3; }));

    QTest::mouseClick(row->findChild<QToolButton*>("quick-add-done"), Qt::LeftButton);
    EXPECT_EQ(screen->quickAddRow(), nullptr);
}

TEST_F(ProductsCatalog, TheRowsShowTheirStockOnlyWhenTheInventoryHasIt)
{
    // Must come before the screen opens, because the stock recorder answers once, when a row
    // starts to be watched.
    stock.insert("p1", CatalogueStockFigures{.onHandText = "10 kg", .onHand = 10000, .vel7 = 14000});
    storeAll({catalogueProduct("p1", "Flour", 4.0), catalogueProduct("p2", "Milk", 2.0)});
    ProductsScreen* screen = open();
    // Both rows are watched, including the one without figures, so an absent stock text comes from
    // the answer and not from a missing question.
    ASSERT_TRUE(test::waitUntil([&] { return screen->list()->watchedIds().size() == 2; }));
    EXPECT_EQ(screen->list()->stockOf("p1")->onHandText, "10 kg");
    EXPECT_FALSE(screen->list()->stockOf("p2").has_value());
}

// ---- The controller -----------------------------------------------------------------------------

class CatalogueWrites : public ProductsCatalog {};

TEST_F(CatalogueWrites, TheThirdOfFiveFailingLeavesTwoWrittenAndTheRestUntouched)
{
    QList<Product> five;
    for (int i = 1; i <= 5; ++i)
        five.append(catalogueProduct(QStringLiteral("p%1").arg(i), QStringLiteral("Item %1").arg(i), 3.0));
    storeAll(five);
    refuseQueuedChangesOf(database->path(), "p3");
    // Listens until the end of the test, so the provider has a listener for as long as the
    // notifier reference below is used and its state is read.
    const ProviderSubscription held = container->listen(productsCatalogControllerProvider, [](const auto&) {});
    auto& controller = container->read(productsCatalogControllerProvider.notifier());
    // The result is the number of products written before the first failure: p1 and p2 are filed,
    // p3 is refused, and p4 and p5 are not tried.
    EXPECT_EQ(test::runTask(controller.setCategory(five, "food")), 2);
    EXPECT_TRUE(container->read(productsCatalogControllerProvider).isFailed());
    QStringList filed;
    for (const Product& product : localProducts())
        if (product.categoryId == "food")
            filed.append(product.id);
    EXPECT_EQ(filed, (QStringList{"p1", "p2"}));

    // An empty run returns 0 and also clears the failure left by the run before it.
    EXPECT_EQ(test::runTask(controller.deleteAll({})), 0);  // nothing asked: idle again
    EXPECT_FALSE(container->read(productsCatalogControllerProvider).isFailed());
}

TEST_F(CatalogueWrites, OnlyProductsOfThisShopAndOfNoSpecialKindArePrivateAndOneShopSharesNothing)
{
    Product shared = catalogueProduct("s", "Shared", 3.0);
    // An entry in sites marks a product as shared, even when the entry itself is empty and names
    // only this shop.
    shared.sites = QMap<QString, ProductSiteEntry>{{"A", {}}};
    Product voucher = catalogueProduct("v", "Voucher", 3.0);
    voucher.type = ProductType::giftVoucher;
    storeAll({catalogueProduct("own", "Own", 3.0), shared, voucher});
    const ProviderSubscription held = container->listen(productsCatalogControllerProvider, [](const auto&) {});
    auto& controller = container->read(productsCatalogControllerProvider.notifier());
    QStringList ids;
    for (const Product& product : test::runTask(controller.privateProducts()))
        ids.append(product.id);
    EXPECT_EQ(ids, QStringList{"own"});
    int busy = 0;
    // Adds one for each busy state from here on. With a single shop in the account there is nobody
    // to share with, so the call must return 0 without turning busy, although "own" is private.
    const ProviderSubscription counting = container->listen(
        productsCatalogControllerProvider, [&](const CatalogueControllerState& state) { busy += state.isBusy(); });
    EXPECT_EQ(test::runTask(controller.shareAllPrivateProducts()), 0);
    EXPECT_EQ(busy, 0);
}

// ---- Sharing against DynamoDB Local -------------------------------------------------------------

// Shop A of a two-shop account whose rule is `sharedOnly`, sending to DynamoDB Local through a
// relay the test cuts.
class CatalogueSharing : public testing::Test, protected test::QueueOverCutCloud, protected CatalogueScreenBase {
protected:
    void SetUp() override
    {
        // Both bases have a clock, a database and a log, so the names are qualified. Setting all
        // three makes start use the store of the relay fixture and not open a second one.
        CatalogueScreenBase::clock = &(QueueOverCutCloud::clock);
        CatalogueScreenBase::database = QueueOverCutCloud::database.get();
        CatalogueScreenBase::log = QueueOverCutCloud::log;
        shops = {catalogueShop("A"), catalogueShop("B")};
        // Written straight to the table before start, so the account's rule is there when the app
        // first asks. Values use DynamoDB's typed form, where S marks a string.
        test::dynamoCall("PutItem", {{"TableName", table.name()},
                                     {"Item", QJsonObject{{"pk", QJsonObject{{"S", "ACCOUNT#acc"}}},
                                                          {"sk", QJsonObject{{"S", "CATALOGUE"}}},
                                                          {"mode", QJsonObject{{"S", "sharedOnly"}}}}}});
        start([this] {
            // The name is copied into the inner function, which the service may call after this
            // one has returned. Traffic goes to the relay's address and not to the table's
            // endpoint, otherwise cutting the relay would have no effect.
            const QString name = table.name();
            return DynamoService(test::localDynamoClient(relay.urlFor(table.endpoint())), [name] { return name; });
        });
    }
    void TearDown() override { stop(); }

    QStringList rows(const QString& pk)
    {
        // Asks the table directly and not through the relay, so it works while the line is cut.
        // The read is consistent, so it sees writes that have just finished.
        const QJsonObject answer = test::dynamoCall("Scan", {{"TableName", table.name()}, {"ConsistentRead", true}});
        QStringList keys;
        for (const QJsonValue& item : answer.value("Items").toArray()) {
            const QJsonObject row = item.toObject();
            const QString sk = row.value("sk").toObject().value("S").toString();
            // The prefix leaves out the account's CATALOGUE row, which shares its partition key
            // with the shared products. The keys are sorted afterwards because a scan promises no
            // useful order.
            if (row.value("pk").toObject().value("S").toString() == pk && sk.startsWith("PRODUCT#"))
                keys.append(sk);
        }
        keys.sort();
        return keys;
    }
};

TEST_F(CatalogueSharing, ShareThemSharesEveryPrivateProductOnceEvenAcrossACut)
{
    // Put through the remote repository, so the products start as this shop's own rows in the
    // table and reach the screen from there.
    for (const char* id : {"p1", "p2", "p3"})
        test::runTask(container->read(productsRemoteRepositoryProvider)
                          .putProduct(catalogueProduct(id, QStringLiteral("Item ") + id, 4.0), "A"));
    ProductsScreen* screen = open();
    ASSERT_NE(screen, nullptr);
    auto* banner = find<QLabel>(screen, "catalog-shared-banner-text");
    ASSERT_NE(banner, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return banner->isVisible(); }, 15s));
    EXPECT_EQ(banner->text(), "This business shares every product -- 3 from this shop aren't shared yet.");

    // The line goes down once the first product's transaction is through. Connections kept open
    // from before are not read request by request: a cut and restore drops them.
    relay.cut();
    relay.restore();
    int transactions = 0;
    relay.watchRequests(
        [&](const QByteArray& request) {
            // Counts the transactions as they pass. The first gives 1 and goes through; the second
            // gives 2 and trips the cut, so one of the three products gets shared.
            if (request.contains("DynamoDB_20120810.TransactWriteItems"))
                ++transactions;
            return transactions >= 2;
        },
        [] { return false; });
    QTest::mouseClick(find<QPushButton>(screen, "catalog-share-them"), Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return !snack().isEmpty(); }, 30s));
    EXPECT_EQ(snack(), "Shared 1 of 3. Try again to finish the rest.");
    // The table agrees with the report: one product moved and none is half done. The banner then
    // drops to 2, although the relay has not yet been restored.
    EXPECT_EQ(rows("ACCOUNT#acc").size(), 1);
    ASSERT_TRUE(test::waitUntil([&] { return banner->text().contains("-- 2 from this shop"); }, 15s));

    // The old rule goes first, before the line returns. Its count already stands at 2, so it would
    // trip on the very next request.
    relay.watchRequests([](const QByteArray&) { return false; }, [] { return false; });
    relay.restore();
    QTest::mouseClick(find<QPushButton>(screen, "catalog-share-them"), Qt::LeftButton);
    // Waits for the exact text, because the first report may still be on screen. The second run
    // reports 2 and not 3, since the product already shared is no longer private.
    ASSERT_TRUE(test::waitUntil([&] { return snack() == "Shared 2"; }, 30s));
    EXPECT_EQ(rows("ACCOUNT#acc"), (QStringList{"PRODUCT#p1", "PRODUCT#p2", "PRODUCT#p3"}));
    // Sharing moves a product: its row appears under the account and must be gone from the shop.
    EXPECT_TRUE(rows("SITE#A").isEmpty());
    ASSERT_TRUE(test::waitUntil([&] { return !find(screen, "catalog-shared-banner")->isVisible(); }, 15s));
    QStringList ids;
    for (const Product& product : localProducts())
        ids.append(product.id);
    ids.sort();
    // Comparing the whole sorted list also catches duplicates, which a product stored both as
    // private and as shared would leave behind.
    EXPECT_EQ(ids, (QStringList{"p1", "p2", "p3"}));
}

// ---- Pictures -----------------------------------------------------------------------------------

class CatalogueLooks : public testing::Test,
                       protected CatalogueScreenBase,
                       public testing::WithParamInterface<std::tuple<const char*, bool, int>> {
protected:
    // There is no SetUp, because the theme, the site and the window width depend on the parameters
    // and must be in place before start is called.
    void TearDown() override { stop(); }
};

TEST_P(CatalogueLooks, TheListSelectionAndQuickAdd)
{
    const auto [preset, dark, width] = GetParam();
    // Names the pictures, for example paper_480. The dark flag is not part of it, so a preset must
    // not appear at the same width both light and dark.
    const QString tag = QStringLiteral("%1_%2").arg(QLatin1String(preset)).arg(width);
    ThemeController theme;
    const PosTokensPtr tokens = presetFor(QString::fromLatin1(preset), dark).tokens();
    theme.install(buildPosTheme(tokens));
    site.enabledFeatures.append(SiteFeature::selfOrder);
    site.categories[0].swatch = QStringLiteral("terracotta");
    start(
        [] {
            return DynamoService(test::localDynamoClient(QUrl(QStringLiteral("http://127.0.0.1:9"))),
                                 [] { return QStringLiteral("nowhere"); });
        },
        width);
    root.setObjectName(QStringLiteral("test-root"));
    root.setAttribute(Qt::WA_StyledBackground);
    // The selector names the object, so the background applies to root alone and is not inherited
    // by the widgets inside it.
    root.setStyleSheet(QStringLiteral("#test-root { background: %1; }").arg(tokens->canvas.name()));
    // By the rule of daysOfCover, 24 on hand with 28 sold in a week is 24 / 4, six days.
    stock.insert("p2", CatalogueStockFigures{.onHandText = "24", .onHand = 24, .vel7 = 28});
    // The names run alphabetically from p1 to p5, so the rows keep that order. Between them they
    // cover a name too long for its row, a product without price or category, and rows with and
    // without stock.
    QList<Product> products{catalogueProduct("p1", "Americano", 4.0), catalogueProduct("p2", "Blueberry muffin", 4.5, "food"),
                            catalogueProduct("p3", "Chai latte with a name long enough to be cut short", 5.5),
                            catalogueProduct("p4", "Daily soup", std::nullopt, std::nullopt),
                            catalogueProduct("p5", "Eggs on toast", 14.0, "food")};
    products[0].visibleToCustomer = true;
    products[4].visibleToCustomer = true;
    storeAll(products);
    ProductsScreen* screen = open();
    ASSERT_NE(screen->list(), nullptr);
    QApplication::processEvents();
    EXPECT_EQ(find<PosChip>(screen, "catalog-chip-no-price")->text(), "No price  1");
    EXPECT_EQ(find<PosChip>(screen, "catalog-chip-listed")->text(), "Listed  2");
    for (QWidget* widget : screen->findChildren<QWidget*>())
        // The chips scroll sideways; everything else stays inside the window.
        if (widget->isVisible() && (qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget))
            && !qobject_cast<PosChip*>(widget))
            EXPECT_LE(widget->mapTo(&root, QPoint(widget->width(), 0)).x(), width) << widget->objectName().toStdString();
    test::expectScreenshot(root, QStringLiteral("catalogue_list_%1").arg(tag));

    QTest::mouseClick(find<QPushButton>(screen, "products-select"), Qt::LeftButton);
    tapRow(screen, "p2");
    tapRow(screen, "p4");
    EXPECT_EQ(find<QLabel>(screen, "products-selected-count")->text(), "2 selected");
    EXPECT_TRUE(screen->list()->ticked("p2") && screen->list()->ticked("p4"));
    for (const char* name : {"products-bulk-category", "products-bulk-labels", "products-bulk-list", "products-bulk-delete"}) {
        auto* button = find<QPushButton>(screen, name);
        EXPECT_LE(button->mapTo(&root, QPoint(button->width(), 0)).x(), width) << name;
    }
    test::expectScreenshot(root, QStringLiteral("catalogue_selecting_%1").arg(tag));
    QTest::mouseClick(find<QToolButton>(screen, "products-select-done"), Qt::LeftButton);

    QTest::mouseClick(find<QToolButton>(screen, "catalog-quick-add"), Qt::LeftButton);
    ProductQuickAddRow* row = screen->quickAddRow();
    ASSERT_NE(row, nullptr);
    QApplication::processEvents();
    // The quick-add fields share one line from a width of 900 up, so they do at 1280 and are
    // stacked at 480.
    EXPECT_EQ(row->fieldsSideBySide(), width >= 900);
    QTest::keyClicks(row->findChild<QLineEdit*>("quick-add-name"), "Flat white");
    auto* category = row->findChild<QComboBox*>("category-dropdown");
    category->setCurrentIndex(category->findData("hot"));
    emit category->activated(category->currentIndex());
    QTest::keyClicks(row->findChild<QLineEdit*>("quick-add-price"), "4.5");
    QTest::keyClick(row->findChild<QLineEdit*>("quick-add-price"), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return row->added() == 1; }));
    // Five stored products plus the new one. Waiting for the sixth row keeps the picture from
    // being taken while the list is still being read.
    ASSERT_TRUE(test::waitUntil([&] { return shownIds(screen).size() == 6; }));
    EXPECT_EQ(row->findChild<QLabel*>("quick-add-count")->text(), "1 added");
    for (QWidget* widget : row->findChildren<QWidget*>())
        if (widget->isVisible())
            EXPECT_LE(widget->mapTo(&root, QPoint(widget->width(), 0)).x(), width) << widget->objectName().toStdString();
    test::expectScreenshot(root, QStringLiteral("catalogue_quick_add_%1").arg(tag));
}

INSTANTIATE_TEST_SUITE_P(Presets, CatalogueLooks,
                         testing::Values(std::tuple{"paper", false, 1280}, std::tuple{"paper", false, 480},
                                         std::tuple{"dusk", true, 1280}, std::tuple{"dusk", true, 480}),
                         [](const auto& info) {
                             // gtest accepts only letters, digits and underscores in these names
                             // and wants them unique, so the preset and the width are joined as in
                             // dusk_1280.
                             return std::string(std::get<0>(info.param)) + "_" + std::to_string(std::get<2>(info.param));
                         });

}  // namespace
}  // namespace brelvo
