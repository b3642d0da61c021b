/*
 * Tests the order in which categories and products show on the storefront, from the sorting
 * functions through the drag list to the two screens that save it. The category screen saves to a
 * site record in DynamoDB Local, the product screen to a local products store. Both fixtures build
 * a screen on their provider container and parent it to their window, so the screen has to be
 * deleted before the container is reset. Saving is asynchronous, which is why the tests wait for a
 * condition before they look at what was stored.
 */
#include "online_shop.h"
#include "queue_over_cut_cloud.h"
#include "run_task.h"
#include "screen_check.h"

#include "common_widgets/app_bar_frame.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/reorderable_list_row.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/status_pill.h"
#include "common_widgets/theme_controller.h"
#include "core/sync/sync_coordinator.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "features/online/model/web_order.h"
#include "common_widgets/display_order_list.h"
#include "features/online/ui/storefront_order_screens.h"
#include "features/products/data/products_cached_repository.h"
#include "features/products/products_module.h"

#include <QDir>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

Category category(const QString& id, const QString& name, std::optional<qint64> sort, std::optional<qint64> sortWeb = {})
{
    return Category{.id = id, .name = name, .sort = sort, .sortWeb = sortWeb};
}

// Visible to customers and in category "hot" unless the test changes it. A sortWeb of nullopt
// means the product has no online place yet.
Product product(const QString& id, const QString& name, std::optional<int> sortWeb, const QString& categoryId = "hot")
{
    Product made;
    made.id = id;
    made.name = name;
    made.price = 4.5;
    made.categoryId = categoryId;
    made.visibleToCustomer = true;
    made.sortWeb = sortWeb;
    return made;
}

template <typename T>
QStringList idsOf(const QList<T>& items)
{
    QStringList ids;
    for (const T& item : items)
        ids.append(item.id);
    return ids;
}

// The categories' positions work out as w0 at 0 (its online place beats the till's 9), t1a and t1b
// at 1, and t2 at 2. The tie puts "Cakes" before "bakery" because a capital sorts ahead of a small
// letter. "Apple" and "zeta" have no position and close the list by name.
TEST(WebOrder, CategoriesAndProductsSortAsTheStorefrontShowsThem)
{
    // Online position first, else the till's; neither: after the rest, by name; ties by name with
    // capitals first.
    EXPECT_EQ(idsOf(webOrderedCategories({category("n1", "zeta", std::nullopt), category("t2", "Mains", 2),
                                          category("w0", "Drinks", 9, 0), category("t1b", "bakery", 1),
                                          category("t1a", "Cakes", 1), category("n0", "Apple", std::nullopt)})),
              (QStringList{"w0", "t1a", "t1b", "t2", "n0", "n1"}));
    // The online name is trimmed before use, and one made only of blanks counts as absent, so the
    // product's own name stands in.
    Product spaced = product("p3", "Scone", std::nullopt);
    spaced.webName = "  Date scone ";
    Product blank = product("p4", "Bun", std::nullopt);
    blank.webName = "   ";
    EXPECT_EQ(webDisplayName(spaced), "Date scone");
    EXPECT_EQ(webDisplayName(blank), "Bun");
    // No fallback to the till order here: the unplaced go last, by display name.
    EXPECT_EQ(idsOf(webOrderedProducts({spaced, product("p2", "Tea", 1), blank, product("p1", "Coffee", 1),
                                        product("p0", "Pie", 0)})),
              (QStringList{"p0", "p1", "p2", "p4", "p3"}));
}

TEST(DisplayOrderListRows, ANewListMovesTheShownRowsAndADragReportsWhereItEnded)
{
    DisplayOrderList list;
    list.setRows({{.id = "a", .title = "A"}, {.id = "b", .title = "B"}, {.id = "c", .title = "C"}});
    // Taken before the second setRows so that the pointer comparison can show the same widget
    // moved from index 1 to index 0. Its label counts from 1, not from 0.
    ReorderableListRow* b = list.rows()[1];
    list.setRows({{.id = "b", .title = "B"}, {.id = "c", .title = "C"}, {.id = "a", .title = "A"}});
    EXPECT_EQ(list.rows()[0], b);   // kept, not made again
    EXPECT_EQ(b->positionLabel()->text(), "1");
    std::vector<std::pair<int, int>> moves;
    // The signal carries the index the row left and the index it ended at. A drag with both equal
    // emits nothing, so a single pair is recorded for the two calls.
    QObject::connect(&list, &DisplayOrderList::moved, [&moves](int from, int to) { moves.emplace_back(from, to); });
    list.finishDrag(1, 1);   // ended where it began
    list.finishDrag(2, 0);
    EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{2, 0}}));
}

// The display order of "Harbour Cafe", whose site record is in DynamoDB Local behind a relay the
// test holds or refuses writes at.
class StorefrontOrderOnTheTable : public testing::Test, public test::OnlineShop {
protected:
    StorefrontOrderOnTheTable() { window.resize(1280, 900); }
    // The screen was built on the container, and the window would delete its child only after this
    // body has run. Deleting it here lets it go while the container still exists.
    ~StorefrontOrderOnTheTable() override
    {
        delete screen;
        container.reset();
    }
    // Replaces the current screen, so a reference returned by an earlier call is dead after the
    // next one. The wait lets the site load before a test reads the list. It uses EXPECT because
    // ASSERT macros need a function returning void.
    StorefrontOrderScreen& open()
    {
        delete screen;
        screen = new StorefrontOrderScreen(*container, {}, &window);
        window.show();
        screen->resize(window.size());
        screen->show();
        EXPECT_TRUE(test::waitUntil([&] { return container->read(currentSiteProvider).hasValue(); }));
        return *screen;
    }
    QStringList shownIds() const { return idsOf(screen->shown()); }
    // Reads the record back from storage rather than from the screen, so it tells what a save
    // really wrote. A site must have been seeded, since the optional is dereferenced unchecked.
    // Categories without an online place map to nullopt.
    std::map<QString, std::optional<qint64>> storedSortWeb() const
    {
        std::map<QString, std::optional<qint64>> stored;
        const std::optional<Site> site = storedSite();   // held: the loop outlives the call's value
        for (const Category& kept : site->categories)
            stored[kept.id] = kept.sortWeb;
        return stored;
    }
    // DynamoDB names the operation after the dot in this header, as in
    // "DynamoDB_20120810.UpdateItem". Reads such as GetItem do not match and so are neither held
    // nor counted. It is static so that its address can serve as the relay's filter.
    static bool isWrite(const test::RecordedRequest& request)
    {
        const QByteArray target = request.header("X-Amz-Target");
        return target.endsWith(".PutItem") || target.endsWith(".UpdateItem") || target.endsWith(".TransactWriteItems");
    }
    // Gives an empty string both when no bar exists and when it is hidden, so a test can compare
    // the text without a null check.
    QString snack() const
    {
        auto* bar = window.findChild<SnackBar*>();
        return bar && bar->isVisible() ? bar->text() : QString();
    }

    QWidget window;
    StorefrontOrderScreen* screen = nullptr;
};

TEST_F(StorefrontOrderOnTheTable, DragsDuringASaveCollapseIntoOneMoreSaveOfTheLastOrder)
{
    seedSite({SiteFeature::selfOrder}, {category("coffee", "Coffee", 1), category("mains", "Mains", 2),
                                        category("cakes", "Cakes", std::nullopt)});
    StorefrontOrderScreen& shown = open();
    EXPECT_EQ(shown.appBar()->title(), "Display order");
    EXPECT_EQ(shownIds(), (QStringList{"coffee", "mains", "cakes"}));   // the till's order until dragged

    // Ending a drag where it began must not start a save.
    shown.list()->finishDrag(1, 1);
    EXPECT_FALSE(shown.isSaving());

    // The filter is set before the drag so that the first write is caught on its way and the save
    // stays open while further moves are made.
    sites.relay.holdWhen(&StorefrontOrderOnTheTable::isWrite);
    shown.list()->finishDrag(2, 0);
    EXPECT_EQ(shownIds(), (QStringList{"cakes", "coffee", "mains"}));   // shown before it is stored
    ASSERT_TRUE(test::waitUntil([&] { return sites.relay.held() == 1; }));
    EXPECT_TRUE(shown.isSaving());
    EXPECT_TRUE(shown.findChild<SavingIndicator*>()->showsRing());
    // From cakes, coffee, mains the three moves give cakes, mains, coffee, then mains, cakes,
    // coffee, then coffee, mains, cakes. The second index is the place the row has after the move.
    shown.move(1, 2);
    shown.move(0, 1);
    shown.move(2, 0);
    EXPECT_EQ(shownIds(), (QStringList{"coffee", "mains", "cakes"}));
    // Letting the first write finish starts the follow-up save, which the same filter holds again.
    // The filter is cleared before the second release so that nothing later gets stuck.
    sites.relay.release();
    ASSERT_TRUE(test::waitUntil([&] { return sites.relay.held() == 1; })) << snack().toStdString();
    sites.relay.holdWhen({});
    sites.relay.release();
    ASSERT_TRUE(test::waitUntil([&] { return !shown.isSaving(); }));
    int writes = 0;
    for (const test::RecordedRequest& request : sites.relay.requests())
        writes += isWrite(request) ? 1 : 0;
    // One write for the first drag and one for the three moves made while it was held. The stored
    // places are those of the last order, counted from 0, and the order in between is never
    // written on its own.
    EXPECT_EQ(writes, 2);
    EXPECT_EQ(storedSortWeb(), (std::map<QString, std::optional<qint64>>{{"cakes", 2}, {"coffee", 0}, {"mains", 1}}));
    EXPECT_FALSE(shown.findChild<SavingIndicator*>()->showsRing());

    // A refused save says so, and the list keeps what was dragged.
    sites.relay.answerWith([](const test::RecordedRequest& request) -> std::optional<test::HttpRelay::Answer> {
        if (!isWrite(request))
            return std::nullopt;
        // A validation error with status 400 is one the AWS SDK does not retry, so the save fails
        // promptly instead of going through repeated attempts.
        return test::HttpRelay::Answer{
            400, R"({"__type":"com.amazonaws.dynamodb.v20120810#ValidationException","message":"Write refused"})",
            "application/x-amz-json-1.0", false};
    });
    shown.move(0, 2);
    ASSERT_TRUE(test::waitUntil([&] { return !shown.isSaving(); }));
    EXPECT_EQ(snack(), "Could not save the order.");
    // The list and the record now differ: coffee is last on screen, while storage still has it at
    // 0 from the save before.
    EXPECT_EQ(shownIds(), (QStringList{"mains", "cakes", "coffee"}));
    EXPECT_EQ(storedSortWeb().at("coffee"), 0);
}

TEST_F(StorefrontOrderOnTheTable, WithoutCategoriesTheEmptyStateShows)
{
    seedSite({SiteFeature::selfOrder});
    StorefrontOrderScreen& shown = open();
    // isVisibleTo asks whether the widget would show if the screen did, so the result does not
    // depend on the window itself being visible.
    ASSERT_TRUE(test::waitUntil([&] { return shown.emptyState()->isVisibleTo(&shown); }));
    EXPECT_EQ(shown.emptyState()->findChild<QLabel*>("display-order-empty-title")->text(), "No categories yet");
}

// The products of shop A in its local store, the change queue sending them to DynamoDB Local.
class ProductOrderScreen : public testing::Test, protected test::QueueOverCutCloud {
protected:
    void SetUp() override
    {
        clock.setTimeZone(QTimeZone("Pacific/Auckland"));
        Site site;
        site.id = "A";
        site.accountId = "acc";
        site.categories = {category("hot", "Hot drinks", 1)};
        // These overrides outlive SetUp, so the site is captured by value, while the clock and the
        // table are fixture state reached through this. The clock's deleter does nothing because
        // the shared pointer does not own it.
        std::vector<Override> overrides{
            clockProvider.overrideWith([this](Ref&) { return std::shared_ptr<Clock>(&clock, [](Clock*) {}); }),
            localEventLogProvider.overrideWithValue(log),
            currentSiteProvider.overrideWith(
                [site](Ref&) -> QCoro::Task<std::optional<Site>> { co_return std::optional<Site>(site); }),
            dynamoServiceProvider.overrideWith([this](Ref&) {
                const QString name = table.name();
                return DynamoService(test::localDynamoClient(relay.urlFor(table.endpoint())), [name] { return name; });
            })};
        // Must come before the next line, which moves the overrides into the container.
        test::runTask(productsModule.openLocalRepositories(*database, clock, overrides));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("A"));
        container->read(currentUserIdProvider.notifier()).set(QStringLiteral("u1"));
        container->read(currentSiteAccountIdProvider.notifier()).set(QStringLiteral("acc"));
        productsModule.registerEntityTypes(*container, container->read(syncCoordinatorProvider), kept);
        window.resize(1280, 900);
    }
    // The screen goes first because it uses the container. What registerEntityTypes put into kept
    // is let go next, and the container itself last.
    void TearDown() override
    {
        delete screen;
        kept.clear();
        container.reset();
    }
    ProductsCachedRepository& products() { return container->read(productsCachedRepositoryProvider); }
    // Waits only until the state is no longer "loading"; the caller still has to wait for the rows
    // it expects. It deletes the previous screen, along with the widgets a test may have picked
    // from it.
    CategoryProductOrderScreen& open(const QString& categoryId)
    {
        delete screen;
        screen = new CategoryProductOrderScreen(*container, categoryId, {}, &window);
        window.show();
        screen->resize(window.size());
        screen->show();
        EXPECT_TRUE(test::waitUntil([&] { return screen->state() != "loading"; }));
        return *screen;
    }
    // A product that cannot be fetched gives nullopt, the same as one without an online place.
    std::optional<int> sortWebOf(const QString& id)
    {
        return test::runTask(products().fetchProduct(id)).value_or(Product{}).sortWeb;
    }

    std::unique_ptr<ProviderContainer> container;
    KeptAlive kept;
    QWidget window;
    CategoryProductOrderScreen* screen = nullptr;
};

TEST_F(ProductOrderScreen, OnlyTheProductsWhoseOnlinePlaceChangedAreWritten)
{
    // The hidden product stays in the list and takes part in the ordering. The delivery product is
    // left out because of its type, and x because it belongs to another category, which leaves
    // four rows.
    Product hidden = product("p2", "Chai", 2);
    hidden.visibleToCustomer = false;
    Product special = product("sp", "Delivery fee", std::nullopt);
    special.type = ProductType::delivery;
    for (const Product& made : {product("p0", "Americano", 0), product("p1", "Latte", 1), hidden,
                                product("p3", "Mocha", 3), special, product("x", "Scone", 0, "food")})
        test::runTask(products().upsertProduct(made));
    // The callback does nothing; the subscription is there to keep the products list listened to
    // for the length of the test. As a local it ends before TearDown resets the container.
    const ProviderSubscription listed = container->listen(productsListFutureProvider, [](const auto&) {});
    CategoryProductOrderScreen& shown = open("hot");
    ASSERT_TRUE(test::waitUntil([&] { return shown.shown().size() == 4; }));
    EXPECT_EQ(shown.appBar()->title(), "Hot drinks");
    EXPECT_EQ(idsOf(shown.shown()), (QStringList{"p0", "p1", "p2", "p3"}));   // the special product is left out
    ReorderableListRow* chai = shown.list()->rows()[2];
    ASSERT_NE(chai->findChild<StatusPill*>(), nullptr);
    EXPECT_EQ(chai->findChild<StatusPill*>()->label(), "Hidden");
    EXPECT_NE(chai->graphicsEffect(), nullptr);   // dimmed

    // The notifier's value goes up by one for each product written here, so the difference between
    // two readings is the number of writes.
    const auto updates = [&] { return container->read(productsCacheUpdateNotifierProvider); };
    int before = updates();
    // The order p0, p1, p2, p3 becomes p3, p0, p1, p2. Their places were 0 to 3 in the old order,
    // so every one of the four gets a new number: p3 goes from 3 to 0 and p2 from 2 to 3.
    shown.move(3, 0);   // the last to the top: all four move
    ASSERT_TRUE(test::waitUntil([&] { return !shown.isSaving(); }));
    EXPECT_EQ(updates(), before + 4);
    EXPECT_EQ(sortWebOf("p3"), 0);
    EXPECT_EQ(sortWebOf("p2"), 3);
    EXPECT_EQ(sortWebOf("sp"), std::nullopt);
    ASSERT_TRUE(test::waitUntil([&] { return shown.list()->rows()[0]->positionLabel()->text() == "1"; }));

    before = updates();
    // From p3, p0, p1, p2 only p1 (2 to 1) and p0 (1 to 2) change places. The products at both
    // ends keep their numbers and are not written again.
    shown.move(2, 1);   // the third to second: two move
    ASSERT_TRUE(test::waitUntil([&] { return !shown.isSaving(); }));
    EXPECT_EQ(updates(), before + 2);
    EXPECT_EQ(idsOf(shown.shown()), (QStringList{"p3", "p1", "p0", "p2"}));

    // An id the site does not have gives the fallback title and the empty state, not an error.
    // From here on shown and chai point to deleted widgets.
    CategoryProductOrderScreen& unknown = open("gone");
    EXPECT_EQ(unknown.appBar()->title(), "Category");
    EXPECT_EQ(unknown.state(), "empty");
}

TEST_F(StorefrontOrderOnTheTable, ScreenshotsInPaperAndDuskWideAndNarrow)
{
    seedSite({SiteFeature::selfOrder}, {category("coffee", "Coffee", 1), category("mains", "Mains", 2),
                                        category("cakes", "Cakes and slices", std::nullopt)});
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    // std::pair deduces const char* for both names, though the literals differ in length, so the
    // two entries have one type and can share an initializer list.
    for (const auto& [preset, dark] : {std::pair{"paper", false}, std::pair{"dusk", true}}) {
        ThemeController theme;
        theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
        for (const int width : {1280, 480}) {
            SCOPED_TRACE(QString("%1 %2").arg(preset).arg(width).toStdString());
            // The canvas colour is read from the window's tokens, so the theme has to be installed
            // first. The resize comes before open() because the new screen takes its size from the
            // window once, when it is opened.
            test::paintCanvas(window, PosTokensContext::of(&window).canvas);
            window.resize(width, 900);
            StorefrontOrderScreen& shown = open();
            ASSERT_TRUE(test::waitUntil([&] { return shown.list()->rows().size() == 3; }));
            EXPECT_EQ(shown.appBar()->title(), "Display order");
            EXPECT_EQ(shown.shown()[2].name, "Cakes and slices");
            // The preset and the width are both in the name, giving four separate images, such as
            // online_display_order_paper_1280.
            test::expectScreenshot(window, QStringLiteral("online_display_order_%1_%2").arg(preset).arg(width));
        }
    }
}

}  // namespace
}  // namespace brelvo
