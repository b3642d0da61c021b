/*
 * Checks the inventory home in two layers. Plain functions are tested first on values built by
 * hand: the frame, the titles and keys of work rows, the footing and the window for old receipts.
 * The screen tests then build a container whose providers answer from the fixture, so the real
 * dashboard runs without a repository behind its lists. Open deliveries are the work it shows, so
 * their number decides how many rows there are. A last set repeats the home over presets and
 * widths, checks that nothing sticks out and compares a picture.
 */
#include "fake_clock.h"
#include "screen_check.h"
#include "run_task.h"

#include "base/clock_provider.h"
#include "common_widgets/theme_controller.h"
#include "core/session/current_site.h"
#include "core/tax_providers.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "features/inventory/services/counts/count_providers.h"
#include "features/inventory/services/receiving/purchase_providers.h"
#include "features/inventory/services/stock/inventory_dashboard_view.h"
#include "features/inventory/services/stock/ledger_gap.h"
#include "features/inventory/services/stock/scan_resolver.h"
#include "features/inventory/services/stock/stock_providers.h"
#include "features/inventory/ui/inventory_dashboard_screen.h"
#include "features/inventory/ui/widgets/stock_rows.h"
#include "features/products/data/products_cached_repository.h"
#include "utils/currency_formatter.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// The home's frame, from what each list holds: read or not, failed or not, a shop new to stock or
// on its way, and no shop at all.
TEST(InventoryDashboardViews, SayWhatLoadsAndShowTheStepsOnlyToAShopStillStarting)
{
    // Fills the lists with empty but loaded values. It works on a copy of the inputs and keeps
    // recent deliveries that a case has already set; overwriting them would make the shop that
    // took a delivery look new.
    const auto read = [](InventoryDashboardInputs in) {
        in.items = AsyncValue<QList<StockItem>>::data({});
        in.summaries = AsyncValue<QList<StockSummary>>::data({});
        in.openCounts = AsyncValue<QList<CountSession>>::data({});
        in.recentCounts = AsyncValue<QList<CountSession>>::data({});
        in.openDeliveries = AsyncValue<QList<Purchase>>::data({});
        if (!in.recentDeliveries.valueOrNull())
            in.recentDeliveries = AsyncValue<QList<Purchase>>::data({});
        in.products = AsyncValue<QList<Product>>::data({});
        return in;
    };
    InventoryDashboardInputs failing;
    // One failed list is enough for the failure text, though the other lists hold nothing yet.
    failing.items = AsyncValue<QList<StockItem>>::error(std::make_exception_ptr(std::runtime_error("down")));
    InventoryDashboardInputs received{.siteId = QStringLiteral("s1")};
    Purchase delivery;
    delivery.status = PurchaseStatus::received;
    received.recentDeliveries = AsyncValue<QList<Purchase>>::data({delivery});

    struct Case {
        const char* name;
        InventoryDashboardInputs inputs;
        bool loaded;
        bool failed;
        bool why;
        bool start;
        const char* nothingToDo;
    };
    // A received delivery ends showWhy, while showStart goes on. With no shop open the lists still
    // count as loaded, yet neither shows, and the text says today rather than yet.
    const QList<Case> cases{
        {"nothing read yet", {.siteId = QStringLiteral("s1")}, false, false, false, false, "Nothing needs you yet."},
        {"a list failed with nothing to show", failing, false, true, false, false, "Nothing needs you today."},
        {"a shop new to stock", read({.siteId = QStringLiteral("s1")}), true, false, true, true,
         "Nothing needs you yet."},
        {"a shop that took a delivery", read(received), true, false, false, true, "Nothing needs you yet."},
        {"no shop open", read({}), true, false, false, false, "Nothing needs you today."},
    };
    const WorkListService work;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const InventoryDashboardView view = inventoryDashboardOf(test.inputs, work);
        EXPECT_EQ(view.loaded, test.loaded);
        EXPECT_EQ(view.notReadFailed, test.failed);
        EXPECT_EQ(view.notReadText,
                  test.failed ? "Couldn't load your stock. Pull down to try again." : "Loading your stock…");
        EXPECT_EQ(view.showWhy, test.why);
        EXPECT_EQ(view.showStart, test.start);
        EXPECT_EQ(view.nothingToDoText, test.nothingToDo);
    }
}

TEST(WorkRowNames, ShowThreeAndCountTheRest)
{
    EXPECT_EQ(workNamesText({"A", "B", "C"}), "A, B, C");
    // Three names get no tail; of five, three are shown and 5 - 3 = 2 are counted.
    EXPECT_EQ(workNamesText({"A", "B", "C", "D", "E"}), "A, B, C and 2 more");
    EXPECT_EQ(workNamesText({}), "");
}

// `never` is a part of `total`, not added to it: 5 in all with 2 never counted leaves 3 gone
// stale.
struct NotCountedCase {
    int total;
    int never;
    double everyDays;
    const char* title;
};

class NotCountedTitles : public testing::TestWithParam<NotCountedCase> {};

TEST_P(NotCountedTitles, SplitTheNeverCountedFromTheStale)
{
    WorkItem item{.kind = WorkKind::notCounted, .neverCounted = GetParam().never};
    // The title goes by the number of ids, so made-up ones will do.
    for (int i = 0; i < GetParam().total; ++i)
        item.ids.append(QString::number(i));
    EXPECT_EQ(notCountedTitle(item, GetParam().everyDays), QString::fromUtf8(GetParam().title));
}

// A part that comes to zero is dropped from the title, as when all 5 or none of the 5 were never
// counted. The days are rounded to a whole number, 13.6 to 14.
INSTANTIATE_TEST_SUITE_P(Counts, NotCountedTitles,
                         testing::Values(NotCountedCase{5, 2, 28, "3 not counted in 28 days, 2 never"},
                                         NotCountedCase{5, 5, 28, "5 never counted"},
                                         NotCountedCase{5, 0, 28, "5 not counted in 28 days"},
                                         NotCountedCase{5, 0, 13.6, "5 not counted in 14 days"}));

TEST(WorkRows, TitleEachKindWithItsCountAndKeyItByKindAndRecord)
{
    const SiteSettings settings;
    const WorkItem one{.kind = WorkKind::ledgerGap, .ids = {"a"}, .names = {"Pie"}, .sales = 1};
    EXPECT_EQ(workRowLook(one, settings).title, "1 sale the stock never came off for");
    WorkItem three = one;
    three.sales = 3;
    EXPECT_EQ(workRowLook(three, settings).title, "3 sales the stock never came off for");
    EXPECT_EQ(workRowLook(one, settings).key, "work-row-ledgerGap");

    // The record's id follows the kind in the key, which keeps two unfinished deliveries apart.
    // The ledger gap above has no record of its own and is keyed by its kind alone.
    const WorkItem delivery{.kind = WorkKind::finishDelivery, .names = {"Bakers"}, .id = QStringLiteral("d1")};
    const StockRowLook row = workRowLook(delivery, settings);
    EXPECT_EQ(row.key, "work-row-finishDeliveryd1");
    EXPECT_EQ(row.title, "Finish the delivery from Bakers");
    EXPECT_EQ(row.subtitle, "Nothing is on your stock until you save it.");
    // An empty name gives the general wording rather than a title with a gap in it.
    EXPECT_EQ(workRowLook(WorkItem{.kind = WorkKind::finishStocktake, .names = {""}, .id = QStringLiteral("c1")}, settings).title,
              "Finish a stocktake");
    const WorkItem low{.kind = WorkKind::atMinimum, .ids = {"a", "b"}, .names = {"Milk", "Oats"}};
    EXPECT_EQ(workRowLook(low, settings).title, "2 at their minimum");
    EXPECT_EQ(workRowLook(low, settings).subtitle, "Milk, Oats");
}

TEST(InventoryFooting, CountsTrackedItemsAndValuesWhatIsOnHand)
{
    StockItem milk{.id = "milk", .name = "Milk"};
    milk.siteSettings.insert("s1", StockSiteSettings{.track = true});
    StockItem gone = milk;
    gone.id = "gone";
    // Changed on the copy alone, so milk stays tracked while this item drops out of the count.
    gone.siteSettings["s1"].archived = true;
    StockSummary held{.siteId = "s1", .itemId = "milk", .onHand = 4, .costValue = 100};
    StockSummary negative{.siteId = "s1", .itemId = "gone", .onHand = -2, .costValue = 50};
    const StockMoney withTax(true, QStringLiteral("GST"), TaxRates(15, {}));
    // 100 with 15% tax is 115.00. The 50 of the item held at -2 is left out; with it the sum would
    // be 172.50.
    EXPECT_EQ(inventoryFooting({milk, gone}, {held, negative}, "s1", withTax, CurrencyFormatter()),
              "1 tracked · worth $115.00 incl. GST");
    EXPECT_EQ(inventoryFooting({milk}, {held}, "s1", StockMoney(), CurrencyFormatter()), "1 tracked · worth $100.00 excl. GST");
}

TEST(OldestReceipts, ReadTwiceTheLongestShelfLifeAndTwoDays)
{
    const QDateTime now(QDate(2026, 3, 2), QTime(9, 0), QTimeZone::utc());
    EXPECT_EQ(oldestReceiptsWindow({StockItem{.id = "a"}}, now), std::nullopt);
    // The longest shelf life, 10 days, sets the window: 2 × 10 + 2 = 22 days back. The item with 3
    // days has no say, and without a shelf life on any item there is no window.
    const auto window =
        oldestReceiptsWindow({StockItem{.id = "a", .shelfLifeDays = 3}, StockItem{.id = "b", .shelfLifeDays = 10}}, now);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->first, now.addDays(-22));
    EXPECT_EQ(window->second, now);
}

// The home over lists given straight to it: every list loaded, open deliveries as the work.
class InventoryHome : public testing::Test {
protected:
    test::FakeClock clock;
    QList<Purchase> open;
    // None means not known yet, which the home treats differently from a known no.
    std::optional<bool> usesBatches;
    std::unique_ptr<ProviderContainer> container;
    // Declared last, so it is destroyed first: a screen it owns goes before the container that
    // screen was built on.
    QWidget root;

    void start()
    {
        clock.setNow(QDateTime(QDate(2026, 3, 2), QTime(9, 30), QTimeZone("Pacific/Auckland")));
        // The lambdas read the fixture's members when a provider runs, so the deliveries and
        // usesBatches must be settled before a screen is made. The clock's deleter does nothing
        // because the fixture owns the clock.
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            clockProvider.overrideWith([this](Ref&) { return std::shared_ptr<Clock>(&clock, [](Clock*) {}); }),
            currentSiteProvider.overrideWith([](Ref&) -> QCoro::Task<std::optional<Site>> { co_return std::nullopt; }),
            stockItemsListFutureProvider.overrideWith([](Ref&) -> QCoro::Task<QList<StockItem>> { co_return {}; }),
            stockSummariesListFutureProvider.overrideWith([](Ref&) -> QCoro::Task<QList<StockSummary>> { co_return {}; }),
            openCountSessionsFutureProvider.overrideWith([](Ref&) -> QCoro::Task<QList<CountSession>> { co_return {}; }),
            recentCountSessionsFutureProvider.overrideWith([](Ref&) -> QCoro::Task<QList<CountSession>> { co_return {}; }),
            openPurchasesFutureProvider.overrideWith([this](Ref&) -> QCoro::Task<QList<Purchase>> { co_return open; }),
            recentPurchasesFutureProvider.overrideWith([this](Ref&) -> QCoro::Task<QList<Purchase>> { co_return open; }),
            productsListFutureProvider.overrideWith([](Ref&) -> QCoro::Task<QList<Product>> { co_return {}; }),
            ledgerGapProvider.overrideWith([](Ref&) -> QCoro::Task<std::optional<LedgerGap>> { co_return std::nullopt; }),
            shopUsesBatchesProvider.overrideWith([this](Ref&) { return usesBatches; })});
        // The site provider yields no site here, so the id is set by hand; without an id the home
        // would take it that no shop is open.
        container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("s1"));
        root.resize(900, 900);
        root.show();
    }
    void deliveries(int n)
    {
        // Ids and suppliers count from 0, so seven deliveries run from d0 to d6. A second call
        // would repeat the ids.
        for (int i = 0; i < n; ++i) {
            Purchase delivery;
            delivery.id = QStringLiteral("d%1").arg(i);
            delivery.supplier = QStringLiteral("Supplier %1").arg(i);
            open.append(delivery);
        }
    }
};

TEST_F(InventoryHome, SixRowsShowWholeAndASeventhWaitsBehindShowMore)
{
    deliveries(7);
    start();
    InventoryDashboardScreen screen(*container, {}, &root);
    screen.show();
    ASSERT_TRUE(test::waitUntil([&] { return screen.workRows()->rows().rowCount() > 0; }));
    // Seven rows are cut to six, which leaves 7 - 6 = 1 for the button to name.
    EXPECT_EQ(screen.workRows()->rows().rowCount(), 6);
    EXPECT_EQ(screen.showAllButton()->text(), "Show 1 more");
    // The rows must change within the click itself, as they are counted right after it with no
    // wait.
    screen.showAllButton()->click();
    EXPECT_EQ(screen.workRows()->rows().rowCount(), 7);
    EXPECT_EQ(screen.showAllButton()->text(), "Show less");
    EXPECT_EQ(screen.workRows()->row("work-row-finishDeliveryd6")->title, "Finish the delivery from Supplier 6");
    EXPECT_FALSE(screen.notReadYet()->isVisible());
    EXPECT_EQ(screen.footing()->text(), "0 tracked · worth $0.00 excl. GST");
    // Until the shop is known not to keep batches, the Expiring door shows.
    EXPECT_TRUE(screen.door("inventoryExpiring")->isVisible());
}

TEST_F(InventoryHome, ExactlySixRowsHaveNoButtonAndAShopWithoutBatchesNoExpiringDoor)
{
    deliveries(6);
    // A known no, unlike the unset value in the test above, hides the Expiring door.
    usesBatches = false;
    start();
    InventoryDashboardScreen screen(*container, {}, &root);
    screen.show();
    ASSERT_TRUE(test::waitUntil([&] { return screen.workRows()->rows().rowCount() == 6; }));
    EXPECT_FALSE(screen.showAllButton()->isVisible());
    EXPECT_FALSE(screen.door("inventoryExpiring")->isVisible());
    EXPECT_TRUE(screen.door("inventoryStock")->isVisible());
}

// InventoryHome is already a gtest test class, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class InventoryHomeLooks : public InventoryHome, public testing::WithParamInterface<std::tuple<const char*, bool, int>> {};

TEST_P(InventoryHomeLooks, TheRowsOfWorkDoorsAndFooting)
{
    const auto [preset, dark, width] = GetParam();
    ThemeController theme;
    const PosTokensPtr tokens = presetFor(QString::fromLatin1(preset), dark).tokens();
    theme.install(buildPosTheme(tokens));
    deliveries(3);
    start();
    // start() sizes the root to 900 by 900, so the width under test has to be set after it.
    root.resize(width, 900);
    test::paintCanvas(root, tokens->canvas);
    // The root owns the screen through Qt's parent link, so the test does not delete it.
    auto* screen = new InventoryDashboardScreen(*container, {}, &root);
    screen->resize(root.size());
    screen->show();
    ASSERT_TRUE(test::waitUntil([&] { return screen->workRows()->rows().rowCount() == 3; }));
    // Lets pending layout events run, so that the positions measured below are those of the
    // laid-out rows.
    QApplication::processEvents();
    EXPECT_EQ(screen->workRows()->row("work-row-finishDeliveryd0")->title, "Finish the delivery from Supplier 0");
    EXPECT_EQ(screen->footing()->text(), "0 tracked · worth $0.00 excl. GST");
    // A visible widget may not reach past the right edge, at 480 as at 1280. Hidden ones are
    // passed over because their geometry may not have been laid out.
    for (QWidget* widget : screen->findChildren<QWidget*>())
        if (widget->isVisibleTo(screen))
            EXPECT_LE(widget->mapTo(screen, QPoint(widget->width(), 0)).x(), width) << widget->objectName().toStdString();
    test::expectScreenshot(*screen, QStringLiteral("inventory_home_%1_%2").arg(QLatin1String(preset)).arg(width));
}

INSTANTIATE_TEST_SUITE_P(Presets, InventoryHomeLooks,
                         testing::Values(std::tuple{"paper", false, 1280}, std::tuple{"paper", false, 480},
                                         std::tuple{"dusk", true, 1280}, std::tuple{"dusk", true, 480}),
                         [](const auto& info) {
                             // gtest takes letters, digits and underscores in these names and
                             // needs them unique, as in `paper_1280`. `dark` is not part of the
                             // name, so one preset tried both light and dark at the same width
                             // would clash.
                             return std::string(std::get<0>(info.param)) + "_" + std::to_string(std::get<2>(info.param));
                         });

}  // namespace
}  // namespace brelvo
