/*
 * Drives the option editor dialog through its fields and methods and checks what it hands back
 * through its callbacks. The fixture opens each dialog on one shared window and records saves,
 * deletions and page changes in lists, which the tests read afterwards. Actions that ask a
 * question first run detached, so that the test can go on and press the answer. One test leaves
 * the fixture aside and reaches the dialog from the till's own option buttons, and the last one
 * takes a screenshot.
 */
#include "base/async/start_detached.h"
#include "screen_check.h"
#include "base/clock_provider.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/theme_controller.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "fake_clock.h"
#include "features/pos/pos_module.h"
#include "features/pos/ui/options/mod_button.h"
#include "features/pos/ui/options/option_editor_dialog.h"
#include "features/products/ui/options/product_options_display.h"
#include "run_task.h"
#include "till_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace brelvo;
using namespace brelvo::test;
using namespace std::chrono_literals;

namespace {

// Holds what the dialogs need and what they report. The clock is declared before the window, so it
// outlives the dialogs, which are the window's children and are deleted with it.
class OptionEditor : public ::testing::Test {
protected:
    OptionEditor() { window.resize(600, 800); }

    // Opens a dialog on the window and returns it; the window owns it. Without an option the
    // dialog is in adding mode, and then no delete or move callbacks are set. A test may open
    // several dialogs in turn, so the recording lists have to be cleared between them where a
    // count matters.
    OptionEditorDialog* open(std::optional<ProductOption> option, QList<ProductOption> siblings = {},
                             bool allowDelete = false)
    {
        EditOptionDialogArgs args;
        args.option = option;
        // With no siblings given, an edited option becomes its own only sibling. When adding, the
        // list stays empty.
        args.options = siblings.isEmpty() && option ? QList<ProductOption>{*option} : siblings;
        args.productId = QStringLiteral("prod-1");
        // The parameter hides the member of the same name, so the list has to be reached through
        // this.
        args.onSave = [this](const ProductOption& saved) { this->saved.push_back(saved); };
        if (option) {
            args.onDelete = [this](const QString& id) { deleted.push_back(id); };
            args.onMoveUp = [this] { ++moves; };
            args.onMoveDown = [this] { ++moves; };
        }
        args.allowDelete = allowDelete;
        args.allowEditFullProduct = true;
        // A request to leave for another page is recorded as its name and id in one text, such as
        // "productEdit/prod-1".
        auto* dialog = new OptionEditorDialog(args, clock,
                                              [this](const QString& name, const QMap<QString, QString>& parameters) {
                                                  went.push_back(name + "/" + parameters.value("id"));
                                              },
                                              &window);
        window.show();
        dialog->open();
        return dialog;
    }
    // Finds the question now on screen, or null if there is none. Alerts that were already
    // answered can still exist as hidden children, so being found is not enough; it must also be
    // visible.
    AlertDialog* question()
    {
        for (AlertDialog* alert : window.findChildren<AlertDialog*>())
            if (alert->isVisible())
                return alert;
        return nullptr;
    }
    // Presses the default button for yes and the cancel button for no. The question may appear
    // only after the event loop has run, hence the wait of up to two seconds. A failed assertion
    // here leaves this helper, not the test that called it.
    void answer(bool yes)
    {
        ASSERT_TRUE(test::waitUntil([&] { return question() && question()->isVisible(); }, 2s));
        AlertDialog* alert = question();
        (yes ? alert->defaultButton() : alert->cancelButton())->click();
        // The click lets the waiting task go on. Two rounds of events run what it queued and then
        // what that work queued in turn, so the caller can check results at once.
        QApplication::processEvents();
        QApplication::processEvents();
    }
    // Text of the message bar, or an empty string when there is no bar or it is hidden, so one
    // comparison covers both.
    QString snack() const
    {
        auto* bar = window.findChild<SnackBar*>();
        return bar && bar->isVisible() ? bar->text() : QString();
    }

    // Moves only when a test advances it, so a message's time on screen passes without real
    // waiting.
    FakeClock clock;
    QWidget window;
    std::vector<ProductOption> saved;
    std::vector<QString> deleted;
    std::vector<QString> went;
    int moves = 0;
};

// An amount option has no price of its own: its price field holds one of two marker values that
// tell adding from taking off. Renaming must not turn a take-off into an addition, and an option
// that was no amount before gets the positive marker.
TEST_F(OptionEditor, SavingAnAmountOptionKeepsTheMarkerItHad)
{
    struct Case {
        const char* name;
        std::optional<ProductOption> option;
        double marker;
    };
    const Case cases[] = {
        {"take-off amount renamed", makeOption("a1", "Take off", ProductOption::editorValueNegative), ProductOption::editorValueNegative},
        {"added amount renamed", makeOption("a2", "Add on", ProductOption::editorValuePositive), ProductOption::editorValuePositive},
        {"new amount option", std::nullopt, ProductOption::editorValuePositive},
        {"on/off made an amount", makeOption("a3", "Extra", 0.5), ProductOption::editorValuePositive},
    };
    for (const Case& c : cases) {
        // The list is emptied for each case, so its first entry is the one this dialog saved.
        saved.clear();
        OptionEditorDialog* dialog = open(c.option);
        // The type is set by hand only for options that are not amounts yet. For the other two the
        // check below shows that the dialog worked the type out from the marker.
        if (!c.option || !c.option->isEditorValModifier())
            dialog->setOptionType(OptionEditorDialog::priceInputType);
        EXPECT_EQ(dialog->optionType(), OptionEditorDialog::priceInputType) << c.name;
        dialog->nameField()->setText(QStringLiteral("Staff amount"));
        dialog->save();
        ASSERT_EQ(saved.size(), 1u) << c.name;
        EXPECT_EQ(saved[0].price, c.marker) << c.name;
        EXPECT_EQ(saved[0].name, "Staff amount");
        EXPECT_TRUE(saved[0].options.isEmpty());
    }
}

// An emptied price field means no price, which is not the same as a price of 0. Only the cleared
// choice loses its price; its neighbour keeps 0.6.
TEST_F(OptionEditor, ClearingAChoicesPriceSavesTheChoiceWithoutAPrice)
{
    OptionEditorDialog* dialog = open(makeOption("milk", "Milk", std::nullopt,
                                                   {makeOption("oat", "Oat", 0.5), makeOption("soy", "Soy", 0.6, {}, 1)}));
    EXPECT_EQ(dialog->choicePriceField(0)->text(), "0.50");
    dialog->choicePriceField(0)->clear();
    dialog->save();
    ASSERT_EQ(saved.size(), 1u);
    ASSERT_EQ(saved[0].options.size(), 2);
    EXPECT_EQ(saved[0].options[0].id, "oat");
    EXPECT_FALSE(saved[0].options[0].price.has_value());
    EXPECT_EQ(saved[0].options[1].price, 0.6);
    // The dropdown itself carries no price; the choices do.
    EXPECT_FALSE(saved[0].price.has_value());
}

TEST_F(OptionEditor, OpensWithTheKindAndPriceOfTheOption)
{
    struct Case {
        const char* name;
        std::optional<ProductOption> option;
        QString type;
        QString price;
        int choices;
    };
    // The price field stays empty for an amount, since its marker is not a price to show, and for
    // a dropdown, even one stored with a price of 1.0. A toggle's 0.8 is shown with two decimals.
    const Case cases[] = {
        {"adding", std::nullopt, OptionEditorDialog::toggleType, "", 0},
        {"amount", makeOption("a", "Tip", ProductOption::editorValueNegative), OptionEditorDialog::priceInputType, "", 0},
        {"on/off priced", makeOption("b", "Shot", 0.8), OptionEditorDialog::toggleType, "0.80", 0},
        {"on/off unpriced", makeOption("c", "Lid"), OptionEditorDialog::toggleType, "", 0},
        {"dropdown", makeOption("d", "Milk", 1.0, {makeOption("o", "Oat", 0.5)}), OptionEditorDialog::dropdownType, "", 1},
    };
    for (const Case& c : cases) {
        OptionEditorDialog* dialog = open(c.option);
        EXPECT_EQ(dialog->optionType(), c.type) << c.name;
        EXPECT_EQ(dialog->priceField()->text(), c.price) << c.name;
        EXPECT_EQ(dialog->choices().size(), c.choices) << c.name;
        EXPECT_EQ(dialog->windowTitle(), c.option ? "Edit Option" : "Add Option") << c.name;
        // Filling the fields on opening must not count as an edit, or leaving an untouched dialog
        // would ask about lost changes.
        EXPECT_FALSE(dialog->hasChanges()) << c.name;
        dialog->reject();
    }
}

TEST_F(OptionEditor, AddingTrimsTheNameAndGivesANewOnOffOption)
{
    struct Case {
        const char* price;
        std::optional<double> saved;
    };
    // "-" and "." are numbers begun but not finished. They save as no price rather than as 0 or as
    // a refusal, while "-0.5" is a full negative price and is kept.
    for (const Case& c : {Case{"-", std::nullopt}, Case{".", std::nullopt}, Case{"-0.5", -0.5}, Case{"", std::nullopt}}) {
        saved.clear();
        OptionEditorDialog* dialog = open(std::nullopt);
        // Real key presses are used because setText would go past any input check on the field.
        // The spaces around the name are typed too and must be gone from the saved name.
        QTest::keyClicks(dialog->nameField(), QStringLiteral("  Extra shot "));
        QTest::keyClicks(dialog->priceField(), QString::fromLatin1(c.price));
        dialog->save();
        ASSERT_EQ(saved.size(), 1u) << c.price;
        const ProductOption& made = saved[0];
        EXPECT_EQ(made.name, "Extra shot");
        // A new option gets a generated id of eight characters; the rest are the defaults of an
        // option that was never edited.
        EXPECT_EQ(made.id.size(), 8);
        EXPECT_TRUE(made.showOnline);
        EXPECT_EQ(made.sortOrder, 0);
        EXPECT_FALSE(made.mustChoose);
        EXPECT_EQ(made.price, c.saved) << c.price;
    }
}

// The form shows only part of an option. The web name, the online flag, the must-choose flag, the
// order 3 and the stock use of 200 have no field here, so the save has to carry them over from the
// option that was opened.
TEST_F(OptionEditor, EditingKeepsWhatTheFormDoesNotShow)
{
    ProductOption option = makeOption("milk", "Milk", std::nullopt, {makeOption("oat", "Oat", 0.5)}, 3);
    option.webName = QStringLiteral("Milk choice");
    option.showOnline = false;
    option.mustChoose = true;
    option.consumes = {Consumption{.stockItemId = "m1", .qtyBase = 200}};
    OptionEditorDialog* dialog = open(option);
    dialog->nameField()->setText(QStringLiteral("Milks"));
    dialog->save();
    ASSERT_EQ(saved.size(), 1u);
    // The expected value is the opened option with the name alone replaced, so a lost value shows
    // up without a check of its own.
    EXPECT_EQ(saved[0], option.copyWith({.name = QStringLiteral("Milks")}));
}

TEST_F(OptionEditor, SaveRefusesABlankNameAndADropdownWithoutChoices)
{
    OptionEditorDialog* dialog = open(std::nullopt);
    // Three spaces are a blank name after trimming, so this is refused like an empty field.
    dialog->nameField()->setText(QStringLiteral("   "));
    dialog->save();
    EXPECT_EQ(snack(), "Name is required");
    // The message leaves after its time on the fake clock. It has to be gone before the second
    // refusal, or the later check could read the old text.
    clock.advance(4s);
    EXPECT_EQ(snack(), "");

    dialog->nameField()->setText(QStringLiteral("Milk"));
    dialog->setOptionType(OptionEditorDialog::dropdownType);
    ASSERT_EQ(dialog->choices().size(), 1);   // one empty choice at once
    // deleteChoice waits for the answer to its question. Running it to its end here would block
    // before answer() could press the button, so it is started and left to wait.
    startDetached(dialog->deleteChoice(0));
    answer(true);
    EXPECT_TRUE(dialog->choices().isEmpty());
    dialog->save();
    EXPECT_EQ(snack(), "Dropdown needs at least one option");
    // After both refusals nothing was handed back and the dialog is still open with what was
    // typed.
    EXPECT_TRUE(saved.empty());
    EXPECT_TRUE(dialog->isVisible());
}

// Starts with a, b, c. Moving the third row up gives a, c, b, and removing the first leaves c, b,
// which save with the orders 0 and 1. The old orders 2 and 1 must not survive.
TEST_F(OptionEditor, MovedAndDeletedChoicesSaveTheirNewPositions)
{
    OptionEditorDialog* dialog = open(makeOption(
        "milk", "Milk", std::nullopt,
        {makeOption("a", "Full", 0, {}, 0), makeOption("b", "Oat", 0.5, {}, 1), makeOption("c", "Soy", 0.6, {}, 2)}),
        {}, true);
    // Typed before the move on purpose: the text belongs to the choice "c" and has to go with it
    // to row 1.
    dialog->choiceNameField(2)->setText(QStringLiteral("Soya"));
    dialog->moveChoice(2, -1);
    dialog->moveChoice(0, -1);   // nothing above the first
    // The typed text moved with its row.
    EXPECT_EQ(dialog->choiceNameField(1)->text(), "Soya");
    startDetached(dialog->deleteChoice(0));
    // Declining leaves all three rows, so the same deletion can be asked for again.
    answer(false);
    EXPECT_EQ(dialog->choices().size(), 3);
    startDetached(dialog->deleteChoice(0));
    answer(true);
    dialog->save();
    ASSERT_EQ(saved.size(), 1u);
    QStringList order;
    for (const ProductOption& c : saved[0].options)
        order.push_back(QStringLiteral("%1:%2:%3").arg(c.id, c.name).arg(c.sortOrder));
    EXPECT_EQ(order, (QStringList{"c:Soya:0", "b:Oat:1"}));
}

// Going to a dropdown adds an empty choice to the draft, and going back does not take it away. The
// type is the same as at the start, but the choices are not, so the dialog still reports a change.
TEST_F(OptionEditor, TypeChangesThroughADropdownCountAsAChange)
{
    OptionEditorDialog* dialog = open(makeOption("lid", "Lid"));
    dialog->setOptionType(OptionEditorDialog::dropdownType);
    dialog->setOptionType(OptionEditorDialog::toggleType);
    EXPECT_TRUE(dialog->hasChanges());
    dialog->save();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_TRUE(saved[0].options.isEmpty());   // the empty choice went with saving as on/off
}

TEST_F(OptionEditor, EditFullProductAsksOnlyWhenSomethingChanged)
{
    OptionEditorDialog* untouched = open(makeOption("lid", "Lid"));
    // With nothing changed there is no question, so the task can be run to its end in one call. It
    // leaves for the product page and closes the dialog.
    runTask(untouched->editFullProduct());
    EXPECT_EQ(went, std::vector<QString>{"productEdit/prod-1"});
    EXPECT_FALSE(untouched->isVisible());

    went.clear();
    OptionEditorDialog* changed = open(makeOption("lid", "Lid"));
    changed->nameField()->setText(QStringLiteral("Lids"));
    startDetached(changed->editFullProduct());
    // Declining keeps the dialog open and goes nowhere, and the edit stays, so the next try asks
    // again.
    answer(false);
    EXPECT_TRUE(went.empty());
    EXPECT_TRUE(changed->isVisible());
    startDetached(changed->editFullProduct());
    // question() returns null until the alert is up, so the wait has to come before its button
    // text is read.
    ASSERT_TRUE(test::waitUntil([&] { return question() && question()->isVisible(); }, 2s));
    EXPECT_EQ(question()->defaultButton()->text(), "Discard && Continue");  // shows one "&"
    answer(true);
    EXPECT_EQ(went, std::vector<QString>{"productEdit/prod-1"});
    // Going on discards the typed name; it must not save it on the way out.
    EXPECT_TRUE(saved.empty());
}

TEST_F(OptionEditor, DeleteAsksThenHandsBackTheId)
{
    OptionEditorDialog* dialog = open(makeOption("lid", "Lid"), {}, true);
    // The dialog removes nothing itself. After a yes it passes the id to the callback and closes,
    // and the caller does the deleting.
    startDetached(dialog->deleteOption());
    ASSERT_TRUE(test::waitUntil([&] { return question() && question()->isVisible(); }, 2s));
    EXPECT_EQ(question()->windowTitle(), "Delete Option");
    answer(true);
    EXPECT_EQ(deleted, std::vector<QString>{"lid"});
    EXPECT_FALSE(dialog->isVisible());
    // Without the right to delete there is no Delete button.
    OptionEditorDialog* locked = open(makeOption("lid", "Lid"));
    EXPECT_EQ(locked->findChild<QPushButton*>(QStringLiteral("option-delete")), nullptr);
}

TEST_F(OptionEditor, OrderArrowsFollowThePlaceAmongTheSiblings)
{
    // The list holds b before a, but their orders are 1 and 0. Going by the stored order, a is
    // first and can only move down, and b is last and can only move up.
    const QList<ProductOption> siblings{makeOption("b", "B", {}, {}, 1), makeOption("a", "A", {}, {}, 0)};
    struct Case {
        std::optional<ProductOption> option;
        bool up;
        bool down;
    };
    for (const Case& c : {Case{siblings[1], false, true}, Case{siblings[0], true, false}, Case{std::nullopt, false, false}}) {
        OptionEditorDialog* dialog = open(c.option, siblings);
        EXPECT_EQ(dialog->canMoveUp(), c.up);
        EXPECT_EQ(dialog->canMoveDown(), c.down);
        // A new option has no place yet, so the arrows are left out altogether and not just
        // disabled.
        EXPECT_EQ(dialog->findChild<QWidget*>(QStringLiteral("option-order")) != nullptr, c.option.has_value());
        dialog->reject();
    }
}

// The till's binding: the options display draws real option buttons and edits through the
// real dialog.
TEST(TillOptionsDisplay, EditsAnOptionThroughTheTillsButtonsAndDialog)
{
    FakeClock clock;
    // The clock is a local variable, so the shared pointer gets a deleter that does nothing; the
    // usual one would delete an object on the stack. The clock is declared first and so outlives
    // the container that uses it.
    std::vector<Override> overrides{clockProvider.overrideWithValue(std::shared_ptr<Clock>(&clock, [](Clock*) {}))};
    // The overrides have to be complete before the container is built, because the list is moved
    // into it on the next line.
    posModule.addOverrides(overrides);
    ProviderContainer container(std::move(overrides));
    QWidget window;
    window.resize(600, 700);
    std::vector<QList<ProductOption>> reports;
    std::vector<ModButtonValChange> changes;
    Product product = test::product("flat", "Flat white");
    product.options = {makeOption("tip", "Take off", ProductOption::editorValueNegative, {}, 0),
                       makeOption("shot", "Extra shot", 0.8, {}, 1)};
    // The window owns the display. It is declared after the container and so is destroyed first,
    // which keeps the container alive for as long as the display is.
    auto* display = new ProductOptionsDisplay(
        container,
        {.product = product, .editable = true,
         .onOptionChanged = [&](const ModButtonValChange& change) { changes.push_back(change); },
         .onOptionsChanged = [&](const QList<ProductOption>& next) { reports.push_back(next); }},
        &window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QList<ModButton*> buttons = display->findChildren<ModButton*>();
    ASSERT_EQ(buttons.size(), 2);
    auto* shot = display->findChild<ModButton*>(QStringLiteral("mod-shot"));
    auto* tip = display->findChild<ModButton*>(QStringLiteral("mod-tip"));
    ASSERT_TRUE(shot && tip);
    // Setting a value reports one change for that button and must not touch the list of options.
    shot->setVal(QStringLiteral("shot"));
    EXPECT_EQ(changes, (std::vector<ModButtonValChange>{{"shot", "shot", std::nullopt}}));

    QTest::mouseClick(tip->findChild<QWidget*>(QStringLiteral("mod-edit")), Qt::LeftButton);
    OptionEditorDialog* dialog = nullptr;
    // The dialog opens some time after the click, so the wait looks it up again on each round and
    // keeps the pointer it finds.
    ASSERT_TRUE(test::waitUntil([&] { return (dialog = window.findChild<OptionEditorDialog*>()) && dialog->isVisible(); }, 2s));
    dialog->nameField()->setText(QStringLiteral("Staff discount"));
    dialog->save();
    // One save gives one report with the whole list. The renamed option keeps its take-off marker,
    // and its neighbour comes back as it was.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0][0].name, "Staff discount");
    EXPECT_EQ(reports[0][0].price, ProductOption::editorValueNegative);
    EXPECT_EQ(reports[0][1], product.options[1]);
}

TEST_F(OptionEditor, ScreenshotOfTheDialogOnPaper)
{
    ThemeController theme;
    // The theme goes in before the dialog is built and before the canvas colour is read from the
    // window, so both come from the paper preset.
    theme.install(buildPosTheme(presetFor("paper", false).tokens()));
    paintCanvas(window, PosTokensContext::of(&window).canvas);
    // Milk is the second of two siblings and may be deleted, so the order arrows and the delete
    // right are both in play. The third choice has a negative price, to show how that is drawn.
    open(makeOption("milk", "Milk", std::nullopt,
                      {makeOption("o", "Oat", 0.5, {}, 0), makeOption("s", "Soy", 0.6, {}, 1),
                       makeOption("l", "Lactose free", -0.2, {}, 2)},
                      1),
         {makeOption("x", "Extra shot", 0.8, {}, 0), makeOption("milk", "Milk", {}, {}, 1)}, true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Lets pending layout and paint work finish before the picture is taken.
    QApplication::processEvents();
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    brelvo::test::expectScreenshot(window, QStringLiteral("option_editor_dialog_paper"));
}

}  // namespace
