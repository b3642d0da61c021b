/*
 * Checks a stocktake from its row-making rules up to the finished page. The rule tests pass
 * hand-built inputs and variances to plain functions, without widgets or a database. The page
 * tests run a till against a DynamoDB table reached through an HTTP relay: work lands in the
 * till's local store first, and sendAll brings it to the table. The relay can hold, release or
 * replace answers, which lets a test close the page or fail a send part way. Assertions read the
 * page, the local store and the table separately, because each can lag behind the others.
 */
#include "dynamo_table.h"
#include "http_relay.h"
#include "inventory_till.h"
#include "refusing_outbox.h"
#include "right_edge.h"
#include "screen_check.h"
#include "stock_builders.h"
#include "stock_voice_answers.h"

#include "base/async/shared_result.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/bottom_sheet.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/theme_controller.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "features/ai/services/llm_provider.h"
#include "features/inventory/ui/counts/count_line_sheet.h"
#include "features/inventory/ui/counts/count_session_screen.h"
#include "features/inventory/ui/counts/counts_screen.h"
#include "features/inventory/ui/widgets/say_stock_sheet.h"
#include "features/inventory/ui/widgets/size_grid.h"
#include "features/products/data/products_cached_repository.h"
#include "features/products/data/products_local_repository.h"
#include "routing/app_route_table.h"
#include "routing/app_router_provider.h"
#include "routing/router.h"
#include "utils/currency_formatter.h"
#include "utils/dynamo_attributes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

using test::waitUntil;

// Monday 2 March 2026 in Pacific/Auckland.
QDateTime at(int hour, int minute = 0, int second = 0, int ms = 0)
{
    // Auckland is 13 hours ahead of UTC on this day, so 09:00 here is 20:00 UTC on 1 March, the
    // text "2026-03-01T20:00:00.000Z" used in the tests below.
    return QDateTime(QDate(2026, 3, 2), QTime(hour, minute, second, ms), QTimeZone("Pacific/Auckland"));
}

// Tracked at site s1, which puts the item in the scope of a whole-site stocktake. An item straight
// from stockItemOf is left out until a line names it.
StockItem countedItem(QString id, QString name, BaseUnit unit = BaseUnit::each, std::optional<QString> location = std::nullopt)
{
    StockItem item = test::stockItemOf(std::move(id), std::move(name), unit);
    item.siteSettings.insert("s1", StockSiteSettings{.track = true, .location = std::move(location)});
    return item;
}

// lastMoveAt has a default because the tick is offered on items whose stock has moved; pass {} for
// an item that never moved.
StockSummary countSummary(const QString& itemId, double onHand, std::optional<QString> lastMoveAt = "2026-03-01T20:00:00.000Z",
                       std::optional<QString> lastCountAt = std::nullopt)
{
    StockSummary summary = StockSummary::empty("s1", itemId);
    summary.onHand = onHand;
    summary.lastMoveAt = std::move(lastMoveAt);
    summary.lastCountAt = std::move(lastCountAt);
    return summary;
}

// The variant ids s, r and l are also the ids the tests give to the stock items of the three
// sizes, which ties a size to its stock.
Product cup()
{
    Product product;
    product.id = "cup";
    product.name = "Cup";
    product.variantDims = {{"Size", {"Small", "Regular", "Large"}}};
    product.variants = {{.id = "s", .values = {"Small"}}, {.id = "r", .values = {"Regular"}}, {.id = "l", .values = {"Large"}}};
    return product;
}

// Comparing keys checks the order and the kind of the rows in one go.
QStringList keysOf(const QList<StockRowLook>& rows)
{
    QStringList keys;
    for (const StockRowLook& row : rows)
        keys.append(row.key);
    return keys;
}

QStringList namesOf(const QList<StockItem>& items)
{
    QStringList names;
    for (const StockItem& item : items)
        names.append(item.name);
    return names;
}

// The time is fixed at 09:30, half an hour after the start used in the first test. An item without
// a summary stays absent from the map, which the rules treat differently from a summary of 0.
CountingInputs shelves(QList<StockItem> items, QList<StockSummary> summaries, QList<Product> products = {})
{
    CountingInputs made{.siteId = QStringLiteral("s1"), .items = items, .nowUtc = at(9, 30).toUTC()};
    for (const StockSummary& summary : summaries)
        made.summaries.insert(summary.itemId, summary);
    made.groups = SizeGroups::of(products, items);
    return made;
}

// Locations are compared without regard to case, so "bar" and "Bar" are one shelf, and names
// decide within it. An empty location counts as none, and both kinds come after the shelves.
TEST(CountSessionRules, TheScopeListWalksByLocationThenNameAndCountsSizesThroughTheirProduct)
{
    // Tracked but archived at this site, so it must not show up in any of the lists below.
    StockItem archived = countedItem("old", "Old stock", BaseUnit::each, "Bar");
    archived.siteSettings["s1"].archived = true;
    StockItem small = countedItem("s", "Cup small");
    StockItem regular = countedItem("r", "Cup regular");
    const CountingInputs inputs =
        shelves({countedItem("zeb", "zebra", BaseUnit::each, "bar"), countedItem("apple", "Apple", BaseUnit::each, "Bar"),
                 countedItem("blank", "Aardvark", BaseUnit::each, ""), countedItem("none", "Bean"), archived,
                 test::stockItemOf("elsewhere", "Not here", BaseUnit::each), small, regular},
                {countSummary("r", 2), countSummary("s", 0)}, {cup()});
    CountSession stocktake{.id = "c1", .siteId = "s1", .startedAt = "2026-03-01T20:00:00.000Z"};
    // "Cup regular" has 2 on hand and gets a row of its own. "Cup small" has 0 and no line yet, so
    // it is reached through the row for the product's sizes.
    EXPECT_EQ(namesOf(countScopeList(stocktake, inputs)),
              (QStringList{"Apple", "zebra", "Aardvark", "Bean", "Cup regular"}));
    // A line brings in what the scope leaves out, and a counted size shows itself.
    stocktake = stocktake.withLine({.itemId = "elsewhere", .qty = 1, .at = "2026-03-01T20:00:00.000Z"});
    stocktake = stocktake.withLine({.itemId = "s", .qty = 3, .at = "2026-03-01T20:00:00.000Z"});
    const CountingView view = countingViewOf(stocktake, inputs, QString(), QTimeZone("Pacific/Auckland"));
    EXPECT_EQ(keysOf(view.rows), (QStringList{"count-line-apple", "count-line-zeb", "count-line-blank", "count-line-none",
                                              "count-sizes-cup", "count-line-r", "count-line-s", "count-line-elsewhere"}));
    // Seven is the five items of the scope plus the two that lines brought in. The row for all
    // sizes is not an item and is left out of both figures.
    EXPECT_EQ(view.subtitle, "Started 02 Mar 2026, 09:00 · 2 of 7 counted");
    // Two, because Large has no stock item in these inputs.
    EXPECT_EQ(view.rows[4].subtitle, "1 of 2 counted");
    EXPECT_EQ(view.rows[4].title, "Cup, all sizes");
    EXPECT_EQ(view.rows[0].subtitle, "Bar");
    EXPECT_EQ(view.rows[7].subtitle, "Counted 1");
    EXPECT_EQ(view.rows[7].icon, PosIcon::checkCircle);
    EXPECT_EQ(view.rows[7].figuresBelow.value(0).text, "02 Mar 2026, 09:00");
    // The tick is offered only on a figure that has moved and is not negative.
    EXPECT_EQ(view.rows[5].iconKey, "count-confirm-r");
    EXPECT_EQ(view.rows[5].iconTip, "Tick if you have 2");
    EXPECT_EQ(view.rows[5].subtitle, "On hand 2");
    EXPECT_EQ(view.rows[0].iconKey, "") << "no summary";
    EXPECT_TRUE(view.canReview);
    // The review's not-counted list skips no size, counted or not.
    EXPECT_EQ(namesOf(countUncounted(stocktake, inputs)), (QStringList{"Apple", "zebra", "Aardvark", "Bean", "Cup regular"}));
}

// The pure scope rules: which items each kind of scope takes in, what a search finds, and which
// sentence replaces an empty list.
TEST(CountSessionRules, ScopesSearchAndWhatAnEmptyListSays)
{
    StockItem counted = countedItem("counted", "Counted long ago");
    StockItem fresh = countedItem("fresh", "Fresh");
    StockItem edge = countedItem("edge", "Edge");
    StockItem older = countedItem("older", "Older");
    StockItem negative = countedItem("neg", "Negative");
    StockItem dairy = countedItem("milk", "Milk", BaseUnit::each, "Cool room");
    dairy.category = "Dairy";
    const QDateTime now = at(9, 30).toUTC();
    const auto stamp = [](const QDateTime& time) { return time.toString(Qt::ISODateWithMs); };
    // 672 hours are 28 days. "Edge" was counted exactly that long ago and is still in date;
    // "Older" is one millisecond past it and is stale. A time that cannot be read, a missing time
    // and a missing summary all count as never counted.
    CountingInputs inputs = shelves({counted, fresh, edge, older, negative, dairy},
                                    {countSummary("fresh", 1, {}, stamp(now.addDays(-1))),
                                     countSummary("edge", 1, {}, stamp(now.addSecs(-672 * 3600))),
                                     countSummary("older", 1, {}, stamp(now.addSecs(-672 * 3600).addMSecs(-1))),
                                     countSummary("counted", 1, {}, "not a time"), countSummary("neg", -2)});
    const auto scoped = [&](CountScope scope) {
        return namesOf(countItemsInScope(CountSession{.id = "c", .scope = scope}, inputs));
    };
    // This list keeps the order of the inputs; the walk by location and name belongs to
    // countScopeList.
    EXPECT_EQ(scoped({CountScopeKind::stale}), (QStringList{"Counted long ago", "Older", "Negative", "Milk"}));
    // The interval may be a fraction of a day. Cut down to whole days it would be 0, and "Fresh"
    // would turn stale after its 12 hours.
    inputs.countEveryDays = 0.5;
    inputs.summaries["fresh"].lastCountAt = stamp(now.addSecs(-12 * 3600));
    EXPECT_FALSE(scoped({CountScopeKind::stale}).contains("Fresh")) << "half a day is 12 hours";
    EXPECT_EQ(scoped({CountScopeKind::negatives}), QStringList{"Negative"});
    EXPECT_EQ(scoped({CountScopeKind::location, "Cool room"}), QStringList{"Milk"});
    EXPECT_EQ(scoped({CountScopeKind::category, "Dairy"}), QStringList{"Milk"});
    // Categories are compared with their case, so "dairy" does not find "Dairy".
    EXPECT_EQ(scoped({CountScopeKind::category, "dairy"}), QStringList{});

    const QTimeZone zone("Pacific/Auckland");
    // An adhoc stocktake takes nothing from the shelves by itself and starts empty. Its start time
    // here cannot be read, so the subtitle shows the text as it stands.
    const CountSession adhoc{.id = "a", .scope = {CountScopeKind::adhoc}, .startedAt = "x"};
    // A search of blanks is the same as no search; otherwise the sentence would be the one for no
    // match.
    const CountingView empty = countingViewOf(adhoc, inputs, "   ", zone);
    EXPECT_EQ(empty.subtitle, "Started x · 0 counted");
    EXPECT_EQ(empty.emptySentence, "Scan or search for the first thing to count");
    EXPECT_FALSE(empty.canReview);
    // Blanks around the search are dropped, and a search reaches items that the scope itself
    // leaves out.
    EXPECT_EQ(keysOf(countingViewOf(adhoc, inputs, " milk ", zone).rows), QStringList{"count-line-milk"});
    EXPECT_EQ(countingViewOf(adhoc, inputs, "zzz", zone).emptySentence, "Nothing matches that");
    EXPECT_EQ(countingViewOf(CountSession{.id = "w"}, shelves({test::stockItemOf("x", "X", BaseUnit::g)}, {}), {}, zone).emptySentence,
              "Nothing to count here - this site tracks no stock in this scope");
}

// The difference is `counted` minus `onHand`, and its money is that times `unitCost`: 20 counted
// against 100 at a cost of 1 gives -80 g and -$80.00.
CountVariance varianceOf(const QString& id, double counted, double onHand, double unitCost)
{
    return CountVariance{.line = {.itemId = id, .qty = counted}, .item = test::stockItemOf(id, id.toUpper(), BaseUnit::g),
                         .onHand = onHand, .unitCost = unitCost};
}

// Money decides the order, without its sign: flour -80, sugar +30, tea +2, new 3 * 0.1 = +0.30,
// even 0. The total keeps the signs: -80 + 30 + 2 + 0.30 = -47.70.
TEST(CountSessionRules, TheReviewListsTheLargestMoneyFirstFlagsWhatDeservesASecondCountAndTotals)
{
    const CurrencyFormatter money;
    const QList<CountVariance> variances{varianceOf("even", 5, 5, 1), varianceOf("sugar", 40, 10, 1),
                                         varianceOf("flour", 20, 100, 1), varianceOf("tea", 10, 8, 1),
                                         varianceOf("new", 3, 0, 0.1)};
    const QList<StockRowLook> rows =
        reviewRowsOf(variances, {test::stockItemOf("salt", "Salt", BaseUnit::g)}, {}, money, false);
    // A flag row follows directly under the variance it speaks of, and "even", which matches, has
    // none. Indexes below rely on this order.
    EXPECT_EQ(keysOf(rows), (QStringList{"count-variance-flour", "count-flag-flour", "count-variance-sugar", "count-flag-sugar",
                                         "count-variance-tea", "count-flag-tea", "count-variance-new", "count-flag-new",
                                         "count-variance-even", "count-total", "count-uncounted-section", "count-uncounted-note",
                                         "count-uncounted-salt"}));
    EXPECT_EQ(rows[0].subtitle, "Counted 20 g · Expected 100 g");
    EXPECT_EQ(rows[0].figures.value(0), (RowText{"-80 g", RowTone::danger, true}));
    EXPECT_EQ(rows[0].figuresBelow.value(0).text, "-$80.00");
    // The percentage is the difference over what was expected: 80 of 100 is 80%, and tea's 2 of 8
    // is 25%. Where 0 was expected there is nothing to divide by, so "new" gets a sentence of its
    // own.
    EXPECT_EQ(rows[1].title, "Out by 80% of what was expected.");
    EXPECT_EQ(rows[2].figures.value(0), (RowText{"+30 g", RowTone::success, true}));
    EXPECT_EQ(rows[5].title, "Out by 25% of what was expected.");
    EXPECT_EQ(rows[7].title, "Nothing was expected here.");
    EXPECT_EQ(rows[8].figures.value(0), (RowText{"0 g", RowTone::muted, true}));
    EXPECT_EQ(rows[9].figures.value(0).text, "-$47.70");
    EXPECT_EQ(rows[10].heading, "Not counted (1)");
    EXPECT_TRUE(rows[1].tappable);
    EXPECT_FALSE(reviewRowsOf(variances, {}, {}, money, true)[1].tappable) << "one count again at a time";
    // Worth the money but within the percentage: the sentence speaks of the money.
    EXPECT_EQ(countFlagSentence(varianceOf("oil", 110, 100, 6), {20, 50}, money), "Out by $60.00.");
    EXPECT_EQ(countVoidedMessage(1), "Stocktake voided. 1 change put back.");
    EXPECT_EQ(countVoidedMessage(0), "Stocktake voided. 0 changes put back.");
}

// A till of site s1 over DynamoDB Local behind its relay, with the router, a cup in three sizes
// and the scripted model for spoken counts.
class CountSessionPage : public testing::Test {
protected:
    // Members are destroyed from the last to the first. The till therefore goes before the relay
    // it talks through, and before the router and the model, which its container holds through
    // pointers that do not own them.
    test::TestTable table;
    std::unique_ptr<Router> router;
    test::ScriptedLlmProvider model;
    QWidget window;
    std::unique_ptr<test::HttpRelay> cloud;  // the table as the tills reach it
    std::unique_ptr<test::InventoryTill> till;

    void SetUp() override
    {
        // Starts on the list of stocktakes with an empty redirect, so a push leads straight to the
        // page asked for.
        router = std::make_unique<Router>(appRouteTable(), RedirectFunction{}, notFoundScreen,
                                          QStringLiteral("/inventory/counts"));
        cloud = std::make_unique<test::HttpRelay>(table.endpoint());
        till = device(cloud->url(), "u1");
        // The clock stands still at 09:30 until a test moves it, so times stamped on lines and
        // movements are known.
        till->clock.setNow(at(9, 30));
        window.resize(1280, 900);
        window.show();
    }
    // Builds a till of site s1 on the same table for a given user and address. One test uses it
    // for a second device that goes past the relay.
    std::unique_ptr<test::InventoryTill> device(const QUrl& url, const QString& user)
    {
        return std::make_unique<test::InventoryTill>(
            url, table.name(), "s1", user,
            [this](DocumentDatabase& database, const Clock& clock, std::vector<Override>& more) {
                more.push_back(productsLocalRepositoryProvider.overrideWithValue(
                    std::make_shared<ProductsLocalRepository>(database, clock)));
                more.push_back(appRouterProvider.overrideWith([this](Ref&) {
                    // The deleter does nothing: the fixture's unique_ptr owns the router and this
                    // shared pointer merely lends it. Without that the router would be freed
                    // twice. The scripted model is lent in the same way below.
                    return std::shared_ptr<Router>(router.get(), [](Router*) {});
                }));
                more.push_back(productsListFutureProvider.overrideWith(
                    [](Ref&) -> QCoro::Task<QList<Product>> { co_return QList<Product>{cup()}; }));
                more.push_back(llmProviderProvider.overrideWithValue(std::shared_ptr<LlmProvider>(&model, [](auto*) {})));
            });
    }
    // The bump tells readers of the item list that it has changed; without it a list that was read
    // earlier would be kept.
    void shelve(const QList<StockItem>& items)
    {
        for (const StockItem& item : items)
            till->localItems().upsert("acc", item);
        till->container->read(stockItemsCacheUpdateNotifierProvider.notifier()).bump();
    }
    // Stock arises from a recorded movement, not from a summary written by hand, so finishing and
    // voiding find a real ledger entry. It is dated 08:00, before the counts. The movement id is
    // made from the item id, so call this once for each item.
    void opening(const QString& itemId, double qty, double unitCost = 1)
    {
        test::runTask(till->movements().record(StockMovement::create("opening#" + itemId, "s1", itemId, StockMovementType::adjusted,
                                                                     qty, unitCost, StockMovementRef{"adjust", itemId, std::nullopt},
                                                                     at(8)),
                                               true));
    }
    // The route is pushed so the router's location agrees with the page, but the screen itself is
    // built here. The layout is made on the first call and reused when a test opens a second page.
    // The window owns the screen; a test that closes the page deletes it.
    CountSessionScreen* show(const QString& id)
    {
        router->pushNamed("inventoryCount", {{"id", id}});
        auto* layout = window.layout() ? window.layout() : new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* screen = new CountSessionScreen(*till->container, id);
        layout->addWidget(screen);
        screen->show();
        return screen;
    }
    // Both checks are needed, as the list can hold a row while it is hidden itself.
    static bool rowsShown(CountSessionScreen* screen, const QString& key)
    {
        return screen->rows()->row(key) != nullptr && screen->rows()->isVisible();
    }
    // The tick shows once the item's figure is in, which can come after its row.
    static bool tickShown(CountSessionScreen* screen, const QString& itemId)
    {
        return rowsShown(screen, "count-line-" + itemId)
               && screen->rows()->row("count-line-" + itemId)->iconKey == "count-confirm-" + itemId;
    }
    // Types `qty` into the count sheet of `item`, opened from its row.
    void typeCount(CountSessionScreen* screen, const QString& itemId, const QString& qty)
    {
        // A failed ASSERT leaves this helper and not the test, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE.
        screen->rows()->tap("count-line-" + itemId);
        CountLineSheet* sheet = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (sheet = window.findChild<CountLineSheet*>()) && sheet->isVisible(); }));
        // Nothing is cleared first, so this suits an item without a line. The test that counts
        // flour a second time clears the box itself.
        QTest::keyClicks(sheet->quantityBox(), qty);
        sheet->save();
        // The next call finds its sheet by type, so this one has to be gone before returning.
        ASSERT_TRUE(waitUntil([&] { return window.findChild<CountLineSheet*>() == nullptr; }));
    }
    // An empty string stands for no bar, which lets a wait poll this before any message has
    // appeared.
    QString snack()
    {
        auto* bar = window.findChild<SnackBar*>();
        return bar ? bar->text() : QString();
    }
    // Reads the till's local store and not the page, with lines in stored order, such as "milk=6
    // by u1". A stocktake that is not there gives an empty list.
    QStringList stored(const QString& id)
    {
        QStringList lines;
        if (const std::optional<CountSession> found = till->localCounts().fetchOne(id))
            for (const CountLine& line : found->lines)
                lines.append(line.itemId + "=" + QString::number(line.qty) + " by " + line.user.value_or("-"));
        return lines;
    }
    // Counts the site's records in the table whose sort key starts with `prefix`. The read is
    // strongly consistent, so writes that have just been sent are included.
    int countUnder(const QString& prefix)
    {
        return test::dynamoCall("Query", {{"TableName", table.name()},
                                          {"KeyConditionExpression", "pk = :pk AND begins_with(sk, :sk)"},
                                          {"ExpressionAttributeValues", QJsonObject{{":pk", QJsonObject{{"S", "SITE#s1"}}},
                                                                                    {":sk", QJsonObject{{"S", prefix}}}}},
                                          {"ConsistentRead", true}})
            .value("Count")
            .toInt();
    }
};

// Four ways to enter a count, all offline: tick, sheet, size grid and speech. Each is awaited in
// the local store before the next begins, then one line is removed and an unknown code is looked
// up.
TEST_F(CountSessionPage, OfflineATickTheSheetTheSizeGridAndSpeechEachStoreTheirLines)
{
    StockItem oats = test::stockItemOf("oats", "Rolled oats", BaseUnit::g, {test::packOf("Bag", 1000)});
    oats.siteSettings.insert("s1", StockSiteSettings{.track = true, .location = QStringLiteral("Dry store")});
    StockItem flour = countedItem("flour", "Flour", BaseUnit::g, "Dry store");
    flour.displayUnit = DisplayUnit::kg;
    shelve({oats, flour, countedItem("milk", "Milk", BaseUnit::each, "Cool room"), countedItem("s", "Cup small"), countedItem("r", "Cup regular"),
            countedItem("l", "Cup large")});
    // Offline before the openings are recorded, so the whole test works from what the till holds
    // itself.
    till->goOffline();
    opening("milk", 6);
    opening("r", 5);
    const CountSession started = test::runTask(till->counts().start({CountScopeKind::site}, std::nullopt));
    CountSessionScreen* screen = show(started.id);
    ASSERT_TRUE(waitUntil([&] { return tickShown(screen, "milk"); }));
    EXPECT_EQ(screen->scopeLabel()->text(), "Whole site");
    EXPECT_EQ(screen->rows()->row("count-line-s"), nullptr) << "a size with nothing on hand is counted in the grid";
    // No line yet, so there is nothing to review.
    EXPECT_FALSE(screen->reviewButton()->isEnabled());

    // The search stays after a tick; the sheet empties it.
    screen->setSearch("milk");
    screen->rows()->tapIcon("count-line-milk");
    // A tick stores the figure on hand, 6, without opening a sheet.
    ASSERT_TRUE(waitUntil([&] { return stored(started.id) == QStringList{"milk=6 by u1"}; }));
    EXPECT_EQ(screen->searchBox()->text(), "milk");
    EXPECT_EQ(screen->rows()->row("count-line-milk")->icon, PosIcon::checkCircle);
    screen->setSearch("flo");
    ASSERT_NO_FATAL_FAILURE(typeCount(screen, "flour", "2.5"));
    EXPECT_EQ(screen->searchBox()->text(), "");
    // Typed in kilograms, the item's display unit, and stored in grams: 2.5 * 1000 = 2500.
    ASSERT_TRUE(waitUntil([&] { return stored(started.id).contains("flour=2500 by u1"); }));

    screen->rows()->tap("count-sizes-cup");
    SizeGridDialog* grid = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (grid = window.findChild<SizeGridDialog*>()) && grid->isVisible(); }));
    QTest::keyClicks(grid->box("s"), "2");
    // The same figure as is on hand. A count that matches is still a count and must be stored as a
    // line.
    QTest::keyClicks(grid->box("r"), "5");
    grid->findChild<QPushButton*>("size-grid-done")->click();
    ASSERT_TRUE(waitUntil([&] { return stored(started.id).contains("s=2 by u1") && stored(started.id).contains("r=5 by u1"); }));
    // Large was left empty in the grid and stays uncounted, hence 2 of 3.
    EXPECT_EQ(screen->rows()->row("count-sizes-cup")->subtitle, "2 of 3 counted");
    ASSERT_TRUE(screen->rows()->row("count-line-s")) << "counted, the size shows itself";

    // The model's answer is queued before the sheet asks for it. It speaks of 3 in the unit "bag",
    // and oats have a Bag of 1000 g, so 3000 is stored.
    model.then(test::stockWrite(QJsonArray{test::spokenLine("oats", 3, "rolled oats, three bags", "bag")}));
    screen->sayCounts();
    SayStockSheet* say = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (say = window.findChild<SayStockSheet*>()) && say->isVisible(); }));
    say->box()->setPlainText("rolled oats, three bags");
    say->read();
    ASSERT_TRUE(waitUntil([&] { return say->result().has_value(); }));
    say->save();
    ASSERT_TRUE(waitUntil([&] { return stored(started.id).contains("oats=3000 by u1"); }));
    // The five are milk, flour, two cup sizes and oats. Large has neither stock nor a line, so the
    // header's total is 5 as well and not 6.
    EXPECT_EQ(stored(started.id).size(), 5);
    EXPECT_TRUE(screen->headerLine()->text().endsWith("5 of 5 counted")) << screen->headerLine()->text().toStdString();

    // Swiped away, the line goes, and its item travels with the save as removed.
    screen->removeLine("milk");
    ASSERT_TRUE(waitUntil([&] { return !stored(started.id).contains("milk=6 by u1"); }));
    // Looks through everything waiting to be sent, since it is not known which event carries the
    // removal. An event without the field yields an empty array and adds nothing.
    bool removedSent = false;
    for (const SyncEvent& event : till->log->getPending())
        removedSent = removedSent || event.data.value("_send").toObject().value("removedItemIds").toArray().contains("milk");
    EXPECT_TRUE(removedSent);

    // A code nothing knows asks what it is.
    screen->resolveCode(" 9400000000001 ");
    ASSERT_TRUE(waitUntil([&] { return window.findChild<BottomSheet*>("unknown-barcode-sheet") != nullptr; }));
}

// Covers a page that is ahead of the store: two ticks wait for their turn while the store
// announces a copy that has neither, and the page must not fall back to that copy.
TEST_F(CountSessionPage, TwoTicksWhoseFirstSaveIsHeldBackBothStayOnThePageAndInTheStore)
{
    shelve({countedItem("milk", "Milk"), countedItem("eggs", "Eggs")});
    till->goOffline();
    opening("milk", 6);
    opening("eggs", 12);
    const CountSession started = test::runTask(till->counts().start({CountScopeKind::site}, std::nullopt));
    CountSessionScreen* screen = show(started.id);
    ASSERT_TRUE(waitUntil([&] { return tickShown(screen, "milk") && tickShown(screen, "eggs"); }));

    // The stocktake's saves wait their turn behind work held on cue.
    auto release = std::make_shared<SharedResult<bool>>();
    // This work takes the stocktake's turn and does not end until `release` is set, so both saves
    // queue up behind it.
    QCoro::Task<int> held = till->counts().exclusive(started.id, [release]() -> QCoro::Task<int> {
        co_await *release;
        co_return 0;
    });
    screen->rows()->tapIcon("count-line-milk");
    screen->rows()->tapIcon("count-line-eggs");
    // The store's re-read during the wait brings the copy without either.
    till->container->read(countSessionsUpdateNotifierProvider.notifier()).bump();
    QApplication::processEvents();
    // The page is asked here and not the store, because the saves are still waiting for their
    // turn.
    EXPECT_EQ(screen->stocktake()->lines.size(), 2);
    // Ends the held work; the two saves then run one after the other.
    release->setValue(true);
    test::runTask(std::move(held));
    // The second save has to build on the first. Had it started from the copy read before, the
    // milk line would be missing here.
    ASSERT_TRUE(waitUntil([&] { return stored(started.id) == (QStringList{"milk=6 by u1", "eggs=12 by u1"}); }));
    ASSERT_TRUE(waitUntil([&] { return !till->counts().savesRunning(started.id); }));
    // Every answer and re-read in: none of them took a tick off the page.
    for (int turn = 0; turn < 20; ++turn) {
        // Late answers and re-reads get twenty turns of the event loop to arrive. The lines are
        // checked on each turn, so a tick that vanishes briefly is caught too.
        QApplication::processEvents();
        ASSERT_EQ(screen->stocktake()->lines.size(), 2) << turn;
    }
    EXPECT_EQ(screen->rows()->row("count-line-eggs")->icon, PosIcon::checkCircle);
}

// Flour opened at 100 and sugar at 10, each at $1 a gram, then counted at 20 and 40.
TEST_F(CountSessionPage, StartedOnNegativesReviewedFinishedTwiceAndVoidedAgainstTheLedger)
{
    shelve({countedItem("flour", "Flour", BaseUnit::g), countedItem("sugar", "Sugar", BaseUnit::g), countedItem("salt", "Salt", BaseUnit::g)});
    opening("flour", 100);
    opening("sugar", 10);
    // Sent before the count begins, because finishing reads the ledger in the cloud and needs the
    // openings there.
    ASSERT_NO_FATAL_FAILURE(till->sendAll());

    router->pushNamed("inventoryCounts");
    // Given a kind of scope, the list screen opens the start sheet by itself with that kind
    // already chosen.
    auto* list = new CountsScreen(*till->container, nullptr, CountScopeKind::negatives, &window);
    list->show();
    StartCountSheet* start = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (start = window.findChild<StartCountSheet*>()) && start->isVisible(); }));
    EXPECT_EQ(start->kind(), CountScopeKind::negatives);
    EXPECT_TRUE(start->findChild<QAbstractButton*>("count-scope-negatives")->isChecked());
    start->submit();
    ASSERT_TRUE(waitUntil([&] { return router->topPage()->state.name == "inventoryCount"; }));
    // The sheet creates the stocktake, so its id is taken from the route it leads to.
    const QString id = router->topPage()->state.pathParameter("id");
    delete list;
    // show() pushes the same route again, so the one made by the start sheet is taken off first.
    router->pop();

    CountSessionScreen* screen = show(id);
    // No stock is below zero, so the scope is empty. Flour and sugar are reached by search and
    // join the list through their lines.
    ASSERT_TRUE(waitUntil([&] { return screen->emptySentence()->isVisible(); }));
    EXPECT_EQ(screen->scopeLabel()->text(), "Negatives");
    screen->setSearch("flour");
    ASSERT_NO_FATAL_FAILURE(typeCount(screen, "flour", "20"));
    screen->setSearch("sugar");
    ASSERT_NO_FATAL_FAILURE(typeCount(screen, "sugar", "40"));
    EXPECT_TRUE(screen->headerLine()->text().endsWith("2 of 2 counted"));

    QTest::mouseClick(screen->reviewButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return screen->reviewing(); }));
    // Opening the review changes the stored status as well as the page.
    EXPECT_EQ(till->localCounts().fetchOne(id)->status, CountStatus::review);
    const StockRowList* rows = screen->reviewRows();
    // Flour comes first because 80 dollars outweigh 30, and the total is -80 + 30 = -50.
    EXPECT_EQ(rows->rows().records().value(0).key, "count-variance-flour");
    EXPECT_EQ(rows->row("count-variance-flour")->figures.value(0).text, "-80 g");
    EXPECT_EQ(rows->row("count-variance-sugar")->figures.value(0).text, "+30 g");
    EXPECT_EQ(rows->row("count-total")->figures.value(0).text, "-$50.00");
    EXPECT_TRUE(rows->row("count-flag-flour"));
    EXPECT_EQ(rows->row("count-uncounted-section"), nullptr) << "negatives: nothing else is in scope";

    // A message from before lies above the page's bottom bar: Finish is pressed where it shows.
    SnackBar::showOn(screen, QStringLiteral("Product updated"));
    QApplication::processEvents();
    // The press goes to whichever widget lies at this point. A message bar covering the button
    // would fail the childAt check, while a click sent straight to the button would never notice
    // it.
    const QPoint onFinish = screen->finishButton()->mapTo(&window, screen->finishButton()->rect().center());
    ASSERT_EQ(window.childAt(onFinish), screen->finishButton());
    QTest::mouseClick(window.childAt(onFinish), Qt::LeftButton);
    // Checked with no wait in between: the button has to be disabled within the click itself.
    EXPECT_FALSE(screen->finishButton()->isEnabled());
    screen->postCount();  // pressed again while the first runs
    ASSERT_TRUE(waitUntil([&] { return router->location() == "/inventory/counts"; })) << "finishing leaves the page";
    EXPECT_EQ(snack(), "Stocktake finished");
    EXPECT_EQ(till->localCounts().fetchOne(id)->status, CountStatus::posted);
    ASSERT_NO_FATAL_FAILURE(till->sendAll());
    // With an empty item id, movementIdOf gives the start that the ids of this stocktake's
    // movements share. Two were written although finishing was asked for twice.
    EXPECT_EQ(countUnder("MOVEID#" + CountVarianceService::movementIdOf(id, "")), 2);
    EXPECT_TRUE(table.item("SITE#s1", "MOVEID#" + CountVarianceService::movementIdOf(id, "flour")));
    EXPECT_TRUE(table.item("SITE#s1", "MOVEID#" + CountVarianceService::movementIdOf(id, "sugar")));

    // Opened again it is finished: read-only, with the void in its menu.
    delete screen;
    CountSessionScreen* finished = show(id);
    ASSERT_TRUE(waitUntil([&] { return finished->finishedRows()->isVisible(); }));
    EXPECT_EQ(finished->finishedTitle()->text(), "Negatives");
    EXPECT_TRUE(finished->finishedLine()->text().endsWith(" · 2 counted"));
    EXPECT_EQ(finished->finishedRows()->row("count-finished-flour")->figures.value(0).text, "20 g");
    EXPECT_TRUE(finished->finishedMenu()->isVisible());
    finished->finishedMenu()->menu()->findChild<QAction*>("count-void")->trigger();
    AlertDialog* asking = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (asking = window.findChild<AlertDialog*>("void-count-dialog")) && asking->isVisible(); }));
    asking->findChild<QAbstractButton*>("void-count-confirm")->click();
    // Two changes, one reversal each for flour and sugar.
    ASSERT_TRUE(waitUntil([&] { return snack() == "Stocktake voided. 2 changes put back."; })) << snack().toStdString();
    EXPECT_EQ(finished->stocktake()->status, CountStatus::voided);
    EXPECT_FALSE(finished->finishedMenu()->isVisible());
    EXPECT_TRUE(finished->finishedNote()->text().startsWith("This stocktake was voided."));
    finished->voidCount();  // nothing to void twice
    ASSERT_NO_FATAL_FAILURE(till->sendAll());
    // Reversals have an id prefix of their own, so they can be counted apart from the movements
    // they undo. The figures come back as 100 - 80 + 80 = 100 for flour and 10 + 30 - 30 = 10 for
    // sugar.
    EXPECT_EQ(countUnder("MOVEID#" + CountVarianceService::voidMovementIdOf(id, "")), 2);
    EXPECT_EQ(till->localSummaries().fetchOne("s1", "flour")->onHand, 100);
    EXPECT_EQ(till->localSummaries().fetchOne("s1", "sugar")->onHand, 10);
}

// The ledger's window of the stocktake, read by finishing and voiding.
bool windowRead(const test::RecordedRequest& request)
{
    // The header's ending names the operation, and the key prefix in the body tells a ledger query
    // from queries for other records.
    return request.header("X-Amz-Target").endsWith(".Query") && request.body.contains("STOCKMOVE#");
}

// Finish pressed, and the page closed while the ledger's window is held at the relay; then Void
// pressed on the finished page, closed the same way. Each still ends as pressed.
TEST_F(CountSessionPage, FinishAndVoidEndTheirStocktakeWhenThePageClosesWhileTheCloudIsHeld)
{
    // The line is saved through the repository below, because this test is about ending a
    // stocktake and not about entering counts.
    shelve({countedItem("flour", "Flour", BaseUnit::g)});
    opening("flour", 100);
    ASSERT_NO_FATAL_FAILURE(till->sendAll());
    CountSession started = test::runTask(till->counts().start({CountScopeKind::site}, std::nullopt));
    started = test::runTask(till->counts().save(started.withLine(
        {.itemId = "flour", .qty = 20, .at = at(9, 10).toUTC().toString(Qt::ISODateWithMs), .user = "u1"})));
    CountSessionScreen* screen = show(started.id);
    ASSERT_TRUE(waitUntil([&] { return rowsShown(screen, "count-line-flour"); }));
    QTest::mouseClick(screen->reviewButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return screen->reviewing(); }));

    // Set after the review is open, so that requests made on the way there are not held.
    cloud->holdWhen(&windowRead);
    QTest::mouseClick(screen->finishButton(), Qt::LeftButton);
    // A held request proves that finishing is under way. Deleting the page earlier could close it
    // before the work had begun.
    ASSERT_TRUE(waitUntil([&] { return cloud->held() > 0; }));
    delete screen;
    // The rule is lifted before the release, or the next ledger query would be held in its turn.
    cloud->holdWhen({});
    cloud->release();
    // The page is gone by now, so the status can be reached only by work that outlives it.
    ASSERT_TRUE(waitUntil([&] { return till->localCounts().fetchOne(started.id)->status == CountStatus::posted; }));
    const CountSession finished = *till->localCounts().fetchOne(started.id);
    EXPECT_EQ(finished.movementIds, QStringList{CountVarianceService::movementIdOf(started.id, "flour")});
    EXPECT_EQ(till->localSummaries().fetchOne("s1", "flour")->onHand, 20);
    // discard() has to throw here; the line after it is reached when it does not, and reports the
    // failure.
    try {
        test::runTask(till->counts().discard(finished));
        ADD_FAILURE() << "a finished stocktake was discarded";
    } catch (const CountDiscardException& refused) {
        EXPECT_EQ(refused.userMessage(), "A finished stocktake cannot be discarded");
    }
    ASSERT_NO_FATAL_FAILURE(till->sendAll());

    CountSessionScreen* again = show(started.id);
    ASSERT_TRUE(waitUntil([&] { return again->finishedRows()->isVisible(); }));
    again->finishedMenu()->menu()->findChild<QAction*>("count-void")->trigger();
    AlertDialog* asking = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] { return (asking = window.findChild<AlertDialog*>("void-count-dialog")) && asking->isVisible(); }));
    // The same hold once more, this time around the void.
    cloud->holdWhen(&windowRead);
    asking->findChild<QAbstractButton*>("void-count-confirm")->click();
    ASSERT_TRUE(waitUntil([&] { return cloud->held() > 0; }));
    delete again;
    cloud->holdWhen({});
    cloud->release();
    ASSERT_TRUE(waitUntil([&] { return till->localCounts().fetchOne(started.id)->status == CountStatus::voided; }));
    ASSERT_NO_FATAL_FAILURE(till->sendAll());
    // Stock went from 100 to 20 and back to 100, with a single reversal in the table.
    EXPECT_EQ(till->localSummaries().fetchOne("s1", "flour")->onHand, 100);
    EXPECT_EQ(countUnder("MOVEID#" + CountVarianceService::voidMovementIdOf(started.id, "")), 1);
}

// Finished on this till, whose count movement is refused on its way to the cloud while the
// stocktake itself goes; voided on another till: refused until the movement lands, then reversed
// once.
TEST_F(CountSessionPage, AStocktakeWhoseCountsAreStillOnTheirWayIsVoidedElsewhereOnlyOnceTheyLand)
{
    // Two tills share one table here. The first one's stocktake record arrives while its count
    // movement does not, and the second must not reverse what it cannot see.
    shelve({countedItem("flour", "Flour", BaseUnit::g)});
    opening("flour", 100);
    ASSERT_NO_FATAL_FAILURE(till->sendAll());
    bool holdingCounts = true;
    // Transactions that write a movement are answered by the relay itself, and forwardFirst false
    // keeps them from the table. The status is 200, so success cannot be judged by the status
    // alone. Other requests return nullopt and pass through. The flag is captured by reference, so
    // changing it later changes the relay's behaviour.
    cloud->answerWith([&holdingCounts](const test::RecordedRequest& request) -> std::optional<test::HttpRelay::Answer> {
        if (!holdingCounts || !request.header("X-Amz-Target").endsWith(".TransactWriteItems")
            || !request.body.contains("STOCKMOVE#"))
            return std::nullopt;
        return test::HttpRelay::Answer{.status = 200,
                                       .body = "<html>Sign in to the Wi-Fi</html>",
                                       .contentType = "text/html",
                                       .forwardFirst = false};
    });
    CountSession started = test::runTask(till->counts().start({CountScopeKind::site}, std::nullopt));
    started = started.withLine(
        {.itemId = "flour", .qty = 20, .at = at(9, 10).toUTC().toString(Qt::ISODateWithMs), .user = "u1"});
    const CountSession finished = test::runTask(till->variances().post(started));
    // Each poll wakes the sender again, until the stocktake's own record in the table says posted.
    ASSERT_TRUE(waitUntil([&] {
        till->coordinator().wake();
        const std::optional<QJsonObject> stored = table.item("SITE#s1", "COUNT#" + started.id);
        return stored && ddbToJson(*stored).value("status") == "posted";
    }));

    // Connected straight to the table, so the relay's answers do not touch this till.
    std::unique_ptr<test::InventoryTill> other = device(table.endpoint(), "u2");
    other->clock.setNow(at(9, 40));
    // The second till has a local store of its own, so flour has to be put there too.
    for (const StockItem& item : {countedItem("flour", "Flour", BaseUnit::g)})
        other->localItems().upsert("acc", item);
    // Built by hand because show() uses the first till's container.
    auto* page = new CountSessionScreen(*other->container, started.id);
    window.layout() ? void() : void(new QVBoxLayout(&window));
    window.layout()->addWidget(page);
    page->show();
    ASSERT_TRUE(waitUntil([&] { return page->finishedRows()->isVisible(); }));
    // Returns once the page is no longer busy, so the message read afterwards is the outcome. The
    // waits use EXPECT and let the code run on, hence the null check before the click.
    const auto voidOnOther = [&] {
        page->finishedMenu()->menu()->findChild<QAction*>("count-void")->trigger();
        AlertDialog* asking = nullptr;
        EXPECT_TRUE(waitUntil(
            [&] { return (asking = window.findChild<AlertDialog*>("void-count-dialog")) && asking->isVisible(); }));
        if (asking)
            asking->findChild<QAbstractButton*>("void-count-confirm")->click();
        EXPECT_TRUE(waitUntil([&] { return !page->busy(); }));
    };
    voidOnOther();
    EXPECT_EQ(snack(),
              "This stocktake's counts are still being sent from another device. Try again once it is back online.");
    EXPECT_EQ(page->stocktake()->status, CountStatus::posted);
    EXPECT_EQ(other->pending(), 0) << "nothing reversed";

    // From here the relay passes movements on, and sendAll brings flour's count to the table.
    holdingCounts = false;
    ASSERT_NO_FATAL_FAILURE(till->sendAll());
    voidOnOther();
    EXPECT_EQ(snack(), "Stocktake voided. 1 change put back.");
    ASSERT_NO_FATAL_FAILURE(other->sendAll());
    // Read from the table, where the work of both tills comes together: 100 - 80 + 80 = 100.
    EXPECT_EQ(ddbToJson(*table.item("ACCOUNT#acc", "STOCK#s1#flour")).value("onHand").toDouble(), 100);
    EXPECT_EQ(countUnder("MOVEID#" + CountVarianceService::voidMovementIdOf(started.id, "")), 1);
    // The page uses the container of `other`, which ends with this test body while the window
    // lives on, so the page has to go first.
    delete page;
}

// The finish stops once flour's count movement is recorded; until it is finished the stocktake
// cannot be thrown away, and flour counted again moves stock by the change.
TEST_F(CountSessionPage, ACountChangedAfterPartOfTheFinishWasRecordedMovesStockByTheChange)
{
    // Follows flour through a finish that breaks off, a refused discard, a second count and a
    // finish that completes.
    shelve({countedItem("flour", "Flour", BaseUnit::g), countedItem("sugar", "Sugar", BaseUnit::g)});
    opening("flour", 100);
    opening("sugar", 10);
    ASSERT_NO_FATAL_FAILURE(till->sendAll());
    CountSession started = test::runTask(till->counts().start({CountScopeKind::site}, std::nullopt));
    started = started.withLine(
        {.itemId = "flour", .qty = 20, .at = at(9, 10).toUTC().toString(Qt::ISODateWithMs), .user = "u1"});
    started = test::runTask(till->counts().save(started.withLine(
        {.itemId = "sugar", .qty = 40, .at = at(9, 20).toUTC().toString(Qt::ISODateWithMs), .user = "u1"})));
    CountSessionScreen* screen = show(started.id);
    ASSERT_TRUE(waitUntil([&] { return rowsShown(screen, "count-line-flour"); }));
    QTest::mouseClick(screen->reviewButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return screen->reviewing(); }));
    // Set up with the id of sugar's movement, so flour's is recorded before the finish stops. The
    // optional allows the refusal to be ended part way through the test.
    std::optional<test::RefusingOutbox> refusing;
    refusing.emplace(till->coordinator(), till->movements(), CountVarianceService::movementIdOf(started.id, "sugar"));
    QTest::mouseClick(screen->finishButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return snack() == "Finishing a stocktake needs a connection" && !screen->busy(); }));
    // Stock already shows the count although the stocktake is still in review. This half-finished
    // state is what makes a discard impossible.
    EXPECT_EQ(till->localSummaries().fetchOne("s1", "flour")->onHand, 20);
    EXPECT_EQ(till->localCounts().fetchOne(started.id)->status, CountStatus::review);

    screen->closeReview();
    screen->discard();
    AlertDialog* asking = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] { return (asking = window.findChild<AlertDialog*>("discard-count-dialog")) && asking->isVisible(); }));
    asking->findChild<QAbstractButton*>("discard-count-confirm")->click();
    ASSERT_TRUE(waitUntil([&] {
        return snack()
               == "Some of this stocktake's counts are already on your stock, so it cannot be discarded. Finish it instead.";
    }));
    EXPECT_TRUE(till->localCounts().fetchOne(started.id).has_value());

    refusing.reset();
    // Moved on so that the new count is later than both the first line of 09:10 and the attempt at
    // 09:30.
    till->clock.setNow(at(9, 35));
    screen->rows()->tap("count-line-flour");
    CountLineSheet* sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = window.findChild<CountLineSheet*>()) && sheet->isVisible(); }));
    // The sheet opens with the earlier 20 in it, which has to go before 25 is typed.
    sheet->quantityBox()->clear();
    QTest::keyClicks(sheet->quantityBox(), "25");
    sheet->save();
    ASSERT_TRUE(waitUntil([&] { return till->localCounts().fetchOne(started.id)->lineFor("flour")->qty == 25; }));
    QTest::mouseClick(screen->reviewButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return screen->reviewing(); }));
    QTest::mouseClick(screen->finishButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return till->localCounts().fetchOne(started.id)->status == CountStatus::posted; }));
    // Flour keeps its first movement, 100 to 20, and gets a second, numbered 2, for the change of
    // +5. Writing the whole difference again would take the 80 off twice. Sugar's movement was
    // refused before, so it goes in under its first id.
    EXPECT_EQ(till->localCounts().fetchOne(started.id)->movementIds,
              (QStringList{CountVarianceService::movementIdOf(started.id, "flour"),
                           CountVarianceService::movementIdOf(started.id, "flour", 2),
                           CountVarianceService::movementIdOf(started.id, "sugar")}));
    // Sent before the table is read; until then the new figures exist on the till alone.
    ASSERT_NO_FATAL_FAILURE(till->sendAll());
    EXPECT_EQ(ddbToJson(*table.item("ACCOUNT#acc", "STOCK#s1#flour")).value("onHand").toDouble(), 25);
    EXPECT_EQ(ddbToJson(*table.item("ACCOUNT#acc", "STOCK#s1#sugar")).value("onHand").toDouble(), 40);
    EXPECT_EQ(till->localSummaries().fetchOne("s1", "flour")->onHand, 25);
}

// Counting works offline, but the review needs the cloud. A failed attempt must leave the page
// usable and the stored status open, so that it can be tried again.
TEST_F(CountSessionPage, WithoutTheCloudTheReviewAndFinishingSayWhatTheyNeed)
{
    shelve({countedItem("milk", "Milk")});
    till->goOffline();
    opening("milk", 6);
    CountSession started = test::runTask(till->counts().start({CountScopeKind::site}, std::nullopt));
    CountSessionScreen* screen = show(started.id);
    ASSERT_TRUE(waitUntil([&] { return tickShown(screen, "milk"); }));
    screen->rows()->tapIcon("count-line-milk");
    ASSERT_TRUE(waitUntil([&] { return screen->reviewButton()->isEnabled(); }));
    screen->openReview();
    // The message comes first; the checks after it show that nothing moved on.
    ASSERT_TRUE(waitUntil([&] { return snack() == "Could not check this stocktake - check your connection"; }));
    EXPECT_FALSE(screen->reviewing());
    EXPECT_TRUE(screen->reviewButton()->isEnabled());
    EXPECT_EQ(till->localCounts().fetchOne(started.id)->status, CountStatus::open);
}

// The parameter interface is mixed in on its own, because the page fixture already derives from
// testing::Test and TestWithParam would bring in a second copy.
class CountSessionPictures : public CountSessionPage, public testing::WithParamInterface<std::tuple<const char*, bool, int>> {};

TEST_P(CountSessionPictures, AStocktakeBeingCountedAndItsReviewWithFlaggedDifferences)
{
    const auto [preset, dark, width] = GetParam();
    ThemeController theme;
    const PosTokensPtr tokens = presetFor(QString::fromLatin1(preset), dark).tokens();
    theme.install(buildPosTheme(tokens));
    // Replaces the 1280 set by SetUp before any page is built, so the first layout is already made
    // for this width.
    window.resize(width, 900);
    test::paintCanvas(window, tokens->canvas);
    shelve({countedItem("flour", "Flour, high-grade baker's (25 kg sack)", BaseUnit::g, "Dry store"),
            countedItem("sugar", "Sugar", BaseUnit::g, "Dry store"), countedItem("milk", "Milk", BaseUnit::each, "Cool room"),
            countedItem("salt", "Salt", BaseUnit::g)});
    opening("flour", 100);
    opening("sugar", 10);
    opening("milk", 6);
    // The review compares with the ledger in the cloud, so the openings have to be there first.
    ASSERT_NO_FATAL_FAILURE(till->sendAll());
    // The scope takes in flour and sugar, the two items whose location is "Dry store".
    CountSession started = test::runTask(till->counts().start({CountScopeKind::location, "Dry store"}, std::nullopt));
    started = started.withLine({.itemId = "flour", .qty = 20, .at = at(9, 10).toUTC().toString(Qt::ISODateWithMs), .user = "u1"});
    started = started.withLine({.itemId = "sugar", .qty = 40, .at = at(9, 20).toUTC().toString(Qt::ISODateWithMs), .user = "u1"});
    started = test::runTask(till->counts().save(started));
    started = test::runTask(till->counts().save(started.withLine(
        {.itemId = "milk", .qty = 6, .at = at(9, 25).toUTC().toString(Qt::ISODateWithMs), .user = "u1"})));
    // Milk is counted outside the scope; salt, with no location, is not in it.
    CountSessionScreen* screen = show(started.id);
    ASSERT_TRUE(waitUntil([&] { return rowsShown(screen, "count-line-milk"); }));
    QApplication::processEvents();
    EXPECT_EQ(screen->scopeLabel()->text(), "Location: Dry store");
    // Three is the two items of the scope plus milk, which its line brought in.
    EXPECT_TRUE(screen->headerLine()->text().endsWith("3 of 3 counted"));
    EXPECT_EQ(screen->rows()->row("count-line-flour")->subtitle, "Dry store · Counted 20 g");
    EXPECT_EQ(screen->rows()->row("count-line-milk")->subtitle, "Cool room · Counted 6");
    if (width == 480)
        EXPECT_EQ(test::cutAtTheRight(window), QStringList{});
    test::expectScreenshot(window, QStringLiteral("count_session_counting_%1_%2").arg(QLatin1String(preset)).arg(width));

    screen->openReview();
    ASSERT_TRUE(waitUntil([&] { return screen->reviewing(); }));
    QApplication::processEvents();
    const StockRowList* rows = screen->reviewRows();
    EXPECT_EQ(rows->row("count-variance-flour")->title, "Flour, high-grade baker's (25 kg sack)");
    EXPECT_EQ(rows->row("count-variance-flour")->subtitle, "Counted 20 g · Expected 100 g");
    // Milk was counted at the 6 on hand and adds nothing, so the total is -80 + 30 = -50.
    EXPECT_EQ(rows->row("count-total")->figures.value(0).text, "-$50.00");
    // 30 too many against 10 expected is 300%: the percentage can go past 100.
    EXPECT_EQ(rows->row("count-flag-sugar")->title, "Out by 300% of what was expected.");
    if (width == 480)
        EXPECT_EQ(test::cutAtTheRight(window), QStringList{});
    test::expectScreenshot(window, QStringLiteral("count_session_review_%1_%2").arg(QLatin1String(preset)).arg(width));
}

// A run is named by preset and width, such as dusk_480, and its pictures end in the same text, so
// a failing run leads straight to its images.
INSTANTIATE_TEST_SUITE_P(Presets, CountSessionPictures,
                         testing::Values(std::tuple{"paper", false, 1280}, std::tuple{"paper", false, 480},
                                         std::tuple{"dusk", true, 1280}, std::tuple{"dusk", true, 480}),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param)) + "_" + std::to_string(std::get<2>(info.param));
                         });

}  // namespace
}  // namespace brelvo
