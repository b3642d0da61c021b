/*
 * Drives the delivery options section and its dialog by clicking buttons and filling fields, then
 * checks both the widgets and the stored config. The word and dialog checks need no table; the
 * fixture's tests use one on DynamoDB Local, with the current site fixed to A. Saves finish
 * asynchronously, so a test waits for a visible result or for isBusy() to clear before it relies
 * on the table. Some tests also write through the repository directly, which the open section does
 * not notice by itself.
 */
#include "online_table.h"
#include "run_task.h"

#include "common_widgets/alert_dialog.h"
#include "common_widgets/pos_chip.h"
#include "common_widgets/snack_bar.h"
#include "core/session/current_session.h"
#include "features/online/data/delivery_config_repository.h"
#include "features/online/ui/ordering/delivery_options_section.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// Days count from 1 for Monday. They are sorted before being joined, so {4, 2} reads "Tue & Thu";
// a repeated day is kept, and a number that is no weekday, such as 9, becomes a question mark.
TEST(DeliveryWords, WeekdaysReadAsAList)
{
    const std::pair<QList<int>, QString> cases[] = {
        {{}, ""}, {{3}, "Wed"}, {{4, 2}, "Tue & Thu"}, {{1, 3, 5}, "Mon, Wed & Fri"}, {{2, 2}, "Tue & Tue"}, {{9, 1}, "Mon & ?"}};
    for (const auto& [days, words] : cases)
        EXPECT_EQ(formatWeekdays(days), words);
}

TEST(DeliveryOptionDialogChecks, RefusesWhatCannotBeStoredUnderItsField)
{
    QWidget window;
    struct Typed {
        QString name, price, nameError, priceError;
    };
    // An empty price and one that does not parse give the same message, while 1000.5 parses and
    // meets the ceiling instead.
    for (const Typed& row : std::vector<Typed>{
             {"  ", "5", "Give this option a name", ""},
             {QString(80, 'x'), "5", "", ""},
             {QString(81, 'x'), "5", "That name is too long", ""},
             {"Town", "", "", "Enter a price"},
             {"Town", "1.2.3", "", "Enter a price"},
             {"Town", "1000.5", "", "Enter a price under $1000"},
         }) {
        SCOPED_TRACE((row.name + "/" + row.price).toStdString());
        // A new dialog for each row, so an error or result from the row before cannot carry over.
        DeliveryOptionDialog dialog(std::nullopt, &window);
        dialog.nameField()->setText(row.name);
        dialog.priceField()->setText(row.price);
        dialog.submit();
        // The dialog is never shown in this loop, so isVisible() would be false for its children.
        // isVisibleTo asks whether the label would show if the dialog did, and a hidden label
        // counts as no error.
        EXPECT_EQ(dialog.nameError()->isVisibleTo(&dialog) ? dialog.nameError()->text() : "", row.nameError);
        EXPECT_EQ(dialog.priceError()->isVisibleTo(&dialog) ? dialog.priceError()->text() : "", row.priceError);
        EXPECT_EQ(dialog.result().has_value(), row.nameError.isEmpty() && row.priceError.isEmpty());
    }
    DeliveryOptionDialog dialog(std::nullopt, &window);
    // Sends real key events, unlike setText above, because QLineEdit does not apply a validator to
    // text set from code.
    QTest::keyClicks(dialog.priceField(), "-4a.5");
    EXPECT_EQ(dialog.priceField()->text(), "4.5");   // signs and letters never get in
    EXPECT_EQ(dialog.daysNote()->text(), "No days: a flat charge, with no delivery date.");
    dialog.dayChip(2)->click();
    EXPECT_EQ(dialog.daysNote()->text(), "Customers pick a date on these days.");
}

// Site A's delivery settings in a table of their own on DynamoDB Local.
class DeliveryOptionsOnTheTable : public testing::Test {
protected:
    // The window is shown because a child widget reports isVisible() only when its ancestors are
    // shown too.
    void SetUp() override
    {
        container = test::onlineTableContainer(clock, table, table.endpoint(),
                                               {currentSiteIdProvider.overrideWithValue(std::optional<QString>("A"))});
        window.resize(700, 900);
        window.show();
    }
    // The section was built on the container, so it must go first. Deleting it also takes it out
    // of the window's children, so the window does not delete it again; a null section is harmless
    // here.
    void TearDown() override
    {
        delete section;
        container.reset();
    }

    DeliveryConfigRepository& repository() { return container->read(deliveryConfigRepositoryProvider); }
    DeliveryConfig storedConfig() { return test::runTask(repository().fetch("A")); }
    // Saves without passing a config that was read. A test calls this over an item that already
    // exists, so such a save is not held to a version.
    void seed(QList<DeliveryOptionConfig> options, DeliverySettings settings = {})
    {
        test::runTask(repository().save("A", options, settings));
    }
    // Waits for the add button before returning, but not for any rows, so a test with seeded
    // options waits for the row count itself.
    DeliveryOptionsSection& open()
    {
        section = new DeliveryOptionsSection(*container, &window);
        section->resize(window.size());
        section->show();
        EXPECT_TRUE(test::waitUntil([&] { return section->addButton()->isVisible(); }));
        return *section;
    }
    // Gives false on a timeout, so callers wrap it in ASSERT_TRUE to stop before reading a
    // half-finished state.
    bool settled()
    {
        return test::waitUntil([&] { return !section->isBusy(); });
    }
    // The row must exist, as the result of value() is used without a null check; callers wait for
    // the row count first. The button is looked up anew on each call rather than kept across
    // saves.
    QToolButton* rowButton(int row, const char* name)
    {
        return section->rows().value(row)->findChild<QToolButton*>(name);
    }
    QString rowText(int row, const char* name)
    {
        return section->rows().value(row)->findChild<QLabel*>(name)->text();
    }
    // Searches top-level widgets as well as the window's descendants, so it does not matter how a
    // dialog is attached. Hidden ones are skipped, which keeps a closed dialog from being taken
    // for the new one. It returns null on a timeout, so check the pointer before use.
    template <typename T>
    T* openDialog()
    {
        T* found = nullptr;
        EXPECT_TRUE(test::waitUntil([&] {
            for (QWidget* widget : QApplication::topLevelWidgets() + window.findChildren<QWidget*>())
                if (auto* dialog = qobject_cast<T*>(widget); dialog && dialog->isVisible())
                    found = dialog;
            return found != nullptr;
        }));
        return found;
    }
    // An empty string means that no snack bar is on screen.
    QString snack()
    {
        auto* bar = window.findChild<SnackBar*>();
        return bar && bar->isVisible() ? bar->text() : QString();
    }
    // Setting the text does not commit it; the signal does, standing in for the Enter key. The
    // ASSERT ends just this helper on failure, and the calling test runs on.
    void commit(DeliveryMiniField* field, const QString& text)
    {
        field->setText(text);
        emit field->returnPressed();
        ASSERT_TRUE(settled());
    }

    test::TestTable table;
    test::FakeClock clock;
    std::unique_ptr<ProviderContainer> container;
    QWidget window;
    DeliveryOptionsSection* section = nullptr;
};

TEST_F(DeliveryOptionsOnTheTable, AnOptionIsAddedEditedMovedAndRemovedWithItsOwnThresholdKept)
{
    DeliveryOptionsSection& shown = open();
    EXPECT_TRUE(shown.rows().isEmpty());
    // The shared settings stay hidden while there are no options.
    EXPECT_FALSE(shown.sharedSettings()->isVisibleTo(&shown));

    shown.addButton()->click();
    auto* dialog = openDialog<DeliveryOptionDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->onlineSwitch()->isChecked());
    dialog->nameField()->setText("  Tairua - Tue & Thu ");
    dialog->priceField()->setText("7.5");
    // Thursday is clicked before Tuesday on purpose: the stored list must still come out as {2,
    // 4}.
    dialog->dayChip(4)->click();
    dialog->dayChip(2)->click();
    dialog->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return shown.rows().size() == 1; }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(rowText(0, "delivery-price"), "$7.50");
    EXPECT_EQ(rowText(0, "delivery-title"), "Tairua - Tue & Thu");
    EXPECT_EQ(rowText(0, "delivery-subtitle"), "Runs Tue & Thu");
    // The cutoff row appears now that an option runs on set days.
    EXPECT_TRUE(shown.cutoffRow()->isVisibleTo(&shown));
    const DeliveryOptionConfig added = storedConfig().options.value(0);
    EXPECT_EQ(added.weekdays, (QList<int>{2, 4}));
    // Sort numbers start at 1, and the id is made for the new option, since the dialog was given
    // none.
    EXPECT_EQ(added.sort, 1);
    EXPECT_EQ(added.id.size(), 8);

    // An option written with its own threshold and cutoff keeps them through an edit and moves.
    DeliveryOptionConfig own{.id = "own", .name = "Whitianga", .price = 0, .showOnline = false,
                             .freeOver = 40, .cutoffDaysBefore = 2, .cutoffTime = "12:00"};
    seed({added, own});
    // The seed went straight to the table, so the section goes on showing one row until its
    // provider is told to read again.
    container->invalidate(siteDeliveryConfigProvider("A"));
    ASSERT_TRUE(test::waitUntil([&] { return shown.rows().size() == 2; }));
    EXPECT_EQ(rowText(1, "delivery-price"), "Free");
    EXPECT_EQ(rowText(1, "delivery-subtitle"), "Counter only — not offered online");
    // The first row cannot move up and the last cannot move down.
    EXPECT_FALSE(rowButton(0, "delivery-up")->isEnabled());
    EXPECT_FALSE(rowButton(1, "delivery-down")->isEnabled());
    rowButton(1, "delivery-edit")->click();
    dialog = openDialog<DeliveryOptionDialog>();
    ASSERT_NE(dialog, nullptr);
    // The row says "Free" for a price of 0, but the dialog must offer a number that can be edited.
    EXPECT_EQ(dialog->priceField()->text(), "0.00");
    dialog->priceField()->setText("3");
    dialog->saveButton()->click();
    // The row count is 2 both before and after this edit, so the price text is what shows that the
    // save has arrived.
    ASSERT_TRUE(test::waitUntil([&] { return shown.rows().size() == 2 && rowText(1, "delivery-price") == "$3.00"; }));
    ASSERT_TRUE(settled());
    rowButton(1, "delivery-up")->click();
    ASSERT_TRUE(test::waitUntil([&] { return rowText(0, "delivery-title") == "Whitianga"; }));
    ASSERT_TRUE(settled());
    DeliveryConfig stored = storedConfig();
    ASSERT_EQ(stored.options.size(), 2);
    EXPECT_EQ(stored.options[0].id, "own");
    // A move renumbers both options, 1 and 2 in their new order, rather than leaving the old sort
    // numbers behind.
    EXPECT_EQ(stored.options[0].sort, 1);
    EXPECT_EQ(stored.options[1].sort, 2);
    EXPECT_EQ(stored.options[0].price, 3);
    EXPECT_EQ(stored.options[0].freeOver, 40);
    EXPECT_EQ(stored.options[0].cutoffDaysBefore, 2);
    EXPECT_EQ(stored.options[0].cutoffTime, "12:00");

    // Removing asks first; Cancel writes nothing.
    rowButton(0, "delivery-remove")->click();
    auto* question = openDialog<AlertDialog>();
    ASSERT_NE(question, nullptr);
    question->cancelButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !question->isVisible(); }));
    EXPECT_EQ(storedConfig().options.size(), 2);
    rowButton(0, "delivery-remove")->click();
    question = openDialog<AlertDialog>();
    ASSERT_NE(question, nullptr);
    // The default button is the one that confirms the removal.
    question->defaultButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return shown.rows().size() == 1; }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(storedConfig().options.value(0).id, added.id);
}

TEST_F(DeliveryOptionsOnTheTable, ASaveOnOptionsAnotherDeviceChangedIsRefusedAndShowsTheirs)
{
    const DeliveryOptionConfig town{.id = "town", .name = "Town", .price = 5, .weekdays = QList<int>{5}};
    seed({town});
    DeliveryOptionsSection& shown = open();
    ASSERT_TRUE(test::waitUntil([&] { return shown.rows().size() == 1; }));

    // Another device adds an option; this section has not read it yet.
    const DeliveryConfig there = storedConfig();
    const DeliveryOptionConfig beach{.id = "beach", .name = "Beach", .price = 9, .weekdays = QList<int>{6}};
    // Passing the config just read makes this save valid and moves the stored version on, leaving
    // the open section one version behind.
    test::runTask(repository().save("A", {town, beach}, {}, there));

    rowButton(0, "delivery-edit")->click();
    auto* dialog = openDialog<DeliveryOptionDialog>();
    ASSERT_NE(dialog, nullptr);
    dialog->priceField()->setText("6");
    dialog->saveButton()->click();
    ASSERT_TRUE(
        test::waitUntil([&] { return snack() == "Could not save: Delivery options changed on another device"; }));
    // No provider is invalidated in this test, so the second row can appear only because the
    // section read again after the refusal.
    ASSERT_TRUE(test::waitUntil([&] { return shown.rows().size() == 2; })) << "the stored options are shown";
    const DeliveryConfig stored = storedConfig();
    ASSERT_EQ(stored.options.size(), 2);
    // The price is still 5, not the 6 typed: the refused save wrote nothing, and the other
    // device's option survives.
    EXPECT_EQ(stored.options[0].price, 5);
    EXPECT_EQ(stored.options[1].id, "beach");
}

TEST_F(DeliveryOptionsOnTheTable, TheSharedSettingsRefuseATypoAndSaveTheRest)
{
    // The only option is not offered online, which is what brings up the counter-only warning
    // below.
    seed({DeliveryOptionConfig{.id = "town", .name = "Town", .price = 5, .showOnline = false,
                               .weekdays = QList<int>{5}}},
         DeliverySettings{.cutoffDaysBefore = 5, .freeOver = 60, .horizonDays = 14});
    DeliveryOptionsSection& shown = open();
    ASSERT_TRUE(test::waitUntil([&] { return shown.rows().size() == 1; }));
    EXPECT_TRUE(shown.counterOnlyWarning()->isVisibleTo(&shown));
    EXPECT_EQ(shown.freeOverField()->text(), "60.00");
    EXPECT_EQ(shown.daysBeforeChoice()->currentIndex(), -1);   // 5 days matches none of the four

    // Letters in a number box show a message and change nothing.
    struct Typo {
        DeliveryMiniField* field;
        QString text, message;
    };
    for (const Typo& typo : std::vector<Typo>{
             {shown.freeOverField(), "abc", "Free delivery over should be an amount, like 50. Leave it blank for none."},
             {shown.horizonField(), "abc", "Book up to should be a number of days, like 21."},
         }) {
        // Text that is not a number is stopped before a save is tried, so these messages lack the
        // "Could not save" lead seen further down.
        commit(typo.field, typo.text);
        EXPECT_EQ(snack(), typo.message);
        EXPECT_EQ(typo.field->text(), typo.text);   // what was typed stays to be mended
    }
    DeliveryConfig stored = storedConfig();
    EXPECT_EQ(stored.freeOver, 60);
    EXPECT_EQ(stored.horizonDays, 14);

    // Zero does parse, so it gets as far as the save and is refused there by the threshold rule.
    commit(shown.freeOverField(), "0");
    EXPECT_EQ(snack(), "Could not save: A free-delivery threshold must be more than zero. Leave it blank for none.");
    commit(shown.cutoffTimeField(), "6pm");
    EXPECT_EQ(snack(), "Could not save: Enter a cutoff time as HH:MM, e.g. 18:00");
    EXPECT_EQ(shown.cutoffTimeField()->text(), "6pm");
    // Set without the Enter signal, so it stays a draft. The commits that follow come from other
    // fields and must not carry 17:30 along.
    shown.cutoffTimeField()->setText("17:30");
    // The spaces around the number are ignored, and 10 is stored.
    commit(shown.horizonField(), " 10 ");
    commit(shown.freeOverField(), "");
    commit(shown.noteField(), "  No rural delivery ");
    stored = storedConfig();
    EXPECT_EQ(stored.horizonDays, 10);
    EXPECT_EQ(stored.freeOver, std::nullopt);   // an empty box clears the offer
    EXPECT_EQ(stored.note, "No rural delivery");
    EXPECT_EQ(stored.cutoffTime, "18:00");      // typed, never committed
    // Saving the shared settings must not lose or alter the options kept beside them.
    EXPECT_EQ(stored.options.value(0).name, "Town");
}

}  // namespace
}  // namespace brelvo
