/*
 * Checks the screen that lists one calendar day's filed records, first through the plain functions
 * behind it (filtering, day labels, ages) and then through a real EntriesScreen placed in a
 * window. The fixture saves records through the form service, then open() builds the screen over
 * the same device and waits for it to leave its "loading" body. The device's clock is set before
 * that, so that "today" is the same day on every run. Page changes are collected in a list instead
 * of being carried out, and the tests read that list back. Loads finish later than the click that
 * starts them, so a test waits for the body or the tiles it needs before looking further.
 */
#include "food_safety_device.h"
#include "right_edge.h"
#include "screen_check.h"

#include "common_widgets/pos_chip.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/theme_controller.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "features/food_safety/services/form_service.h"
#include "features/food_safety/ui/forms/entries_screen.h"
#include "features/food_safety/ui/widgets/fs_controls.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// Hours in these tests are Auckland wall time, whatever zone the machine itself is set to.
const QTimeZone recordsZone("Pacific/Auckland");

// The zone decides which day a record belongs to: recordsAt(4, 7, 9) is 09:00 on the 7th in
// Auckland but 21:00 on the 6th in UTC, so grouping by UTC days would move it back a day.
QDateTime recordsAt(int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2025, month, day), QTime(hour, minute), recordsZone);
}

// Starts from the shared cooling record and overwrites what these tests depend on. Filing time and
// the time recorded for are the same moment here, so the tests don't depend on which of the two
// places a record in its day.
FormEntry record(const QString& id, const QString& formId, const QString& formName, const QDateTime& when,
                 const QString& verifiedBy = {})
{
    FormEntry entry = test::filedCoolingRecord(id);
    entry.formId = formId;
    entry.formName = formName;
    entry.submittedAt = when;
    entry.recordedFor = when;
    entry.verifiedBy = verifiedBy;
    // The answers are emptied because they belong to the cooling form, while the entry now claims
    // another form's id.
    entry.fieldValues = {};
    return entry;
}

TEST(RecordsByDayRules, FilterByCategoryAndQuery)
{
    // The order matters: filterDayEntries has to keep it, as the expected ids below are compared
    // as ordered lists.
    const QList<FormEntry> records{record("a", "f-clean", "Cleaning Log", recordsAt(4, 7, 9), "Ana"),
                                   record("b", "f-fridge", "Fridge Temps", recordsAt(4, 7, 8), "Ben"),
                                   record("c", "f-gone", "Old Form", recordsAt(4, 7, 7)),
                                   record("d", "f-unknown", "Delivery", recordsAt(4, 7, 6), "ana")};
    // Two ways to be uncategorised: "f-gone" points to a category that is not among the known
    // ones, and "f-unknown" has no mapping at all. Records c and d therefore both fall under
    // kUncategorisedFilter.
    const QHash<QString, QString> categoryOf{{"f-clean", "cat-clean"}, {"f-fridge", "cat-temp"}, {"f-gone", "cat-deleted"}};
    const QSet<QString> known{"cat-clean", "cat-temp"};
    const struct {
        // No value means every category, which differs from kUncategorisedFilter, a filter that
        // keeps just the records without a known category.
        std::optional<QString> filter;
        // Matched without regard to case or outer spaces, against the form's name or the verifier:
        // "  FRIDGE " finds b by its name, "ANA" finds a and d by who verified them. Blank text
        // filters nothing.
        QString query;
        QStringList ids;
    } cases[] = {
        {std::nullopt, "", {"a", "b", "c", "d"}},
        {std::nullopt, "   ", {"a", "b", "c", "d"}},
        {"cat-clean", "", {"a"}},
        {kUncategorisedFilter, "", {"c", "d"}},
        {std::nullopt, "  FRIDGE ", {"b"}},
        {std::nullopt, "ANA", {"a", "d"}},
        {kUncategorisedFilter, "ana", {"d"}},
        {"cat-temp", "cleaning", {}},
    };
    for (const auto& item : cases) {
        QStringList ids;
        // Category and query must both hold. With "cat-temp" and "cleaning", b passes the category
        // but not the text, a passes the text but not the category, and nothing is left.
        for (const FormEntry& kept : filterDayEntries(records, item.filter, categoryOf, known, item.query))
            ids.append(kept.id);
        EXPECT_EQ(ids, item.ids) << item.filter.value_or("-").toStdString() << " / " << item.query.toStdString();
    }
}

TEST(RecordsByDayRules, DayLabelsAndTheWordsOfBeingFilledIn)
{
    // The second date is today. Just an equal date gets the word "Today"; the day before is
    // already written with its weekday and year.
    EXPECT_EQ(dayNavLabel(QDate(2025, 4, 7), QDate(2025, 4, 7)), "Today, 7 Apr");
    EXPECT_EQ(dayNavLabel(QDate(2025, 4, 6), QDate(2025, 4, 7)), "Sun 6 Apr 2025");
    EXPECT_EQ(dayNavLabel(QDate(2024, 12, 31), QDate(2025, 4, 7)), "Tue 31 Dec 2024");
    const QDateTime now = recordsAt(4, 7, 12);
    // The values sit on both sides of each limit. Anything under 120 seconds is "just now", also a
    // time 30 seconds ahead, as when two clocks disagree. Minutes are rounded down, so 3599
    // seconds gives 59, and 7200 is the first to count hours.
    const struct {
        qint64 seconds;
        QString words;
    } ages[] = {{-30, "just now"}, {119, "just now"},        {120, "2 min ago"},      {3599, "59 min ago"},
                {3600, "an hour ago"}, {7199, "an hour ago"}, {7200, "2 hours ago"}};
    for (const auto& age : ages)
        EXPECT_EQ(agoWords(now.addSecs(-age.seconds), now), age.words) << age.seconds;
    // The name is trimmed before it is judged: " Cleo " prints as Cleo, while a name of spaces
    // counts as none and switches to the wording without a person. 600 seconds make the 10
    // minutes.
    EXPECT_EQ(inProgressNote({.at = now.addSecs(-600), .by = " Cleo "}, now), "Cleo is filling this in  ·  10 min ago");
    EXPECT_EQ(inProgressNote({.at = now.addSecs(-600), .by = "   "}, now), "Being filled in 10 min ago");
    EXPECT_EQ(uploadStateLabel(SyncStatus::pending), "Waiting to upload");
    EXPECT_EQ(uploadStateLabel(SyncStatus::synced), "Synced");
    EXPECT_EQ(uploadStateLabel(SyncStatus::syncFailed), "Upload failed");
}

// The records-by-day screen of one device of site s1 over DynamoDB Local, on 7 April 2025 in
// Auckland (the clocks went back on the 6th, a day of 25 hours).
class RecordsByDay : public testing::Test {
protected:
    // The clock is set before a screen exists, since the screen opens on the clock's day. The
    // window is shown here because Qt reports a child as visible only when its ancestors are
    // shown, and the tests check isVisible() on the buttons.
    RecordsByDay()
    {
        device.clock.setNow(recordsAt(4, 7, 10));
        window.resize(1280, 800);
        new QVBoxLayout(&window);
        window.layout()->setContentsMargins(0, 0, 0, 0);
        window.show();
    }
    // The screen refers to the device and the navigation, so it goes while they are still alive.
    // Deleting it also detaches it from the window, which would otherwise delete its child itself.
    ~RecordsByDay() override { delete screen; }

    void file(const FormEntry& entry) { test::runTask(service().saveEntry(entry)); }
    FormService& service() { return device.container->read(formServiceProvider); }
    // The category is taken as given and not looked up, so a test can save a form that points to a
    // category that doesn't exist.
    void saveForm(const QString& id, const QString& name, std::optional<QString> category)
    {
        FoodSafetyForm form;
        form.id = id;
        form.siteId = "s1";
        form.name = name;
        form.categoryId = std::move(category);
        form.createdAt = form.updatedAt = recordsAt(1, 1, 9);
        test::runTask(service().saveForm(form));
    }
    void saveCategory(const QString& id, const QString& name, const QString& icon, const QString& colour)
    {
        test::runTask(service().saveCategory(FormCategory{
            .id = id, .siteId = "s1", .name = name, .color = colour, .icon = icon, .createdAt = recordsAt(1, 1, 9), .updatedAt = recordsAt(1, 1, 9)}));
    }
    // Replaces an earlier screen, so a test may call it repeatedly. The wait ends on any body but
    // "loading", an error included, so the caller still has to check which one came. It uses
    // EXPECT because gtest's ASSERT needs a function that returns void.
    EntriesScreen* open()
    {
        delete screen;
        screen = new EntriesScreen(*device.container, {}, nav, &window);
        window.layout()->addWidget(screen);
        screen->show();
        EXPECT_TRUE(test::waitUntil([&] { return screen->shownBody() != "loading"; }, std::chrono::seconds(20)));
        return screen;
    }
    bool settle(const QString& body)
    {
        return test::waitUntil([&] { return screen->shownBody() == body; }, std::chrono::seconds(20));
    }
    // Names in the order the tiles are shown, which lets one comparison check both the selection
    // and the sorting.
    QStringList tileNames() const
    {
        QStringList names;
        for (const ReportTile* tile : screen->tiles())
            names.append(tile->entry().formName);
        return names;
    }

    // Declared before the device, which is built on it, and so destroyed after it.
    test::TestTable table;
    test::FoodSafetyDevice device{table};
    QList<std::pair<QString, PathParameters>> pushed;
    // Keeps the route's name and path parameters; the query and the extra value are dropped, as no
    // test reads them.
    FsNav nav{.push = [this](const QString& name, const PathParameters& path, const QueryParameters&,
                             std::any) { pushed.append({name, path}); }};
    QWidget window;
    EntriesScreen* screen = nullptr;
};

TEST_F(RecordsByDay, StepsOneCalendarDayAcrossTheClockChangeAndNeverPastToday)
{
    // Both records lie at the edge of their day. 23:30 on the 6th is 24.5 hours after that day's
    // midnight, so a window of 24 hours would miss it. Two steps of 24 hours back from midnight on
    // the 7th land at 01:00 on the 5th, after the record of 00:10.
    file(record("late-sun", "f1", "Closing Checks", recordsAt(4, 6, 23, 30)));
    file(record("early-sat", "f1", "Opening Checks", recordsAt(4, 5, 0, 10)));
    open();
    EXPECT_EQ(screen->shownDay(), QDate(2025, 4, 7));
    EXPECT_EQ(screen->dayLabelButton()->text(), "Today, 7 Apr");
    EXPECT_FALSE(screen->nextDayButton()->isEnabled());
    EXPECT_FALSE(screen->todayButton()->isVisible());
    // An empty today shows a guide to filling in a form, whereas an empty past day gives the plain
    // "noRecords" message checked further down.
    ASSERT_EQ(screen->shownBody(), "guide");
    EXPECT_EQ(screen->guide()->titleLabel()->text(), "Nothing filed yet today");
    EXPECT_EQ(screen->guide()->tipTexts().size(), 2);
    screen->findChild<QPushButton*>("entries-fill-a-form")->click();
    ASSERT_EQ(pushed.size(), 1);
    EXPECT_EQ(pushed[0].first, "foodSafetyForms");

    const struct {
        QDate day;
        QString label;
        QStringList names;
    } back[] = {{QDate(2025, 4, 6), "Sun 6 Apr 2025", {"Closing Checks"}},
                {QDate(2025, 4, 5), "Sat 5 Apr 2025", {"Opening Checks"}},
                {QDate(2025, 4, 4), "Fri 4 Apr 2025", {}}};
    for (const auto& step : back) {
        screen->previousDayButton()->click();
        EXPECT_EQ(screen->shownDay(), step.day);
        EXPECT_EQ(screen->dayLabelButton()->text(), step.label);
        // The day and its label change with the click itself, the records only once the load is
        // done, hence the wait between the two groups of checks.
        ASSERT_TRUE(test::waitUntil([&] { return screen->shownBody() != "loading"; }, std::chrono::seconds(20)));
        EXPECT_EQ(tileNames(), step.names) << step.label.toStdString();
        EXPECT_TRUE(screen->nextDayButton()->isEnabled());
        EXPECT_TRUE(screen->todayButton()->isVisible());
    }
    EXPECT_EQ(screen->shownBody(), "noRecords");
    EXPECT_EQ(screen->messageText(), "No records on this day");
    // Three clicks with no wait between them lead from the 4th to the 7th, so stepping must not
    // depend on the load of the day before having finished.
    for (int i = 0; i < 3; ++i)
        screen->nextDayButton()->click();
    EXPECT_EQ(screen->shownDay(), QDate(2025, 4, 7));
    EXPECT_FALSE(screen->nextDayButton()->isEnabled());
    EXPECT_FALSE(screen->todayButton()->isVisible());

    screen->previousDayButton()->click();
    ASSERT_TRUE(settle("list"));
    screen->tiles()[0]->click();
    // Still counts the guide's button as the first push: stepping through the days has added none.
    ASSERT_EQ(pushed.size(), 2);
    EXPECT_EQ(pushed[1].first, "foodSafetyFormEntryDetail");
    EXPECT_EQ(pushed[1].second.value("entryId"), "late-sun");
}

TEST_F(RecordsByDay, ChipsAndSearchNarrowTheDayAndADayChangeClearsOnlyTheCategory)
{
    saveCategory("cat-clean", "Cleaning", "cleaning", "teal");
    saveCategory("cat-temp", "Temperatures", "thermostat", "blue");
    saveForm("f-clean", "Cleaning Log", "cat-clean");
    saveForm("f-fridge", "Fridge Temps", "cat-temp");
    // No category with this id is saved, which is what brings up the "Uncategorised" chip.
    saveForm("f-orphan", "Pest Check", "cat-deleted");
    file(record("r1", "f-clean", "Cleaning Log", recordsAt(4, 7, 9), "Ana"));
    file(record("r2", "f-fridge", "Fridge Temps", recordsAt(4, 7, 8, 30), "Ben"));
    file(record("r3", "f-orphan", "Pest Check", recordsAt(4, 7, 8)));
    file(record("y1", "f-clean", "Cleaning Log", recordsAt(4, 6, 9), "Ana"));
    // Sent first: the queue may push them at any moment, and a tile shows the state it was read in.
    ASSERT_NO_FATAL_FAILURE(device.sendAll());
    open();
    ASSERT_TRUE(settle("list"));
    // The chips are awaited on their own, since the list can be there before all four are.
    ASSERT_TRUE(test::waitUntil([&] { return screen->chipTexts().size() == 4; }));
    EXPECT_EQ(screen->chipTexts(), (QStringList{"All", "Cleaning", "Temperatures", "Uncategorised"}));
    for (const PosChip* chip : screen->chips())  // a category's chip wears its icon
        EXPECT_EQ(chip->icon().isNull(), chip->text() == "All" || chip->text() == "Uncategorised")
            << chip->text().toStdString();
    EXPECT_EQ(tileNames(), (QStringList{"Cleaning Log", "Fridge Temps", "Pest Check"}));
    EXPECT_EQ(screen->tiles()[0]->timeText(), "09:00");
    EXPECT_EQ(screen->tiles()[0]->uploadText(), "Synced");

    screen->chips()[3]->click();
    ASSERT_TRUE(test::waitUntil([&] { return tileNames() == QStringList{"Pest Check"}; }));
    EXPECT_TRUE(screen->chips()[3]->isChecked());
    screen->chips()[3]->click();   // a chosen chip stays chosen
    // The size is checked first, so that index 3 is not read while the chips are being changed.
    ASSERT_TRUE(test::waitUntil([&] { return screen->chips().size() == 4 && screen->chips()[3]->isChecked(); }));
    screen->chips()[1]->click();
    ASSERT_TRUE(test::waitUntil([&] { return tileNames() == QStringList{"Cleaning Log"}; }));
    ReportTile* cleaning = screen->tiles()[0];
    screen->searchField()->setText("ana");
    // Read without a wait, unlike after a chip: typing has to narrow the tiles at once.
    ASSERT_EQ(tileNames(), QStringList{"Cleaning Log"});
    EXPECT_EQ(screen->tiles()[0], cleaning) << "a record still shown keeps its tile";
    // Ben verified the fridge record, but the Cleaning chip is still chosen, so the two filters
    // together leave nothing.
    screen->searchField()->setText("  BEN ");
    EXPECT_EQ(screen->shownBody(), "noMatch");
    EXPECT_EQ(screen->messageText(), "No records match your filter");

    screen->searchField()->setText(" ana");
    const QList<PosChip*> before = screen->chips();
    screen->previousDayButton()->click();
    ASSERT_TRUE(settle("list"));
    EXPECT_EQ(screen->searchField()->text(), " ana");
    EXPECT_EQ(tileNames(), QStringList{"Cleaning Log"});
    // The chips follow the day's records: the 6th has one cleaning record, so two of the four
    // chips go.
    ASSERT_EQ(screen->chipTexts(), (QStringList{"All", "Cleaning"}));
    EXPECT_TRUE(screen->chips()[0]->isChecked()) << "the category filter is cleared";
    EXPECT_EQ(screen->chips(), before.mid(0, 2)) << "the chips that stay keep their widgets as the others go";
}

TEST_F(RecordsByDay, AFailedLoadSaysSoAndAPullTriesAgain)
{
    file(record("r1", "f1", "Closing Checks", recordsAt(4, 7, 9)));
    // Cut after the record is saved and before the screen opens, so that the first load is the one
    // to fail.
    device.relay.cut();
    open();
    ASSERT_EQ(screen->shownBody(), "error");
    // The rest of the message is the underlying failure's own text, so just the start is compared.
    EXPECT_TRUE(screen->messageText().startsWith("Error loading records: ")) << screen->messageText().toStdString();
    device.relay.restore();
    screen->refresh();
    ASSERT_TRUE(settle("list"));
    EXPECT_EQ(tileNames(), QStringList{"Closing Checks"});
    // Pushing what waited sent the record: its tile now reads synced once read again.
    screen->refresh();
    // Waits on the tile's text, since the body's name "list" can't tell the reloaded list from the
    // one already shown.
    ASSERT_TRUE(test::waitUntil([&] { return !screen->tiles().isEmpty() && screen->tiles()[0]->uploadText() == "Synced"; },
                                std::chrono::seconds(20)));
}

TEST_F(RecordsByDay, PicturesOfADayWithTwoRecords)
{
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    saveCategory("cat-clean", "Cleaning", "cleaning", "teal");
    saveForm("f-clean", "Cleaning Log", "cat-clean");
    file(record("r1", "f-clean", "Cleaning Log", recordsAt(4, 7, 9, 15), "Ana"));
    // This form is never saved, so its record adds "Uncategorised" as the third chip, and its long
    // name puts the 480 pixel width to the test.
    file(record("r2", "f-other", "Cooling Cooked Food — batch of soup and stock for the evening", recordsAt(4, 7, 8, 40)));
    for (const auto& [preset, dark] : {std::pair{"paper", false}, std::pair{"dusk", true}}) {
        // Installed before open(), so that each screen is built under the theme it is pictured in.
        ThemeController theme;
        theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
        for (const int width : {1280, 480}) {
            SCOPED_TRACE(QString("%1 %2").arg(preset).arg(width).toStdString());
            test::paintCanvas(window, PosTokensContext::of(&window).canvas);
            window.resize(width, 800);
            open();
            ASSERT_TRUE(settle("list"));
            ASSERT_TRUE(test::waitUntil([&] { return screen->tiles().size() == 2 && screen->chipTexts().size() == 3; }));
            // Lets pending layout and paint events run, or the edge check and the picture could
            // see stale geometry.
            QApplication::processEvents();
            EXPECT_EQ(test::cutAtTheRight(window), QStringList{});
            test::expectScreenshot(window, QStringLiteral("fs_records_day_%1_%2").arg(preset).arg(width));
        }
    }
}

}  // namespace
}  // namespace brelvo
