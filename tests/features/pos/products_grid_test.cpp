/*
 * Checks the till's product area from its plain functions up to pictures of the whole grid: filter
 * views and search, stored settings, sorting and layout, single tiles, then the grid on screen.
 * Tests that need state fill a TillStore with settings, a site or products and then take a
 * container from it; widgets are built on that same container, so a click shows up in provider
 * reads and a provider write shows up in the widgets. A further container taken from the same
 * store plays the part of a restarted till. The wait before a search is driven by advancing the
 * store's clock, while layout and painting are let through with processEvents or waitUntil.
 */
#include "common_widgets/field_icons.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/reduced_motion.h"
#include "common_widgets/theme_controller.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "features/pos/model/products_grid_model.h"
#include "features/pos/services/products_grid_state.h"
#include "features/pos/ui/product_button.h"
#include "features/pos/ui/products_filter_bar.h"
#include "features/pos/ui/products_grid.h"
#include "features/products/model/system_products.h"
#include "features/settings/services/appearance_settings.h"
#include "run_task.h"
#include "screen_check.h"
#include "till_fixture.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace brelvo;
using namespace brelvo::test;

namespace {

// Reduces products to their names in the given order, so an expected order can be written as a
// plain list and a failure prints readable text.
QStringList namesOf(const QList<Product>& products)
{
    QStringList names;
    for (const Product& p : products)
        names.push_back(p.name);
    return names;
}

// ---- state of the filter bar ----

TEST(TillFilterViews, SortOneNoneFiveOrdersAsOneFiveNoneKeepingTheSiteOrderForTies)
{
    // The category list stays empty because only the name and the optional sort number matter to
    // this ordering.
    auto view = [](const char* name, std::optional<qint64> sort) { return SiteFilter{QString::fromUtf8(name), {}, sort}; };
    // An empty optional compares as less than any number, so a plain comparison of the sort fields
    // would put "none" first; the expected order needs it last. The two views with sort 5 must
    // also keep their input order, which an unstable sort would not promise.
    const QList<SiteFilter> sorted = sortedFilterViews({view("one", 1), view("none", std::nullopt), view("five", 5),
                                                        view("also five", 5)});
    QStringList names;
    for (const SiteFilter& f : sorted)
        names.push_back(f.name);
    EXPECT_EQ(names, (QStringList{"one", "five", "also five", "none"}));
}

// Walks one container through a chain of presses, each starting from the state the last one left.
// The selected index, the category list, the search text and the favourites flag are separate
// providers, and a press has to move them together or the bar and the grid would disagree.
TEST(TillFilterViews, TabsAndStarChangeTheSharedState)
{
    TillStore store;
    auto container = store.container();
    const SiteFilter drinks{QStringLiteral("Drinks"), {QStringLiteral("c1"), QStringLiteral("c2")}, 1};
    const SiteFilter empty{QStringLiteral("Empty"), {}, 2};
    // A search and the favourites view are switched on first, so the checks after the press can
    // tell that it cleared them. Starting from defaults, those two checks would pass without any
    // clearing.
    container->read(productsSearchQueryStateProvider.notifier()).set(QStringLiteral("fl"));
    container->read(showFavoritesViewProvider.notifier()).set(true);

    ProductsFilterActions::filterPressed(*container, drinks, 0);
    EXPECT_EQ(container->read(selectedFilterProvider), 0);
    // The category state takes over the view's list as it stands, here c1 and c2, while the
    // selection holds the position that was passed in and not the view's name or its sort number.
    EXPECT_EQ(container->read(productsFilterStateProvider), drinks.categories);
    EXPECT_TRUE(container->read(productsSearchQueryStateProvider).isEmpty());
    EXPECT_FALSE(container->read(showFavoritesViewProvider));

    // A view without categories stands for products without one.
    ProductsFilterActions::filterPressed(*container, empty, 1);
    // The list holds one null string, which is different from an empty list: one entry without an
    // id matches products that have no category, while an empty list means no narrowing at all.
    EXPECT_EQ(container->read(productsFilterStateProvider), QStringList{QString()});
    // Pressing the selected view again shows everything.
    ProductsFilterActions::filterPressed(*container, empty, 1);
    EXPECT_EQ(container->read(selectedFilterProvider), std::nullopt);
    // Both parts go back to their resting state: no selected index and an empty category list.
    // Leaving the null string behind would keep the grid narrowed with no tab lit.
    EXPECT_TRUE(container->read(productsFilterStateProvider).isEmpty());

    // A view is selected again before the star is pressed, so that the star has a selection and a
    // category list to drop. The second press on the star then turns the favourites view off
    // without bringing the earlier filter back.
    ProductsFilterActions::filterPressed(*container, drinks, 0);
    ProductsFilterActions::favoritesTabPressed(*container);
    EXPECT_TRUE(container->read(showFavoritesViewProvider));
    EXPECT_EQ(container->read(selectedFilterProvider), std::nullopt);
    EXPECT_TRUE(container->read(productsFilterStateProvider).isEmpty());
    ProductsFilterActions::favoritesTabPressed(*container);
    EXPECT_FALSE(container->read(showFavoritesViewProvider));
}

TEST(TillFilterViews, ASiteChangeEmptiesTheViewAndTheSearchButKeepsTheFavouritesView)
{
    TillStore store;
    auto container = store.container();
    // The subscription is kept in a named variable so that it lives to the end of the test and the
    // filter state has a listener while the site id changes. As an unnamed temporary it would be
    // gone before the next statement.
    const ProviderSubscription kept = container->listen(productsFilterStateProvider, [](const auto&) {});
    // The filter is pressed before the search and the favourites flag are set, because a press
    // clears both of them. In the other order the site change would find nothing left to empty.
    ProductsFilterActions::filterPressed(*container, SiteFilter{"Food", {"c1"}, {}}, 0);
    container->read(productsSearchQueryStateProvider.notifier()).set(QStringLiteral("pie"));
    container->read(showFavoritesViewProvider.notifier()).set(true);

    // Category ids such as c1 belong to a site's own list, so a filter carried over to s2 could
    // match nothing there. The favourites flag names no category and can stay.
    container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("s2"));

    EXPECT_TRUE(container->read(productsFilterStateProvider).isEmpty());
    EXPECT_EQ(container->read(selectedFilterProvider), std::nullopt);
    EXPECT_TRUE(container->read(productsSearchQueryStateProvider).isEmpty());
    EXPECT_TRUE(container->read(showFavoritesViewProvider));
}

TEST(TillFilterViews, TheSearchIconsSitCentredInTheThemedFieldAndClearIsAButton)
{
    ThemeController theme;
    // The theme goes in before the field is built and measured, since the sizes and margins
    // checked below are those of the themed field.
    theme.install(buildPosTheme(presetFor("paper", false).tokens()));
    TillStore store;
    auto container = store.container();
    ProductsSearchTextField field(*container);
    field.resize(480, 48);
    field.show();
    QCoreApplication::processEvents();
    QAction* clear = field.findChild<QAction*>(QStringLiteral("products-search-clear"));
    // A fatal check, because the pointer is used further down to find the cross and a null one
    // would make the later checks meaningless.
    ASSERT_NE(clear, nullptr);
    // Text is set before measuring, so both icons are looked at with a search in the field and the
    // click at the end has something to clear. The events are processed again to let the geometry
    // settle.
    field.setText(QStringLiteral("flat"));
    QCoreApplication::processEvents();
    QList<QRect> icons;
    // Collects the rectangles of the actions that have an icon in the field. An action without one
    // gives an empty rectangle and is passed over, so the count that follows is of icons and not
    // of actions.
    for (QAction* action : field.findChildren<QAction*>())
        if (const QRect icon = fieldIconGeometry(&field, action); !icon.isEmpty())
            icons.append(icon);
    ASSERT_EQ(icons.size(), 2);   // the glass and the clear button
    // The order of findChildren says nothing about position on screen, so the glass is picked as
    // the icon further to the left. The cross is looked up through its own action instead.
    const QRect glass = icons[0].x() < icons[1].x() ? icons[0] : icons[1];
    const QRect cross = fieldIconGeometry(&field, clear);
    EXPECT_EQ(glass.size(), QSize(32, 32));
    EXPECT_EQ(cross.size(), QSize(48, 48));   // a thumb's target
    // Compares centres and not tops, because the icons are 32 and 48 high. One pixel of slack
    // covers the rounding of QRect's whole-number centre.
    for (const QRect& icon : icons)
        EXPECT_LE(std::abs(icon.center().y() - field.rect().center().y()), 1);
    // The text area has to begin after the glass and end before the cross, or typed letters would
    // run under an icon. The 8 added to each margin counts the inner space between the margin and
    // the text.
    EXPECT_GE(field.textMargins().left() + 8, glass.right());
    EXPECT_LE(field.width() - field.textMargins().right() - 8, cross.left());
    // The click goes to the child widget found at the cross's centre, not to the action, so it
    // also proves that a real widget stands there to take the press.
    QTest::mouseClick(field.childAt(cross.center()), Qt::LeftButton);
    EXPECT_TRUE(field.text().isEmpty());
}

// Drives the field by the store's clock, so the wait is checked to the millisecond without real
// time passing. Each step relies on the query and the selection left by the step before.
TEST(TillFilterViews, SearchStartsAtTwoLettersAfter300MsOnTheClock)
{
    TillStore store;
    auto container = store.container();
    // A selected view is set up directly through the notifiers, so the test can see the moment at
    // which a started search drops it.
    container->read(selectedFilterProvider.notifier()).set(0);
    container->read(productsFilterStateProvider.notifier()).set({QStringLiteral("c1")});
    ProductsSearchTextField field(*container);
    auto query = [&] { return container->read(productsSearchQueryStateProvider); };

    field.setText(QStringLiteral("f"));
    // A whole second is well past the 300 ms wait, so the unchanged query is down to the length of
    // the text and not to a wait still running.
    store.clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(query(), QString());   // one letter changes nothing
    EXPECT_EQ(container->read(selectedFilterProvider), 0);

    field.setText(QStringLiteral("fl"));
    // Stops one millisecond short and then adds the missing one: at 299 the query is still empty,
    // at 300 it is "fl". The two steps pin the limit from both sides.
    store.clock.advance(std::chrono::milliseconds(299));
    EXPECT_EQ(query(), QString());
    store.clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(query(), QStringLiteral("fl"));
    // The selection and the category list are dropped when the search takes effect, not at the
    // first letter, so a search runs over the products of all views.
    EXPECT_EQ(container->read(selectedFilterProvider), std::nullopt);
    EXPECT_TRUE(container->read(productsFilterStateProvider).isEmpty());

    // Back to one letter keeps the two-letter search; typing restarts the wait.
    field.setText(QStringLiteral("f"));
    // Going below two letters does not end the running search. The query stays "fl" even after a
    // second, so the text in the field and the active query can differ here.
    store.clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(query(), QStringLiteral("fl"));
    field.setText(QStringLiteral("fla "));
    // The first text has waited 200 ms when the second replaces it. At 400 ms in total the query
    // is still "fl", because the wait began again at the second change; 100 ms more completes its
    // own 300 and "flat " is taken. Without the restart "fla " would have been searched at 300.
    store.clock.advance(std::chrono::milliseconds(200));
    field.setText(QStringLiteral("flat "));
    store.clock.advance(std::chrono::milliseconds(200));
    EXPECT_EQ(query(), QStringLiteral("fl"));
    store.clock.advance(std::chrono::milliseconds(100));
    EXPECT_EQ(query(), QStringLiteral("flat "));   // as typed, not trimmed

    // The clear button drops the search at once and keeps the view as it is.
    container->read(selectedFilterProvider.notifier()).set(1);
    field.clearSearch();
    // The clock runs on after clearing to show that no wait left over from the emptied text fires
    // later and alters the query or the selected view.
    store.clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(query(), QString());
    EXPECT_EQ(container->read(selectedFilterProvider), 1);
}

// Restoring must tell a real boolean from values that merely look like one, since the stored JSON
// can hold any type under the key.
TEST(TillGridSettings, GroupingSurvivesARestartAndOnlyATrueFalseValueIsTaken)
{
    TillStore store;
    {
        // The inner block ends the first container before the next one is taken from the same
        // store. What the second one reads can then only have come through the settings, not from
        // memory.
        auto container = store.container();
        const ProviderSubscription held = container->listen(productsGroupByCategoryProvider, [](bool) {});
        EXPECT_FALSE(container->read(productsGroupByCategoryProvider));
        container->read(productsGroupByCategoryProvider.notifier()).set(true);
        EXPECT_TRUE(container->read(productsGroupByCategoryProvider));
    }
    EXPECT_TRUE(store.container()->read(productsGroupByCategoryProvider));

    // A string, a number and an object are tried because loose conversion would turn "true" or 1
    // into true. Each falls back to false.
    for (const QJsonValue& odd : {QJsonValue(QStringLiteral("true")), QJsonValue(1), QJsonValue(QJsonObject{})}) {
        store.settings->setByKey(productsGridKeys::groupByCategory, odd);
        auto container = store.container();
        EXPECT_FALSE(container->read(productsGroupByCategoryProvider)) << odd.toVariant().toString().toStdString();
        // Restoring counts as finished even when the stored value was refused. Code that waits for
        // the restored flag would otherwise hang on a bad value.
        EXPECT_TRUE(container->read(productsGroupByCategoryProvider.notifier()).restored());
    }
}

// One stored value and the scale expected from it. An empty optional means the key is left unset,
// which is a different case from a stored value that cannot be used.
struct ScaleCase {
    const char* name;
    std::optional<QJsonValue> stored;
    int restored;
};

// Adds nothing to the base class; it exists to give the parameterised cases a suite name of their
// own.
class TillGridScaleRestore : public testing::TestWithParam<ScaleCase> {};

TEST_P(TillGridScaleRestore, RestoresWithinTheBounds)
{
    TillStore store;
    if (GetParam().stored)
        store.settings->setByKey(productsGridKeys::gridScale, *GetParam().stored);
    EXPECT_EQ(store.container()->read(productsGridScaleProvider), GetParam().restored);
}

// Numbers outside the range are pulled to the nearest bound, so 10 gives 50 and 900 gives 200,
// while text that is no number gives the default of 100. Zero is a number and goes to 50, not to
// the default. The name of a case becomes part of the test name, so it must be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, TillGridScaleRestore,
                         testing::Values(ScaleCase{"Nothing", std::nullopt, 100},
                                         ScaleCase{"Stored150", QJsonValue(QStringLiteral("150")), 150},
                                         ScaleCase{"TenIsFifty", QJsonValue(QStringLiteral("10")), 50},
                                         ScaleCase{"ZeroIsFifty", QJsonValue(QStringLiteral("0")), 50},
                                         ScaleCase{"NineHundredIs200", QJsonValue(QStringLiteral("900")), 200},
                                         ScaleCase{"Unparsable", QJsonValue(QStringLiteral("big")), 100},
                                         ScaleCase{"AsANumber", QJsonValue(120), 120}),
                         [](const testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.name); });

TEST(TillGridSettings, StepsOfFiveAreStoredAndStopAtTheBounds)
{
    TillStore store;
    auto container = store.container();
    // The subscription keeps the provider listened to while the notifier reference below is in
    // use, so both stay on the same instance.
    const ProviderSubscription held = container->listen(productsGridScaleProvider, [](int) {});
    ProductsGridScale& scale = container->read(productsGridScaleProvider.notifier());
    // Two steps of five from the default of 100 give 90. The stored form is the text "90" and not
    // a JSON number, although restoring accepts either.
    scale.decrement();
    scale.decrement();
    EXPECT_EQ(container->read(productsGridScaleProvider), 90);
    EXPECT_EQ(store.settings->fetchByKey(productsGridKeys::gridScale), QJsonValue(QStringLiteral("90")));

    store.settings->setByKey(productsGridKeys::gridScale, QStringLiteral("200"));
    auto restarted = store.container();
    const ProviderSubscription held2 = restarted->listen(productsGridScaleProvider, [](int) {});
    restarted->read(productsGridScaleProvider.notifier()).increment();
    EXPECT_EQ(restarted->read(productsGridScaleProvider), 200);
    // From 200 it takes 30 steps of five to reach 50, so 40 steps press on ten times at the lower
    // bound. The increment above does the same at the upper one.
    for (int i = 0; i < 40; ++i)
        restarted->read(productsGridScaleProvider.notifier()).decrement();
    EXPECT_EQ(restarted->read(productsGridScaleProvider), 50);

    // The sizes grow in proportion to the percentage from a base of 120 by 68 with an 18 pixel
    // label: at 150 that is 120 × 1.5 = 180, 68 × 1.5 = 102 and 18 × 1.5 = 27.
    const ProductsGridSizes sizes = ProductsGridSizes::forScale(150);
    EXPECT_DOUBLE_EQ(sizes.tileWidth, 180);
    EXPECT_DOUBLE_EQ(sizes.tileHeight, 102);
    EXPECT_DOUBLE_EQ(sizes.labelSize, 27);
}

// ---- the grid's model ----

TEST(TillGridModel, SortsByCategoryRankThenNameWithUnknownCategoriesLast)
{
    // The ranks come out as drinks 2, food 1 and cakes 2, the last taken from its index in the
    // list. That makes a deliberate tie between drinks and cakes, which the names then decide.
    const QList<Category> categories{category("drinks", "Drinks", 2), category("food", "Food", 1),
                                     category("cakes", "Cakes")};   // no sort: its position, 2
    const QList<Product> sorted = sortProducts({product("1", "latte", "drinks"), product("2", "Zinger", "gone"),
                                                product("3", "Pie", "food"), product("4", "Apple", std::nullopt),
                                                product("5", "brownie", "cakes"), product("6", "Americano", "drinks")},
                                               categories);
    // Food has rank 1, so Pie leads. Americano, brownie and latte share rank 2 and are ordered by
    // name across their two categories. Apple has no category and Zinger names one that is not in
    // the list; both go last, again by name.
    EXPECT_EQ(namesOf(sorted), (QStringList{"Pie", "Americano", "brownie", "latte", "Apple", "Zinger"}));

    // Drinks and cakes share a rank, so their runs interleave; unknown and missing make one run.
    const QList<ProductRun> runs = runsOf(sorted, categories);
    // A run is the category's index in the list, then the first product and the one past the last.
    // Drinks appears twice, as {0, 1, 2} and {0, 3, 4}, because cakes lies between. The index -1
    // covers Apple and Zinger together, so a missing category and an unknown one cannot be told
    // apart from the run.
    EXPECT_EQ(runs, (QList<ProductRun>{{1, 0, 1}, {0, 1, 2}, {2, 2, 3}, {0, 3, 4}, {-1, 4, 6}}));
}

TEST(TillGridModel, FavouritesLeaveTheGridUnlessSearchingAndGroupingOnlyWithoutSearchOrFavouritesView)
{
    const QList<Product> products{product("1", "B"), product("2", "A"), product("3", "C")};
    const QSet<QString> favourites{QStringLiteral("2")};
    // Product 2 is a favourite and is left out of the ordinary grid; the others come out by name.
    EXPECT_EQ(namesOf(ProductsGridModel::build(products, {}, {.favouriteIds = favourites}).products()),
              (QStringList{"B", "C"}));
    // A search has to find favourites too, or a product could seem not to exist, so A is back in
    // its sorted place.
    EXPECT_EQ(namesOf(ProductsGridModel::build(products, {}, {.searching = true, .favouriteIds = favourites}).products()),
              (QStringList{"A", "B", "C"}));
    // With no set of favourites at hand nothing is left out. The empty optional is therefore
    // handled like an empty set and does not blank the grid.
    EXPECT_EQ(namesOf(ProductsGridModel::build(products, {}, {.favouriteIds = std::nullopt}).products()),
              (QStringList{"A", "B", "C"}));
    // The favourites view keeps the given order.
    EXPECT_EQ(namesOf(ProductsGridModel::build(products, {}, {.favouritesView = true, .groupByCategory = true}).products()),
              (QStringList{"B", "A", "C"}));
    // The grouping wish is set in both of these cases and is overruled, first by the favourites
    // view and then by a search. The last line shows the same wish taking effect by itself, so the
    // refusals are not due to the missing categories.
    EXPECT_FALSE(ProductsGridModel::build(products, {}, {.favouritesView = true, .groupByCategory = true}).grouped());
    EXPECT_FALSE(ProductsGridModel::build(products, {}, {.searching = true, .groupByCategory = true}).grouped());
    EXPECT_TRUE(ProductsGridModel::build(products, {}, {.groupByCategory = true}).grouped());
}

TEST(TillGridModel, LayoutStretchesColumnsKeepsOneColumnWhenNarrowAndEndsWithAddNew)
{
    QList<Product> products;
    // The numbers in the names are padded to two digits, so sorting by name gives the same order
    // as the loop.
    for (int i = 0; i < 10; ++i)
        products.push_back(product(QString::number(i), QStringLiteral("P%1").arg(i, 2, 10, QChar('0'))));
    const ProductsGridModel plain = ProductsGridModel::build(products, {}, {});
    // 1000 - 26 = 974 for tiles: floor(974 / 128) = 7 columns.
    const ProductsGridLayout wide = ProductsGridLayout::of(plain, 1000, 120, 68);
    // The width left over is shared out among the tiles: 7 columns have 6 gaps of 8, so a cell is
    // (974 - 48) / 7, about 132.3 wide instead of 120. The height grows by the same factor to
    // about 75, which keeps the tile's shape.
    EXPECT_EQ(wide.columns, 7);
    EXPECT_NEAR(wide.cellWidth, (974 - 6 * 8) / 7.0, 1e-9);
    EXPECT_NEAR(wide.cellHeight / wide.cellWidth, 68 / 120.0, 1e-9);
    ASSERT_EQ(wide.rows.size(), 2);   // 10 tiles and "Add New"
    EXPECT_TRUE(wide.rows[1].addNew);
    // "Add New" takes a cell in the last row but is no product, so the row's range holds just the
    // three tiles left after the first seven. Code that walks a range from begin to end need not
    // skip it.
    EXPECT_EQ(wide.rows[1].end - wide.rows[1].begin, 3);

    // 60 - 26 = 34 is less than one tile, so the division gives 0 and the count is held at 1. With
    // one column the ten tiles fill ten rows and "Add New" gets the eleventh.
    const ProductsGridLayout narrow = ProductsGridLayout::of(plain, 60, 120, 68);
    EXPECT_EQ(narrow.columns, 1);
    EXPECT_EQ(narrow.rows.size(), 11);
    // A span from just inside row 3 to just inside row 5 touches rows 3, 4 and 5. The answer is 3
    // and 6, because the second number is one past the last row touched.
    const auto [first, last] = narrow.rowsIn(narrow.rows[3].top + 1, narrow.rows[5].top + 1);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(last, 6);

    // Just the first product gets a category, so the groups hold one and nine products. Nine at 7
    // columns fill two rows, 7 and 2.
    products[0].categoryId = QStringLiteral("c1");
    const ProductsGridModel grouped =
        ProductsGridModel::build(products, {category("c1", "Coffee")}, {.groupByCategory = true});
    const ProductsGridLayout groups = ProductsGridLayout::of(grouped, 1000, 120, 68);
    // Coffee's header and row, Other's header and two rows, then a row with only "Add New".
    ASSERT_EQ(groups.rows.size(), 6);
    EXPECT_EQ(groups.rows[0].kind, ProductsGridRow::Kind::header);
    EXPECT_TRUE(groups.rows[0].firstHeader);
    EXPECT_EQ(groups.rows[2].kind, ProductsGridRow::Kind::header);
    EXPECT_TRUE(groups.rows[5].addNew);
    // The row for "Add New" alone has an empty range, so a row with begin equal to end is valid in
    // this layout and must not be taken as a sign of no content.
    EXPECT_EQ(groups.rows[5].begin, groups.rows[5].end);
}

// ---- tiles ----

// A painted pixel against a token: 8 bits a channel on screen, 16 in the token.
bool looksLike(const QColor& painted, const QColor& token)
{
    // Leaves one step of slack on each colour channel for the rounding between the two depths.
    // Alpha is not compared.
    return std::abs(painted.red() - token.red()) <= 1 && std::abs(painted.green() - token.green()) <= 1
           && std::abs(painted.blue() - token.blue()) <= 1;
}

TEST(TillTiles, StylesFollowTheCategoryAndTheDefaultSwatchWithoutOne)
{
    // Asking with no widget gives tokens without any window, which is enough for style sums that
    // paint nothing.
    const PosTokens& tokens = PosTokensContext::of(nullptr);
    const ProductButtonStyle none = ProductButtonStyle::of(nullptr, 120, 68, ProductButtonStyleKind::tint, 18, tokens);
    Category unknownSwatch = category("c", "C");
    const ProductButtonStyle stone = ProductButtonStyle::of(&unknownSwatch, 120, 68, ProductButtonStyleKind::tint, 18, tokens);
    // A tile without a category and one whose category has no known swatch must end in the same
    // colour, so the fallback is looked at from both ways in.
    EXPECT_EQ(none.background, stone.background);
    EXPECT_EQ(none.borderWidth, 2);
    EXPECT_EQ(none.font.family(), QStringLiteral("Roboto"));
    EXPECT_EQ(none.font.pixelSize(), 18);

    const ProductButtonStyle band = ProductButtonStyle::of(nullptr, 120, 68, ProductButtonStyleKind::band, 18, tokens);
    EXPECT_EQ(band.background, tokens.surface);
    ASSERT_TRUE(band.band);
    // The two styles use the same accent in different places: the tint style fills the tile from
    // the swatch, while the band style leaves the tile on the surface colour and puts the accent
    // in the strip. The left padding is wider there to keep the text off the strip.
    EXPECT_EQ(band.band->band, none.accent);
    EXPECT_EQ(band.padding.left(), 10);

    // The flags have an order of strength. The first or the second one gives 0.16, even with the
    // third set beside it; the third alone gives 0.08, and with none set there is no overlay at
    // all, not one of zero alpha. The tolerance covers how a colour stores its alpha.
    EXPECT_NEAR(ProductButtonStyle::categoryOverlay(Qt::red, true, false, false)->alphaF(), 0.16, 0.005);
    EXPECT_NEAR(ProductButtonStyle::categoryOverlay(Qt::red, false, true, true)->alphaF(), 0.16, 0.005);
    EXPECT_NEAR(ProductButtonStyle::categoryOverlay(Qt::red, false, false, true)->alphaF(), 0.08, 0.005);
    EXPECT_FALSE(ProductButtonStyle::categoryOverlay(Qt::red, false, false, false));
}

TEST(TillTiles, TheBandLiesOnTheLeadingEdge)
{
    const LeadingBand band{7, Qt::red, Qt::gray};
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        QImage image(100, 50, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        band.paint(painter, QRectF(0, 0, 100, 50), direction);
        // Painting is ended before the pixels are read, so the image holds the finished drawing
        // and no painter is still active on it.
        painter.end();
        const bool rtl = direction == Qt::RightToLeft;
        // The strip is 7 wide, so it covers x from 0 to 7, or from 93 to 100 when the layout runs
        // right to left. Columns 3 and 97 lie near the middle of those two places, and the one on
        // the far side must still be white.
        EXPECT_EQ(image.pixelColor(rtl ? 97 : 3, 25), QColor(Qt::red));
        EXPECT_EQ(image.pixelColor(rtl ? 3 : 97, 25), QColor(Qt::white));
    }
}

TEST(TillTiles, OnHandPillTones)
{
    const PosTokens& tokens = PosTokensContext::of(nullptr);
    // Tracking and the reorder point are kept per site, and s1 is the one site with settings here.
    StockItem item{.id = "i1", .siteSettings = {{"s1", StockSiteSettings{.track = true, .reorderPoint = 4}}}};
    EXPECT_EQ(OnHandPillLook::of(0, item, "s1", tokens).tone, tokens.danger);
    // The reorder point itself already warns: 4 is toned and 5 is not. Zero is checked ahead of it
    // and gets the stronger tone, although it is below 4 as well.
    EXPECT_EQ(OnHandPillLook::of(4, item, "s1", tokens).tone, tokens.warn);
    EXPECT_EQ(OnHandPillLook::of(5, item, "s1", tokens).tone, std::nullopt);
    EXPECT_EQ(OnHandPillLook::of(5, item, "s1", tokens).text, QStringLiteral("5"));
    // Three is under the reorder point of s1, but the site asked for has no settings of its own,
    // so no tone is given. Limits do not carry over from one site to another.
    EXPECT_EQ(OnHandPillLook::of(3, item, "other", tokens).tone, std::nullopt);
    EXPECT_EQ(Units::format(BaseUnit::g, 1250, DisplayUnit::kg), QStringLiteral("1.25 kg"));
}

TEST(TillTiles, ATapHandsOnTheWindowRectangleAndNoStockRecordsShowNoPill)
{
    TillStore store;
    auto container = store.container();
    QWidget window;
    window.resize(400, 300);
    // Stays empty until the callback runs, so a missed tap shows as an empty value and not as a
    // rectangle of zeros.
    std::optional<QRectF> tapped;
    auto* button = new ProductButton(*container, product("p1", "Flat white"), nullptr, QSizeF(120, 68), 18,
                                     [&](const QRectF& rect) { tapped = rect; }, {}, false, &window);
    button->setGeometry(30, 40, 120, 68);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return button->isVisible(); }));
    EXPECT_EQ(button->objectName(), QStringLiteral("product-button-p1"));
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(tapped);
    // The button is a direct child of the window, so its window rectangle equals the geometry set
    // above. The tile reports window coordinates because the receiver has no other way to know
    // where on the window it was pressed.
    EXPECT_EQ(*tapped, QRectF(30, 40, 120, 68));
    QCoreApplication::processEvents();
    EXPECT_FALSE(button->pill());
    EXPECT_FALSE(button->showsFavouriteMark());
    // The mark follows the provider on a tile that already exists; the tile is not built again
    // between the two checks.
    container->read(showFavoritesViewProvider.notifier()).set(true);
    EXPECT_TRUE(button->showsFavouriteMark());
}

TEST(TillTiles, ThePriceStandsUnderTheNameWhereTheTileHasRoomAndBuiltInProductsAreActions)
{
    TillStore store;
    auto container = store.container();
    Product unpriced = product("p2", "Soup of the day");
    unpriced.price.reset();
    Product pie = product("p1", "Mince pie");
    pie.price = 7.5;
    // An empty price means that none is shown, which can have different causes: no price on the
    // product, no room on the tile, or a built-in action.
    struct Case {
        Product product;
        QSize size;
        std::optional<QString> price;
        bool action;
    };
    // The long name appears at two sizes to show that room decides and not the product: at 120 by
    // 68 the name takes the space, at 200 by 110 the price fits as well. Its $5.00 is the price
    // the fixture gives a product, as none is set here.
    const Case cases[] = {
        {pie, {120, 68}, QStringLiteral("$7.50"), false},
        {pie, {120, 26}, std::nullopt, false},  // one line of the name only
        {product("p4", "Cappuccino with extra foam and cinnamon"), {120, 68}, std::nullopt, false},  // the name first
        {product("p4", "Cappuccino with extra foam and cinnamon"), {200, 110}, QStringLiteral("$5.00"), false},
        {unpriced, {120, 68}, std::nullopt, false},
        {SystemProducts::giftVoucher(), {120, 68}, std::nullopt, true},
        {SystemProducts::refund(), {120, 68}, std::nullopt, true},
    };
    // The window is declared before the buttons, which live on the stack with the window as their
    // parent. They are destroyed first and take themselves off its list of children; in the
    // reverse order the window would delete objects it does not own.
    QWidget window;
    window.resize(400, 100);
    window.show();
    for (const Case& c : cases) {
        ProductButton button(*container, c.product, nullptr, QSizeF(c.size), 18, {}, {}, false, &window);
        button.resize(c.size);
        // Names the product and the height in a failure message, since the same product appears at
        // more than one size.
        SCOPED_TRACE(c.product.id.toStdString() + " " + std::to_string(c.size.height()));
        EXPECT_EQ(button.shownPrice(), c.price);
        EXPECT_EQ(button.isAction(), c.action);
    }
    // An action is drawn on the surface, not in the default swatch's fill of a product without a category.
    const PosTokens& tokens = PosTokensContext::of(&window);
    ProductButton voucher(*container, SystemProducts::giftVoucher(), nullptr, QSizeF(120, 68), 18, {}, {}, false,
                          &window);
    ProductButton plain(*container, product("p3", "Gift card"), nullptr, QSizeF(120, 68), 18, {}, {}, false, &window);
    for (ProductButton* button : {&voucher, &plain})
        button->resize(120, 68);
    // The sampled point is at half the height of 68 and 10 in from the left, past the border, so
    // it reads the tile's fill. Grabbing renders the widget into a pixmap and does not need it to
    // be on screen.
    EXPECT_TRUE(looksLike(voucher.grab().toImage().pixelColor(10, 34), tokens.surface));
    EXPECT_FALSE(looksLike(plain.grab().toImage().pixelColor(10, 34), tokens.surface));
}

TEST(TillTiles, ThePhotoStyleShowsTheThumbnailAndTheNameWithoutOne)
{
    TillStore store;
    // The style is stored before the container is made, so the tiles start out in the photo style
    // instead of changing to it.
    store.settings->setByKey(appearanceKeys::buttonStyle, QStringLiteral("photo"));
    auto container = store.container();
    QImage picture(300, 150, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer buffer(&png);
    // The buffer writes straight into the byte array, which then holds the encoded file and serves
    // later as the expected result of decoding.
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    Product withPhoto = product("p1", "Flat white");
    withPhoto.thumbB64 = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
    Product broken = product("p2", "Long black");
    // This product has a thumbnail text with the right prefix but no picture that can be shown, so
    // it must fall back to the name just like the product without a thumbnail.
    broken.thumbB64 = QStringLiteral("data:image/png;base64,bm90IGFuIGltYWdl");

    QWidget window;
    window.resize(400, 100);
    ProductButton photo(*container, withPhoto, nullptr, QSizeF(120, 68), 18, {}, {}, false, &window);
    ProductButton none(*container, product("p3", "Mocha"), nullptr, QSizeF(120, 68), 18, {}, {}, false, &window);
    ProductButton bad(*container, broken, nullptr, QSizeF(120, 68), 18, {}, {}, false, &window);
    for (ProductButton* button : {&photo, &none, &bad})
        button->resize(120, 68);
    EXPECT_EQ(photo.styleKind(), ProductButtonStyleKind::photo);
    EXPECT_TRUE(photo.showsPhoto());
    EXPECT_FALSE(none.showsPhoto());
    EXPECT_FALSE(bad.showsPhoto());
    // The bytes are decoded once per product and thumbnail.
    const ProductThumbKey key{QStringLiteral("p1"), *withPhoto.thumbB64};
    EXPECT_EQ(container->read(productThumbBytesProvider(key)), std::optional<QByteArray>(png));
    const QImage drawn = photo.grab().toImage();
    // Compares green with red instead of an exact colour, so scaling and whatever is drawn over
    // the photo may shift the shade without failing the test.
    EXPECT_GT(qGreen(drawn.pixel(60, 10)), qRed(drawn.pixel(60, 10)));

    // Switching the style on living tiles must take the photo away at once, although the product
    // still has its thumbnail.
    container->read(appearanceSettingsProvider.notifier()).setButtonStyle(ProductButtonStyleKind::band);
    EXPECT_FALSE(photo.showsPhoto());
}

// ---- the grid on screen ----

class TillGridScreen : public testing::Test {
protected:
    // The order of these members matters: they are destroyed from the last to the first, so the
    // grid goes before the container it refers to, and the container before the store it came
    // from.
    TillStore store;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<ProductsGrid> grid;
    QStringList taps;

    // Fills the store, then makes the container and the grid from it, and returns once the first
    // tiles exist. It returns void because a fatal check inside a helper requires that.
    void show(int products, QSize size = {1000, 600})
    {
        // Odd numbers go to Coffee and even ones have no category. Four padded digits keep name
        // order and number order the same, so tests can work out which product comes first or
        // last.
        for (int i = 0; i < products; ++i)
            store.products.push_back(product(QStringLiteral("p%1").arg(i, 4, 10, QChar('0')),
                                             QStringLiteral("Product %1").arg(i, 4, 10, QChar('0')),
                                             i % 2 ? std::optional<QString>(QStringLiteral("c1")) : std::nullopt));
        store.site.categories = {category("c1", "Coffee", 0)};
        // "Later" stands first in the list but has no sort number, so a bar that skipped the
        // sorting would put it on the first tab.
        store.site.filters = {SiteFilter{"Later", {"c1"}, std::nullopt}, SiteFilter{"First", {"c1"}, 1}};
        container = store.container();
        grid = std::make_unique<ProductsGrid>(*container, [this](const QString& id, const QRectF&) { taps << id; },
                                              AreaGo{});
        grid->resize(size);
        grid->show();
        ASSERT_TRUE(waitUntil([&] { return grid->gridView() && !grid->gridView()->tiles().isEmpty(); }));
    }
};

TEST_F(TillGridScreen, OnlyTheTilesInViewExistAndScrollingBuildsTheNextOnes)
{
    show(5000);
    ProductsGridView* view = grid->gridView();
    QList<ProductButton*> tiles = view->tiles();
    const ProductsGridLayout& layout = view->gridLayout();
    // The number of whole rows that fit, with 8 for the gap between rows, plus two for the rows
    // cut off at the top and the bottom. Times the columns, this is the most tiles that may exist
    // at once.
    const int rowsInView = int(view->viewport()->height() / (layout.cellHeight + 8)) + 2;
    EXPECT_LE(tiles.size(), rowsInView * layout.columns);
    // Coffee first (rank 0), then the products without a category.
    EXPECT_TRUE(grid->findChild<ProductButton*>(QStringLiteral("product-button-p0001")));
    // Product 4999 is the last of the 2500 in Coffee and so lies far below the first screen.
    EXPECT_FALSE(grid->findChild<ProductButton*>(QStringLiteral("product-button-p4999")));

    // The checks follow without waiting or processing events, so the view has to create and drop
    // tiles while the scroll bar's value changes. The last product is 4998, the highest even
    // number, since those without a category come after Coffee.
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    EXPECT_TRUE(grid->findChild<ProductButton*>(QStringLiteral("product-button-p4998")));
    EXPECT_FALSE(grid->findChild<ProductButton*>(QStringLiteral("product-button-p0001")));
    EXPECT_TRUE(grid->findChild<QWidget*>(QStringLiteral("add-new-product-button")));
    EXPECT_LE(view->tiles().size(), rowsInView * layout.columns);

    auto* last = grid->findChild<ProductButton*>(QStringLiteral("product-button-p4998"));
    QTest::mouseClick(last, Qt::LeftButton);
    EXPECT_EQ(taps, QStringList{QStringLiteral("p4998")});
}

// A tile that stays in view is the same widget, with its focus, whatever is laid out again
// around it: a narrower grid, a larger scale, a search that drops the others.
TEST_F(TillGridScreen, ATileStaysTheSameWidgetWithItsFocusThroughAWidthAScaleAndASearch)
{
    show(40);
    // A QPointer turns null when its widget is deleted, so a tile that was replaced cannot pass as
    // the old one through a stale address.
    const QPointer<ProductButton> tile = grid->findChild<ProductButton*>(QStringLiteral("product-button-p0001"));
    ASSERT_TRUE(tile);
    tile->setFocus();
    ASSERT_TRUE(waitUntil([&] { return tile->hasFocus(); }));
    const int columnsBefore = grid->gridView()->gridLayout().columns;
    const int widthBefore = tile->width();

    grid->resize(700, 600);
    QCoreApplication::processEvents();
    EXPECT_LT(grid->gridView()->gridLayout().columns, columnsBefore);
    EXPECT_EQ(grid->findChild<ProductButton*>(QStringLiteral("product-button-p0001")), tile.data());
    EXPECT_TRUE(tile->isVisible());
    EXPECT_TRUE(tile->hasFocus());
    // Finding the old tile is not enough; a second widget made for the same product would also
    // answer to this name.
    EXPECT_EQ(grid->findChildren<ProductButton*>(QStringLiteral("product-button-p0001")).size(), 1);

    container->read(productsGridScaleProvider.notifier()).increment();
    EXPECT_EQ(grid->findChild<ProductButton*>(QStringLiteral("product-button-p0001")), tile.data());
    EXPECT_NE(tile->width(), widthBefore);
    // The width is held against the tile's own size hint, which must have followed the new scale.
    // One pixel of slack is left for rounding cells to whole pixels.
    EXPECT_LE(std::abs(tile->width() - tile->sizeHint().width()), 1);

    grid->filterBar()->searchField()->setText(QStringLiteral("0001"));
    store.clock.advance(std::chrono::milliseconds(300));
    // Of the 40 names just "Product 0001" contains the search text, so one tile is left. It must
    // be the old widget moved to the front, and the click shows that it still reports its own id.
    ASSERT_TRUE(waitUntil([&] { return grid->gridView()->tiles().size() == 1; }));
    EXPECT_EQ(grid->gridView()->tiles().front(), tile.data());
    EXPECT_TRUE(tile->isVisible());
    QTest::mouseClick(tile, Qt::LeftButton);
    EXPECT_EQ(taps, QStringList{QStringLiteral("p0001")});
}

TEST_F(TillGridScreen, TabsFollowTheSortedViewsAndASearchOrAViewNarrowsTheGrid)
{
    show(40);
    ScrollingTabs* tabs = grid->filterBar()->tabs();
    ASSERT_TRUE(tabs->isVisible());
    auto* first = grid->findChild<FilterButton*>(QStringLiteral("filter-tab-0"));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text(), QStringLiteral("First"));

    // A chip: the selected one is filled in the accent, the others stand in the well, both 48 high.
    const PosTokens& tokens = PosTokensContext::of(first);
    // Reads a point 8 pixels past the gap at the chip's left edge and at half its height, so the
    // sample falls on the chip's fill and not on the space between chips.
    const auto fillOf = [](FilterButton* chip) {
        return chip->grab().toImage().pixelColor(FilterButton::kChipGap + 8, chip->height() / 2);
    };
    EXPECT_EQ(first->height(), 48);
    EXPECT_TRUE(looksLike(fillOf(first), tokens.well));
    QTest::mouseClick(first, Qt::LeftButton);
    // Product 0000 has no category, so its going away is the sign that the filter has reached the
    // grid.
    ASSERT_TRUE(waitUntil([&] { return !grid->findChild<ProductButton*>(QStringLiteral("product-button-p0000")); }));
    EXPECT_TRUE(grid->findChild<ProductButton*>(QStringLiteral("product-button-p0001")));
    EXPECT_TRUE(looksLike(fillOf(first), tokens.accent));
    EXPECT_TRUE(looksLike(fillOf(grid->findChild<FilterButton*>(QStringLiteral("filter-tab-1"))), tokens.well));

    // Product 0038 is an even one and thus outside the Coffee view selected just before. It can be
    // found only because starting the search drops that view.
    grid->filterBar()->searchField()->setText(QStringLiteral("0038"));
    store.clock.advance(std::chrono::milliseconds(300));
    ASSERT_TRUE(waitUntil([&] { return grid->gridView()->tiles().size() == 1; }));
    EXPECT_TRUE(grid->findChild<ProductButton*>(QStringLiteral("product-button-p0038")));
    EXPECT_EQ(container->read(selectedFilterProvider), std::nullopt);
}

// Tabs set again keep the tab of each key that stays, where the row was scrolled to; a key that
// went loses its tab and a new one gets one in its place.
TEST(ScrollingTabsRow, TabsSetAgainKeepTheTabsOfTheKeysThatStay)
{
    ScrollingTabs tabs;
    tabs.resize(200, 48);
    tabs.show();
    // Counts the calls to the factory, which tells tabs that were kept from tabs made again with
    // the same key.
    int made = 0;
    const auto make = [&made](const QString& key) -> QWidget* {
        ++made;
        auto* tab = new FilterButton(key, false);
        tab->setObjectName(key);
        return tab;
    };
    tabs.setTabs({"First", "Second", "Third", "Fourth"}, make);
    QApplication::processEvents();
    const QList<QWidget*> before = tabs.tabWidgets();
    ASSERT_EQ(before.size(), 4);
    QScrollBar* bar = tabs.area()->horizontalScrollBar();
    // The four tabs must be wider than the row's 200 pixels, or there would be nothing to scroll
    // and the last check would prove nothing.
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(10);
    // The value is read back because a scroll bar limits what it is given to its own range.
    const int scrolled = bar->value();

    tabs.setTabs({"First", "New", "Third", "Fourth"}, make);
    QApplication::processEvents();
    const QList<QWidget*> after = tabs.tabWidgets();
    ASSERT_EQ(after.size(), 4);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1]->objectName(), "New");
    EXPECT_EQ(after[2], before[2]);
    EXPECT_EQ(after[3], before[3]);
    // Four tabs from the first call and one for "New". A row that rebuilt itself would come to
    // eight.
    EXPECT_EQ(made, 5);
    EXPECT_EQ(bar->value(), scrolled);
}

TEST_F(TillGridScreen, GroupingAndScaleRebuildTheGridAndNarrowBarsShowTheFiltersMenu)
{
    show(40);
    container->read(productsGroupByCategoryProvider.notifier()).set(true);
    QList<QWidget*> headers = grid->findChildren<QWidget*>(QStringLiteral("category-header"));
    // With grouping on, Coffee takes the odd products and the even ones fall under a header of
    // their own.
    EXPECT_EQ(headers.size(), 2);   // Coffee, Other
    const int columnsBefore = grid->gridView()->gridLayout().columns;
    container->read(productsGridScaleProvider.notifier()).increment();
    // Two steps are needed for a column to go. By the sums of the layout test at a width of 1000,
    // a scale of 105 gives floor(974 / 134) = 7 columns still, and 110 gives floor(974 / 140) = 6.
    container->read(productsGridScaleProvider.notifier()).increment();
    EXPECT_LT(grid->gridView()->gridLayout().columns, columnsBefore);

    // At 500 wide the tabs give way to a button that opens the views as a menu, so the filters
    // stay within reach.
    grid->resize(500, 600);
    QCoreApplication::processEvents();
    EXPECT_FALSE(grid->filterBar()->tabs()->isVisible());
    EXPECT_TRUE(grid->filterBar()->filtersMenuButton()->isVisible());
    QMenu* menu = grid->filterBar()->buildSettingsMenu();
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << action->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Manage filter views")));
    // The menu is built anew for the caller, who has to delete it.
    delete menu;
}

TEST(TillGridScreenEmpty, NarrowBarWithoutViewsHasNoFiltersMenuAndTheMenuOffersToCreateOne)
{
    TillStore store;
    auto container = store.container();
    ProductsFilterBar bar(*container, {});
    bar.resize(500, 48);
    bar.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(bar.filtersMenuButton()->isVisible());
    // Declared after the bar, so the menu is deleted before the bar goes.
    std::unique_ptr<QMenu> menu(bar.buildSettingsMenu());
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << action->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Create filter view")));
}

// Pictures for a person to look at: the product area wide and below 600 px, in a light and a
// dark preset, with categories, filter views and grouping.
class TillGridLooks : public testing::TestWithParam<std::pair<const char*, bool>> {};

TEST_P(TillGridLooks, WideAndNarrow)
{
    // Animations are held still so that a picture does not depend on the moment it is taken. The
    // override is static and outlasts the test body, which is why it is taken back at the end.
    ReducedMotion::setOverride(true);
    const auto [preset, dark] = GetParam();
    ThemeController theme;
    const PosTokensPtr tokens = presetFor(preset, dark).tokens();
    theme.install(buildPosTheme(tokens));
    TillStore store;
    // The two arrays run in parallel and the loop below counts to 13, so a new product needs an
    // entry in both and a higher count. A null category makes a product without one.
    const char* names[] = {"Flat white", "Long black", "Cappuccino with extra foam and cinnamon", "Chai latte",
                           "Mince pie", "Sausage roll", "Bacon and egg pie", "Lamington", "Carrot cake",
                           "Orange juice", "Kombucha", "Sparkling water", "Gift card"};
    const char* categoryOf[] = {"coffee", "coffee", "coffee", "coffee", "food", "food", "food", "cakes", "cakes",
                                "cold", "cold", "cold", nullptr};
    for (int i = 0; i < 13; ++i)
        store.products.push_back(product(QString::number(i), QString::fromUtf8(names[i]),
                                         categoryOf[i] ? std::optional<QString>(QString::fromUtf8(categoryOf[i]))
                                                       : std::nullopt));
    auto swatched = [](const char* id, const char* name, const char* swatch, qint64 sort) {
        Category made = category(QString::fromUtf8(id), QString::fromUtf8(name), sort);
        made.swatch = QString::fromUtf8(swatch);
        return made;
    };
    store.site.categories = {swatched("coffee", "Coffee", "amber", 0), swatched("food", "Food", "terracotta", 1),
                             swatched("cakes", "Cakes", "violet", 2), swatched("cold", "Cold drinks", "sky", 3)};
    store.site.filters = {SiteFilter{"Coffee", {"coffee"}, 1}, SiteFilter{"Food", {"food", "cakes"}, 2},
                          SiteFilter{"Drinks", {"cold"}, 3}};
    // Set before the container is made, so the grid starts out grouped.
    store.settings->setByKey(productsGridKeys::groupByCategory, true);
    auto container = store.container();
    QWidget window;
    paintCanvas(window, tokens->canvas);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 8, 0, 0);
    auto* grid = new ProductsGrid(*container, {}, {}, &window);
    layout->addWidget(grid);
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    // The same window and grid serve both sizes, so the narrow picture comes out of laying out the
    // wide grid again. The widths lie on either side of the 600 pixel limit.
    for (const QSize size : {QSize(1280, 720), QSize(480, 720)}) {
        window.resize(size);
        window.show();
        ASSERT_TRUE(waitUntil([&] { return grid->gridView() && !grid->gridView()->tiles().isEmpty(); }));
        QCoreApplication::processEvents();
        // Preset and width are both part of the name, so the four pictures do not overwrite one
        // another.
        brelvo::test::expectScreenshot(window, QStringLiteral("till_grid_%1_%2").arg(preset).arg(size.width()));
    }
    ReducedMotion::setOverride(std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Presets, TillGridLooks, testing::Values(std::pair{"paper", false}, std::pair{"dusk", true}),
                         [](const auto& info) { return std::string(info.param.first); });

}  // namespace
