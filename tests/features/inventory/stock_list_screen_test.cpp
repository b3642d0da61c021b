/*
 * Drives the stock list from its pure row drawing up to the live screen, its detail sheet and its
 * dialogs, over a till with a local database and no connection. The fixtures build on one another:
 * one seeds the items and opens the screen, the next opens a sheet on an item, and the picture
 * tests reuse the page at several widths. A typical test writes to the local store, bumps a
 * notifier so that the screen reads again, works the widgets, waits for the outcome, and then
 * checks both what is shown and what was stored.
 */
#include "inventory_till.h"
#include "stock_voice_answers.h"
#include "right_edge.h"
#include "screen_check.h"

#include "core/permissions/permission_providers.h"
#include "core/session/current_staff_id.h"
#include "core/session/staff_list.h"
#include "base/di/settled.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/bottom_sheet.h"
#include "common_widgets/primary_button.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/theme_controller.h"
#include "core/tax_providers.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "features/ai/services/llm_provider.h"
#include "features/inventory/ui/stock/adjust_dialog.h"
#include "features/inventory/ui/widgets/say_stock_sheet.h"
#include "features/inventory/ui/widgets/batch_dialog.h"
#include "features/inventory/ui/stock/new_ingredient_dialog.h"
#include "features/inventory/ui/stock/stock_detail_sheet.h"
#include "features/inventory/ui/stock/stock_list_screen.h"
#include "features/inventory/ui/widgets/stock_inputs.h"
#include "features/inventory/ui/widgets/stock_rows.h"
#include "features/products/data/products_cached_repository.h"
#include "features/products/data/products_local_repository.h"
#include "features/products/products_module.h"
#include "layout/screen_registry.h"
#include "routing/app_route_table.h"
#include "routing/screen_names.h"
#include "utils/currency_formatter.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

using std::chrono::milliseconds;

// costValue is the worth of the whole holding, not a unit price: 5 on hand worth 15 gives an
// average cost of 3.00. vel7 is the quantity sold in seven days; left out, no cover can be worked
// out and the row shows a dash.
StockSummary listedSummary(const QString& itemId, double onHand, double costValue, std::optional<double> vel7 = std::nullopt)
{
    StockSummary summary = StockSummary::empty(QStringLiteral("s1"), itemId);
    summary.onHand = onHand;
    summary.costValue = costValue;
    summary.vel7 = vel7;
    return summary;
}

// The item is tracked at s1, so it appears under the counted facets with no further setup. An
// empty location or category is left unset and not stored as an empty string.
StockItem listedItem(QString id, QString name, BaseUnit unit = BaseUnit::each, std::optional<double> warnAt = std::nullopt,
                  QString location = {}, QString category = {})
{
    StockItem item{.id = std::move(id), .name = std::move(name), .baseUnit = unit};
    if (!category.isEmpty())
        item.category = category;
    item.siteSettings.insert("s1", StockSiteSettings{.track = true,
                                                     .location = location.isEmpty() ? std::nullopt : std::optional(location),
                                                     .reorderPoint = warnAt});
    return item;
}

// Flattens figures into one string so that a mismatch prints readably. Expected figures go through
// the same function, so tests name tones by their enumerator while the string carries the number.
// Text is trimmed on both sides of the comparison, so spacing around a figure is not checked here.
QString shown(const QList<RowText>& figures)
{
    QStringList parts;
    for (const RowText& text : figures)
        parts.append(text.text.trimmed() + "/" + QString::number(int(text.tone)) + (text.bold ? "/bold" : ""));
    return parts.join(" | ");
}

// The stock rows as the pure drawing makes them, over a smoothie in two sizes beside two items.
class StockListLooks : public testing::Test {
protected:
    StockMoney money{false, QStringLiteral("GST"), TaxRates(15, {})};
    CurrencyFormatter currency;
};

// The same input is drawn three times with a small change in between: closed, with the group
// expanded, and under another facet. stockListRows holds no state of its own for this, so what is
// open has to come in through the input.
TEST_F(StockListLooks, RowsShowOnHandWarnAtCoverAndWorthAndGroupsTotalTheirSizes)
{
    Product smoothie;
    smoothie.id = "p-smoothie";
    smoothie.name = "Smoothie";
    smoothie.variants = {ProductVariant{.id = "v-regular", .values = {"Regular"}},
                         ProductVariant{.id = "v-large", .values = {"Large"}}};
    // The large size is listed first here while the product names Regular first. The expanded rows
    // below come out as Regular, then Large, so sizes follow the product's variants and not the
    // item list.
    const QList<StockItem> items{listedItem("v-large", "Smoothie · Large", BaseUnit::each, 4),
                                 listedItem("v-regular", "Smoothie · Regular"),
                                 listedItem("flour", "Flour", BaseUnit::g, std::nullopt, "Dry store", "Baking"),
                                 listedItem("milk", "Milk", BaseUnit::ml)};
    // Milk is given no summary, which draws as 0 on hand, a dash for cover and $0.00, and does not
    // drop the row.
    const QList<StockSummary> summaries{listedSummary("v-large", 3, 6, 14), listedSummary("v-regular", -5, 0),
                                        listedSummary("flour", 2500, 10, 7000)};
    const SizeGroups sizes = SizeGroups::of({smoothie}, items);
    const QList<StockRow> rows = facetRows(StockFacet::all, items, summaries, {smoothie}, sizes, "s1");
    StockRowsInput input{.entries = stockListEntries(rows, rows, sizes), .facet = StockFacet::all, .siteId = "s1"};

    QList<StockRowLook> looks = stockListRows(input, money, currency);
    ASSERT_EQ(looks.size(), 3);   // flour, milk, the closed group
    EXPECT_EQ(looks[0].key, "stock-row-flour");
    EXPECT_EQ(looks[0].subtitle, "Baking · Dry store");
    // 7000 a week is 1000 a day, so 2500 g lasts 2.5 days, shown rounded as 3d.
    EXPECT_EQ(shown(looks[0].figures), shown({{"2500 g", RowTone::ink, true}, {"3d", RowTone::muted}, {"$10.00"}}));
    EXPECT_EQ(shown(looks[1].figures), shown({{"0 ml", RowTone::ink, true}, {"\u2014", RowTone::muted}, {"$0.00"}}));
    EXPECT_EQ(looks[2].key, "stock-group-p-smoothie");
    EXPECT_EQ(looks[2].subtitle, "2 sizes");
    EXPECT_EQ(looks[2].icon, PosIcon::expandMore);
    // -5 + 3 on hand; the large size at its warn-at level does not outweigh the sum below 0; the
    // large size's 1.5 days the smallest cover.
    EXPECT_EQ(shown(looks[2].figures), shown({{"-2", RowTone::danger, true}, {"2d", RowTone::muted}, {"$6.00"}}));

    // Groups are opened by product id, not by row key: "p-smoothie" here, while the row itself is
    // "stock-group-p-smoothie".
    input.expanded = {"p-smoothie"};
    looks = stockListRows(input, money, currency);
    ASSERT_EQ(looks.size(), 5);
    EXPECT_EQ(looks[2].icon, PosIcon::expandLess);
    EXPECT_EQ(looks[3].title, "Regular");
    EXPECT_EQ(shown({looks[3].figures.front()}), shown({{"-5", RowTone::danger, true}}));
    EXPECT_EQ(looks[4].title, "Large");
    // 3 on hand is under the level of 4, so both the quantity and the level take the warn tone.
    // Regular, at -5, took the danger tone just above. mid(0, 2) leaves cover and worth out of the
    // comparison.
    EXPECT_EQ(shown(looks[4].figures.mid(0, 2)), shown({{"3", RowTone::warn, true}, {" · warn at 4", RowTone::warn}}));
    EXPECT_GT(looks[4].indent, 0);

    // An item that is not counted here has no quantities to show, so its row carries just its
    // unit. rows[0] is the flour, hence "g". No size groups are passed, since a single plain row
    // needs none.
    input.facet = StockFacet::notTrackedHere;
    input.entries = stockListEntries({rows[0]}, {rows[0]}, {});
    EXPECT_EQ(shown(stockListRows(input, money, currency).front().figures), shown({{"g", RowTone::muted}}));
}

// Two hundred items on one till's device, offline, with a smoothie in two sizes among them.
class StockListPage : public testing::Test {
protected:
    // The account's shops; another shop's stock is read from the cloud, which is out of reach.
    QStringList shops{"s1"};
    // The sites override captures the fixture and reads shops when the provider runs, not when the
    // till is built. A test can therefore append a shop and invalidate the provider to see the
    // change. shops is declared before till so that it exists before, and outlives, the bindings
    // that read it.
    test::InventoryTill till{QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("none"), QStringLiteral("s1"),
                             QStringLiteral("u1"),
                             [this](DocumentDatabase& database, const Clock& clock, std::vector<Override>& bindings) {
                                 test::withProductsAndGst(database, clock, bindings);
                                 bindings.push_back(
                                     accountSitesProvider.overrideWith([this](Ref&) -> QCoro::Task<QList<Site>> {
                                         QList<Site> sites;
                                         for (const QString& id : shops)
                                             sites.append(Site{.id = id});
                                         co_return sites;
                                     }));
                             }};
    // Declared after till, so it is destroyed first: widgets still parented to it go while the
    // container they were built on is alive.
    QWidget window;

    // Seeds the store that the page tests share. The till goes offline before anything is written,
    // and its clock is set to a fixed morning so that scan timing and best-before dates don't
    // depend on the day the tests run.
    void SetUp() override
    {
        till.goOffline();
        till.clock.setNow(QDateTime(QDate(2026, 3, 2), QTime(9, 30), QTimeZone("Pacific/Auckland")));
        productsModule.registerEntityTypes(*till.container, till.coordinator(), till.kept);
        Product smoothie;
        smoothie.id = "p-smoothie";
        smoothie.name = "Berry smoothie";
        smoothie.variantDims = {VariantDim{"Size", {"Regular", "Large"}}};
        smoothie.variants = {ProductVariant{.id = "v-regular", .values = {"Regular"}},
                             ProductVariant{.id = "v-large", .values = {"Large"}}};
        till.container->read(productsLocalRepositoryProvider).write("s1", {smoothie});
        QList<StockSummary> summaries;
        // The figures follow from the index, so tests can work them out. On hand runs from -1 to
        // 5: item 13 has 13 % 7 = 6, so 5 on hand worth 6 * 2.5 = 15.00, and 7 sold a week makes 5
        // days of cover. Items 0, 7, 14 and so on are below zero.
        for (int i = 0; i < 200; ++i) {
            const QString id = QStringLiteral("item-%1").arg(i, 3, 10, QLatin1Char('0'));
            // Indexes ending in 1 get a level of 5. Odd ones are in the cool room and even ones in
            // the dry store, 100 items each; multiples of three are in Baking, the rest in Dairy.
            StockItem item = listedItem(id, QStringLiteral("Item %1").arg(i, 3, 10, QLatin1Char('0')), BaseUnit::each,
                                     i % 10 == 1 ? std::optional(5.0) : std::nullopt, i % 2 ? "Cool room" : "Dry store",
                                     i % 3 ? "Dairy" : "Baking");
            if (i == 40)
                item.barcodes = {QStringLiteral("4012")};
            till.localItems().upsert("acc", item);
            summaries.append(listedSummary(id, i % 7 - 1, (i % 7) * 2.5, i % 4 ? std::optional(7.0) : std::nullopt));
        }
        // The regular size has no summary at all, while the large one has 2 on hand against a
        // level of 2, so it counts as at its minimum. Tests of the group rely on both.
        till.localItems().upsert("acc", listedItem("v-regular", "Smoothie · Regular"));
        till.localItems().upsert("acc", listedItem("v-large", "Smoothie · Large", BaseUnit::each, 2));
        summaries.append(listedSummary("v-large", 2, 4, 7));
        till.localSummaries().replaceSite("s1", summaries);
        window.resize(900, 800);
        window.show();
        // Scanner keys are sent to the window's handle and not to a chosen widget, so the window
        // has to be active before a test types.
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // The screen has the window as its parent but is owned by the returned pointer; a widget
    // destroyed early leaves its parent, so it is not deleted twice. The list appears after an
    // asynchronous load, hence the wait. A failed wait is reported with EXPECT because ASSERT
    // cannot be used in a function that returns a value.
    std::unique_ptr<StockListScreen> open(std::optional<StockListPreset> preset = std::nullopt)
    {
        auto screen = std::make_unique<StockListScreen>(*till.container, nullptr, StockFacet::all, std::move(preset), &window);
        screen->resize(window.size());
        screen->show();
        EXPECT_TRUE(test::waitUntil([&] { return screen->list() && screen->list()->isVisible(); }));
        return screen;
    }
    QList<BottomSheet*> sheets() { return window.findChildren<BottomSheet*>(QStringLiteral("stock-detail")); }
    StockDetailSheet* openSheet() { return window.findChild<StockDetailSheet*>(); }
    // Closing takes effect later, so this waits until the sheets are gone. Without the wait, a
    // following openSheet() could find the old sheet and pass for the wrong reason. sheets()
    // returns its own list, so the loop is unaffected when a sheet goes away.
    void closeSheets()
    {
        for (BottomSheet* sheet : sheets())
            sheet->close();
        EXPECT_TRUE(test::waitUntil([&] { return sheets().isEmpty(); }));
    }
    // Keys as a scanner types them, 10 ms apart.
    void wedge(const QString& code)
    {
        // The till's clock is moved by hand between keys because real time passes at whatever
        // speed the test runs. Return ends the code. For "4012" that makes 50 ms in total, which
        // the pauses in the tests have to allow for.
        for (QChar c : code) {
            till.clock.advance(milliseconds(10));
            QTest::keyClick(window.windowHandle(), c.toLatin1());
        }
        till.clock.advance(milliseconds(10));
        QTest::keyClick(window.windowHandle(), Qt::Key_Return);
    }
};

TEST_F(StockListPage, TheSameWedgeCodeTwiceWithinTwoSecondsOpensOneSheet)
{
    auto screen = open();
    ASSERT_NE(screen->scanner(), nullptr);
    QCoreApplication::processEvents();
    wedge("4012");
    ASSERT_TRUE(test::waitUntil([&] { return openSheet() != nullptr; }));
    EXPECT_EQ(openSheet()->item().id, "item-040");
    EXPECT_EQ(openSheet()->heading()->text(), "Item 040");
    // The sheet has to be gone before the second scan; otherwise the check for no sheet could not
    // tell a refused scan from the first one's sheet.
    closeSheets();

    // With the 50 ms of typing the second scan ends about 1.55 s after the first, inside the 2 s
    // window.
    till.clock.advance(milliseconds(1500));
    wedge("4012");
    // There is no event to wait for when nothing should happen, so a fixed wait gives a wrongly
    // opened sheet time to show.
    QTest::qWait(100);
    EXPECT_TRUE(sheets().isEmpty());

    // A pause of 2 s after the last one lets it through again.
    till.clock.advance(milliseconds(2100));
    wedge("4012");
    EXPECT_TRUE(test::waitUntil([&] { return openSheet() != nullptr; }));
}

TEST_F(StockListPage, ASubmittedSearchThatLooksLikeACodeAndNamesNothingResolvesAsOne)
{
    auto screen = open();
    screen->searchField()->setFocus();
    // The inner space keeps this from looking like a code, so Return leaves it as a text search:
    // no sheet, and the note in place of rows.
    QTest::keyClicks(screen->searchField(), "tin 400");
    QTest::keyClick(screen->searchField(), Qt::Key_Return);
    QTest::qWait(50);
    EXPECT_TRUE(sheets().isEmpty());
    EXPECT_EQ(screen->note()->text(), "Nothing here matches.");

    // Clearing the field restores the list at once, without Return.
    screen->searchField()->clear();
    EXPECT_TRUE(screen->list()->isVisible());
    // No item name contains 4012, but item 40 has it as its barcode. The search follows the text
    // as soon as it is set; looking it up as a code waits for Return.
    screen->searchField()->setText("4012");
    EXPECT_EQ(screen->search(), "4012");
    QTest::keyClick(screen->searchField(), Qt::Key_Return);
    ASSERT_TRUE(test::waitUntil([&] { return openSheet() != nullptr; }));
    EXPECT_EQ(openSheet()->item().id, "item-040");
    // A scanner that typed into the field leaves no search behind.
    EXPECT_EQ(screen->searchField()->text(), "");
    EXPECT_EQ(screen->search(), "");
}

TEST_F(StockListPage, ARefreshWithOneItemChangedKeepsTheScrollAndTheSelectedRow)
{
    auto screen = open();
    StockRowList* list = screen->list();
    ASSERT_EQ(list->rows().rowCount(), 201);   // 200 items and the smoothie's group
    const QModelIndex picked = list->rows().indexOf("stock-row-item-150");
    // The row is selected and scrolled to the top so that there is a position to lose. The
    // assertion below makes sure the list really scrolled, since an unchanged 0 would prove
    // nothing.
    list->setCurrentIndex(picked);
    list->scrollTo(picked, QAbstractItemView::PositionAtTop);
    const int scrolled = list->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);

    // This replaces the whole record, so the item loses its level, location and category along
    // with its old name. The new name still sorts between items 150 and 152, so no row above the
    // selected one moves.
    StockItem changed = listedItem("item-151", "Item 151 renamed");
    till.localItems().upsert("acc", changed);
    // A write straight to the local store does not reach the screen by itself; bumping the
    // notifier makes it read the items again.
    till.container->read(stockItemsCacheUpdateNotifierProvider.notifier()).bump();
    ASSERT_TRUE(test::waitUntil([&] { return list->row("stock-row-item-151")->title == "Item 151 renamed"; }));
    // The list must be the same widget after the refresh: a rebuilt one would start at the top
    // with nothing selected. The selection is then compared by row key, which holds even if row
    // numbers shift.
    EXPECT_EQ(screen->list(), list);
    EXPECT_EQ(list->verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(list->rows().record(list->currentIndex().row()).key, "stock-row-item-150");
}

TEST_F(StockListPage, FiltersPicksAndGroupsNarrowTheList)
{
    auto screen = open();
    StockRowList* list = screen->list();
    EXPECT_EQ(list->row("stock-group-p-smoothie")->subtitle, "2 sizes");
    EXPECT_EQ(list->row("stock-row-v-large"), nullptr);
    // A tap toggles the group. row() gives null for a row that is not listed, so it doubles as the
    // check that the sizes are folded away.
    list->tap("stock-group-p-smoothie");
    EXPECT_EQ(list->row("stock-row-v-large")->title, "Large");
    list->tap("stock-group-p-smoothie");
    EXPECT_EQ(list->row("stock-row-v-large"), nullptr);

    // The indexes divisible by 7 run from 0 to 196, which makes 29 items. The group stays out, as
    // neither size is below zero. A second click on the active chip clears the filter again.
    screen->filterChip(StockFilter::negatives)->click();
    EXPECT_EQ(screen->filter(), StockFilter::negatives);
    // Items 0, 7, 14 … have -1 on hand; the sizes without summaries none.
    EXPECT_EQ(list->rows().rowCount(), 29);
    EXPECT_NE(list->row("stock-row-item-007"), nullptr);
    screen->filterChip(StockFilter::negatives)->click();
    EXPECT_EQ(screen->filter(), StockFilter::none);

    screen->filterChip(StockFilter::atMinimum)->click();
    // Any narrowing opens the group: the large size is at its warn-at level.
    EXPECT_NE(list->row("stock-row-v-large"), nullptr);
    EXPECT_NE(list->row("stock-group-p-smoothie"), nullptr);
    screen->setFilter(StockFilter::none);

    QMenu* locations = screen->pickerMenu("stock-filter-location");
    ASSERT_NE(locations, nullptr);
    // The menu offers "All" first and then the distinct locations of the items in order, so index
    // 1 is the cool room with its 100 odd-numbered items. Index 0 clears the pick and gives the
    // chip its plain label back.
    QStringList offered;
    for (QAction* action : locations->actions())
        offered.append(action->text());
    EXPECT_EQ(offered, (QStringList{"All", "Cool room", "Dry store"}));
    locations->actions()[1]->trigger();
    EXPECT_EQ(screen->pickerChip("stock-filter-location")->text(), "Cool room");
    EXPECT_EQ(list->rows().rowCount(), 100);
    // The menu is fetched afresh and not taken from the earlier pointer, so the test does not
    // depend on the same menu surviving a pick.
    screen->pickerMenu("stock-filter-location")->actions()[0]->trigger();
    EXPECT_EQ(screen->pickerChip("stock-filter-location")->text(), "Location");

    screen->facetChip(StockFacet::products)->click();
    EXPECT_EQ(screen->facet(), StockFacet::products);
    EXPECT_EQ(list->rows().rowCount(), 1);   // the group alone: the sizes are what is sold
    // The only product seeded has no recipe, so there is no uncounted ingredient to list. The note
    // takes the list's place, and this facet has no scanner, so scanner() is null here.
    screen->facetChip(StockFacet::notTrackedHere)->click();
    EXPECT_EQ(screen->note()->text(), "Every ingredient your recipes name is tracked here.");
    EXPECT_FALSE(screen->list()->isVisible());
    EXPECT_EQ(screen->scanner(), nullptr);
}

TEST_F(StockListPage, TheRouteWithAPresetOfThreeShowsThoseRowsUnderItsChip)
{
    const std::vector<RouteDefinition> table = appRouteTable();
    // A std::function, because the search calls itself to descend into child routes. The pointer
    // it returns points into the table, which therefore has to stay alive for as long as the route
    // is used.
    const std::function<const RouteDefinition*(const std::vector<RouteDefinition>&)> find =
        [&](const std::vector<RouteDefinition>& routes) -> const RouteDefinition* {
        for (const RouteDefinition& route : routes) {
            if (route.name == "inventoryStock")
                return &route;
            if (const RouteDefinition* found = find(route.children))
                return found;
        }
        return nullptr;
    };
    const RouteDefinition* route = find(table);
    ASSERT_NE(route, nullptr);
    RouteState state;
    state.attached = StockListPreset{"Running low", {"item-003", "item-010", "item-120"}};
    // The route checks the type of what is attached before the screen is built from it; a preset
    // has to pass that check to arrive at all.
    ASSERT_TRUE(route->accepts(state.attached));
    ScreenRegistry registry;
    inventoryModule.registerScreens(registry, *till.container);
    // The registry hands back a plain widget that the caller owns. The cast confirms that this
    // route really leads to the stock list.
    std::unique_ptr<QWidget> built(registry.buildScreen(route->screen(state), state, &window));
    auto* screen = dynamic_cast<StockListScreen*>(built.get());
    ASSERT_NE(screen, nullptr);
    screen->resize(window.size());
    screen->show();
    ASSERT_TRUE(test::waitUntil([&] { return screen->list() && screen->list()->isVisible(); }));
    // Exactly the named rows are left, with no smoothie group among them. While the preset holds,
    // its chip stands in for the filter chips.
    EXPECT_EQ(screen->list()->rows().rowCount(), 3);
    EXPECT_NE(screen->list()->row("stock-row-item-120"), nullptr);
    EXPECT_TRUE(screen->presetChip()->isVisible());
    EXPECT_EQ(screen->presetChip()->text(), "Running low (3)");
    EXPECT_FALSE(screen->filterChip(StockFilter::negatives)->isVisible());

    // Clicking the chip drops the preset: the full 201 rows and the filter chips come back on the
    // same screen.
    screen->presetChip()->click();
    EXPECT_EQ(screen->preset(), std::nullopt);
    EXPECT_EQ(screen->list()->rows().rowCount(), 201);
    EXPECT_TRUE(screen->filterChip(StockFilter::negatives)->isVisible());
}

TEST_F(StockListPage, TheSheetShowsTheFiguresAndLeavesWithWhatWasAsked)
{
    auto screen = open();
    screen->openItem("item-013");
    ASSERT_TRUE(test::waitUntil([&] { return openSheet() != nullptr; }));
    // Item 13: 5 on hand worth $15.00 ex tax, 7 sold a week.
    QStringList figures;
    for (const StockFigure& figure : openSheet()->figures())
        figures.append(figure.label + ": " + figure.value);
    EXPECT_EQ(figures, (QStringList{"On hand: 5", "Days left: 5.0 days", "Avg cost: $3.00 / each excl. GST",
                                    "Last count: Never"}));
    // The third figure is the average cost. With 4 on hand but no worth recorded there is nothing
    // to divide, so a hint is shown where a cost of zero would mislead.
    EXPECT_EQ(stockDetailFigures(StockItem{}, listedSummary("x", 4, 0), StockMoney(false, QStringLiteral("GST"), TaxRates(15, {})), QTimeZone::utc())[2].value,
              "set by the first delivery");
    closeSheets();
}

// The cases fix an order of reasons: stock on hand here comes before a recipe, and stock in
// another shop comes before a recipe too. An empty result means the unit is free. The last
// argument maps shop ids to on-hand quantities; having no map means the other shops could not be
// read, which is not the same as a map of zeros.
TEST(StockItemSheetRules, TheUnitLocksForStockOnHandOrARecipeAndTheProductsThatOwnTheItem)
{
    StockItem flour{.id = "flour", .name = "Flour", .baseUnit = BaseUnit::g};
    Product bread;
    bread.id = "bread";
    bread.consumes = {Consumption{.stockItemId = "flour", .qtyBase = 300}};
    const QHash<QString, double> none{{"s1", 0}, {"s2", 0}};
    EXPECT_EQ(stockUnitLock(flour, listedSummary("flour", -3, 0), {}, none), StockUnitLock::onHand);
    EXPECT_EQ(stockUnitLock(flour, listedSummary("flour", 4, 0), {bread}, none), StockUnitLock::onHand);
    EXPECT_EQ(stockUnitLock(flour, std::nullopt, {bread}, none), StockUnitLock::recipe);
    EXPECT_EQ(stockUnitLock(flour, listedSummary("flour", 0, 0), {}, none), std::nullopt);
    // Another shop's stock locks it too, and so does not knowing it; a sell-out's residue does not.
    EXPECT_EQ(stockUnitLock(flour, listedSummary("flour", 0, 0), {bread}, QHash<QString, double>{{"s2", -1}}),
              StockUnitLock::elsewhere);
    EXPECT_EQ(stockUnitLock(flour, std::nullopt, {}, std::nullopt), StockUnitLock::unchecked);
    // Sums of fractions can leave tiny residues where the true stock is zero, so amounts such as
    // 1e-13 are treated as none. An exact comparison with zero would lock the unit for good.
    EXPECT_EQ(stockUnitLock(flour, listedSummary("flour", 1e-13, 0), {}, QHash<QString, double>{{"s2", -2e-12}}),
              std::nullopt);

    Product water;
    water.id = "water";
    water.consumes = {Consumption{.stockItemId = "water", .qtyBase = 1}};
    const StockItem own{.id = "water", .name = "Water"};
    EXPECT_EQ(selfProductOf(own, {bread, water})->id, "water");
    // One more ingredient turns the product into a recipe, so it no longer counts as the item sold
    // by itself, even though the ids still match.
    water.consumes.append(Consumption{.stockItemId = "cup", .qtyBase = 1});
    EXPECT_EQ(selfProductOf(own, {water}), std::nullopt);
    Product tee;
    tee.id = "tee";
    tee.variants = {ProductVariant{.id = "tee-s"}, ProductVariant{.id = "tee-l"}};
    // A size belongs to its product through the variant's id, so nothing needs to be listed in the
    // product's consumes.
    EXPECT_EQ(sizeProductOf(StockItem{.id = "tee-l"}, {bread, tee})->id, "tee");
    EXPECT_EQ(sizeProductOf(flour, {bread, tee}), std::nullopt);
}

// The sheet over one item of the device, opened as the stock list opens it.
class StockItemSheet : public StockListPage {
protected:
    // Returns null if the sheet does not open in time. The failure is recorded here, but a caller
    // still has to stop on null before using the pointer.
    StockDetailSheet* openOn(const QString& itemId, StockListScreen& screen)
    {
        screen.openItem(itemId);
        EXPECT_TRUE(test::waitUntil([&] { return openSheet() != nullptr; }));
        return openSheet();
    }
    // Finds a child by type and object name together, and gives null if either differs. Asking for
    // a plain QWidget is enough where a test just wants to know whether a part of the sheet is
    // there.
    template <typename T>
    T* in(QWidget* root, const QString& name) { return root->findChild<T*>(name); }
};

// A level of 2000 g or a cost per gram means nothing once the item is counted in pieces, so both
// are cleared along with the display unit. The outer's 12000 stays as typed. The flour has no
// summary and no recipe, so its unit is free to change.
TEST_F(StockItemSheet, CountedInFromGToEachClearsTheLevelsAndCostButKeepsTheOutersAndIsNoEdit)
{
    StockItem flour = listedItem("flour", "Flour", BaseUnit::g, 2000);
    flour.displayUnit = DisplayUnit::kg;
    flour.typedCost = 0.004;
    flour.packs = {StockPack{.name = "Case", .qtyBase = 12000}};
    till.localItems().upsert("acc", flour);
    till.container->read(stockItemsCacheUpdateNotifierProvider.notifier()).bump();
    auto screen = open();
    ASSERT_TRUE(test::waitUntil([&] { return screen->list()->row("stock-row-flour") != nullptr; }));
    StockDetailSheet* sheet = openOn("flour", *screen);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(in<QLabel>(sheet, "stock-detail-unit-help")->text(), "Everything below is measured in this.");
    // The level is held in base units, 2000 g, although the item is displayed in kg.
    EXPECT_EQ(sheet->warnAt(), 2000);
    // The cost field is named after the unit it is priced in, so a change of unit shows up as a
    // different field.
    ASSERT_NE(in<QWidget>(sheet, "stock-detail-cost-g"), nullptr);

    sheet->setCountedIn(BaseUnit::each);
    EXPECT_EQ(sheet->item().baseUnit, BaseUnit::each);
    EXPECT_EQ(sheet->item().displayUnit, std::nullopt);
    EXPECT_EQ(sheet->item().typedCost, std::nullopt);
    EXPECT_EQ(sheet->warnAt(), std::nullopt);
    EXPECT_TRUE(sheet->cost().empty());
    EXPECT_NE(in<QWidget>(sheet, "stock-detail-cost-each"), nullptr);
    EXPECT_EQ(sheet->otherPacks().size(), 1);
    EXPECT_EQ(sheet->otherPacks().front().qtyBase, 12000);
    EXPECT_FALSE(sheet->edited());
    // Nothing to lose: closing asks nothing.
    sheet->leaveWith(std::nullopt);
    EXPECT_TRUE(test::waitUntil([&] { return sheets().isEmpty(); }));
}

// Counted in as the sheet shows it: locked by stock on hand (below zero too), by a choice's
// recipe once nothing is on hand, else free to change.
TEST_F(StockItemSheet, CountedInIsLockedByStockOnHandOrARecipeAndSaysWhy)
{
    // The recipe reaches item-001 through an option alone; the product has no consumes of its own.
    // The lock has to look inside options to find it.
    Product latte;
    latte.id = "p-latte";
    latte.name = "Latte";
    latte.options = {ProductOption{.id = "oat", .name = "Oat milk", .consumes = {Consumption{.stockItemId = "item-001", .qtyBase = 200}}}};
    till.container->read(productsLocalRepositoryProvider).append("s1", latte);
    struct Case {
        const char* item;   // item-000 has -1 on hand, item-001 and item-008 none
        bool locked;
        QString help;
    };
    // By the seeding rule, 0 % 7 - 1 is -1 on hand, while items 1 and 8 both come out at 0. That
    // lets item-001 show the recipe lock by itself and item-008 show no lock.
    for (const Case& c : {Case{"item-000", true, "Locked while there is stock on hand. Count it to zero first."},
                          Case{"item-001", true, "Locked because a recipe measures this in each. Change the recipes under Where used first."},
                          Case{"item-008", false, "Everything below is measured in this."}}) {
        auto screen = open();
        StockDetailSheet* sheet = openOn(c.item, *screen);
        ASSERT_NE(sheet, nullptr) << c.item;
        EXPECT_EQ(in<QComboBox>(sheet, "stock-detail-unit")->isEnabled(), !c.locked) << c.item;
        EXPECT_EQ(in<QLabel>(sheet, "stock-detail-unit-help")->text(), c.help) << c.item;
        closeSheets();
    }
    // With a second shop whose stock cannot be read, nothing here says the unit is free.
    shops.append("s2");
    // Invalidating makes the provider run again and pick up the second shop. Its stock lies out of
    // reach, so item-008, free a moment ago, is now locked as unchecked.
    till.container->invalidate(accountSitesProvider);
    auto screen = open();
    StockDetailSheet* sheet = openOn("item-008", *screen);
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(in<QComboBox>(sheet, "stock-detail-unit")->isEnabled());
    EXPECT_EQ(in<QLabel>(sheet, "stock-detail-unit-help")->text(),
              "Locked until the other shops' stock of it has been checked.");
    closeSheets();
}

TEST_F(StockItemSheet, OutersKeepTheirKeysAndSavingDropsBlankOnesAndStopsAtOneWithoutAnAmount)
{
    auto screen = open();
    StockDetailSheet* sheet = openOn("item-013", *screen);
    ASSERT_NE(sheet, nullptr);
    // Outers are numbered 0 and 1 as they are added. removeOuter takes a position, so removing the
    // first leaves key 1 and not a renumbered 0. Field names are built from these keys, which
    // keeps typed text with its own row. Numbers are not reused: the next outer, added after the
    // save, gets 2.
    sheet->addOuter();
    sheet->addOuter();
    sheet->removeOuter(0);
    EXPECT_EQ(sheet->packIds(), QList<int>{1});
    EXPECT_NE(in<QWidget>(sheet, "ingredient-pack-1"), nullptr);
    EXPECT_EQ(in<QWidget>(sheet, "ingredient-pack-0"), nullptr);
    EXPECT_TRUE(sheet->edited());

    // A blank outer goes; the item saves and starts with the edits.
    EXPECT_TRUE(test::runTask(sheet->persist()));
    EXPECT_FALSE(sheet->edited());
    EXPECT_TRUE(till.localItems().fetchOne("acc", "item-013")->packs.isEmpty());

    sheet->addOuter();
    auto* row = in<QWidget>(sheet, "ingredient-pack-2");
    ASSERT_NE(row, nullptr);
    PackRowField* field = row->findChild<PackRowField*>();
    ASSERT_NE(field, nullptr);
    // Text set by code does not emit Qt's textEdited signal, while a key press does. The typed
    // space makes this a user's edit, and the message below shows the name with the space trimmed.
    field->nameBox()->setText("Crate");
    QTest::keyClick(field->nameBox(), Qt::Key_End);
    QTest::keyClicks(field->nameBox(), " ");
    // An outer with a name but no amount stops the save, whereas the blank one was dropped. The
    // sheet keeps its edits and leaves the saving state, so the user can correct the row and try
    // again.
    EXPECT_FALSE(test::runTask(sheet->persist()));
    ASSERT_NE(window.findChild<SnackBar*>(), nullptr);
    EXPECT_EQ(window.findChild<SnackBar*>()->text(), "Say how much \"Crate\" holds, or remove it.");
    EXPECT_TRUE(sheet->edited());
    EXPECT_FALSE(sheet->saving());
}

TEST_F(StockItemSheet, LeavingWithEditsAsksFirstAndKeepEditingStays)
{
    auto screen = open();
    StockDetailSheet* sheet = openOn("item-013", *screen);
    ASSERT_NE(sheet, nullptr);
    auto* name = in<QLineEdit>(sheet, "stock-detail-name");
    name->setFocus();
    QTest::keyClicks(name, " fresh");
    // The heading follows the name as it is typed, before anything is saved.
    EXPECT_EQ(sheet->heading()->text(), "Item 013 fresh");
    EXPECT_TRUE(sheet->edited());
    in<QAbstractButton>(sheet, "stock-detail-close")->click();
    AlertDialog* asking = nullptr;
    // The question appears some time after the click, so the predicate both looks for it and
    // stores it for the next step.
    ASSERT_TRUE(test::waitUntil([&] { return (asking = window.findChild<AlertDialog*>("stock-detail-discard")) != nullptr; }));
    asking->findChild<QAbstractButton*>("stock-detail-discard-stay")->click();
    // Staying is the absence of a change, so the test gives a wrong close a moment to happen and
    // then checks that the sheet is still there.
    QTest::qWait(50);
    EXPECT_EQ(sheets().size(), 1);

    in<QAbstractButton>(sheet, "stock-detail-save")->click();
    ASSERT_TRUE(test::waitUntil([&] { return sheets().isEmpty(); }));
    EXPECT_EQ(till.localItems().fetchOne("acc", "item-013")->name, "Item 013 fresh");
    // The test bumps no notifier here: saving from the sheet has to refresh the list behind it by
    // itself.
    ASSERT_TRUE(test::waitUntil([&] { return screen->list()->row("stock-row-item-013")->title == "Item 013 fresh"; }));
}

TEST_F(StockItemSheet, ASizeItemsNameAndCostBelongToItsProduct)
{
    auto screen = open();
    screen->list()->tap("stock-group-p-smoothie");
    StockDetailSheet* sheet = openOn("v-large", *screen);
    ASSERT_NE(sheet, nullptr);
    // The name of a size comes from its product, so it can't be typed here, and a by-size section
    // replaces the usual cost field.
    EXPECT_TRUE(in<QLineEdit>(sheet, "stock-detail-name")->isReadOnly());
    EXPECT_NE(in<QWidget>(sheet, "stock-detail-cost-by-size"), nullptr);
    EXPECT_EQ(in<QWidget>(sheet, "stock-detail-cost-each"), nullptr);
}

TEST(AdjustRules, TheWorkingLineTheFactorAndWhatCountsAsNeverMoved)
{
    StockItem flour{.id = "flour", .name = "Flour", .baseUnit = BaseUnit::g, .displayUnit = DisplayUnit::kg};
    // The factor turns a quantity typed in the display unit into base units: 1000 for kg over g,
    // and 1 when no display unit is set. The working line goes the other way, so 700 g reads as
    // 0.7 kg.
    EXPECT_EQ(adjustFactor(flour), 1000);
    EXPECT_EQ(adjustFactor(StockItem{.baseUnit = BaseUnit::g}), 1);
    EXPECT_EQ(adjustWorkingText(flour, 700), "That is 0.7 kg more than the system thinks.");
    EXPECT_EQ(adjustWorkingText(flour, -250), "That is 0.25 kg less than the system thinks.");
    EXPECT_EQ(adjustWorkingText(flour, 0), "That matches what the system thinks.");
    // The subtraction leaves a floating-point remainder far below any real quantity. It has to
    // read as a match and not as a tiny difference.
    EXPECT_EQ(adjustWorkingText(flour, 0.3 * 1000 - 300.00000000000003), "That matches what the system thinks.");
    // With no difference to speak of, such as while the quantity can't be read, there is no line
    // at all.
    EXPECT_EQ(adjustWorkingText(flour, std::nullopt), std::nullopt);
    // An item has never moved if it has no summary, or if its summary has neither a last move nor
    // stock. That decides whether the adjust dialog offers opening stock.
    EXPECT_TRUE(neverMoved(std::nullopt));
    StockSummary held = listedSummary("flour", 0, 0);
    EXPECT_TRUE(neverMoved(held));
    held.lastMoveAt = "2026-03-01T00:00:00Z";
    EXPECT_FALSE(neverMoved(held));
    StockSummary onHand = listedSummary("flour", 5, 0);
    EXPECT_FALSE(neverMoved(onHand));   // no last move, but stock on hand
}

TEST_F(StockItemSheet, SettingTheActualQuantityPostsTheDifferenceOnce)
{
    // The item is counted in g but typed in kg. 2,5 is read with a decimal comma as 2500 g; less
    // the 1800 held, that posts a movement of 700. The typed figure is the new total, and just the
    // difference is stored as a movement.
    StockItem flour = listedItem("flour", "Flour", BaseUnit::g);
    flour.displayUnit = DisplayUnit::kg;
    flour.typedCost = 0.004;
    till.localItems().upsert("acc", flour);
    StockSummary held = listedSummary("flour", 1800, 7.2);
    held.lastMoveAt = "2026-03-01T00:00:00Z";
    till.localSummaries().replaceSite("s1", {held});
    // Counted beforehand, so the later check is about what this dialog queued and not about what
    // was there already.
    const int queued = till.pending();
    auto* dialog = new AdjustDialog(*till.container, flour, held, "s1", &window);
    dialog->open();
    EXPECT_EQ(dialog->reason(), MovementReason::correction);
    // The item has a last move, so opening stock is not among the reasons; findData gives -1 for a
    // missing entry.
    EXPECT_EQ(dialog->reasonBox()->findData(int(MovementReason::opening)), -1);
    QTest::keyClicks(dialog->quantityBox(), "abc");
    // Text that is not a number must not be saved or close the dialog.
    dialog->submit();
    EXPECT_TRUE(dialog->isVisible());
    dialog->quantityBox()->clear();
    QTest::keyClicks(dialog->quantityBox(), "2,5");
    EXPECT_EQ(dialog->workingLine()->text(), "That is 0.7 kg more than the system thinks.");
    dialog->submit();
    dialog->submit();   // a second press while saving does nothing
    ASSERT_TRUE(test::waitUntil([&] { return !dialog->isVisible(); }));
    EXPECT_EQ(till.pending(), queued + 1);
    const QList<SyncEvent> moved = till.log->getPending(std::nullopt, StockMovementSyncRepository::kEntityType);
    ASSERT_EQ(moved.size(), 1);
    const StockMovement movement = StockMovement::fromJson(moved[0].data.value("movement").toObject());
    EXPECT_EQ(movement.qtyBase, 700);
    EXPECT_EQ(movement.reason, "correction");
    // The local figure is already at the new total while the movement is still queued for sending:
    // the till shows the result without a connection.
    EXPECT_EQ(till.localSummaries().fetchOne("s1", "flour")->onHand, 2500);
    // The dialog is still there after it closes, which is what lets the test ask whether it is
    // visible, so the test deletes it.
    delete dialog;
}

TEST_F(StockItemSheet, AnAdjustmentTheStoreRefusesLeavesTheDialogOpenToSaveAgain)
{
    StockItem flour = listedItem("flour", "Flour", BaseUnit::g);
    till.localItems().upsert("acc", flour);
    StockSummary held = listedSummary("flour", 100, 0);
    held.lastMoveAt = "2026-03-01T00:00:00Z";
    till.localSummaries().replaceSite("s1", {held});
    auto* dialog = new AdjustDialog(*till.container, flour, held, "s1", &window);
    dialog->open();
    QTest::keyClicks(dialog->quantityBox(), "150");
    // This SQLite setting refuses writes while reads go on working, so the save fails in the store
    // itself and its own error text reaches the message.
    till.database->pragmaText("query_only=1");
    dialog->submit();
    ASSERT_TRUE(test::waitUntil([&] { return !dialog->saving(); }));
    // Writes are allowed again before the second attempt, which goes through the same open dialog
    // with the quantity still in it.
    till.database->pragmaText("query_only=0");
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_NE(window.findChild<SnackBar*>(), nullptr);
    EXPECT_TRUE(window.findChild<SnackBar*>()->text().startsWith("Couldn't save: "));
    EXPECT_TRUE(window.findChild<SnackBar*>()->text().contains("readonly"));
    dialog->submit();
    ASSERT_TRUE(test::waitUntil([&] { return !dialog->isVisible(); }));
    // 150 is the 100 held plus a difference of 50 applied once; the refused attempt left nothing
    // behind.
    EXPECT_EQ(till.localSummaries().fetchOne("s1", "flour")->onHand, 150);
    delete dialog;
}

TEST_F(StockItemSheet, AnIngredientIsCreatedTrackedHereWithItsOpeningCountInBaseUnits)
{
    auto screen = open();
    screen->addStock();
    AlertDialog* asking = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (asking = window.findChild<AlertDialog*>("stock-add-question")) != nullptr; }));
    asking->findChild<QAbstractButton*>("stock-add-no")->click();
    NewIngredientDialog* dialog = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (dialog = window.findChild<NewIngredientDialog*>()) != nullptr; }));
    // Spaces alone count as no name, so the error shows and the dialog stays. They remain in the
    // box, which means the name typed next has spaces on both sides and has to be trimmed to "Rye
    // flour".
    QTest::keyClicks(dialog->nameBox(), "   ");
    dialog->create();
    EXPECT_TRUE(dialog->nameError()->isVisible());
    EXPECT_TRUE(dialog->isVisible());
    QTest::keyClicks(dialog->nameBox(), "Rye flour ");
    // The display units on offer depend on the base unit: ml brings ml and L. Going back to g
    // drops the chosen litre, which would not fit a weight.
    dialog->setBaseUnit(BaseUnit::ml);
    QStringList offered;
    for (int i = 0; i < dialog->shownAsBox()->count(); ++i)
        offered.append(dialog->shownAsBox()->itemText(i));
    EXPECT_EQ(offered, (QStringList{"Base unit", "ml", "L"}));
    dialog->setDisplayUnit(DisplayUnit::l);
    dialog->setBaseUnit(BaseUnit::g);   // the display unit goes back to the base unit
    EXPECT_EQ(dialog->record().displayUnit, std::nullopt);
    dialog->setDisplayUnit(DisplayUnit::kg);
    EXPECT_EQ(dialog->quantitySuffix()->text(), "kg");
    // The record keeps the opening quantity as typed, 1.5 in kg. It becomes 1500 g on the way into
    // the store.
    QTest::keyClicks(dialog->quantityBox(), "1,5");
    EXPECT_EQ(dialog->record().openingQty, 1.5);
    EXPECT_EQ(dialog->record().name, "Rye flour");
    dialog->create();
    std::optional<StockItem> made;
    // The new item's id isn't known beforehand, so it is found by name. The item alone is not
    // enough to go on: its summary comes from the opening movement, so the wait lasts until both
    // are stored.
    ASSERT_TRUE(test::waitUntil([&] {
        for (const StockItem& item : till.localItems().fetchAll("acc"))
            if (item.name == "Rye flour")
                made = item;
        return made && till.localSummaries().fetchOne("s1", made->id).has_value();
    }));
    EXPECT_EQ(made->baseUnit, BaseUnit::g);
    EXPECT_EQ(made->displayUnit, DisplayUnit::kg);
    EXPECT_TRUE(made->trackedAt("s1"));
    EXPECT_EQ(till.localSummaries().fetchOne("s1", made->id)->onHand, 1500);
}

TEST_F(StockItemSheet, AnItemThatNeverMovedOffersItsOpeningStockFirst)
{
    StockItem salt = listedItem("salt", "Salt", BaseUnit::g);
    till.localItems().upsert("acc", salt);
    // With no summary the item counts as never moved, so opening stock is the first reason and is
    // already selected. It has no typed cost either, which brings up the label about the missing
    // cost.
    auto* dialog = new AdjustDialog(*till.container, salt, std::nullopt, "s1", &window);
    dialog->open();
    EXPECT_EQ(dialog->reason(), MovementReason::opening);
    EXPECT_EQ(dialog->reasonBox()->itemText(0), "Opening stock");
    EXPECT_NE(dialog->findChild<QLabel*>("adjust-no-cost"), nullptr);
    // In this mode the quantity is the change itself and not the new total, so 0 would post an
    // empty movement and is refused. Starting from nothing, adding 400 gives 400 on hand.
    dialog->setMode(AdjustMode::addRemove);
    QTest::keyClicks(dialog->quantityBox(), "0");
    dialog->submit();
    EXPECT_TRUE(dialog->isVisible());   // no change
    dialog->quantityBox()->clear();
    QTest::keyClicks(dialog->quantityBox(), "400");
    dialog->submit();
    ASSERT_TRUE(test::waitUntil([&] { return !dialog->isVisible(); }));
    EXPECT_EQ(till.localSummaries().fetchOne("s1", "salt")->onHand, 400);
    delete dialog;
}


// The question a change of unit asks, answered.
AlertDialog* clearOutersQuestion(QWidget& window)
{
    // Stays null if the question does not come up in time, so callers check the result before
    // pressing a button in it.
    AlertDialog* asking = nullptr;
    EXPECT_TRUE(test::waitUntil([&] { return (asking = window.findChild<AlertDialog*>("stock-detail-clear-outers")) != nullptr; }));
    return asking;
}

TEST_F(StockItemSheet, ABagInGramsSwitchedToEachIsClearedToBeSaidAgainOrKeptAsTyped)
{
    // Both answers start from the same stored item, written again on each pass, so the first pass
    // has no effect on the second.
    for (const bool clear : {true, false}) {
        StockItem rice = listedItem("rice", "Rice", BaseUnit::g);
        rice.packs = {StockPack{.name = "25 kg bag", .qtyBase = 25000, .defaultBuy = true}};
        rice.typedCost = 0.003;
        till.localItems().upsert("acc", rice);
        till.container->read(stockItemsCacheUpdateNotifierProvider.notifier()).bump();
        auto screen = open();
        ASSERT_TRUE(test::waitUntil([&] { return screen->list()->row("stock-row-rice") != nullptr; }));
        StockDetailSheet* sheet = openOn("rice", *screen);
        ASSERT_NE(sheet, nullptr);
        sheet->setCountedIn(BaseUnit::each);
        AlertDialog* asking = clearOutersQuestion(window);
        ASSERT_NE(asking, nullptr);
        asking->findChild<QAbstractButton*>(clear ? "stock-detail-clear-outers-clear" : "stock-detail-clear-outers-keep")->click();
        // Neither answer counts as an edit by itself, just as the change of unit does not.
        EXPECT_FALSE(sheet->edited());
        if (clear) {
            // Cleared, the bag keeps its name but has no amount, so saving stops and the stored
            // item is still counted in g. The user has to say how many pieces the bag holds, or
            // remove it.
            ASSERT_TRUE(test::waitUntil([&] { return window.findChild<AlertDialog*>("stock-detail-clear-outers") == nullptr; }));
            EXPECT_FALSE(test::runTask(sheet->persist()));
            ASSERT_NE(window.findChild<SnackBar*>(), nullptr);
            EXPECT_EQ(window.findChild<SnackBar*>()->text(), "Say how much \"25 kg bag\" holds, or remove it.");
            EXPECT_EQ(till.localItems().fetchOne("acc", "rice")->baseUnit, BaseUnit::g);
            closeSheets();
        } else {
            // Kept, the 25000 stays as a number and now means pieces. The outer is also no longer
            // the default for buying.
            EXPECT_TRUE(test::runTask(sheet->persist()));
            const StockItem saved = *till.localItems().fetchOne("acc", "rice");
            EXPECT_EQ(saved.baseUnit, BaseUnit::each);
            ASSERT_EQ(saved.packs.size(), 1);
            EXPECT_EQ(saved.packs[0].qtyBase, 25000);
            EXPECT_FALSE(saved.packs[0].defaultBuy);
        }
    }
}

TEST_F(StockItemSheet, TwoBatchesOfEightWithTenOnHandAreEightAndTwoLeftAndTheOverdueOneIsFlagged)
{
    StockItem eggs = listedItem("eggs", "Eggs");
    const QDate today = till.clock.now().date();
    // The batches are listed out of date order. What is on hand is put to the latest dates first,
    // as if the earliest had sold first: of 10, "late" takes 8, "soon" the remaining 2, and "past"
    // gets 0 and reads as sold through.
    eggs.siteSettings["s1"].batches = {
        StockBatch{.id = "late", .lot = {.code = "B2", .expiry = bestBeforeValue(today.addDays(14))}, .qtyBase = 8},
        StockBatch{.id = "soon", .lot = {.code = "B1", .expiry = bestBeforeValue(today.addDays(7))}, .qtyBase = 8},
        StockBatch{.id = "past", .lot = {.expiry = bestBeforeValue(today.addDays(-1))}, .qtyBase = 3},
    };
    till.localItems().upsert("acc", eggs);
    StockSummary held = listedSummary("eggs", 10, 0);
    till.localSummaries().replaceSite("s1", {held});
    till.container->read(stockItemsCacheUpdateNotifierProvider.notifier()).bump();
    auto screen = open();
    ASSERT_TRUE(test::waitUntil([&] { return screen->list()->row("stock-row-eggs") != nullptr; }));
    StockDetailSheet* sheet = openOn("eggs", *screen);
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(in<QWidget>(sheet, "stock-detail-batches"), nullptr);
    const auto subtitle = [&](const QString& id) { return in<QLabel>(sheet, "stock-detail-batch-subtitle-" + id); };
    EXPECT_EQ(subtitle("late")->text(), "Best before " + bestBeforeLabel(today.addDays(14)) + " · about 8 left");
    EXPECT_EQ(subtitle("soon")->text(), "Best before " + bestBeforeLabel(today.addDays(7)) + " · about 2 left");
    EXPECT_EQ(subtitle("past")->text(), "Best before " + bestBeforeLabel(today.addDays(-1)) + " · sold through");
    // A date a week away has the same tone as one two weeks away. The overdue tone is checked
    // further down, once that batch has stock left.
    EXPECT_EQ(subtitle("soon")->property("textTone").toString(), subtitle("late")->property("textTone").toString());

    // Removing the later one leaves the 10 spread over the others: the past one now has 2 left.
    in<QAbstractButton>(sheet, "stock-detail-batch-remove-late")->click();
    EXPECT_EQ(subtitle("soon")->text(), "Best before " + bestBeforeLabel(today.addDays(7)) + " · about 8 left");
    EXPECT_EQ(subtitle("past")->text(), "Best before " + bestBeforeLabel(today.addDays(-1)) + " · about 2 left");
    EXPECT_NE(subtitle("past")->property("textTone"), subtitle("soon")->property("textTone"));
    EXPECT_TRUE(sheet->edited());
    EXPECT_TRUE(test::runTask(sheet->persist()));
    const StockItem saved = *till.localItems().fetchOne("acc", "eggs");
    ASSERT_EQ(saved.settingsFor("s1")->batches.size(), 2);
    // The stored batches keep the order in which they were entered, not the order of their dates.
    EXPECT_EQ(saved.settingsFor("s1")->batches[0].id, "soon");
}

TEST(BatchDialogs, NeedANumberOrADateAndAQuantityAndKeepTheBatchsIdsWhenChanged)
{
    QWidget window;
    window.resize(600, 600);
    window.show();
    StockItem flour{.id = "flour", .name = "Flour", .baseUnit = BaseUnit::g, .displayUnit = DisplayUnit::kg};
    const QDate today(2026, 3, 2);
    // No batch is passed, so the dialog makes a new one. The dialogs are locals declared after the
    // window, so they are destroyed before it; a parent that went first would try to delete them
    // itself.
    BatchDialog adding(flour, std::nullopt, today, &window);
    adding.open();
    EXPECT_FALSE(adding.canSave());
    adding.quantityBox()->setText("2,5");
    EXPECT_FALSE(adding.canSave());   // neither a number nor a date
    adding.setBestBefore(QDate(2026, 4, 1));
    EXPECT_TRUE(adding.saveButton()->isEnabled());
    const std::optional<StockBatch> added = adding.result();
    ASSERT_TRUE(added);
    // Typed in kg and stored in g: 2,5 becomes 2500. The missing batch number is stored as unset
    // and not as empty text, and the new batch gets an id of 8 characters.
    EXPECT_EQ(added->qtyBase, 2500);
    EXPECT_EQ(added->lot.expiry, "2026-04-01");
    EXPECT_EQ(added->lot.code, std::nullopt);
    EXPECT_EQ(added->id.size(), 8);
    // A date is set by now, so the quantity alone is what holds the save back.
    for (const char* quantity : {"0", ""}) {
        adding.quantityBox()->setText(quantity);
        EXPECT_FALSE(adding.saveButton()->isEnabled()) << quantity;
    }
    // A date picked and cleared keeps the batch number being typed, in the same box.
    QLineEdit* code = adding.codeBox();
    QTest::keyClicks(code, "L9");
    adding.setBestBefore(QDate(2026, 5, 1));
    adding.setBestBefore(std::nullopt);
    // Comparing the pointer proves that the box was not rebuilt when the date changed; a new box
    // would lose the cursor even if its text were copied over.
    EXPECT_EQ(adding.codeBox(), code);
    EXPECT_EQ(code->text(), "L9");
    auto* clear = adding.findChild<QToolButton*>("batch-dialog-best-before-clear");
    ASSERT_NE(clear, nullptr);
    EXPECT_FALSE(clear->isVisible());

    // The receipt id appears nowhere in the form, so it has to be carried over from the batch
    // passed in. Changing 2.5 kg to 3 must alter the quantity and nothing else.
    const StockBatch held{.id = "b1", .lot = {.code = "L7"}, .qtyBase = 2500, .receiptId = "r9"};
    BatchDialog changing(flour, held, today, &window);
    EXPECT_EQ(changing.quantityBox()->text(), "2.5");
    EXPECT_EQ(changing.codeBox()->text(), "L7");
    changing.quantityBox()->setText("3");
    const std::optional<StockBatch> changed = changing.result();
    ASSERT_TRUE(changed);
    EXPECT_EQ(*changed, (StockBatch{.id = "b1", .lot = {.code = "L7"}, .qtyBase = 3000, .receiptId = "r9"}));
    // Shown in grams the factor is 1, so 250 appears as it is stored.
    StockItem grams = flour;
    grams.displayUnit = DisplayUnit::g;
    BatchDialog inGrams(grams, StockBatch{.id = "b2", .lot = {.code = "X"}, .qtyBase = 250}, today, &window);
    EXPECT_EQ(inGrams.quantityBox()->text(), "250");
}

TEST_F(StockItemSheet, SuppliersAreOfferedOnceWithTheirCodesAndABlankCodeSavesAsNone)
{
    // Of the three suppliers just one can be offered: "dairy" is already on the item and "old" is
    // archived. "gone" is on the item but has no supplier record, so it is shown under a general
    // label and must still survive the save.
    till.localSuppliers().upsert("acc", Supplier{.id = "fresh", .name = "Fresh Co"});
    till.localSuppliers().upsert("acc", Supplier{.id = "dairy", .name = "Dairy Co"});
    Supplier old{.id = "old", .name = "Old Co"};
    old.archived = true;
    till.localSuppliers().upsert("acc", old);
    StockItem milk = listedItem("milk", "Milk", BaseUnit::ml);
    milk.supplierItems = {SupplierItem{.supplierId = "dairy", .supplierSku = "D-1", .packName = "Crate of 12"},
                          SupplierItem{.supplierId = "gone", .supplierSku = "G-9"}};
    till.localItems().upsert("acc", milk);
    till.container->read(stockItemsCacheUpdateNotifierProvider.notifier()).bump();
    auto screen = open();
    ASSERT_TRUE(test::waitUntil([&] { return screen->list()->row("stock-row-milk") != nullptr; }));
    StockDetailSheet* sheet = openOn("milk", *screen);
    ASSERT_NE(sheet, nullptr);
    // The suppliers arrive after the sheet has opened, so the test waits for the add control
    // before it reads what is offered.
    ASSERT_TRUE(test::waitUntil([&] { return in<QWidget>(sheet, "stock-detail-supplier-add") != nullptr; }));
    QStringList offered;
    for (const Supplier& supplier : sheet->addableSuppliers())
        offered.append(supplier.name);
    EXPECT_EQ(offered, QStringList{"Fresh Co"});
    const QString texts = [&] {
        QStringList all;
        for (QLabel* label : in<QWidget>(sheet, "stock-detail-suppliers")->findChildren<QLabel*>())
            all.append(label->text());
        return all.join("|");
    }();
    EXPECT_TRUE(texts.contains("Dairy Co's code")) << texts.toStdString();
    EXPECT_TRUE(texts.contains("Comes as Crate of 12"));
    EXPECT_TRUE(texts.contains("A supplier's code"));
    EXPECT_EQ(in<QLineEdit>(sheet, "stock-detail-supplier-sku-dairy")->text(), "D-1");

    // Kept to compare with the widget found after another supplier is added. If the row were
    // rebuilt, text being typed in it would lose its cursor.
    QWidget* dairyRow = in<QWidget>(sheet, "stock-detail-supplier-dairy");
    sheet->addSupplier("fresh");
    EXPECT_EQ(in<QWidget>(sheet, "stock-detail-supplier-add"), nullptr);   // nothing left to offer
    EXPECT_EQ(in<QWidget>(sheet, "stock-detail-supplier-dairy"), dairyRow);  // kept while another joins
    QLineEdit* fresh = in<QLineEdit>(sheet, "stock-detail-supplier-sku-fresh");
    ASSERT_NE(fresh, nullptr);
    QTest::keyClicks(fresh, "   ");
    // Removing a supplier and adding it again starts a fresh entry: the old code D-1 and the pack
    // name do not come back, and it moves to the end of the list. The code box left blank and the
    // one with just spaces are both saved without a code.
    in<QAbstractButton>(sheet, "stock-detail-supplier-remove-dairy")->click();
    sheet->addSupplier("dairy");
    EXPECT_EQ(in<QLineEdit>(sheet, "stock-detail-supplier-sku-dairy")->text(), "");
    EXPECT_TRUE(test::runTask(sheet->persist()));
    const QList<SupplierItem> saved = till.localItems().fetchOne("acc", "milk")->supplierItems;
    EXPECT_EQ(saved, (QList<SupplierItem>{SupplierItem{.supplierId = "gone", .supplierSku = "G-9"},
                                          SupplierItem{.supplierId = "fresh"}, SupplierItem{.supplierId = "dairy"}}));
}

TEST_F(StockItemSheet, ASaveTheStoreRefusesClearsTheSpinnerAndSaysWhy)
{
    auto screen = open();
    StockDetailSheet* sheet = openOn("item-013", *screen);
    ASSERT_NE(sheet, nullptr);
    QTest::keyClicks(in<QLineEdit>(sheet, "stock-detail-name"), " x");
    // Writes fail from here on while reads still work, so the save gets as far as the store and is
    // refused there.
    till.database->pragmaText("query_only=1");
    in<QAbstractButton>(sheet, "stock-detail-save")->click();
    ASSERT_TRUE(test::waitUntil([&] {
        SnackBar* bar = window.findChild<SnackBar*>();
        return bar && !bar->text().isEmpty();
    }));
    till.database->pragmaText("query_only=0");
    const QString said = window.findChild<SnackBar*>()->text();
    EXPECT_TRUE(said.startsWith("Couldn't save: ") && said.contains("readonly")) << said.toStdString();
    // After the failure the sheet has to be usable again: not saving, button not loading, still
    // open, and with the typed name still counted as an unsaved edit.
    EXPECT_FALSE(sheet->saving());
    EXPECT_FALSE(in<PrimaryButton>(sheet, "stock-detail-save")->isLoading());
    EXPECT_EQ(sheets().size(), 1);
    EXPECT_TRUE(sheet->edited());
}

// "Sell this outer" saves the sheet's edits first, then makes (or finds by the outer's code) the
// product that sells the outer, and leaves for it.
TEST_F(StockItemSheet, SellingAnOuterSavesTheEditsFirstAndMakesOrFindsItsProduct)
{
    Product bagged;
    bagged.id = "p-bag";
    bagged.name = "Rice by the bag";
    // The same barcode as the outer in the second case, so that selling the outer leads to this
    // product and does not add another.
    bagged.barcode = "9400002";
    till.container->read(productsLocalRepositoryProvider).append("s1", bagged);
    struct Case {
        std::optional<QString> barcode;
        QString product;   // the product left for: made new when empty
    };
    for (const Case& c : {Case{std::nullopt, {}}, Case{QStringLiteral("9400002"), QStringLiteral("p-bag")}}) {
        StockItem rice = listedItem("rice", "Rice", BaseUnit::g);
        rice.packs = {StockPack{.name = "25 kg bag", .qtyBase = 25000, .barcode = c.barcode}};
        // Written again on each pass, because the first one renames the item on saving.
        till.localItems().upsert("acc", rice);
        till.container->read(stockItemsCacheUpdateNotifierProvider.notifier()).bump();
        auto screen = open();
        ASSERT_TRUE(test::waitUntil([&] { return screen->list()->row("stock-row-rice") != nullptr; }));
        StockDetailSheet* sheet = openOn("rice", *screen);
        ASSERT_NE(sheet, nullptr);
        QTest::keyClicks(in<QLineEdit>(sheet, "stock-detail-name"), " (long grain)");
        // Counted inside the loop, since the product made in the first pass is still there in the
        // second.
        const int productsBefore = int(till.container->read(productsLocalRepositoryProvider).read("s1").size());
        QAbstractButton* sell = in<QAbstractButton>(sheet, "sell-this-outer");
        ASSERT_NE(sell, nullptr);
        sell->click();
        ASSERT_TRUE(test::waitUntil([&] { return sheets().isEmpty(); }));
        EXPECT_EQ(till.localItems().fetchOne("acc", "rice")->name, "Rice (long grain)");
        const QList<Product> products = till.container->read(productsLocalRepositoryProvider).read("s1");
        if (c.product.isEmpty()) {
            ASSERT_EQ(products.size(), productsBefore + 1);
            const Product& made = products.back();
            // The new product's name is built from the edited item name and the outer's name,
            // which shows that the edits were saved before it was made. It uses 25000 g of rice,
            // the amount the outer holds.
            EXPECT_EQ(made.name, "Rice (long grain), 25 kg bag");
            ASSERT_EQ(made.consumes.size(), 1);
            EXPECT_EQ(made.consumes[0].stockItemId, "rice");
            EXPECT_EQ(made.consumes[0].qtyBase, 25000);
        } else {
            EXPECT_EQ(products.size(), productsBefore);
        }
    }
}

// A shop whose staff sign in with PINs, where adjusting stock takes a manager; Sam, on the till,
// is staff, and nobody approves.
TEST(NewIngredientsWithPins, StaffBelowAdjustingStockGetTheItemWithoutItsOpeningCount)
{
    test::InventoryTill till{QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("none"), QStringLiteral("s1"),
                             QStringLiteral("u1"), [](DocumentDatabase&, const Clock&, std::vector<Override>& bindings) {
                                 // The site demands sign-in and sets stock adjustment at manager
                                 // level. Sam has the staff level alone, so he may create the item
                                 // but not post its opening count.
                                 bindings.push_back(currentSiteProvider.overrideWith([](Ref&) -> QCoro::Task<std::optional<Site>> {
                                     Site site;
                                     site.id = "s1";
                                     site.accountId = "acc";
                                     site.requireStaffAuth = true;
                                     site.capabilityRequirements = {{Capability::adjustStock, Permissions::manager}};
                                     co_return site;
                                 }));
                                 bindings.push_back(staffListFutureProvider.overrideWith([](Ref&) -> QCoro::Task<QList<Staff>> {
                                     co_return QList<Staff>{Staff::create({.username = "sam",
                                                                           .id = "sam",
                                                                           .timestamp = "2026-03-01T09:00:00.000+13:00",
                                                                           .pin = "2580",
                                                                           .name = "Sam",
                                                                           .enabled = true,
                                                                           .permissions = {Permissions::staff}})};
                                 }));
                             }};
    till.goOffline();
    till.container->read(currentStaffIdProvider.notifier()).set(QStringLiteral("sam"));
    // The site and the staff list load asynchronously, while canNow answers at once from what is
    // there. Both are awaited first, so that the refusal checked next comes from Sam's level and
    // not from data still loading.
    ASSERT_TRUE(test::waitUntil([&] { return till.container->read(currentSiteProvider).hasValue(); }));
    test::runTask(settledValue(*till.container, staffListFutureProvider));
    EXPECT_FALSE(till.container->read(permissionGuardProvider).canNow(Capability::adjustStock));
    QWidget window;
    window.resize(900, 800);
    window.show();
    // A local declared after the window and the till, so it is destroyed before both. No items are
    // seeded, so the test goes straight to adding one and does not wait for a list.
    StockListScreen screen(*till.container, nullptr, StockFacet::all, std::nullopt, &window);
    screen.resize(window.size());
    screen.show();
    screen.addStock();
    AlertDialog* asking = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (asking = window.findChild<AlertDialog*>("stock-add-question")) != nullptr; }));
    asking->findChild<QAbstractButton*>("stock-add-no")->click();
    NewIngredientDialog* dialog = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (dialog = window.findChild<NewIngredientDialog*>()) != nullptr; }));
    QTest::keyClicks(dialog->nameBox(), "Salt");
    QTest::keyClicks(dialog->quantityBox(), "40");
    const int queued = till.pending();
    dialog->create();
    // The message is the last sign of the attempt, so waiting for it makes the following checks on
    // what was not stored meaningful.
    ASSERT_TRUE(test::waitUntil([&] {
        const auto* bar = window.findChild<SnackBar*>();
        return bar && bar->text() == "Saved without the opening count";
    }));
    std::optional<StockItem> made;
    for (const StockItem& item : till.localItems().fetchAll("acc"))
        if (item.name == "Salt")
            made = item;
    ASSERT_TRUE(made);
    EXPECT_EQ(till.pending(), queued + 1);   // the item, no movement
    // No summary exists at all, not even one with zero: the item stays as never moved.
    EXPECT_FALSE(till.localSummaries().fetchOne("s1", made->id).has_value());
}

// Reuses the seeded page with three parameters: the theme preset's name, whether it is dark, and
// the window width in pixels.
class StockListPictures : public StockListPage, public testing::WithParamInterface<std::tuple<const char*, bool, int>> {};

TEST_P(StockListPictures, GroupedRowsAndAWarnAtPill)
{
    const auto [preset, dark, width] = GetParam();
    ThemeController theme;
    // The theme goes in before the screen is opened, so its widgets are built with these tokens
    // from the start.
    const PosTokensPtr tokens = presetFor(QString::fromLatin1(preset), dark).tokens();
    theme.install(buildPosTheme(tokens));
    window.resize(width, 900);
    test::paintCanvas(window, tokens->canvas);
    auto screen = open();
    screen->list()->tap("stock-group-p-smoothie");
    QApplication::processEvents();
    EXPECT_EQ(screen->list()->row("stock-group-p-smoothie")->title, "Berry smoothie");
    EXPECT_EQ(screen->list()->row("stock-row-v-large")->title, "Large");
    const StockRowLook* warned = screen->list()->row("stock-row-item-001");
    ASSERT_NE(warned, nullptr);
    EXPECT_EQ(warned->title, "Item 001");
    // Item 1 has 1 % 7 - 1 = 0 on hand, a level of 5 and 7 sold a week, which gives "0", the level
    // and "0d".
    EXPECT_EQ(warned->figures[0].text, "0");
    EXPECT_EQ(warned->figures[1].text, " · warn at 5");
    EXPECT_EQ(warned->figures[2].text.trimmed(), "0d");
    // The chip lines scroll sideways; everything else stays inside the screen.
    const auto inChipLine = [&](QWidget* widget) {
        for (QWidget* up = widget; up && up != screen.get(); up = up->parentWidget())
            if (up->objectName() == "stock-chip-line")
                return up != widget;
        return false;
    };
    for (QWidget* widget : screen->findChildren<QWidget*>())
        if (widget->isVisibleTo(screen.get()) && widget->objectName() != "stock-scanner" && !inChipLine(widget))
            EXPECT_LE(widget->mapTo(screen.get(), QPoint(widget->width(), 0)).x(), width) << widget->objectName().toStdString();
    test::expectScreenshot(*screen, QStringLiteral("stock_list_%1_%2").arg(QLatin1String(preset)).arg(width));

    screen->openItem("item-013");
    // Waits until the sheet has finished opening, at shown() == 1. A picture taken on the way
    // would differ from run to run.
    ASSERT_TRUE(test::waitUntil([&] {
        const QList<BottomSheet*> open = sheets();
        return !open.isEmpty() && open.front()->shown() == 1;
    }));
    QApplication::processEvents();
    test::expectScreenshot(window, QStringLiteral("stock_item_sheet_%1_%2").arg(QLatin1String(preset)).arg(width));
    closeSheets();

    // Nothing of a sheet or dialog reaches past the edge of what holds it: the window, the
    // sheet or the dialog's card, or the scrolling body inside them, as pictured.
    const auto fitsTheWidth = [](QWidget& root) {
        const QStringList cut = test::cutByWhatHoldsThem(root);
        EXPECT_TRUE(cut.isEmpty()) << cut.join(", ").toStdString();
    };
    StockItem flour = listedItem("flour", "Baker's flour", BaseUnit::g, 5000, "Dry store", "Baking");
    flour.displayUnit = DisplayUnit::kg;
    flour.typedCost = 0.0021;
    flour.packs = {StockPack{.name = "25 kg bag", .qtyBase = 25000, .barcode = "9400001"},
                   StockPack{.name = "Pallet of 40 bags", .qtyBase = 1000000}};
    flour.siteSettings["s1"].batches = {StockBatch{.id = "b1", .lot = {.code = "L2291", .expiry = bestBeforeValue(QDate(2026, 6, 30))},
                                                   .qtyBase = 20000}};
    till.localItems().upsert("acc", flour);
    // replaceSite is given the seeded summaries with the flour's added; passing the flour alone
    // would not keep the figures of the other rows.
    QList<StockSummary> held = till.localSummaries().fetchForSite("s1");
    held.append(listedSummary("flour", 22000, 46.2));
    till.localSummaries().replaceSite("s1", held);
    // Items and summaries have separate notifiers. Both changed, so both are bumped.
    till.container->read(stockSummariesUpdateNotifierProvider.notifier()).bump();
    till.container->read(stockItemsCacheUpdateNotifierProvider.notifier()).bump();
    // The window is made taller so that more of the long sheet fits, while the width under test
    // stays as it was.
    window.resize(width, 1400);
    ASSERT_TRUE(test::waitUntil([&] { return screen->list()->row("stock-row-flour") != nullptr; }));
    screen->openItem("flour");
    StockDetailSheet* sheet = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        const QList<BottomSheet*> open = sheets();
        return !open.isEmpty() && open.front()->shown() == 1 && (sheet = openSheet()) != nullptr;
    }));
    QStringList outers;
    for (PackRowField* row : sheet->findChildren<PackRowField*>())
        if (row->isVisibleTo(sheet))
            outers.append(row->nameBox()->text());
    EXPECT_EQ(outers, (QStringList{"25 kg bag", "Pallet of 40 bags"}));
    QLabel* batch = sheet->findChild<QLabel*>("stock-detail-batch-subtitle-b1");
    ASSERT_NE(batch, nullptr);
    EXPECT_TRUE(batch->isVisibleTo(sheet));
    // 22000 g are on hand but the batch was for 20000, so what is left is capped at the batch's
    // own size: 20 kg.
    EXPECT_EQ(batch->text(), "Best before " + bestBeforeLabel(QDate(2026, 6, 30)) + " · about 20 kg left");
    // The sheet scrolls: its whole content is pictured, batch and both outers with it, on the
    // sheet's surface that lies under it.
    auto* area = sheet->findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    test::paintCanvas(*area->widget(), tokens->surface);
    test::expectScreenshot(*area->widget(), QStringLiteral("stock_item_outers_batch_%1_%2").arg(QLatin1String(preset)).arg(width));
    fitsTheWidth(*sheets().front());
    closeSheets();

    screen->addStock();
    AlertDialog* asking = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (asking = window.findChild<AlertDialog*>("stock-add-question")) != nullptr; }));
    asking->findChild<QAbstractButton*>("stock-add-no")->click();
    NewIngredientDialog* dialog = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (dialog = window.findChild<NewIngredientDialog*>()) != nullptr && dialog->isVisible(); }));
    QTest::keyClicks(dialog->nameBox(), "Rye flour");
    dialog->setBaseUnit(BaseUnit::g);
    dialog->setDisplayUnit(DisplayUnit::kg);
    QTest::keyClicks(dialog->quantityBox(), "12,5");
    QApplication::processEvents();
    EXPECT_EQ(dialog->quantitySuffix()->text(), "kg");
    test::expectScreenshot(window, QStringLiteral("new_ingredient_%1_%2").arg(QLatin1String(preset)).arg(width));
    // The form takes the width the window leaves it, up to its widest, in the middle.
    const QWidget* card = dialog->findChild<QFrame*>("dialogCard");
    ASSERT_NE(card, nullptr);
    // At 1280 the card has its full 560; at 480 it gets 480 - 80 = 400. Its centre may be one
    // pixel off, because halving whole pixels rounds.
    EXPECT_EQ(card->width(), std::min(560, width - 80));
    EXPECT_NEAR(card->mapTo(&window, QPoint(card->width() / 2, 0)).x(), width / 2, 1);
    fitsTheWidth(*dialog);
}

INSTANTIATE_TEST_SUITE_P(Presets, StockListPictures,
                         testing::Values(std::tuple{"paper", false, 1280}, std::tuple{"paper", false, 480},
                                         std::tuple{"dusk", true, 1280}, std::tuple{"dusk", true, 480}),
                         [](const auto& info) {
                             // Builds names such as paper_1280. GoogleTest needs them to be unique
                             // and made of letters, digits and underscores, so a new combination
                             // has to differ in preset or width.
                             return std::string(std::get<0>(info.param)) + "_" + std::to_string(std::get<2>(info.param));
                         });

// "Say what went in the bin": the scripted model's lines are logged as wastage, each with its reason.
TEST(StockListWastageBySpeech, TheHeardLinesAreLoggedAsWastageWithTheirReasons)
{
    // Declared before the till so that it outlives it. The till gets a shared pointer whose
    // deleter does nothing, because the model is a local variable and must not be deleted through
    // it.
    test::ScriptedLlmProvider model;
    test::InventoryTill till{QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("none"), QStringLiteral("s1"),
                             QStringLiteral("u1"), [&model](DocumentDatabase& database, const Clock& clock, std::vector<Override>& more) {
                                 test::withProductsAndGst(database, clock, more);
                                 more.push_back(llmProviderProvider.overrideWithValue(
                                     std::shared_ptr<LlmProvider>(&model, [](auto*) {})));
                             }};
    till.goOffline();
    till.clock.setNow(QDateTime(QDate(2026, 3, 2), QTime(9, 30), QTimeZone("Pacific/Auckland")));
    till.localItems().upsert("acc", listedItem("croissant", "Croissant"));
    till.localItems().upsert("acc", listedItem("milk", "Milk", BaseUnit::ml));
    till.localSummaries().replaceSite("s1", {listedSummary("croissant", 10, 15), listedSummary("milk", 5000, 10)});
    QWidget window;
    window.resize(900, 800);
    window.show();
    StockListScreen screen(*till.container, nullptr, StockFacet::all, std::nullopt, &window);
    screen.resize(window.size());
    screen.show();
    ASSERT_TRUE(test::waitUntil([&] { return screen.list() && screen.list()->isVisible(); }));
    // The answer is queued before the sheet asks for it. The croissant line comes with a reason
    // and the milk line without one; the milk is given in litres although the item is counted in
    // ml.
    model.then(test::stockWrite(QJsonArray{test::spokenLine("croissant", 2, "two croissants, dropped", std::nullopt, "dropped"),
                                           test::spokenLine("milk", 1, "a litre of milk", "l")}));
    screen.findChild<QToolButton*>("stock-say-wastage")->click();
    SayStockSheet* sheet = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (sheet = window.findChild<SayStockSheet*>()) && sheet->isVisible(); }));
    sheet->box()->setPlainText("two croissants, dropped; a litre of milk");
    sheet->read();
    ASSERT_TRUE(test::waitUntil([&] { return sheet->result().has_value(); }));
    sheet->setReason(1, MovementReason::expired);
    sheet->save();
    ASSERT_TRUE(test::waitUntil([&] {
        const auto* bar = window.findChild<SnackBar*>();
        return bar && bar->text() == "Wastage logged: 2";
    })) << (window.findChild<SnackBar*>() ? window.findChild<SnackBar*>()->text().toStdString() : "no snack bar");
    // Collects just the movements of type "wasted" from the queue. Waste is stored as a negative
    // change in base units: two croissants are -2, and one litre of milk is -1000 ml.
    QStringList wasted;
    for (const SyncEvent& event : till.log->getPending()) {
        const QJsonObject movement = event.data.value("movement").toObject();
        if (event.entityType == StockMovementSyncRepository::kEntityType && movement.value("type").toString() == "wasted")
            wasted.append(movement.value("itemId").toString() + " " + QString::number(movement.value("qty").toDouble())
                          + " " + movement.value("reason").toString());
    }
    EXPECT_EQ(wasted, (QStringList{"croissant -2 dropped", "milk -1000 expired"}));
    // 10 on hand less the 2 dropped, applied to the local figure while the movement is still
    // waiting to be sent.
    EXPECT_EQ(till.localSummaries().fetchOne("s1", "croissant")->onHand, 8);
    // The movements' tries at the unreachable table end before the till goes.
    test::runTask(till.coordinator().drain());
}

}  // namespace
}  // namespace brelvo
