/*
 * Drives the field editor with simulated clicks and key presses and checks both what it shows and
 * what it writes. The host holds two maps that the tests share with the editor: `host.values` has
 * the JSON answer for each field, and `host.texts` the raw text of each box, keyed by field, row
 * and sub-field. A test seeds a value, shows the field, acts on widgets found by object name and
 * then reads the maps back. The two providers behind links to failed checks are replaced by
 * functions that read the fixture's members, so a test can change what they answer while it runs.
 */
#include "field_editor_host.h"

#include "exceptions/app_exception.h"
#include "features/food_safety/services/entry_summaries.h"
#include "features/food_safety/services/form_service.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

const QTimeZone auckland("Pacific/Auckland");

class RowsAndLinks : public test::FieldEditorFixture {
protected:
    // The base class is constructed before this class's members, so at this point `sources` may
    // only store the pointer. The functions read `offline`, `recent` and `older` when a provider
    // is run, by which time the members exist.
    RowsAndLinks() : FieldEditorFixture(sources(this)) {}

    static std::vector<Override> sources(RowsAndLinks* self)
    {
        return {
            recentFailedEntriesProvider.overrideWith([self](Ref&) -> QCoro::Task<QList<LinkableFailedEntry>> {
                // The body is a coroutine because of the `co_return` below, so the exception is
                // kept in the task and reaches whoever awaits it, as a failed network read would.
                if (self->offline)
                    throw AppException(QStringLiteral("offline"));
                co_return self->recent;
            }),
            entryByIdProvider.overrideWith([self](Ref&, const QString& id) -> QCoro::Task<std::optional<FormEntry>> {
                // An id that was never inserted gives an empty optional and not an error. The link
                // test relies on this for the id "gone".
                co_return self->older.contains(id) ? std::optional(self->older.value(id)) : std::nullopt;
            }),
        };
    }

    FormElement cooling() const
    {
        // One sub-field for each kind of cell under test. The yes/no one is there because a row
        // cannot draw it, which the first test checks by its "unsupported type" line.
        FormElement field = element("cooling", "Cooling", FieldType::repeatableRow);
        field.helpText = "One row per tray";
        field.rowElements =
            QList<FormElement>{element("day", "Day", FieldType::date), element("at", "At", FieldType::datetime),
                               element("note", "Note", FieldType::text),
                               element("temp", "Temp", FieldType::temperature), element("ok", "Ok", FieldType::yesNo)};
        return field;
    }
    QWidget* card(FieldEditor* editor, int row)
    {
        QApplication::processEvents();  // the cards of an earlier drawing go
        return editor->findChild<QWidget*>(QStringLiteral("form-row-%1").arg(row));
    }
    // The row must have a card, since its pointer is used unchecked. Null comes back only when the
    // sub-field is absent or holds no text box.
    QLineEdit* subBox(FieldEditor* editor, int row, const QString& subId)
    {
        QWidget* holder = card(editor, row)->findChild<QWidget*>("form-sub-" + subId);
        return holder ? holder->findChild<QLineEdit*>("form-sub-box") : nullptr;
    }
    QJsonObject rowAt(int row) { return host.values.value("cooling").toArray().at(row).toObject(); }

    bool offline = false;
    QList<LinkableFailedEntry> recent;
    QHash<QString, FormEntry> older;
};

TEST_F(RowsAndLinks, RowsAreAddedWithTheirTimesTypedIntoAndRemovedWithTheirTextsFollowing)
{
    host.values.insert("cooling", QJsonArray{});
    FieldEditor* rows = host.show(cooling(), &window);
    EXPECT_EQ(rows->findChild<QLabel*>("form-field-help")->text(), "One row per tray");
    EXPECT_EQ(card(rows, 0), nullptr);
    auto* add = rows->findChild<QPushButton*>("form-row-add");
    add->click();

    // The date holds today's midnight, the date and time this minute; no other key yet.
    EXPECT_EQ(rowAt(0), (QJsonObject{{"day", "2026-03-02T00:00:00.000"}, {"at", "2026-03-02T09:00:00.000"}}));
    // The fallback "none" tells a missing key from an empty text: a new row must register an empty
    // text for each of its typed cells, though its JSON has no key for them yet.
    EXPECT_EQ(host.texts.value("cooling__r0__note", "none"), "");
    EXPECT_EQ(host.texts.value("cooling__r0__temp", "none"), "");
    QWidget* first = card(rows, 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->findChild<QLabel*>("form-row-title")->text(), "Row 1");
    EXPECT_EQ(first->findChild<QWidget*>("form-sub-temp")->findChild<QLabel*>()->text(), "Temp (°C)");
    EXPECT_EQ(first->findChild<QLabel*>("form-sub-ok")->text(), "Ok: unsupported type");
    EXPECT_EQ(first->findChild<QWidget*>("form-sub-at")->findChild<QLabel*>("form-sub-date-text")->text(),
              "02/03/2026 09:00");

    // While typing, a number that does not read is none; the text editor keeps what was typed.
    QTest::keyClicks(subBox(rows, 0, "temp"), "-");
    EXPECT_EQ(rowAt(0).value("temp"), QJsonValue::Null);
    EXPECT_EQ(host.texts.value("cooling__r0__temp"), "-");
    // The keys go in after the "-" already in the box, so the text becomes "-2.5" and the number
    // is negative. Had the editor cleared or redrawn the box when "-" did not read as a number,
    // the result would be 2.5.
    QTest::keyClicks(subBox(rows, 0, "temp"), "2.5");
    EXPECT_EQ(rowAt(0).value("temp"), -2.5);

    add->click();
    add->click();
    // Each row gets its own text so that a shift by one shows. With "tray 1", "tray 2" and "tray
    // 3", removing row 0 must move the texts of r1 to r0 and of r2 to r1, and drop the r2 key.
    for (int row = 0; row < 3; ++row)
        QTest::keyClicks(subBox(rows, row, "note"), QStringLiteral("tray %1").arg(row + 1));
    EXPECT_EQ(rowAt(1).value("note"), "tray 2");

    // The first of three goes at once; the others are now Row 1 and Row 2, with their texts.
    card(rows, 0)->findChild<QToolButton*>("form-row-remove")->click();
    EXPECT_EQ(host.values.value("cooling").toArray().size(), 2);
    EXPECT_EQ(rowAt(0).value("note"), "tray 2");
    EXPECT_EQ(card(rows, 0)->findChild<QLabel*>("form-row-title")->text(), "Row 1");
    EXPECT_EQ(subBox(rows, 0, "note")->text(), "tray 2");
    EXPECT_EQ(subBox(rows, 1, "note")->text(), "tray 3");
    EXPECT_EQ(host.texts.value("cooling__r1__note"), "tray 3");
    EXPECT_FALSE(host.texts.contains("cooling__r2__note"));
    EXPECT_EQ(card(rows, 2), nullptr);

    // Two rows are still present, so the message follows the flag given here and not a count of
    // rows made by the editor.
    rows->setMissing(true);
    EXPECT_EQ(rows->findChild<QLabel*>("form-field-error")->text(), "Add at least one row");
}

TEST_F(RowsAndLinks, ARowKeepsItsCardAndTypedBoxWhileAnotherIsAddedOrRemoved)
{
    host.values.insert("cooling", QJsonArray{});
    FieldEditor* rows = host.show(cooling(), &window);
    auto* add = rows->findChild<QPushButton*>("form-row-add");
    add->click();
    // The widget pointers are kept to compare identity later. Equal text alone would also pass if
    // the card were rebuilt, but a rebuilt box would lose the cursor and focus of someone typing
    // in it.
    QWidget* first = card(rows, 0);
    QLineEdit* note = subBox(rows, 0, "note");
    QTest::keyClicks(note, "tray 1");
    add->click();
    add->click();
    EXPECT_EQ(card(rows, 0), first);
    EXPECT_EQ(subBox(rows, 0, "note"), note);
    EXPECT_EQ(note->text(), "tray 1");
    // Removing the last row leaves the index of row 0 as it was, so its card has no reason to
    // change.
    card(rows, 2)->findChild<QToolButton*>("form-row-remove")->click();
    EXPECT_EQ(card(rows, 0), first);
    EXPECT_EQ(card(rows, 2), nullptr);
    EXPECT_EQ(host.values.value("cooling").toArray().size(), 2);
}

TEST_F(RowsAndLinks, ADateAndTimeThatHoldsAValueChangesOnlyItsTime)
{
    // The first row has both dates filled, the second has neither. They take the two ways through
    // the date and time cell: time only, or day first and then time.
    host.values.insert("cooling",
                       QJsonArray{QJsonObject{{"day", "2026-02-20T00:00:00.000"}, {"at", "2026-02-20T08:05:00.000"}},
                                  QJsonObject{{"note", "bare"}}});
    FieldEditor* rows = host.show(cooling(), &window);
    QTest::mouseClick(card(rows, 0)->findChild<QWidget*>("form-sub-at"), Qt::LeftButton);
    QDialog* time = dialogNamed("time-of-day-dialog");
    ASSERT_TRUE(time);
    EXPECT_TRUE(window.findChildren<QDialog*>("form-date-picker").isEmpty()) << "no day is asked";
    EXPECT_EQ(time->findChild<QTimeEdit*>("time-of-day")->time(), QTime(8, 5));
    // Only the time part may change: 20 February stays and 08:05 becomes 10:15. The wait is needed
    // because the answer of the dialog is written back through the event loop.
    pickTime(QTime(10, 15));
    ASSERT_TRUE(test::waitUntil([&] { return rowAt(0).value("at") == "2026-02-20T10:15:00.000"; }));

    // Cancelled with no day asked, it stays as it was.
    QTest::mouseClick(card(rows, 0)->findChild<QWidget*>("form-sub-at"), Qt::LeftButton);
    pickTime(QTime());
    // Nothing changes in the values after a cancel, so the closing of the dialog is what the test
    // waits for. Checking the value at once could pass before the cancel was handled.
    ASSERT_TRUE(test::waitUntil([&] { return !dialogVisible("time-of-day-dialog"); }));
    EXPECT_EQ(rowAt(0).value("at"), "2026-02-20T10:15:00.000");

    // A date opens at the row's own day, within last year and the first day of next year.
    QTest::mouseClick(card(rows, 0)->findChild<QWidget*>("form-sub-day"), Qt::LeftButton);
    QDialog* day = dialogNamed("form-date-picker");
    ASSERT_TRUE(day);
    auto* calendar = day->findChild<QCalendarWidget*>();
    // The limits follow from the host's today, 2 March 2026: last year begins on 1 January 2025
    // and next year on 1 January 2027. Both days can themselves be picked.
    EXPECT_EQ(calendar->selectedDate(), QDate(2026, 2, 20));
    EXPECT_EQ(calendar->minimumDate(), QDate(2025, 1, 1));
    EXPECT_EQ(calendar->maximumDate(), QDate(2027, 1, 1));
    pickDay(QDate(2026, 2, 21));
    ASSERT_TRUE(test::waitUntil([&] { return rowAt(0).value("day") == "2026-02-21T00:00:00.000"; }));

    // An empty date and time asks the day first; a cancelled time leaves that day at midnight.
    QTest::mouseClick(card(rows, 1)->findChild<QWidget*>("form-sub-at"), Qt::LeftButton);
    pickDay(QDate(2026, 3, 1));
    pickTime(QTime());
    ASSERT_TRUE(test::waitUntil([&] { return rowAt(1).value("at") == "2026-03-01T00:00:00.000"; }));
    EXPECT_EQ(rowAt(1).value("note"), "bare");
}

TEST_F(RowsAndLinks, ALinkOffersTheRecentFailuresAndAnOlderLinkedRecordFirst)
{
    recent = {LinkableFailedEntry{.at = QDateTime(QDate(2026, 2, 27), QTime(14, 0), auckland),
                                  .by = "Cleo",
                                  .entryId = "e1",
                                  .failed = {"Too warm", "Door open"},
                                  .formName = "Fridge check"},
              LinkableFailedEntry{.at = QDateTime(QDate(2026, 2, 20), QTime(7, 0), auckland),
                                  .by = std::nullopt,
                                  .entryId = "e2",
                                  .failed = {"Too warm"},
                                  .formName = "Cooling"}};
    // The two times differ on purpose. The record was sent on 6 January but is about 5 January,
    // and the label further down must read "5 Jan".
    FormEntry delivery;
    delivery.id = "old";
    delivery.formName = "Delivery check";
    delivery.submittedAt = QDateTime(QDate(2026, 1, 6), QTime(9, 0), auckland);
    delivery.recordedFor = QDateTime(QDate(2026, 1, 5), QTime(10, 0), auckland);
    older.insert("old", delivery);

    FormElement link = element("link", "Failed check", FieldType::entryRef);
    link.hint = "Which check does this answer?";
    FieldEditor* editor = host.show(link, &window);
    auto* box = editor->findChild<QComboBox*>("form-field-box");
    auto* clear = editor->findChild<QPushButton*>("form-entry-ref-clear");
    auto* none = editor->findChild<QLabel*>("form-entry-ref-none");
    ASSERT_TRUE(test::waitUntil([&] { return box->count() == 2; }));
    EXPECT_EQ(box->itemText(0), "Fridge check · 27 Feb · Too warm, Door open · Cleo");
    EXPECT_EQ(box->itemText(1), "Cooling · 20 Feb · Too warm");
    // With no link held, the box must not settle on its first entry, or a form would look answered
    // when it is not. Index -1 is also what makes the placeholder show.
    EXPECT_EQ(box->currentIndex(), -1);
    EXPECT_EQ(box->placeholderText(), "Which check does this answer?");
    EXPECT_FALSE(clear->isVisibleTo(editor));
    EXPECT_FALSE(none->isVisibleTo(editor));
    // Qt sends `activated` for a choice made by the user and not for a change of index in code, so
    // the test emits it itself. Index 1 is the second failure, "e2".
    emit box->activated(1);
    EXPECT_EQ(host.values.value("link"), "e2");
    EXPECT_TRUE(clear->isVisibleTo(editor));
    clear->click();
    // Clearing leaves the key with a null value instead of taking it out, so an emptied link
    // differs from one that was never touched.
    EXPECT_TRUE(host.values.contains("link"));
    EXPECT_EQ(host.values.value("link"), QJsonValue::Null);
    EXPECT_FALSE(clear->isVisibleTo(editor));

    // An older record is looked up and offered first; one that is gone shows no choice.
    host.values.insert("link", "old");
    editor->refresh();
    ASSERT_TRUE(test::waitUntil([&] { return box->count() == 3; }));
    EXPECT_EQ(box->itemText(0), "Delivery check · 5 Jan");
    EXPECT_EQ(box->currentIndex(), 0);
    EXPECT_TRUE(clear->isVisibleTo(editor));
    host.values.insert("link", "gone");
    editor->refresh();
    // The lookup has to settle before the box is checked, as the editor cannot know sooner that
    // the record is gone. The event loop then runs once more so that the editor can redraw from
    // the answer.
    ASSERT_TRUE(test::waitUntil([&] { return container.read(entryByIdProvider("gone")).hasValue(); }));
    QApplication::processEvents();
    EXPECT_EQ(box->count(), 2);
    EXPECT_EQ(box->currentIndex(), -1);
    // The dead link is still in the values, so the button must stay for the user to get rid of it.
    EXPECT_TRUE(clear->isVisibleTo(editor));
    EXPECT_FALSE(none->isVisibleTo(editor)) << "the list has entries";

    // Offline, without a link: the line says there is nothing to link to.
    offline = true;
    // The provider still holds the list it loaded earlier. Without this call the new editor would
    // be given that list and `offline` would never be read.
    container.invalidate(recentFailedEntriesProvider);
    host.values.remove("link");
    FieldEditor* cut = host.show(link, &window);
    ASSERT_TRUE(test::waitUntil([&] { return cut->findChild<QLabel*>("form-entry-ref-none")->isVisibleTo(cut); }));
    EXPECT_EQ(cut->findChild<QLabel*>("form-entry-ref-none")->text(), "No failed checks in the last 30 days");
    EXPECT_EQ(cut->findChild<QComboBox*>("form-field-box")->count(), 0);
}

}  // namespace
}  // namespace brelvo
