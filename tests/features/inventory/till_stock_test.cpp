/*
 * Opens the till's sales screen over a small café and checks the stock counts on its product tiles
 * and in the size picker, saving a picture of each state. No count is set directly: SetUp records
 * movements on the till's own database, and the screen has to arrive at the totals from them. Each
 * preset goes through two window sizes, first with the tiles and then with the sizes open, all on
 * one till, so a pass must undo the movement and the cart it leaves behind.
 */
#include "features/payments/payment_fixture.h"
#include "features/pos/till_fixture.h"

#include "artifacts.h"
#include "common_widgets/panel_prefs.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/reduced_motion.h"
#include "common_widgets/theme_controller.h"
#include "core/clients/cloud_table.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "features/inventory/inventory_module.h"
#include "features/inventory/services/receiving/purchase_providers.h"
#include "features/inventory/services/stock/stock_providers.h"
#include "features/inventory/services/suppliers/supplier_providers.h"
#include "features/pos/ui/line_drawer/cart_line_drawer.h"
#include "features/pos/ui/options/size_picker.h"
#include "features/pos/ui/pos_screen.h"
#include "features/pos/ui/product_button.h"
#include "features/products/data/product_merge.h"
#include "features/products/data/products_cached_repository.h"
#include "local_cloud.h"

#include <QDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace brelvo;
using namespace brelvo::test;

namespace {

// The stock item shares the product's id, so the tests can use one id for both the tile and the
// movements behind its count.
Product stocked(const QString& id, const QString& name, double price)
{
    Product made = product(id, name, QStringLiteral("cafe"));
    made.price = price;
    made.consumes = {Consumption{.stockItemId = id, .qtyBase = 1}};  // sold from its own stock item
    return made;
}

// A café whose drinks and food count themselves: a flat white with plenty, a muffin under its
// reorder point, a pie sold past what was counted in, and a smoothie in three sizes.
struct StockedShop {
    QList<Product> products;

    StockedShop()
    {
        // The long black comes from product() and is given no stock item, so it is the tile that
        // must show no pill.
        products = {stocked("p1", "Flat white", 5), stocked("p4", "Blueberry muffin", 4.5),
                    stocked("p5", "Mince pie", 6), stocked("p2", "Smoothie", 7), product("p6", "Long black")};
        // Index 3 is the smoothie, so the order of the list above matters.
        Product& smoothie = products[3];
        smoothie.variantDims = {VariantDim{"Size", {"Small", "Large"}}, VariantDim{"Milk", {"Full", "Oat"}}};
        // There is no small one with oat milk. Variants are counted under their own ids: SetUp
        // moves v1 and v2 but not v3, which therefore stands at 0.
        smoothie.variants = {ProductVariant{.id = "v1", .values = {"Small", "Full"}},
                             ProductVariant{.id = "v2", .values = {"Large", "Full"}, .price = 9},
                             ProductVariant{.id = "v3", .values = {"Large", "Oat"}, .price = 9.5}};
    }
    std::optional<Product> find(const QString& id) const
    {
        for (const Product& each : products)
            if (each.id == id)
                return each;
        return std::nullopt;
    }
};

class TillStock : public testing::Test {
protected:
    // Set once for the whole suite so that no animation is under way when the pictures are taken,
    // and given back afterwards for other suites in the same program.
    static void SetUpTestSuite() { ReducedMotion::setOverride(true); }
    static void TearDownTestSuite() { ReducedMotion::setOverride(std::nullopt); }

    // The store bindings look at till only when their provider is first read. That matters because
    // this function runs before till is assigned; a store read while PaymentFixture is still being
    // built would find the pointer empty.
    std::vector<Override> bindings()
    {
        std::vector<Override> bound{
            productsListSearchProvider.overrideWith(
                [this](Ref&, const ProductSearch& search) -> QCoro::Task<QList<Product>> {
                    co_return filterProducts(shop.products, search.categories, search.query);
                }),
            productFutureProvider.overrideWith(
                [this](Ref&, const QString& id) -> QCoro::Task<std::optional<Product>> { co_return shop.find(id); }),
            // The network is away: every posting waits in the queue.
            dynamoServiceProvider.overrideWith([](Ref&) {
                return DynamoService(localDynamoClient(QUrl(QStringLiteral("http://127.0.0.1:9"))),
                                     [] { return QStringLiteral("none"); });
            }),
            // The inventory's stores over the till's own database file.
            stockItemsLocalRepositoryProvider.overrideWith(
                [this](Ref&) { return std::make_unique<StockItemsLocalRepository>(*till->database); }),
            stockSummariesLocalRepositoryProvider.overrideWith(
                [this](Ref&) { return std::make_unique<StockSummariesLocalRepository>(*till->database); }),
            inventoryMetaRepositoryProvider.overrideWith(
                [this](Ref&) { return std::make_unique<InventoryMetaRepository>(*till->database); }),
            suppliersLocalRepositoryProvider.overrideWith(
                [this](Ref&) { return std::make_unique<SuppliersLocalRepository>(*till->database); }),
            purchasesLocalRepositoryProvider.overrideWith(
                [this](Ref&) { return std::make_unique<PurchasesLocalRepository>(*till->database); }),
        };
        return bound;
    }

    void SetUp() override
    {
        // Starts each test with new panel settings, so nothing folded by an earlier one carries
        // over.
        PanelPrefs::setShared(std::make_shared<PanelPrefs>());
        till = std::make_unique<PaymentFixture>(std::vector<Register>{openRegister()}, std::nullopt, bindings());
        ProviderContainer& container = *till->container;
        container.read(currentSiteAccountIdProvider.notifier()).set(QStringLiteral("acc"));
        // The entity types have to be known to the sync coordinator before the first item or
        // movement below is queued.
        inventoryModule.registerEntityTypes(container, container.read(syncCoordinatorProvider), kept);
        StockItemsCachedRepository& items = container.read(stockItemsCachedRepositoryProvider);
        // Gives each product that consumes something its stock item at site A; the long black is
        // passed over.
        for (const Product& each : shop.products)
            if (!each.consumes.isEmpty())
                runTask(items.ensureForProduct(each, "A"));
        // Changes only site A's settings and keeps the rest of the item. With 3 counted in below
        // and a reorder point of 5, the muffin is running low.
        StockItem muffin = *runTask(items.fetchOne("p4"));
        StockSiteSettings here = *muffin.settingsFor("A");
        here.reorderPoint = 5;
        runTask(items.save(muffin.withSiteSettings("A", here)));
        // Recorded in this order, the pie receives 4 and then sells 6, which leaves -2.
        for (const auto& [itemId, qty] : std::vector<std::pair<QString, double>>{
                 {"p1", 24}, {"p4", 3}, {"p5", 4}, {"p5", -6}, {"v1", 3}, {"v2", 5}})
            move(itemId, qty);
    }
    void TearDown() override
    {
        // What registerEntityTypes put in kept belongs to the till's container, so it is let go
        // while that container still exists.
        kept.clear();
        till.reset();
    }

    // The sign of qty decides the kind of movement: above zero it is received, otherwise sold. The
    // running number keeps ids apart when one item moves twice: the pie's two movements in SetUp
    // are adj#p5#3 and adj#p5#4.
    void move(const QString& itemId, double qty)
    {
        const QString id = QStringLiteral("adj#%1#%2").arg(itemId).arg(++moves);
        runTask(till->container->read(stockMovementSyncRepositoryProvider)
                    .record(StockMovement::create(id, "A", itemId,
                                                  qty > 0 ? StockMovementType::received : StockMovementType::sold, qty,
                                                  1, StockMovementRef{"adjust", id}, till->clock.now()),
                            true));
    }
    static ProductButton* tile(QWidget& window, const QString& productId)
    {
        return window.findChild<ProductButton*>(QStringLiteral("product-button-") + productId);
    }

    StockedShop shop;
    std::unique_ptr<PaymentFixture> till;
    KeptAlive kept;
    int moves = 0;
};

// Index 0 is the smoothie's Size and 1 its Milk, in the order of variantDims. The names come with
// their counts, such as "Small (3)".
QStringList offeredSizes(const SizePicker& picker, int index)
{
    QStringList names;
    for (const ProductOption& choice : picker.group(index).options)
        names.push_back(choice.name);
    return names;
}

// Pictures for a person to look at: the till's tiles with their stock pills, then the smoothie's
// sizes with their counts, wide and narrow, in a light and a dark preset.
class TillStockLooks : public TillStock, public testing::WithParamInterface<std::pair<const char*, bool>> {};

TEST_P(TillStockLooks, TheTilesShowWhatIsOnHandAndTheSizesTheirCounts)
{
    const auto [preset, dark] = GetParam();
    ThemeController theme;
    const PosTokensPtr tokens = presetFor(preset, dark).tokens();
    theme.install(buildPosTheme(tokens));
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    for (const QSize size : {QSize(1280, 720), QSize(480, 800)}) {
        // Narrow, the cart's panel is folded away first, so the tiles show; then open for the sizes.
        for (const bool sizesShown : {false, true}) {
            // Replaced on every pass, before the screen is built, so the folded panel of the
            // tiles' pass does not stay folded for the sizes.
            PanelPrefs::setShared(std::make_shared<PanelPrefs>(PanelPrefs::defaultWidth,
                                                               !sizesShown && size.width() < PosScreen::wideFrom));
            // Owns the layout and the screen, so each pass, including one that leaves through
            // continue, takes its widgets with it.
            QWidget window;
            paintCanvas(window, tokens->canvas);
            auto* layout = new QVBoxLayout(&window);
            layout->setContentsMargins(0, 0, 0, 0);
            auto* screen = new PosScreen(*till->container, nullptr, AreaGo{});
            layout->addWidget(screen);
            window.resize(size);
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            // Tiles and their pills may appear at different moments, and tile() gives null until
            // then, so every pointer is tested before it is used.
            ASSERT_TRUE(waitUntil([&] {
                ProductButton* pie = tile(window, "p5");
                return tile(window, "p1") && tile(window, "p1")->pill() && pie && pie->pill();
            }));
            if (!sizesShown) {
                // 24 is plenty and has no tone; 3 is under the reorder point of 5 and warns; 4 - 6
                // = -2 is below zero and shows as danger.
                EXPECT_EQ(tile(window, "p1")->pill()->text, QStringLiteral("24"));
                EXPECT_EQ(tile(window, "p1")->pill()->tone, std::nullopt);
                EXPECT_EQ(tile(window, "p4")->pill()->text, QStringLiteral("3"));
                EXPECT_EQ(tile(window, "p4")->pill()->tone, PosTokensContext::of(screen).warn);
                EXPECT_EQ(tile(window, "p5")->pill()->text, QStringLiteral("-2"));
                EXPECT_EQ(tile(window, "p5")->pill()->tone, PosTokensContext::of(screen).danger);
                EXPECT_FALSE(tile(window, "p6")->pill());  // no stock item
                QTest::qWait(50);
                EXPECT_TRUE(window.grab().save(
                    (BRELVO_ARTIFACTS_DIR + "/till_stock_pills_%1_%2.png").arg(preset).arg(size.width())));
                continue;
            }

            // The smoothie has variants, so adding it opens the line drawer with the size picker.
            runTask(screen->handleAddProductToCart(QStringLiteral("p2")));
            SizePicker* sizes = nullptr;
            ASSERT_TRUE(waitUntil([&] {
                auto* drawer = window.findChild<CartLineDrawer*>();
                // Looked up anew on every try, since the drawer may not be there yet. An opening
                // bracket in the first name shows that the counts have arrived; with no options
                // value(0) is an empty string and the wait goes on.
                sizes = drawer && drawer->isVisible() ? drawer->findChild<SizePicker*>() : nullptr;
                return sizes && offeredSizes(*sizes, 0).value(0).contains(QLatin1Char('('));
            }));
            // Each choice adds up the variants that have it. Small is v1 with 3, Large is v2 and
            // v3 with 5 + 0, Full is v1 and v2 with 3 + 5 = 8, and Oat is v3 with 0.
            EXPECT_EQ(offeredSizes(*sizes, 0), (QStringList{"Small (3)", "Large (5)"}));
            EXPECT_EQ(offeredSizes(*sizes, 1), (QStringList{"Full (8)", "Oat (0)"}));
            sizes->pick(0, QStringLiteral("size-0:Large"));
            // With Large picked, the milks count only the large variants: Full drops from 8 to
            // v2's 5.
            EXPECT_EQ(offeredSizes(*sizes, 1), (QStringList{"Full (5)", "Oat (0)"}));
            // A sale of the large one elsewhere on this till: the counts follow at once.
            move("v2", -1);
            // v2 goes from 5 to 4 while the drawer stays open, so the picker has to update itself
            // without being opened again.
            ASSERT_TRUE(waitUntil([&] { return offeredSizes(*sizes, 1).value(0) == QStringLiteral("Full (4)"); }));
            QTest::qWait(400);
            EXPECT_TRUE(window.grab().save(
                (BRELVO_ARTIFACTS_DIR + "/till_stock_sizes_%1_%2.png").arg(preset).arg(size.width())));
            // Puts the large one back and empties the cart, because the next window size uses the
            // same till and expects Large (5) again.
            move("v2", 1);
            runTask(till->carts().resetCurrentCart());
        }
    }
}

// The preset's name becomes the end of the test's name, so presets added here need names that
// differ and that GoogleTest accepts in a test name.
INSTANTIATE_TEST_SUITE_P(Presets, TillStockLooks, testing::Values(std::pair{"paper", false}, std::pair{"dusk", true}),
                         [](const auto& info) { return std::string(info.param.first); });

}  // namespace
