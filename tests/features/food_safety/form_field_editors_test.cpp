/*
 * Drives the editor of each kind of form question as a user would and checks what it stores and
 * shows. The fixture's host stands in for the screen: an editor drawn by host.show reads from and
 * writes to its values (answers), texts (typed text) and edited (fields the user touched). Changes
 * made straight to the host reach an editor that is already drawn when refresh() is called.
 * Dialogs open without blocking, so tests pick a day or time and then wait for the answer to
 * arrive.
 */
#include "field_editor_host.h"
#include "log_capture.h"

#include "common_widgets/pos_chip.h"
#include "common_widgets/pos_switch.h"
#include "features/food_safety/ui/temperature_input_field.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

using test::FieldEditorFixture;

class FieldEditors : public FieldEditorFixture {
protected:
    // Without a name it finds the part that takes the input. A missing part is reported with
    // EXPECT, since ASSERT cannot be used in a function that returns a value; the caller then gets
    // null.
    template <typename T>
    T* part(FieldEditor* editor, const QString& name = QStringLiteral("form-field-box"))
    {
        T* found = editor->findChild<T*>(name);
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }
    QString shownError(FieldEditor* editor)
    {
        QApplication::processEvents();   // a redrawn part shows once the loop turns
        auto* line = editor->findChild<QLabel*>(QStringLiteral("form-field-error"));
        // isVisibleTo asks whether the line would show if the editor did, so the result does not
        // depend on the window being on screen. A hidden line counts as no error, whatever text it
        // still holds.
        return line && line->isVisibleTo(editor) ? line->text() : QString();
    }
};

TEST_F(FieldEditors, TypedAnswersAreStoredAsTextNumbersOrNullAndTheTypedTextStays)
{
    // The last argument makes the question optional, which is why its label reads "Notes" while
    // that of the weight reads "Weight *".
    FormElement notes = element("notes", "Notes", FieldType::text, false);
    notes.hint = "What you saw";
    FormElement weight = element("weight", "Weight", FieldType::number);
    weight.unit = "kg";
    FormElement probe = element("probe", "Probe", FieldType::temperature);
    probe.unit = "F";  // never shown: temperatures are in °C
    host.texts.insert("probe", "");

    FieldEditor* text = host.show(notes, &window);
    auto* box = part<QPlainTextEdit>(text);
    EXPECT_EQ(part<QLabel>(text, "form-field-label")->text(), "Notes");
    EXPECT_EQ(box->placeholderText(), "What you saw");
    QTest::keyClicks(box, "  Lid on ");
    EXPECT_EQ(host.values.value("notes"), "  Lid on ") << "kept exactly as typed";
    EXPECT_EQ(host.texts.value("notes"), "  Lid on ");
    EXPECT_TRUE(host.edited.contains("notes"));

    FieldEditor* number = host.show(weight, &window);
    EXPECT_EQ(part<QLabel>(number, "form-field-label")->text(), "Weight *");
    EXPECT_EQ(part<QLabel>(number, "form-field-unit")->text(), "kg");
    auto* line = part<QLineEdit>(number);
    // An answer is kept twice, as the text in the box and as the value it reads as. "4.50" stays
    // as typed but is stored as 4.5, "12." is stored as 12, and an empty box as null. Text that is
    // no number yet, like "-", is stored as text, so nothing typed is lost.
    const struct {
        QString typed;
        QString shown;
        QJsonValue stored;
    } typing[] = {{"4.50", "4.50", 4.5},
                  {"-", "-", "-"},
                  {"12.", "12.", 12.0},
                  {"", "", QJsonValue::Null},
                  {"7.1.2", "7.12", 7.12} /* key by key: the second point is dropped */,
                  {"-.", "-.", "-."}};
    for (const auto& c : typing) {
        // Clearing has to reach the host too: the row with nothing to type expects null, and no
        // key press follows that could replace the 12 of the row before.
        line->clear();
        QTest::keyClicks(line, c.typed);
        EXPECT_EQ(line->text(), c.shown) << c.typed.toStdString();
        EXPECT_EQ(host.values.value("weight"), c.stored) << c.typed.toStdString();
        EXPECT_EQ(host.texts.value("weight"), c.shown);
    }

    // The temperature's text is read when answers are tested or saved; an empty one steps to 0.1.
    FieldEditor* temperature = host.show(probe, &window);
    auto* input = temperature->findChild<TemperatureInputField*>();
    ASSERT_TRUE(input);
    EXPECT_EQ(input->findChild<QLabel*>("temperature-suffix")->text(), "°C");
    input->upButton()->click();
    EXPECT_EQ(input->box()->text(), "0.1");
    EXPECT_EQ(host.texts.value("probe"), "0.1");
    // Unlike the number editor, this one leaves values alone and passes on just the text.
    EXPECT_FALSE(host.values.contains("probe"));

    // Text the screen changed (voice, copy last entry) shows on refresh, and is no user's edit.
    host.edited.clear();
    host.texts["weight"] = "5";
    host.texts["probe"] = "3.5";
    number->refresh();
    temperature->refresh();
    EXPECT_EQ(line->text(), "5");
    EXPECT_EQ(input->box()->text(), "3.5");
    EXPECT_TRUE(host.edited.isEmpty());
}

TEST_F(FieldEditors, EachEditorShowsItsOwnMissingMarkAndSomeNeverAny)
{
    // An empty mark means that the editor shows no error even when told its answer is missing.
    const struct {
        FieldType type;
        QString mark;
    } cases[] = {
        {FieldType::text, "Required"},
        {FieldType::number, "Required"},
        {FieldType::dropdown, "Required"},
        {FieldType::multiSelect, "Select at least one"},
        {FieldType::date, "Required"},
        {FieldType::datetime, "Required"},
        {FieldType::attachment, "Required"},
        {FieldType::signature, "Required"},
        {FieldType::repeatableRow, "Add at least one row"},
        {FieldType::entryRef, "Required"},
        {FieldType::yesNo, ""},
        {FieldType::checkbox, ""},
        {FieldType::staffRef, ""},
        {FieldType::image, ""},
        {FieldType::info, ""},
    };
    for (const auto& c : cases) {
        // The stored name of the type serves as the question's id, so each editor has its own
        // entry in the host.
        const QString id = storedName(c.type);
        FieldEditor* editor = host.show(element(id, "Field", c.type), &window);
        EXPECT_EQ(shownError(editor), "") << id.toStdString();
        editor->setMissing(true);
        EXPECT_EQ(shownError(editor), c.mark) << id.toStdString();
        editor->setMissing(false);
        EXPECT_EQ(shownError(editor), "") << id.toStdString();
    }
    // Temperature is tested apart from the table because its message sits in the input field's own
    // label and not in the line that shownError looks for.
    FieldEditor* temperature = host.show(element("t", "Core", FieldType::temperature), &window);
    temperature->setMissing(true);
    EXPECT_EQ(temperature->findChild<TemperatureInputField*>()->errorLabel()->text(), "Required");
}

TEST_F(FieldEditors, ChoicesStoreTheirTextsFromTheSharedListOrTheFieldsOwn)
{
    FoodSafetyForm form;
    form.optionLists = {OptionList{.id = "fridges", .name = "Fridges", .options = {"Old"}},
                        OptionList{.id = "fridges", .name = "Fridges", .options = {"Walk-in", "Bar"}}};
    host.setForm(form);
    FormElement shared = element("unit", "Unit", FieldType::dropdown);
    // A known shared list goes before the question's own options, so "own" must not be offered.
    // The next question names a list that does not exist and falls back to its own options.
    shared.optionsSourceId = "fridges";
    shared.options = QStringList{"own"};
    shared.hint = "Pick one";
    FormElement unknownList = element("spot", "Spot", FieldType::dropdown);
    unknownList.optionsSourceId = "gone";
    unknownList.options = QStringList{"Shelf", "Floor"};

    auto* box = part<QComboBox>(host.show(shared, &window));
    ASSERT_EQ(box->count(), 2) << "the later list of one id wins";
    EXPECT_EQ(box->itemText(0), "Walk-in");
    // Nothing is preselected, so the placeholder shows and an untouched question is not answered
    // by its first option.
    EXPECT_EQ(box->currentIndex(), -1);
    EXPECT_EQ(box->placeholderText(), "Pick one");
    // The signal is emitted by hand because QComboBox sends activated for a user's choice and not
    // when code sets the index.
    box->activated(1);
    EXPECT_EQ(host.values.value("unit"), "Bar");
    auto* fallback = part<QComboBox>(host.show(unknownList, &window));
    EXPECT_EQ(fallback->count(), 2);
    EXPECT_EQ(fallback->itemText(0), "Shelf");

    // An answer no longer among the options stays shown (and kept) until another is chosen.
    host.values.insert("spot", "Roof");
    auto* stale = part<QComboBox>(host.show(unknownList, &window));
    EXPECT_EQ(stale->currentText(), "Roof");
    EXPECT_EQ(host.values.value("spot"), "Roof");

    // Without the suppliers' picker a supplier field is a name box; a typed name is the answer.
    FormElement supplier = element("supplier", "Supplier", FieldType::dropdown);
    supplier.optionsSourceId = "suppliers";
    FieldEditor* named = host.show(supplier, &window);
    auto* name = named->findChild<QLineEdit*>("form-supplier-supplier");
    ASSERT_TRUE(name);
    QTest::keyClicks(name, "Fresh Co");
    EXPECT_EQ(host.values.value("supplier"), "Fresh Co");
    // The mark appears although "Fresh Co" is filled in: the editor shows what it is told and does
    // not judge the answer itself.
    named->setMissing(true);
    EXPECT_EQ(shownError(named), "Required");

    // Chips keep the order they were chosen in; shared lists are not used for them.
    FormElement checks = element("checks", "Checks", FieldType::multiSelect);
    checks.options = QStringList{"A", "B", "C"};
    // Names the shared list of two fridges on purpose; the three chips below show that the
    // question's own options are used instead.
    checks.optionsSourceId = "fridges";
    host.values.insert("checks", QJsonArray{});
    FieldEditor* chips = host.show(checks, &window);
    EXPECT_EQ(chips->findChildren<PosChip*>().size(), 3);
    // B is tapped before A, so the stored list is B, A and not the order of the options. Tapping B
    // again takes it out and leaves A.
    part<PosChip>(chips, "form-chip-B")->click();
    part<PosChip>(chips, "form-chip-A")->click();
    EXPECT_EQ(host.values.value("checks"), (QJsonArray{"B", "A"}));
    part<PosChip>(chips, "form-chip-B")->click();
    EXPECT_EQ(host.values.value("checks"), (QJsonArray{"A"}));
    // Replaces the answer behind the editor's back; after refresh the chips must follow the host,
    // with C on and A off.
    host.values.insert("checks", QJsonArray{"C"});
    chips->refresh();
    EXPECT_TRUE(part<PosChip>(chips, "form-chip-C")->isChecked());
    EXPECT_FALSE(part<PosChip>(chips, "form-chip-A")->isChecked());

    // A switch and a check box store true or false; a tap anywhere on the card toggles.
    FormElement covered = element("covered", "Covered", FieldType::yesNo);
    covered.hint = "Cling film or lid";
    host.values.insert("covered", false);
    FieldEditor* yesNo = host.show(covered, &window);
    EXPECT_EQ(part<QLabel>(yesNo, "form-field-hint")->text(), "Cling film or lid");
    part<PosSwitch>(yesNo, "form-field-switch")->click();
    EXPECT_EQ(host.values.value("covered"), true);
    QWidget* card = part<QWidget>(yesNo);
    // The point lies 10 pixels from the left edge at half height, so the card itself has to take
    // the click and turn the answer from true back to false.
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(10, card->height() / 2));
    EXPECT_EQ(host.values.value("covered"), false);
    // No answer was stored for this question, so the first tap has to count from unticked.
    FieldEditor* tick = host.show(element("clean", "Clean", FieldType::checkbox), &window);
    part<QCheckBox>(tick, "form-field-check")->click();
    EXPECT_EQ(host.values.value("clean"), true);
}

TEST_F(FieldEditors, DatePickersOpenAtTodayAndStoreLocalTextsWithoutSeconds)
{
    host.values.insert("day", "2025-12-25T00:00:00.000");
    FieldEditor* date = host.show(element("day", "Delivered", FieldType::date), &window);
    EXPECT_EQ(part<QLabel>(date, "form-field-date-text")->text(), "25/12/2025");
    QTest::mouseClick(part<QWidget>(date), Qt::LeftButton);
    QDialog* picker = dialogNamed("form-date-picker");
    ASSERT_TRUE(picker);
    auto* calendar = picker->findChild<QCalendarWidget*>();
    // The picker takes its day from the fixture's fixed "today", 2 March 2026, even though a day
    // in December 2025 is stored and shown. The limits run from the start of 2024 to the first day
    // of 2027.
    EXPECT_EQ(calendar->selectedDate(), QDate(2026, 3, 2)) << "today, not the stored day";
    EXPECT_EQ(calendar->minimumDate(), QDate(2024, 1, 1));
    EXPECT_EQ(calendar->maximumDate(), QDate(2027, 1, 1));
    pickDay(QDate(2026, 2, 27));
    // The answer is stored after the dialog has closed, once the event loop has run, so it has to
    // be waited for. A day is kept as a local date and time at midnight, without an offset.
    ASSERT_TRUE(test::waitUntil([&] { return host.values.value("day") == "2026-02-27T00:00:00.000"; }));
    EXPECT_EQ(part<QLabel>(date, "form-field-date-text")->text(), "27/02/2026");

    // A cancelled day changes nothing.
    QTest::mouseClick(part<QWidget>(date), Qt::LeftButton);
    // An invalid date stands for cancelling the dialog, as an invalid time does for the time
    // picker below.
    pickDay(QDate());
    // After a cancel no value changes, so there is none to wait for. Waiting until the dialog is
    // gone or hidden makes sure the cancel was handled before the stored day is checked.
    ASSERT_TRUE(test::waitUntil([&] {
        return window.findChildren<QDialog*>("form-date-picker").isEmpty()
               || !window.findChild<QDialog*>("form-date-picker")->isVisible();
    }));
    EXPECT_EQ(host.values.value("day"), "2026-02-27T00:00:00.000");

    // Date and time: the time picker starts at this minute; cancelling it keeps the day at midnight.
    FieldEditor* when = host.show(element("when", "Cooled at", FieldType::datetime), &window);
    EXPECT_EQ(part<QLabel>(when, "form-field-date-text")->text(), "Tap to pick date & time");
    QTest::mouseClick(part<QWidget>(when), Qt::LeftButton);
    pickDay(QDate(2026, 3, 1));
    QDialog* timePicker = dialogNamed("time-of-day-dialog");
    ASSERT_TRUE(timePicker);
    // 09:00 is the current time of the fixture's clock, just as 2 March is its day.
    EXPECT_EQ(timePicker->findChild<QTimeEdit*>("time-of-day")->time(), QTime(9, 0));
    // Cancelling the second step does not undo the first: the 1st was picked, so midnight on the
    // 1st is stored. The second round, with both steps confirmed, stores 14:30 on the 2nd.
    pickTime(QTime());
    ASSERT_TRUE(test::waitUntil([&] { return host.values.value("when") == "2026-03-01T00:00:00.000"; }));
    EXPECT_EQ(part<QLabel>(when, "form-field-date-text")->text(), "01/03/2026 00:00");
    QTest::mouseClick(part<QWidget>(when), Qt::LeftButton);
    pickDay(QDate(2026, 3, 2));
    pickTime(QTime(14, 30));
    ASSERT_TRUE(test::waitUntil([&] { return host.values.value("when") == "2026-03-02T14:30:00.000"; }));

    // A stored text that reads as no date shows as it is.
    host.values.insert("when", "after lunch");
    when->refresh();
    EXPECT_EQ(part<QLabel>(when, "form-field-date-text")->text(), "after lunch");
}

TEST_F(FieldEditors, FixedFieldsShowWhatTheyAreAndAFailedEditorLeavesTheRestStanding)
{
    // The staff field takes the acting member's id when drawn holding nothing; a stored id stays.
    FieldEditor* staff = host.show(element("by", "Checked by", FieldType::staffRef), &window);
    EXPECT_EQ(host.values.value("by"), "STAFF#ana");
    EXPECT_EQ(part<QLabel>(staff, "form-field-staff-name")->text(), "Ana Reyes");
    // Drawing the field a second time with another member's id stored shows that the acting member
    // is filled in for an empty answer and does not replace one.
    host.values.insert("by", "STAFF#ben");
    host.show(element("by", "Checked by", FieldType::staffRef), &window);
    EXPECT_EQ(host.values.value("by"), "STAFF#ben");

    FieldEditor* photo = host.show(element("pic", "Probe photo", FieldType::image), &window);
    EXPECT_EQ(part<QLabel>(photo, "form-field-label")->text(), "Probe photo");
    EXPECT_EQ(part<QLabel>(photo, "form-field-note")->text(), "Photo capture — iOS/Android only");
    EXPECT_TRUE(photo->findChildren<QAbstractButton*>().isEmpty());
    FieldEditor* info = host.show(element("about", "Check every shelf.", FieldType::info), &window);
    EXPECT_EQ(part<QLabel>(info, "form-field-label")->text(), "Check every shelf.");
    // The count is taken here because drawing the staff field above has already stored an answer;
    // just the two questions that follow are measured.
    const int stores = host.stores;
    host.show(element("pic2", "Photo", FieldType::image), &window);
    host.show(element("about2", "Read me", FieldType::info), &window);
    EXPECT_EQ(host.stores, stores) << "neither stores anything";

    // The capture has to exist before the editor is drawn, as the failure is logged during
    // drawing.
    test::LogCapture log;
    // Makes the host fail for this one question. host.show must still return an editor, one that
    // holds a message in place of an input box, and the question drawn after it must work as
    // usual.
    host.failing.insert("probe");
    FieldEditor* broken = host.show(element("probe", "Probe", FieldType::number), &window);
    EXPECT_EQ(part<QLabel>(broken, "form-field-broken")->text(),
              "\"Probe\" can't be shown. You can still fill in the rest.");
    EXPECT_EQ(broken->findChild<QLineEdit*>(), nullptr);
    EXPECT_TRUE(log.contains("Form question \"Probe\" (probe) failed: unreadable answer"));
    FieldEditor* next = host.show(element("notes", "Notes", FieldType::text), &window);
    EXPECT_TRUE(next->findChild<QPlainTextEdit*>());
}

}  // namespace
}  // namespace brelvo
