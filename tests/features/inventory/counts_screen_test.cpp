/*
 * Checks the wording of stock counts, then drives the counts screen as a user would, on a till
 * that is offline from the start. The widget tests share a fixture that owns the till, its pinned
 * clock and the window. They fill the local store where needed, open the screen, wait for its body
 * to load, then click and read widgets found by object name. Writes made straight to a local
 * repository are followed by a bump of the matching update notifier before the screen opens. The
 * last suite compares screenshots of the list and the start sheet.
 */
#include "inventory_till.h"
#include "screen_check.h"

#include "common_widgets/alert_dialog.h"
#include "common_widgets/bottom_sheet.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/theme_controller.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "features/inventory/ui/counts/counts_screen.h"
#include "features/inventory/ui/widgets/stock_inputs.h"
#include "features/inventory/ui/widgets/stock_rows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

TEST(CountTitles, ScopeLabelsNamesAndStartTimes)
{
    struct Case {
        CountScope scope;
        const char* label;
    };
    // A category scope with no value still gets its prefix, so the label ends in a colon and a
    // space.
    for (const Case& c : {Case{{CountScopeKind::site}, "Whole site"}, Case{{CountScopeKind::location, "Cool room"}, "Location: Cool room"},
                          Case{{CountScopeKind::category}, "Category: "}, Case{{CountScopeKind::negatives}, "Negatives"},
                          Case{{CountScopeKind::stale}, "Not counted lately"}, Case{{CountScopeKind::adhoc}, "Ad hoc"}})
        EXPECT_EQ(countScopeLabel(c.scope), c.label);
    CountSession named{.id = "c1", .scope = {CountScopeKind::negatives}, .name = "Friday bar"};
    EXPECT_EQ(countTitle(named), "Friday bar");
    named.name = "";
    EXPECT_EQ(countTitle(named), "Negatives");
    const QTimeZone auckland("Pacific/Auckland");
    EXPECT_EQ(countStartedText("not a time", auckland), "not a time");
    // The zone moves the date as well as the hour: Auckland is 13 hours ahead in early March, so
    // 20:30 UTC on the 1st is 09:30 on the 2nd.
    EXPECT_EQ(countStartedText("2026-03-01T20:30:00.000Z", auckland), "02 Mar 2026, 09:30");
    struct Status {
        CountStatus status;
        const char* text;
        RowTone tone;
    };
    for (const Status& s : {Status{CountStatus::open, "Not finished", RowTone::warn}, Status{CountStatus::review, "Not finished", RowTone::warn},
                            Status{CountStatus::posted, "Finished", RowTone::success}, Status{CountStatus::voided, "Voided", RowTone::muted}}) {
        const StockRowLook row = countRecentRow(CountSession{.id = "c9", .status = s.status}, auckland);
        EXPECT_EQ(row.key, "count-recent-c9");
        ASSERT_EQ(row.figures.size(), 1);
        EXPECT_EQ(row.figures[0].text, s.text);
        EXPECT_EQ(row.figures[0].tone, s.tone);
    }
}

class CountsPage : public testing::Test {
protected:
    // Declared before the window, so it is destroyed after it: widgets still attached to the
    // window can reach the container during their teardown.
    test::InventoryTill till{QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("none")};
    QWidget window;

    void SetUp() override
    {
        till.goOffline();
        till.clock.setNow(QDateTime(QDate(2026, 3, 2), QTime(9, 30), QTimeZone("Pacific/Auckland")));
        window.resize(720, 900);
        window.show();
    }
    std::unique_ptr<CountsScreen> open(std::optional<CountScopeKind> initial = std::nullopt)
    {
        // The window is the screen's Qt parent, and the caller also holds the screen by
        // unique_ptr. The pointer has to go first, since the screen's destructor then takes it off
        // the window; a pointer kept past the window's end would delete it twice.
        auto screen = std::make_unique<CountsScreen>(*till.container, nullptr, initial, &window);
        screen->resize(window.size());
        screen->show();
        return screen;
    }
    StartCountSheet* startSheet()
    {
        StartCountSheet* sheet = nullptr;
        // The sheet is assigned inside the condition, once the bottom sheet around it is visible,
        // so a timeout returns null and callers check for that. An ASSERT would not compile here,
        // as it returns without a value.
        EXPECT_TRUE(test::waitUntil([&] {
            auto* open = window.findChild<BottomSheet*>("start-count");
            return open && open->isVisible() && (sheet = window.findChild<StartCountSheet*>()) != nullptr;
        }));
        return sheet;
    }
    void dismiss()
    {
        // Call this with the start sheet open, as the lookup is not checked for null. The wait
        // lasts until the sheet object is gone, not just hidden.
        window.findChild<BottomSheet*>("start-count")->close();
        ASSERT_TRUE(test::waitUntil([&] { return window.findChild<BottomSheet*>("start-count") == nullptr; }));
    }
    QAbstractButton* chip(StartCountSheet* sheet, const QString& kind)
    {
        return sheet->findChild<QAbstractButton*>("count-scope-" + kind);
    }
    QList<CountSession> stored() { return till.localCounts().fetchForSite("s1"); }
};

TEST_F(CountsPage, OpenedWithNegativesTheStartSheetHasItChosenAndDismissingStartsNothing)
{
    auto screen = open(CountScopeKind::negatives);
    StartCountSheet* sheet = startSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->kind(), CountScopeKind::negatives);
    EXPECT_TRUE(chip(sheet, "negatives")->isChecked());
    EXPECT_FALSE(chip(sheet, "site")->isChecked());
    dismiss();
    EXPECT_TRUE(stored().isEmpty());
    ASSERT_TRUE(test::waitUntil([&] { return screen->body() != nullptr; }));
    EXPECT_TRUE(screen->body()->emptyNote()->isVisibleTo(screen.get()));
    EXPECT_EQ(screen->body()->emptyNote()->text(), "No stock counts yet. Start one to walk the shop floor.");
}

TEST_F(CountsPage, TheStartSheetChoosesTheScopeAndAValueAndABlankNameIsNone)
{
    StockItem milk{.id = "milk", .name = "Milk"};
    milk.category = "Dairy";
    // Tracking at s1 is what brings an item's category into this site's suggestions. The third
    // item has no settings there, so Other must be missing from the list below.
    milk.siteSettings.insert("s1", StockSiteSettings{.track = true});
    StockItem flour{.id = "flour", .name = "Flour"};
    flour.category = "Baking";
    flour.siteSettings.insert("s1", StockSiteSettings{.track = true});
    StockItem elsewhere{.id = "x", .name = "Elsewhere"};
    elsewhere.category = "Other";
    for (const StockItem& item : {milk, flour, elsewhere})
        till.localItems().upsert("acc", item);
    // The items went straight into the repository; the bump tells readers of the cached item list
    // to fetch it again.
    till.container->read(stockItemsCacheUpdateNotifierProvider.notifier()).bump();
    auto screen = open();
    ASSERT_TRUE(test::waitUntil([&] { return screen->body() != nullptr; }));
    screen->findChild<QAbstractButton*>("start-count-fab")->click();
    StartCountSheet* sheet = startSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->kind(), CountScopeKind::site);
    EXPECT_EQ(sheet->valueField(), nullptr);

    chip(sheet, "location")->click();
    ASSERT_NE(sheet->valueField(), nullptr);
    sheet->setValue(QStringLiteral("Cool room"));
    EXPECT_EQ(sheet->value(), "Cool room");
    chip(sheet, "category")->click();
    // Changing the kind drops the value, or a location's name would end up as a category.
    EXPECT_EQ(sheet->value(), "");
    // The suggestions arrive later, hence the wait. They come in alphabetical order, though Dairy
    // was stored first.
    ASSERT_TRUE(test::waitUntil([&] { return sheet->suggestions() == QStringList{"Baking", "Dairy"}; }))
        << sheet->suggestions().join(",").toStdString();
    sheet->setValue(QStringLiteral("Dairy"));
    chip(sheet, "category")->click();   // the chosen chip again: still chosen, the value cleared
    EXPECT_TRUE(chip(sheet, "category")->isChecked());
    EXPECT_EQ(sheet->value(), "");
    QTest::keyClicks(sheet->nameBox(), "   ");
    sheet->findChild<QAbstractButton*>("start-count-confirm")->click();
    ASSERT_TRUE(test::waitUntil([&] { return stored().size() == 1; }));
    const CountSession started = stored().front();
    // Both the cleared value and the name of three spaces are stored as nullopt, not as blank
    // strings.
    EXPECT_EQ(started.scope, (CountScope{CountScopeKind::category, std::nullopt}));
    EXPECT_EQ(started.name, std::nullopt);
    EXPECT_EQ(started.status, CountStatus::open);
    ASSERT_TRUE(test::waitUntil([&] { return screen->body() && screen->body()->card(started.id) != nullptr; }));
    EXPECT_EQ(screen->body()->card(started.id)->findChild<QLabel*>("count-card-title")->text(), "Category: ");
}

TEST_F(CountsPage, CardsForTheUnfinishedRowsForTheRecentAndADiscardOfflineKeepsTheStocktake)
{
    CountSession going = test::runTask(till.counts().start(CountScope{CountScopeKind::location, "Bar"}, QStringLiteral("Bar fridge")));
    going = going.withLine(CountLine{.itemId = "milk", .qty = 2, .at = "2026-03-01T20:00:00.000Z"});
    going = going.withLine(CountLine{.itemId = "oats", .qty = 1, .at = "2026-03-01T20:00:00.000Z"});
    going = test::runTask(till.counts().save(going));
    CountSession posted = test::runTask(till.counts().start(CountScope{CountScopeKind::site}, std::nullopt));
    // The status is set on the copy and put straight into the local store: the test needs a
    // finished count to list, not the posting itself.
    posted.status = CountStatus::posted;
    till.localCounts().put(posted);
    till.container->read(countSessionsUpdateNotifierProvider.notifier()).bump();

    auto screen = open();
    ASSERT_TRUE(test::waitUntil([&] {
        // An unfinished count shows twice, as a card and as a recent row, while a posted one has
        // just the row. Waiting for one of each keeps the checks below from reading a half-loaded
        // body.
        return screen->body() && screen->body()->card(going.id) && screen->body()->recent()->row("count-recent-" + posted.id);
    }));
    CountsListBody* body = screen->body();
    EXPECT_EQ(body->card(posted.id), nullptr);
    QWidget* card = body->card(going.id);
    EXPECT_EQ(card->findChild<QLabel*>("count-card-title")->text(), "Bar fridge");
    EXPECT_EQ(card->findChild<QLabel*>("count-card-subtitle")->text(),
              "Started " + countStartedText(going.startedAt, till.clock.timeZone()) + " · 2 lines");
    EXPECT_EQ(body->recent()->row("count-recent-" + going.id)->figures[0].text, "Not finished");
    EXPECT_EQ(body->recent()->row("count-recent-" + posted.id)->title, "Whole site");
    EXPECT_FALSE(body->emptyNote()->isVisibleTo(screen.get()));

    // Offline, the cloud's copy cannot be thrown away: it stays.
    auto* more = card->findChild<QToolButton*>("count-row-menu-" + going.id);
    ASSERT_NE(more, nullptr);
    QAction* discard = more->menu()->findChild<QAction*>("count-row-discard-" + going.id);
    ASSERT_NE(discard, nullptr);
    discard->trigger();
    AlertDialog* asking = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (asking = window.findChild<AlertDialog*>()) != nullptr; }));
    QAbstractButton* yes = nullptr;
    // Buttons are matched by their text without regard to case, and the last match is taken. A
    // reworded label would leave yes null and stop the test at the assert.
    for (QAbstractButton* button : asking->findChildren<QAbstractButton*>())
        if (button->text().contains("Discard", Qt::CaseInsensitive))
            yes = button;
    ASSERT_NE(yes, nullptr);
    yes->click();
    ASSERT_TRUE(test::waitUntil([&] {
        auto* bar = window.findChild<SnackBar*>();
        return bar && bar->text() == "Discarding a stocktake needs a connection";
    }));
    EXPECT_EQ(stored().size(), 2);
    EXPECT_NE(screen->body()->card(going.id), nullptr);
}

class CountsPictures : public CountsPage, public testing::WithParamInterface<std::tuple<const char*, bool, int>> {};

TEST_P(CountsPictures, TheListWithTheStartSheet)
{
    const auto [preset, dark, width] = GetParam();
    ThemeController theme;
    const PosTokensPtr tokens = presetFor(QString::fromLatin1(preset), dark).tokens();
    // The theme is installed before the screen is built, and the canvas is painted from the same
    // tokens, so a picture shows one preset throughout.
    theme.install(buildPosTheme(tokens));
    window.resize(width, 900);
    test::paintCanvas(window, tokens->canvas);
    CountSession going = test::runTask(till.counts().start(CountScope{CountScopeKind::location, "Cool room"}, std::nullopt));
    going = test::runTask(till.counts().save(going.withLine(CountLine{.itemId = "milk", .qty = 2, .at = going.startedAt})));
    CountSession voided = test::runTask(till.counts().start(CountScope{CountScopeKind::negatives}, QStringLiteral("After the weekend")));
    voided.status = CountStatus::voided;
    till.localCounts().put(voided);
    till.container->read(countSessionsUpdateNotifierProvider.notifier()).bump();
    auto screen = open(CountScopeKind::location);
    StartCountSheet* sheet = startSheet();
    ASSERT_NE(sheet, nullptr);
    sheet->setValue(QStringLiteral("Cool room"));
    ASSERT_TRUE(test::waitUntil([&] {
        return screen->body() && screen->body()->card(going.id) && screen->body()->recent()->row("count-recent-" + voided.id);
    }));
    // Pending layout events are run first, so that the positions measured below have settled.
    QApplication::processEvents();
    EXPECT_EQ(screen->body()->card(going.id)->findChild<QLabel*>("count-card-title")->text(), "Location: Cool room");
    EXPECT_EQ(screen->body()->recent()->row("count-recent-" + voided.id)->figures[0].text, "Voided");
    EXPECT_TRUE(chip(sheet, "location")->isChecked());
    // Each visible widget's right edge is mapped to window coordinates and may not pass the
    // window's width. At 480, a button 100 wide that starts at 400 would end at 500 and fail under
    // its object name.
    for (QWidget* root : {static_cast<QWidget*>(screen.get()), static_cast<QWidget*>(sheet)})
        for (QWidget* widget : root->findChildren<QWidget*>())
            if (widget->isVisibleTo(root))
                EXPECT_LE(widget->mapTo(&window, QPoint(widget->width(), 0)).x(), width) << widget->objectName().toStdString();
    // Gives names such as counts_start_paper_480; the preset already tells light from dark here,
    // so the flag is left out.
    test::expectScreenshot(window, QStringLiteral("counts_start_%1_%2").arg(QLatin1String(preset)).arg(width));
    dismiss();
}

INSTANTIATE_TEST_SUITE_P(Presets, CountsPictures,
                         testing::Values(std::tuple{"paper", false, 1280}, std::tuple{"paper", false, 480},
                                         std::tuple{"dusk", true, 1280}, std::tuple{"dusk", true, 480}),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, and must
                             // be unique, so preset and width are joined as in dusk_1280.
                             return std::string(std::get<0>(info.param)) + "_" + std::to_string(std::get<2>(info.param));
                         });

}  // namespace
}  // namespace brelvo
