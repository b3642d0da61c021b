/*
 * Drives the option buttons and the size picker as staff would, with clicks, key presses and menu
 * entries, and compares what they report through their callbacks. The fixtures collect these
 * reports in lists that all widgets of a test share, so a test clears the list when it starts a
 * new case. Timed behaviour, such as the typing delay and the long press, runs on a fake clock and
 * is stepped to the exact millisecond. The size picker builds one option button per dimension, so
 * its tests reuse the button helpers. A last test compares a picture of the buttons.
 */
#include "common_widgets/pos_tokens_context.h"
#include "screen_check.h"
#include "common_widgets/theme_controller.h"
#include "base/clock_provider.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "fake_clock.h"
#include "features/pos/ui/options/mod_button.h"
#include "features/pos/ui/options/size_picker.h"
#include "till_fixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <gtest/gtest.h>

using namespace brelvo;
using namespace brelvo::test;
using namespace std::chrono_literals;

namespace {

// The shared dropdown group: no price of its own and two priced choices.
ProductOption milkGroup()
{
    return makeOption("milk", "Milk", std::nullopt, {makeOption("oat", "Oat", 0.8), makeOption("soy", "Soy", 0.6)});
}

// The options carry an id and an empty name, so a label such as \"Oat\" in a test must have been
// found in the group by id.
QList<ProductOption> chosen(std::initializer_list<const char*> ids)
{
    QList<ProductOption> items;
    for (const char* id : ids)
        items.push_back(makeOption(QString::fromLatin1(id), {}));
    return items;
}

// The clock is declared before the container that points to it, and the window after it, so the
// buttons the window owns are destroyed while the container still exists.
class OptionButtons : public ::testing::Test {
protected:
    OptionButtons()
        : container({clockProvider.overrideWithValue(std::shared_ptr<Clock>(&clock, [](Clock*) {}))})
    {
    }

    // Replaces whatever change callback the arguments hold with the recorder. The window owns the
    // button, so a test can make several and need not delete them.
    ModButton* make(ModButtonArgs args)
    {
        args.onOptionChanged = [this](const ModButtonValChange& change) { changes.push_back(change); };
        auto* button = new ModButton(container, std::move(args), &window);
        window.show();
        return button;
    }
    static void tap(ModButton* button)
    {
        QWidget* pill = button->findChild<QWidget*>(QStringLiteral("mod-pill"));
        // A failed assertion here leaves only this helper; the calling test goes on and fails on
        // its later checks.
        ASSERT_NE(pill, nullptr);
        QTest::mouseClick(pill, Qt::LeftButton, {}, QPoint(10, pill->height() / 2));
    }
    // Triggers the entry directly, so it works whether or not the menu is open. The text must
    // match exactly, and a missing entry is reported as a failure.
    static void choose(ModButton* button, const QString& name)
    {
        for (QAction* action : button->menu()->actions())
            if (action->text() == name) {
                // Returns right after the trigger, so the loop does not go on over entries that
                // the choice may have replaced.
                action->trigger();
                return;
            }
        FAIL() << "no menu entry " << name.toStdString();
    }

    FakeClock clock;
    ProviderContainer container;
    QWidget window;
    std::vector<ModButtonValChange> changes;
};

TEST_F(OptionButtons, OnOffPillReportsTheTappedIdThenItsClearing)
{
    ModButton* button = make({.option = makeOption("shot", "Extra shot", 0.8)});
    EXPECT_EQ(button->label(), "Extra shot");
    tap(button);
    tap(button);
    // A filled second value means switched on and an empty one means cleared. The third is an
    // amount, which an on/off pill does not have.
    const std::vector<ModButtonValChange> expected{{"shot", "shot", std::nullopt}, {"shot", std::nullopt, std::nullopt}};
    EXPECT_EQ(changes, expected);
    EXPECT_FALSE(button->currentValue());
}

TEST_F(OptionButtons, DropdownSwitchesFromOneChoiceToAnotherAndClearsOnTheChosenOne)
{
    // The selection may hold options of other groups: \"other\" is not a milk, so it is passed
    // over and \"oat\" is taken.
    ModButton* button = make({.option = milkGroup(), .selectedOptions = chosen({"other", "oat"})});
    EXPECT_EQ(button->currentValue(), "oat");
    EXPECT_EQ(button->label(), "Oat");
    choose(button, "Soy");
    EXPECT_EQ(button->label(), "Soy");
    choose(button, "Soy");
    // The first value is the choice being left and the second the new one: oat to soy, then soy to
    // none. With nothing chosen the label falls back to the group's name.
    const std::vector<ModButtonValChange> expected{{"oat", "soy", std::nullopt}, {"soy", std::nullopt, std::nullopt}};
    EXPECT_EQ(changes, expected);
    EXPECT_EQ(button->label(), "Milk");
}

TEST_F(OptionButtons, FaceFollowsTheKindAndTheChoice)
{
    // A group whose price is also an amount marker is still a dropdown.
    ModButton* group = make({.option = makeOption("g", "Syrup", ProductOption::editorValuePositive,
                                                 {makeOption("v", "Vanilla")})});
    EXPECT_NE(group->menu(), nullptr);
    EXPECT_EQ(group->amountField(), nullptr);
    // A chosen value that is no choice of the group labels it with its own name, yet selects it.
    ModButton* stale = make({.option = milkGroup(), .selectedOptions = chosen({"milk"})});
    EXPECT_EQ(stale->label(), "Milk");
    // The group is copied and marked as a required choice before it is passed in. The reminder is
    // added to the label because the button is in online mode and nothing is chosen.
    ModButton* online = make({.option = [] { ProductOption g = milkGroup(); g.mustChoose = true; return g; }(),
                              .onlineMode = true});
    EXPECT_EQ(online->label(), "Milk · must choose");
}

TEST_F(OptionButtons, ReadOnlyButtonsReportNothingButTheMenuStillOpens)
{
    ModButton* pill = make({.option = makeOption("shot", "Extra shot"), .readOnly = true});
    ModButton* group = make({.option = milkGroup(), .readOnly = true});
    // Tapping the group opens its menu even when read-only, so staff can still look at the
    // choices.
    tap(pill);
    tap(group);
    EXPECT_TRUE(group->menu()->isVisible());
    // Triggering an entry of the open menu must leave the value as it was and report nothing.
    choose(group, "Oat");
    EXPECT_TRUE(changes.empty());
    EXPECT_FALSE(pill->currentValue());
    group->menu()->hide();
}

// Keys arrive without any fake time passing between them, so a whole amount such as \"12\" gives
// one report and not one per key.
TEST_F(OptionButtons, AmountFieldReportsWhatWasTypedHalfASecondAfterTheLastKey)
{
    struct Case {
        const char* typed;
        std::optional<double> amount;
    };
    // A comma and a point both work as the decimal sign: \"2,50\" and \"2.5\" each report 2.5.
    for (const Case& c : {Case{"2,50", 2.5}, Case{"2.5", 2.5}, Case{"12", 12.0}}) {
        changes.clear();
        ModButton* button = make({.option = makeOption("tip", "Tip", ProductOption::editorValuePositive)});
        QTest::keyClicks(button->amountField(), QString::fromLatin1(c.typed));
        // At 499 ms nothing may have been sent, and one more millisecond completes the half
        // second, which pins the delay from both sides.
        clock.advance(499ms);
        EXPECT_TRUE(changes.empty()) << c.typed;
        clock.advance(1ms);
        const std::vector<ModButtonValChange> expected{{"tip", "tip", c.amount}};
        EXPECT_EQ(changes, expected) << c.typed;
    }
    // Clearing the field reports no amount.
    changes.clear();
    // A starting price of 3 is shown as 3.00 without a sign, although this option takes an amount
    // off.
    ModButton* typed = make({.option = makeOption("tip", "Tip", ProductOption::editorValueNegative), .price = 3});
    EXPECT_EQ(typed->amountField()->text(), "3.00");
    // Selecting everything first makes the single Backspace empty the field in one edit, so one
    // report is expected. It still names the option and just has no amount.
    typed->amountField()->selectAll();
    QTest::keyClick(typed->amountField(), Qt::Key_Backspace);
    clock.advance(500ms);
    const std::vector<ModButtonValChange> cleared{{"tip", "tip", std::nullopt}};
    EXPECT_EQ(changes, cleared);
}

TEST_F(OptionButtons, AmountFieldTakesOnlyAnUnsignedAmountWithTwoDecimals)
{
    ModButton* button = make({.option = makeOption("tip", "Tip", ProductOption::editorValuePositive)});
    // The minus and the third decimal are refused as they are typed while the other keys go in, so
    // \"-1.234\" ends up as 1.23.
    QTest::keyClicks(button->amountField(), QStringLiteral("-1.234"));
    EXPECT_EQ(button->amountField()->text(), "1.23");
    ModButton* locked = make({.option = makeOption("t2", "Tip", ProductOption::editorValuePositive), .readOnly = true});
    QTest::keyClicks(locked->amountField(), QStringLiteral("5"));
    // One second is well past the typing delay, so a report from the locked field would have
    // arrived by now. The single entry comes from the first field.
    clock.advance(1s);
    EXPECT_EQ(changes.size(), 1u);   // only the first field's amount
    EXPECT_TRUE(locked->amountField()->placeholderText().isEmpty());
}

// The sign is dropped, so -4.5 reads 4.50. Zero and no amount both give an empty text, so the
// field starts blank instead of showing 0.00.
TEST(OptionButtonText, FirstAmountHasTwoDecimalsAndNoSign)
{
    EXPECT_EQ(ModButton::amountText(-4.5), "4.50");
    EXPECT_EQ(ModButton::amountText(2), "2.00");
    EXPECT_EQ(ModButton::amountText(0), "");
    EXPECT_EQ(ModButton::amountText(std::nullopt), "");
}

TEST_F(OptionButtons, TrailingControlsRunTheirActions)
{
    int edits = 0;
    int toggles = 0;
    int names = 0;
    ModButton* editable = make({.option = makeOption("shot", "Extra shot"), .showEdit = true, .onEdit = [&] { ++edits; }});
    QTest::mouseClick(editable->findChild<QWidget*>(QStringLiteral("mod-edit")), Qt::LeftButton);
    EXPECT_EQ(edits, 1);
    EXPECT_TRUE(changes.empty());   // the pencil is not a tap on the option

    // In online mode two more controls appear, one that shows or hides the option online and one
    // for its web names.
    ModButton* online = make({.option = makeOption("shot", "Extra shot"), .onlineMode = true, .showOnline = true,
                              .hasWebNames = false, .onToggleOnline = [&] { ++toggles; },
                              .onEditWebNames = [&] { ++names; }});
    auto* tick = online->findChild<QToolButton*>(QStringLiteral("mod-online"));
    auto* tag = online->findChild<QToolButton*>(QStringLiteral("mod-web-names"));
    ASSERT_TRUE(tick && tag);
    EXPECT_EQ(tick->toolTip(), "Shown online");
    EXPECT_EQ(tag->toolTip(), "Set the names customers see");
    QTest::mouseClick(tick, Qt::LeftButton);
    QTest::mouseClick(tag, Qt::LeftButton);
    // Each control must run its own action once, and neither may run the other's.
    EXPECT_EQ(std::pair(toggles, names), std::pair(1, 1));

    // An option hidden online has no web names button even though a callback for it was passed,
    // and its online button explains the hidden state in its tooltip.
    ModButton* hidden = make({.option = makeOption("x", "Hidden"), .onlineMode = true, .showOnline = false,
                              .onEditWebNames = [&] { ++names; }});
    EXPECT_EQ(hidden->findChild<QToolButton*>(QStringLiteral("mod-online"))->toolTip(), "Hidden online (till only)");
    EXPECT_EQ(hidden->findChild<QToolButton*>(QStringLiteral("mod-web-names")), nullptr);
}

TEST_F(OptionButtons, LongPressRunsItsActionInsteadOfATap)
{
    int pressed = 0;
    ModButton* button = make({.option = makeOption("shot", "Extra shot"), .onLongPress = [&] { ++pressed; }});
    QWidget* pill = button->findChild<QWidget*>(QStringLiteral("mod-pill"));
    QTest::mousePress(pill, Qt::LeftButton, {}, QPoint(10, 10));
    // The button is held for the full 500 ms before it is let go. The release that follows must
    // not be taken for a tap as well.
    clock.advance(500ms);
    QTest::mouseRelease(pill, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(pressed, 1);
    EXPECT_TRUE(changes.empty());
}

TEST_F(OptionButtons, OnlineMenuShowsAllWhenAChoiceIsHidden)
{
    ProductOption group = milkGroup();
    // With soy hidden not all choices are online, so the menu offers to show them all and the
    // callback below receives true.
    group.options[1].showOnline = false;
    std::optional<bool> setAll;
    std::vector<QString> flipped;
    int mustChoose = 0;
    ModButton* button = make({.option = group, .onlineMode = true,
                              .onToggleChoiceOnline = [&](const ProductOption& c) { flipped.push_back(c.id); },
                              .onSetAllChoicesOnline = [&](bool show) { setAll = show; },
                              .onToggleMustChoose = [&] { ++mustChoose; }});
    // Separators have no text to compare, so they are left out of the list.
    QStringList entries;
    for (QAction* action : button->menu()->actions())
        if (!action->isSeparator())
            entries.push_back(action->text());
    EXPECT_EQ(entries, (QStringList{"Customer must choose one", "Show all online", "Oat", "Soy"}));
    const QList<QAction*> actions = button->menu()->actions();
    // These entries hold widgets, and a user clicks the widget, not the action around it. The cast
    // requires that the text belongs to such an entry; an unknown text gives null.
    auto widgetOf = [&](const QString& text) {
        for (QAction* a : actions)
            if (a->text() == text)
                return static_cast<QWidgetAction*>(a)->defaultWidget();
        return static_cast<QWidget*>(nullptr);
    };
    static_cast<QPushButton*>(widgetOf("Show all online"))->click();
    // In this menu a choice's box turns its online display on or off. It does not pick the choice
    // for the order, so no change is reported at the end.
    static_cast<QCheckBox*>(widgetOf("Soy"))->click();
    static_cast<QCheckBox*>(widgetOf("Customer must choose one"))->click();
    EXPECT_EQ(setAll, true);
    EXPECT_EQ(flipped, std::vector<QString>{"soy"});
    EXPECT_EQ(mustChoose, 1);
    EXPECT_TRUE(changes.empty());
}

// Sizes on sale: (Small, Full), (Large, Full), (Large, Oat); (Small, Oat) is off sale and "Half"
// milk is on no size.
Product coffeeSizes()
{
    Product p = product("flat", "Flat white");
    // The dimensions are addressed by position, Size as 0 and Milk as 1, and each variant lists
    // its values in that same order.
    p.variantDims = {{"Size", {"Small", "Large"}}, {"Milk", {"Full", "Half", "Oat"}}};
    auto size = [](const char* id, QStringList values, bool active = true) {
        ProductVariant v;
        v.id = QString::fromLatin1(id);
        v.values = std::move(values);
        v.active = active;
        return v;
    };
    // Of the six combinations four exist and three are on sale, so a test can tell a size that is
    // off sale from one that was never made.
    p.variants = {size("sf", {"Small", "Full"}), size("lf", {"Large", "Full"}), size("lo", {"Large", "Oat"}),
                  size("so", {"Small", "Oat"}, false)};
    return p;
}

// The names that one dimension offers at the moment, in the order shown. The picks change them, so
// they are read again after each pick.
QStringList offered(const SizePicker& picker, int index)
{
    QStringList names;
    for (const ProductOption& choice : picker.group(index).options)
        names.push_back(choice.name);
    return names;
}

// Adds a record of the sizes reported, holding the variant's id or nothing when the picks do not
// lead to one size.
class SizePickerTest : public OptionButtons {
protected:
    // Without a variant id the picker starts with nothing picked, and without stock the names
    // carry no counts. As with the buttons, the window owns the result.
    SizePicker* picker(const Product& p, std::optional<QString> variantId = std::nullopt,
                       std::optional<QHash<QString, double>> stock = std::nullopt)
    {
        auto* made = new SizePicker(container,
                                    {.product = p,
                                     .variantId = std::move(variantId),
                                     .onChanged = [this](const std::optional<ProductVariant>& size) {
                                         reports.push_back(size ? std::optional<QString>(size->id) : std::nullopt);
                                     },
                                     .stockByItem = std::move(stock)},
                                    &window);
        window.show();
        return made;
    }
    std::vector<std::optional<QString>> reports;
};

// Each dimension is narrowed by the picks in the other ones and not by its own. After Oat is
// picked, Size offers just Large, because Small with Oat is off sale, while Milk still offers Full
// and Oat. Half is missing in all cases since no variant has it.
TEST_F(SizePickerTest, OffersOnlyTheValuesThatStillLeadToASizeOnSale)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, const char*>> picks;
        QStringList sizes;
        QStringList milks;
    };
    const Case cases[] = {
        {"nothing picked", {}, {"Small", "Large"}, {"Full", "Oat"}},
        {"Small", {{0, "size-0:Small"}}, {"Small", "Large"}, {"Full"}},
        {"Oat first", {{1, "size-1:Oat"}}, {"Large"}, {"Full", "Oat"}},
        {"Large then Oat", {{0, "size-0:Large"}, {1, "size-1:Oat"}}, {"Large"}, {"Full", "Oat"}},
    };
    for (const Case& c : cases) {
        // Every case gets a new picker, so picks do not carry over from the case before.
        SizePicker* p = picker(coffeeSizes());
        // A value is picked by an id made of its dimension's position and its name, as in
        // size-1:Oat.
        for (const auto& [dimension, value] : c.picks)
            p->pick(dimension, QString::fromLatin1(value));
        EXPECT_EQ(offered(*p, 0), c.sizes) << c.name;
        EXPECT_EQ(offered(*p, 1), c.milks) << c.name;
    }
}

TEST_F(SizePickerTest, ReportsTheSizeOnceEveryDimensionIsPickedAndNoneWhenOneIsCleared)
{
    SizePicker* p = picker(coffeeSizes());
    // Through the dimension buttons themselves, as staff pick.
    auto buttonOf = [&](int index) {
        for (ModButton* b : p->findChildren<ModButton*>())
            if (b->option().id == QStringLiteral("size-%1").arg(index) && b->isVisibleTo(&window))
                return b;
        return static_cast<ModButton*>(nullptr);
    };
    // Large alone is not yet a size, so this pick reports nothing found. The size \"lo\" follows
    // once Oat is added.
    choose(buttonOf(0), "Large");
    EXPECT_EQ(buttonOf(0)->label(), QString("Large"));
    choose(buttonOf(1), "Oat");
    EXPECT_EQ(buttonOf(0)->label(), QString("Large"));
    EXPECT_EQ(buttonOf(1)->label(), QString("Oat"));
    choose(buttonOf(1), "Oat");   // the chosen value again clears it
    const std::vector<std::optional<QString>> expected{std::nullopt, QString("lo"), std::nullopt};
    EXPECT_EQ(reports, expected);
    // Clearing the milk leaves the chosen size in place, so staff need to pick just the milk
    // again.
    EXPECT_EQ(p->picked(), (QList<std::optional<QString>>{QString("Large"), std::nullopt}));

    Product single = product("tea", "Tea");
    // With a single dimension the first pick already completes the size.
    single.variantDims = {{"Size", {"Cup", "Pot"}}};
    single.variants = {ProductVariant{.id = "cup", .values = {"Cup"}}, ProductVariant{.id = "pot", .values = {"Pot"}}};
    // Cleared before the picker is built, so the check below also proves that building it reports
    // nothing.
    reports.clear();
    SizePicker* one = picker(single);
    one->pick(0, QStringLiteral("size-0:Pot"));
    EXPECT_EQ(reports, (std::vector<std::optional<QString>>{QString("pot")}));
    ModButton* pot = nullptr;
    for (ModButton* b : one->findChildren<ModButton*>())
        if (!b->isHidden())   // the buttons it let go are hidden until deleted
            pot = b;
    ASSERT_NE(pot, nullptr);
    EXPECT_EQ(pot->label(), QString("Pot"));   // a pick made from outside the button shows too
}

// An order can name a variant that is now off sale. Its values stay picked, but each dimension
// offers what goes on sale with the other pick: Large for Oat, and Full for Small.
TEST_F(SizePickerTest, ASizeNoLongerOnSaleKeepsItsValuesButOffersOnlySizesOnSale)
{
    SizePicker* p = picker(coffeeSizes(), QStringLiteral("so"));
    EXPECT_EQ(p->picked(), (QList<std::optional<QString>>{QString("Small"), QString("Oat")}));
    EXPECT_EQ(offered(*p, 0), QStringList{"Large"});   // only Large comes with Oat on sale
    EXPECT_EQ(offered(*p, 1), QStringList{"Full"});
    QStringList labels;
    for (ModButton* b : p->findChildren<ModButton*>())
        if (b->isVisibleTo(&window))
            labels.push_back(b->label());
    // Neither Small nor Oat is among the values offered, so each button falls back to the name of
    // its dimension.
    EXPECT_EQ(labels, (QStringList{"Size", "Milk"}));
}

// The count of a value is the sum over its sizes: Large is lf plus lo, so 2 + 1.5 gives 3.5 and 2
// + 1 gives 3 without decimals. An empty stock table still counts as known stock and shows 0.
TEST_F(SizePickerTest, StockLabelsSumTheSizesOfEachValue)
{
    struct Case {
        QHash<QString, double> stock;
        const char* large;
    };
    for (const Case& c : {Case{{{"lf", 2}, {"lo", 1.5}}, "Large (3.5)"}, Case{{{"lf", 2}, {"lo", 1}}, "Large (3)"},
                          Case{{}, "Large (0)"}}) {
        SizePicker* p = picker(coffeeSizes(), std::nullopt, c.stock);
        // Large is the second size offered, hence position 1.
        EXPECT_EQ(offered(*p, 0).value(1), c.large);
    }
}

// Counts are given when the product consumes exactly one stock item and that item is the product
// itself. With nothing consumed, or with a cap used as well, the result is empty and not zero.
TEST(SizePickerStock, CountsOnlyForAProductThatIsItsOwnStockItem)
{
    Product p = product("bottle", "Water");
    const QList<StockSummary> summaries{{.siteId = "s1", .itemId = "b1", .onHand = 4}};
    EXPECT_FALSE(SizePicker::stockByItemFor(p, summaries));
    p.consumes = {Consumption{.stockItemId = "bottle", .qtyBase = 1}};
    // The result is keyed by the item id of the stock summary, here b1, not by the product's own
    // id.
    EXPECT_EQ(SizePicker::stockByItemFor(p, summaries), (QHash<QString, double>{{"b1", 4}}));
    p.consumes.push_back(Consumption{.stockItemId = "cap", .qtyBase = 1});
    EXPECT_FALSE(SizePicker::stockByItemFor(p, summaries));
}

TEST_F(OptionButtons, ScreenshotOfTheButtonsOnPaper)
{
    ThemeController theme;
    // The theme is installed before any button is made, so the buttons are built with its colours.
    theme.install(buildPosTheme(presetFor("paper", false).tokens()));
    auto* column = new QVBoxLayout(&window);
    paintCanvas(window, PosTokensContext::of(&window).canvas);
    // Left alignment keeps a button at its natural width instead of stretching it over the column.
    column->addWidget(make({.option = makeOption("shot", "Extra shot", 0.8)}), 0, Qt::AlignLeft);
    column->addWidget(make({.option = makeOption("shot", "Extra shot", 0.8), .selectedOptions = chosen({"shot"}),
                            .showEdit = true, .onEdit = [] {}}),
                      0, Qt::AlignLeft);
    column->addWidget(make({.option = milkGroup()}), 0, Qt::AlignLeft);
    column->addWidget(make({.option = milkGroup(), .selectedOptions = chosen({"oat"})}), 0, Qt::AlignLeft);
    column->addWidget(make({.option = makeOption("tip", "Tip", ProductOption::editorValuePositive), .price = 2.5,
                            .amountFieldWidth = 200}));
    column->addWidget(make({.option = makeOption("off", "Take off", ProductOption::editorValueNegative),
                            .amountFieldWidth = 200}));
    // A fixed size keeps the picture comparable from run to run.
    window.resize(320, 420);
    // The window must be on screen and its pending layout and paint events handled before the
    // picture is taken.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    brelvo::test::expectScreenshot(window, QStringLiteral("option_buttons_paper"));
}

}  // namespace
