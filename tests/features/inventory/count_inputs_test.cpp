/*
 * Drives the count dialogs through real widgets: the discard questions, the size grid and the
 * count line sheet, the last two also as pictures at two widths. The asynchronous show functions
 * are started with keepAnswer, which parks the result in a shared optional while the test goes on
 * typing and clicking. waitUntil then polls until that outer optional is filled; the inner one
 * tells whether the dialog gave an answer or was dismissed. cups and flourShownInKg feed both the
 * behaviour tests and the picture test, so a change to either moves expectations in several
 * places.
 */
#include "fake_clock.h"
#include "run_task.h"
#include "screen_check.h"
#include "stock_builders.h"

#include "common_widgets/alert_dialog.h"
#include "common_widgets/bottom_sheet.h"
#include "common_widgets/theme_controller.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "features/inventory/model/count_session.h"
#include "features/inventory/model/purchase.h"
#include "features/inventory/ui/counts/count_line_sheet.h"
#include "features/inventory/ui/widgets/discard_dialogs.h"
#include "features/inventory/ui/widgets/size_grid.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace brelvo {
namespace {

using test::packOf;
using test::stockItemOf;

// Callers drop the returned task and carry on, so `into` is taken by value: the coroutine frame
// then holds its own share of the optional, which stays alive even if the test has already left
// its scope.
template <typename T>
QCoro::Task<void> keepAnswer(QCoro::Task<T> asking, std::shared_ptr<std::optional<T>> into)
{
    // emplace fills the outer optional whatever the inner value is, so a nullopt answer still
    // counts as having arrived.
    into->emplace(co_await std::move(asking));
}

// The window is the parent of the dialogs under test, which is how they are found: by object name
// among its children.
class DiscardDialogs : public testing::Test {
protected:
    QWidget window;
    // The window is shown first because an embedded child widget reports isVisible() as true only
    // while its ancestors are visible, and shown() waits for that.
    void SetUp() override
    {
        window.resize(800, 600);
        window.show();
    }
    // Null when no dialog turned up in time, so callers assert before use. The stocktake and the
    // delivery dialog carry the same object name, which lets one lookup serve both.
    AlertDialog* shown()
    {
        AlertDialog* dialog = nullptr;
        test::waitUntil([&] { return (dialog = window.findChild<AlertDialog*>("discard-count-dialog")) && dialog->isVisible(); });
        return dialog;
    }
    // Joins the labels in findChildren order, so title and body can be compared as one string.
    static QString texts(QWidget* dialog)
    {
        QStringList all;
        for (QLabel* label : dialog->findChildren<QLabel*>())
            all.append(label->text());
        return all.join(" / ");
    }
};

// Three ways out give three answers: "Keep it" gives false, a tap beside the card gives nullopt
// and the confirm button gives true. The body is first checked as a plain function for 0, 1 and 3,
// where the sentence changes form: nothing entered, singular, plural.
TEST_F(DiscardDialogs, SayWhatGoesAndKeepTheRecordUnlessDiscardIsChosen)
{
    EXPECT_EQ(discardDialogBody(0, "line"), "Nothing has been entered on it. Your stock does not change.");
    EXPECT_EQ(discardDialogBody(1, "counted item"), "1 counted item will be thrown away. Your stock does not change.");
    EXPECT_EQ(discardDialogBody(3, "counted item"), "3 counted items will be thrown away. Your stock does not change.");

    CountSession stocktake;
    auto answer = std::make_shared<std::optional<std::optional<bool>>>();
    keepAnswer(showDiscardCountDialog(&window, stocktake), answer);
    AlertDialog* dialog = shown();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(texts(dialog), "Discard this stocktake? / Nothing has been entered on it. Your stock does not change.");
    EXPECT_EQ(dialog->cancelButton()->text(), "Keep it");
    dialog->cancelButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return answer->has_value(); }));
    // The two stars strip the shared pointer and the outer optional. What is compared is an
    // optional bool, so a dismissed dialog would fail here rather than pass as false.
    EXPECT_EQ(**answer, false);

    Purchase delivery;
    // Blank lines are enough, since the sentence depends on how many lines there are and not on
    // what they hold.
    delivery.lines = {PurchaseLine{}, PurchaseLine{}};
    // Emptied before the dialog is asked for again, or the next wait would pass at once on the
    // earlier answer.
    answer->reset();
    keepAnswer(showDiscardDeliveryDialog(&window, delivery), answer);
    dialog = shown();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(texts(dialog).contains("Discard this delivery? / 2 lines will be thrown away."));
    // A tap beside the card dismisses it: no answer, so the delivery stays.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(2, 2));
    ASSERT_TRUE(test::waitUntil([&] { return answer->has_value(); }));
    EXPECT_EQ(**answer, std::nullopt);

    answer->reset();
    keepAnswer(showDiscardDeliveryDialog(&window, delivery), answer);
    dialog = shown();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QPushButton*>("discard-count-confirm")->click();
    ASSERT_TRUE(test::waitUntil([&] { return answer->has_value(); }));
    EXPECT_EQ(**answer, true);
}

// A shirt in Colour (Red, Blue) and Size (S, M); only Red S, Red M and Blue M are sold and
// tracked, and a size left from an earlier set of dimensions has too few values.
Product shirt()
{
    Product product;
    product.id = "shirt";
    product.name = "Shirt";
    product.variantDims = {{"Colour", {"Red", "Blue"}}, {"Size", {"S", "M"}}};
    product.variants = {{.id = "rs", .values = {"Red", "S"}},
                        {.id = "rm", .values = {"Red", "M"}},
                        {.id = "bs", .values = {"Blue", "S"}, .active = false},
                        {.id = "bm", .values = {"Blue", "M"}},
                        {.id = "old", .values = {"M"}}};
    return product;
}

// A product with a single dimension, the other shape the grid has to lay out.
Product cups()
{
    Product product;
    product.id = "cup";
    product.name = "Cup";
    product.variantDims = {{"Size", {"Small", "Regular", "Large"}}};
    product.variants = {{.id = "s", .values = {"Small"}}, {.id = "r", .values = {"Regular"}}, {.id = "l", .values = {"Large"}}};
    return product;
}

// Reads inside the "size-grid" widget, so labels elsewhere in the dialog stay out. The order is
// that of the child lists and need not match the places on screen.
QStringList gridTexts(SizeGridDialog& dialog)
{
    QStringList texts;
    for (QLabel* label : dialog.findChild<QWidget*>("size-grid")->findChildren<QLabel*>())
        texts.append(label->text());
    return texts;
}

TEST(SizeGrid, OneBoxPerOpenSizeAndOnlyTypedNumbersCount)
{
    QWidget window;
    window.resize(900, 700);
    window.show();
    // All five ids are passed in, so the filtering seen below comes from the product itself: "bs"
    // is inactive and "old" has one value for two dimensions, which leaves rs, rm and bm.
    SizeGridDialog two("Count", shirt(), {"rs", "rm", "bs", "bm", "old"}, "Shirt", {.initial = {{"rs", 3}, {"bm", 1.5}}}, &window);
    QStringList ids;
    for (const ProductVariant& size : two.openSizes())
        ids.append(size.id);
    EXPECT_EQ(ids, (QStringList{"rs", "rm", "bm"}));
    // Blue in S is closed, so a dash label stands in its place. The three open sizes are input
    // boxes and add no label text.
    EXPECT_EQ(gridTexts(two), (QStringList{"Colour", "S", "M", "Red", "Blue", "—"}));
    EXPECT_EQ(two.box("rs")->text(), "3");
    EXPECT_EQ(two.box("bm")->text(), "1.5");
    EXPECT_EQ(two.box("rm")->text(), "");
    // box() gives null for a size that is not open, so an id that may be closed needs a check
    // before use.
    EXPECT_EQ(two.box("bs"), nullptr);

    SizeGridDialog one("Receive", cups(), {"s", "r", "l"}, "Cup", {.askCost = true, .costHint = "Excl. GST"}, &window);
    EXPECT_EQ(gridTexts(one), (QStringList{"", "Small", "Regular", "Large", "Size"}));
    // A typed 0 is a count and must appear in the result, while the untouched "r" must not appear
    // at all. The comma in 2,5 is read as a decimal point.
    QTest::keyClicks(one.box("s"), "0");
    QTest::keyClicks(one.box("l"), "2,5");
    // The cost is asked for but nothing has been typed, so it is nullopt and not 0.
    EXPECT_EQ(one.result(), (SizeGridResult{std::nullopt, {{"s", 0}, {"l", 2.5}}}));
    QTest::keyClicks(one.costBox(), "4.5");
    EXPECT_EQ(one.result().costEach, 4.5);

    // Cancel and a tap beside the card give nothing, not an empty result.
    for (const bool tapOutside : {false, true}) {
        // A fresh holder for each round, so the second cannot pass on the first one's answer.
        auto answer = std::make_shared<std::optional<std::optional<SizeGridResult>>>();
        keepAnswer(showSizeGrid(&window, "Count", cups(), {"s", "r", "l"}, "Cup"), answer);
        SizeGridDialog* shown = nullptr;
        ASSERT_TRUE(test::waitUntil([&] {
            // `one` and `two` are children of the same window, so they are ruled out by address; a
            // plain findChild could return either of them.
            for (SizeGridDialog* dialog : window.findChildren<SizeGridDialog*>())
                if (dialog->isVisible() && dialog != &one && dialog != &two)
                    shown = dialog;
            return shown != nullptr;
        }));
        // Something is typed first, to show that dismissing throws an entry away.
        QTest::keyClicks(shown->box("r"), "2");
        if (tapOutside)
            QTest::mouseClick(shown, Qt::LeftButton, {}, QPoint(2, 2));
        else
            shown->findChild<QPushButton*>("size-grid-cancel")->click();
        ASSERT_TRUE(test::waitUntil([&] { return answer->has_value(); }));
        EXPECT_EQ(**answer, std::nullopt) << tapOutside;
        // Runs what closing left in the event queue before the next search for a visible grid.
        QApplication::processEvents();
    }
    auto answer = std::make_shared<std::optional<std::optional<SizeGridResult>>>();
    keepAnswer(showSizeGrid(&window, "Count", cups(), {"s", "r", "l"}, "Cup"), answer);
    SizeGridDialog* shown = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        for (SizeGridDialog* dialog : window.findChildren<SizeGridDialog*>())
            if (dialog->isVisible() && dialog != &one && dialog != &two)
                shown = dialog;
        return shown != nullptr;
    }));
    shown->findChild<QPushButton*>("size-grid-done")->click();
    ASSERT_TRUE(test::waitUntil([&] { return answer->has_value(); }));
    // Done with nothing typed is still an answer: an empty result, distinct from the nullopt of
    // Cancel.
    EXPECT_EQ(**answer, SizeGridResult{});
}

// Kept in grams but shown in kilograms, so typed and stored figures differ by a factor of 1000:
// 2.5 on screen is 2500 stored. The "Loose" pack has size 0 and is left out of the unit choices.
StockItem flourShownInKg()
{
    StockItem flour = stockItemOf("flour", "Flour", BaseUnit::g, {packOf("Bag", 5000), packOf("Loose", 0)});
    flour.displayUnit = DisplayUnit::kg;
    return flour;
}

// The unit list starts with the base unit and then follows the packs in this order, which makes
// index 1 "Six" further down.
StockItem cola()
{
    return stockItemOf("cola", "Cola 330 ml", BaseUnit::each, {packOf("Six", 6), packOf("Case", 12)});
}

// Holds one sheet at a time. Saves are appended to `saved`, so a test can check how many there
// were as well as what they held.
class CountLineEntry : public testing::Test {
protected:
    test::FakeClock clock;
    std::vector<CountLine> saved;
    // Declared last and so destroyed first: the sheet's callback writes to `saved`, and the sheet
    // was handed `clock`.
    std::unique_ptr<CountLineSheet> sheet;

    // Empties `saved`, so a size of 1 afterwards means one save from the new sheet. The returned
    // reference is dead after the next open().
    CountLineSheet& open(CountLineSheetInputs inputs)
    {
        saved.clear();
        sheet = std::make_unique<CountLineSheet>(std::move(inputs), clock, [this](const CountLine& line) { saved.push_back(line); });
        sheet->show();
        return *sheet;
    }
    // Selecting first makes the new text replace the old. With an empty `text` no key is sent, so
    // the box keeps whatever it held.
    void type(const QString& text)
    {
        sheet->quantityBox()->selectAll();
        QTest::keyClicks(sheet->quantityBox(), text);
    }
    QStringList optionLabels() const
    {
        QStringList labels;
        for (const QuantityUnit& option : sheet->options())
            labels.append(option.label);
        return labels;
    }
};

// The line holds grams and the box shows the display unit: 2500 / 1000 prefills 2.5, and 2,5 typed
// back is stored as 2.5 * 1000 = 2500.
TEST_F(CountLineEntry, ReadsTheCountInTheChosenUnitWithAPointOrAComma)
{
    open({.item = flourShownInKg(), .line = CountLine{.itemId = "flour", .qty = 2500}});
    EXPECT_EQ(optionLabels(), (QStringList{"g", "kg", "Bag"}));
    EXPECT_EQ(sheet->selected().label, "kg");
    EXPECT_EQ(sheet->quantityBox()->objectName(), "count-line-qty");
    EXPECT_EQ(sheet->quantityBox()->text(), "2.5");
    EXPECT_EQ(sheet->findChild<QLabel*>("count-line-counted")->text(), "Already counted: 2.5 kg");
    EXPECT_EQ(sheet->findChild<QLabel*>("count-line-on-hand")->text(), "On hand: 0 kg");
    type("2,5");
    QTest::keyClick(sheet->quantityBox(), Qt::Key_Return);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].itemId, "flour");
    EXPECT_EQ(saved[0].qty, 2500);
    // The time comes from the injected clock and not from the earlier line. The sheet leaves the
    // user unset.
    EXPECT_EQ(saved[0].at, clock.nowUtc().toString(Qt::ISODateWithMs));
    EXPECT_EQ(saved[0].user, std::nullopt);

    // A minus, a letter or an exponent never gets into the box; nothing typed saves nothing.
    for (const char* typed : {"-", "x", "e", ""}) {
        type(QString::fromLatin1(typed));
        EXPECT_EQ(sheet->quantityBox()->text(), "") << typed;
        sheet->findChild<QPushButton*>("count-line-save")->click();
    }
    // The "e" is refused and the digits around it go in, leaving 19. Decimals stop at three
    // places, which in kilograms is one gram.
    type("1e9");
    EXPECT_EQ(sheet->quantityBox()->text(), "19");
    type("0.33333");
    EXPECT_EQ(sheet->quantityBox()->text(), "0.333");
    // Still the one save made with the Return key: the four presses on an empty box added nothing.
    EXPECT_EQ(saved.size(), 1u);

    // A line of a third prefills what saving again stores.
    open({.item = flourShownInKg(), .line = CountLine{.itemId = "flour", .qty = 1000.0 / 3}});
    EXPECT_EQ(sheet->quantityBox()->text(), "0.333");
    sheet->save();
    ASSERT_EQ(saved.size(), 1u);
    // A third of 1000 g is 333.33..., shown as 0.333 kg. Saving reads the text in the box, so
    // 0.333 * 1000 = 333 is stored and not the longer fraction.
    EXPECT_EQ(saved[0].qty, 333);
}

// A scanned pack with a size becomes the chosen unit, so 2 typed against a case of 12 is stored as
// 24.
TEST_F(CountLineEntry, AScannedOuterIsTheUnitUnlessItHasNoSize)
{
    open({.item = cola(), .scannedPack = packOf("Case", 12), .onHand = 30});
    EXPECT_EQ(optionLabels(), (QStringList{"each", "Six", "Case"}));
    EXPECT_EQ(sheet->selected().label, "Case");
    EXPECT_EQ(sheet->findChild<QLabel*>("scanned-outer-line")->text(), "Scanned: Case = 12");
    EXPECT_EQ(sheet->findChild<QLabel*>("count-line-on-hand")->text(), "On hand: 30");
    EXPECT_EQ(sheet->quantityBox()->text(), "");
    type("2");
    sheet->save();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].qty, 24);

    // The unit changed after typing: the number is read in the new one.
    open({.item = cola()});
    EXPECT_EQ(sheet->selected().label, "each");
    type("2");
    // setCurrentIndex does not emit activated, which Qt sends for a choice made by the user, so it
    // is emitted by hand. Index 1 is "Six", and the 2 already typed becomes 12.
    sheet->field()->unitBox()->setCurrentIndex(1);
    emit sheet->field()->unitBox()->activated(1);
    sheet->save();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].qty, 12);

    // A pack of size 0 cannot turn a count into grams. It is neither announced as scanned nor
    // offered as a unit, and the sheet starts in the display unit.
    open({.item = flourShownInKg(), .scannedPack = packOf("Loose", 0)});
    EXPECT_EQ(sheet->findChild<QLabel*>("count-pack-no-size")->text(),
              "\"Loose\" has no size on it, so this is being counted in g. Put the pack size on the item to scan it by the pack.");
    EXPECT_EQ(sheet->findChild<QLabel*>("scanned-outer-line"), nullptr);
    EXPECT_FALSE(optionLabels().contains("Loose"));
    EXPECT_EQ(sheet->selected().label, "kg");
}

// Here the sheet sits inside a BottomSheet: saving ends the task with a line, closing the panel
// ends it with nullopt.
TEST_F(CountLineEntry, TheSheetClosesWithTheLineOrWithNothing)
{
    QWidget window;
    window.resize(800, 700);
    window.show();
    for (const bool typed : {true, false}) {
        auto answer = std::make_shared<std::optional<std::optional<CountLine>>>();
        keepAnswer(showCountLineSheet(&window, {.item = cola()}, clock), answer);
        CountLineSheet* shown = nullptr;
        ASSERT_TRUE(test::waitUntil([&] { return (shown = window.findChild<CountLineSheet*>()) && shown->isVisible(); }));
        if (typed) {
            QTest::keyClicks(shown->quantityBox(), "7");
            shown->findChild<QPushButton*>("count-line-save")->click();
        } else {
            window.findChild<BottomSheet*>("count-line-entry-sheet")->close();
        }
        ASSERT_TRUE(test::waitUntil([&] { return answer->has_value(); }));
        if (typed) {
            ASSERT_TRUE(answer->value());
            EXPECT_EQ((*answer)->value().qty, 7);
        } else {
            EXPECT_EQ(**answer, std::nullopt);
        }
        QApplication::processEvents();
        // The next round finds its sheet by type alone, so the old one has to be gone first.
        test::waitUntil([&] { return window.findChild<CountLineSheet*>() == nullptr; });
    }
}

// The parameters are the preset name, the dark flag and the window width.
class CountInputLooks : public testing::TestWithParam<std::tuple<const char*, bool, int>> {
protected:
    // Maps each right edge into the coordinates of `root`. The mapped point lies one past the last
    // column, so equality still fits: a button at x 380 that is 100 wide ends at 480 and passes at
    // width 480.
    static void expectNothingCutAtTheRight(QWidget& root, int width)
    {
        for (QWidget* widget : root.findChildren<QWidget*>())
            if (widget->isVisibleTo(&root) && !qobject_cast<QScrollArea*>(widget->parentWidget())
                && (qobject_cast<QLineEdit*>(widget) || qobject_cast<QComboBox*>(widget) || qobject_cast<QPushButton*>(widget)
                    || qobject_cast<QLabel*>(widget)))
                EXPECT_LE(widget->mapTo(&root, QPoint(widget->width(), 0)).x(), width) << widget->objectName().toStdString();
    }
};

TEST_P(CountInputLooks, TheCountSheetAndTheSizeGrid)
{
    const auto [preset, dark, width] = GetParam();
    const QString tag = QStringLiteral("%1_%2").arg(QLatin1String(preset)).arg(width);
    // Declared before the window, so it outlives the widgets drawn with it.
    ThemeController theme;
    const PosTokensPtr tokens = presetFor(QString::fromLatin1(preset), dark).tokens();
    theme.install(buildPosTheme(tokens));
    test::FakeClock clock;
    QWidget window;
    test::paintCanvas(window, tokens->canvas);
    window.resize(width, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    StockItem flour = flourShownInKg();
    flour.packs = {packOf("Bag", 5000), packOf("Sack", 25000)};
    auto line = std::make_shared<std::optional<std::optional<CountLine>>>();
    keepAnswer(showCountLineSheet(&window, {.item = flour, .line = CountLine{.itemId = "flour", .qty = 12500}, .onHand = 14000}, clock),
               line);
    CountLineSheet* sheet = nullptr;
    auto* panel = static_cast<BottomSheet*>(nullptr);
    // Waits for the panel to be fully up and at rest; a picture taken during the slide would
    // differ from run to run.
    ASSERT_TRUE(test::waitUntil([&] {
        sheet = window.findChild<CountLineSheet*>();
        panel = window.findChild<BottomSheet*>("count-line-entry-sheet");
        return sheet && panel && panel->shown() == 1.0 && !panel->sliding();
    }));
    QApplication::processEvents();
    QStringList units;
    for (int i = 0; i < sheet->field()->unitBox()->count(); ++i)
        units.append(sheet->field()->unitBox()->itemText(i));
    EXPECT_EQ(units, (QStringList{"g", "kg", "Bag", "Sack"}));
    EXPECT_EQ(sheet->field()->unitBox()->currentText(), "kg");
    expectNothingCutAtTheRight(window, width);
    test::expectScreenshot(window, QStringLiteral("count_line_sheet_%1").arg(tag));
    // Closed and awaited before the grid opens, so the second picture is not taken with the sheet
    // still open.
    panel->close();
    ASSERT_TRUE(test::waitUntil([&] { return line->has_value(); }));

    Product product = cups();
    auto sizes = std::make_shared<std::optional<std::optional<SizeGridResult>>>();
    keepAnswer(showSizeGrid(&window, "Receive", product, {"s", "r", "l"}, "Cup sizes",
                            {.askCost = true, .costHint = "Excl. GST, for each cup", .initial = {{"r", 24}}}),
               sizes);
    SizeGridDialog* grid = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (grid = window.findChild<SizeGridDialog*>()) && grid->isVisible(); }));
    QApplication::processEvents();
    EXPECT_EQ(gridTexts(*grid), (QStringList{"", "Small", "Regular", "Large", "Size"}));
    EXPECT_TRUE(grid->costBox()->isVisible());
    expectNothingCutAtTheRight(window, width);
    test::expectScreenshot(window, QStringLiteral("size_grid_%1").arg(tag));
    grid->reject();
    // Waiting for the answer lets the pending coroutine finish while the window still exists.
    ASSERT_TRUE(test::waitUntil([&] { return sizes->has_value(); }));
}

// Names come out as paper_480 and the like. The dark flag is not part of them, so a preset and
// width pair may be listed once; gtest needs unique names.
INSTANTIATE_TEST_SUITE_P(Presets, CountInputLooks,
                         testing::Values(std::tuple{"paper", false, 1280}, std::tuple{"paper", false, 480},
                                         std::tuple{"dusk", true, 1280}, std::tuple{"dusk", true, 480}),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param)) + "_" + std::to_string(std::get<2>(info.param));
                         });

}  // namespace
}  // namespace brelvo
