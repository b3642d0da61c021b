/*
 * Checks the forms hub from its plain rules up to the whole screen: filters, dates and view values
 * worked out from hand-made input, then a due-today section over overridden providers, then both
 * widgets on a device backed by a table. In the fixture tests the outer edges are replaced by
 * recorders, so audit events, shared files and pushed routes can be compared after the clicks that
 * caused them. Reads and writes finish in later turns of the event loop, so steps that depend on
 * them go through waitUntil with a time limit. Tasks and drafts are saved before the widget that
 * shows them is opened.
 */
#include "fake_clock.h"
#include "food_safety_device.h"
#include "recording_audit.h"
#include "right_edge.h"
#include "screen_check.h"

#include "base/clock_provider.h"
#include "base/di/settled.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/desktop_share_sheet.h"
#include "common_widgets/pos_chip.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/theme_controller.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "exceptions/app_exception.h"
#include "features/food_safety/data/scheduled_task_repository.h"
#include "features/food_safety/model/example_forms.h"
#include "features/food_safety/services/entry_summaries.h"
#include "features/food_safety/services/form_service.h"
#include "features/food_safety/services/forms_due_today_provider.h"
#include "features/food_safety/services/todays_forms.h"
#include "features/food_safety/ui/forms/due_today_section.h"
#include "features/food_safety/ui/forms/forms_list_screen.h"
#include "layout/app_menu_contents.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

using namespace std::chrono_literals;

// Named outright, so that "today" and "yesterday" in these tests do not shift with the zone of the
// machine. The zone also has a clock change in September, which the date test below relies on.
const QTimeZone hubZone("Pacific/Auckland");

// Month comes before day and the year is fixed: hubAt(3, 6, 10) is 6 March 2025, 10:00 in
// Auckland.
QDateTime hubAt(int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2025, month, day), QTime(hour, minute), hubZone);
}

// A form with no category at all is different input from one whose category id is unknown, yet
// both must end up among the ungrouped forms.
FoodSafetyForm formNamed(const QString& id, const QString& name, std::optional<QString> category = std::nullopt)
{
    FoodSafetyForm form;
    form.id = id;
    form.name = name;
    form.categoryId = std::move(category);
    return form;
}

TEST(FormsHubRules, FilterSortsNothingAndKeepsUngroupedForms)
{
    // "gone" is missing from the known ids below, so form c counts as ungrouped together with d,
    // which has no category.
    const QList<FoodSafetyForm> forms{formNamed("a", "Fridge Temps", "temp"), formNamed("b", "Cleaning Log", "clean"),
                                      formNamed("c", "Pest Check", "gone"), formNamed("d", "Delivery Check")};
    const QSet<QString> known{"temp", "clean"};
    const struct {
        std::optional<QString> category;
        QString query;
        // The ids are in input order. " CHECK " under the ungrouped filter gives c and d because
        // the query is trimmed and compared without case; "check" under "temp" gives nothing,
        // since category and query must both match and "Fridge Temps" lacks the word.
        QStringList ids;
    } cases[] = {
        {std::nullopt, "", {"a", "b", "c", "d"}},   {std::nullopt, "   ", {"a", "b", "c", "d"}},
        {"clean", "", {"b"}},                       {kUngroupedCategory, "", {"c", "d"}},
        {kUngroupedCategory, " CHECK ", {"c", "d"}}, {"temp", "check", {}},
        {std::nullopt, "temps", {"a"}},
    };
    // The ids are compared as a list and not as a set, so a filter that reordered the forms would
    // fail here too.
    for (const auto& item : cases) {
        QStringList ids;
        for (const FoodSafetyForm& kept : filterForms(forms, item.category, known, item.query))
            ids.append(kept.id);
        EXPECT_EQ(ids, item.ids) << item.category.value_or("-").toStdString() << " / " << item.query.toStdString();
    }
}

TEST(FormsHubViews, EachReadAndFilterShowsItsBodies)
{
    using Forms = FormsListView::Forms;
    using Recent = FormsListView::Recent;
    using Asked = FormsListView::Asked;
    using FormsRead = AsyncValue<QList<FoodSafetyForm>>;
    using RecordsRead = AsyncValue<QList<FormEntry>>;
    // One failure serves both reads. Its text must reach the user after the prefix, as "Error
    // loading forms: The table is down."
    const auto failure = std::make_exception_ptr(AppException("The table is down."));
    const FormCategory cleaning{.id = "clean", .name = "Cleaning"};
    const QList<FormCategory> categories{cleaning};
    // The lower-case "cleaning log" tells the two ways of sorting apart: with case ignored the
    // order is b, a, c, while a case-sensitive sort would put it last and give a, c, b.
    const QList<FoodSafetyForm> forms{formNamed("b", "cleaning log", "clean"), formNamed("a", "Fridge Temps"),
                                      formNamed("c", "Pest Check", "gone")};
    FormEntry record = test::filedCoolingRecord("e1");
    record.formId = "b";
    const QSet<QString> drafts{"a"};
    const QHash<QString, DraftInProgress> inProgress{{"a", DraftInProgress{.at = hubAt(3, 6, 9), .by = "Ana"}}};
    // The rows differ in the two reads and in what the user asked for; categories, drafts and who
    // is filling a form in are the same in each row. An empty forms read therefore gives three
    // bodies: seeding while the starter set is added, seedError once that failed, and empty
    // otherwise.
    const struct {
        const char* name;
        FormsRead forms;
        RecordsRead records;
        Asked asked;
        Forms body;
        QString message;
        QString heading;
        QStringList cards;
        Recent recent;
    } cases[] = {
        {"reading", FormsRead::loading(), RecordsRead::loading(), {}, Forms::loading, "", "", {}, Recent::loading},
        {"reading while the starter set is added",
         FormsRead::loading(),
         RecordsRead::data({}),
         {.seeding = true},
         Forms::seeding,
         "",
         "",
         {},
         Recent::empty},
        {"none yet while it is added",
         FormsRead::data({}),
         RecordsRead::data({}),
         {.seeding = true},
         Forms::seeding,
         "",
         "",
         {},
         Recent::empty},
        {"none after it failed",
         FormsRead::data({}),
         RecordsRead::data({}),
         {.seedFailed = true},
         Forms::seedError,
         "",
         "",
         {},
         Recent::empty},
        {"none",
         FormsRead::data({}),
         RecordsRead::data({}),
         {},
         Forms::empty,
         "No forms available",
         "All forms",
         {},
         Recent::empty},
        {"a failure",
         FormsRead::error(failure),
         RecordsRead::error(failure),
         {},
         Forms::error,
         "Error loading forms: The table is down.",
         "",
         {},
         Recent::error},
        {"by name",
         FormsRead::data(forms),
         RecordsRead::data({record}),
         {},
         Forms::list,
         "",
         "All forms",
         {"b", "a", "c"},
         Recent::list},
        {"a search",
         FormsRead::data(forms),
         RecordsRead::data({record}),
         {.query = " CHECK "},
         Forms::list,
         "",
         "Results",
         {"c"},
         Recent::hidden},
        {"a category",
         FormsRead::data(forms),
         RecordsRead::data({record}),
         {.category = "clean"},
         Forms::list,
         "",
         "Results",
         {"b"},
         Recent::hidden},
        {"nothing matches",
         FormsRead::data(forms),
         RecordsRead::data({record}),
         {.query = "soup"},
         Forms::empty,
         "No forms match your filter",
         "Results",
         {},
         Recent::hidden},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FormsListView view = FormsListView::of(c.forms, &categories, &drafts, &inProgress, c.records, c.asked);
        EXPECT_EQ(view.forms, c.body);
        EXPECT_EQ(view.formsMessage, c.message);
        EXPECT_EQ(view.heading, c.heading);
        QStringList ids;
        for (const FormsListView::Card& card : view.cards)
            ids.append(card.form.id);
        EXPECT_EQ(ids, c.cards);
        EXPECT_EQ(view.recent, c.recent);
        // There is no column for this, because the recent records are hidden in exactly the rows
        // that carry a search or a category.
        EXPECT_EQ(view.filtering, c.recent == Recent::hidden);
    }
    // A card carries its category, draft and who has it open; a record its form and category.
    const FormsListView all =
        FormsListView::of(FormsRead::data(forms), &categories, &drafts, &inProgress, RecordsRead::data({record}), {});
    // The cards stand in the order b, a, c, so index 0 is the cleaning log, 1 the form with the
    // draft and 2 the one whose category is unknown.
    EXPECT_EQ(all.cards[0].category, cleaning);
    EXPECT_FALSE(all.cards[2].category) << "a category that went";
    EXPECT_TRUE(all.cards[1].hasDraft);
    EXPECT_EQ(all.cards[1].inProgress->by, "Ana");
    EXPECT_FALSE(all.cards[0].hasDraft);
    // Asserted and not just expected, as the next lines index into the list.
    ASSERT_EQ(all.records.size(), 1);
    EXPECT_EQ(all.records[0].form->name, "cleaning log");
    EXPECT_EQ(all.records[0].category, cleaning);
}

TEST(FormsHubRules, DatesFileNamesAndTheTypedConfirmation)
{
    // Noon on 6 March. The label goes by calendar day and not by hours passed: 09:05 the day
    // before is about 27 hours back and still reads "Yesterday".
    const QDateTime now = hubAt(3, 6, 12);
    EXPECT_EQ(formatReportDate(hubAt(3, 6, 9, 5), now), "Today 09:05");
    EXPECT_EQ(formatReportDate(hubAt(3, 5, 9, 5), now), "Yesterday 09:05");
    // From two days back the time is dropped and the date is written day first without leading
    // zeros, so 4 March is "4/3/2025".
    EXPECT_EQ(formatReportDate(hubAt(3, 4, 9, 5), now), "4/3/2025");
    // The day after the clocks go forward: yesterday was 23 hours long.
    EXPECT_EQ(formatReportDate(hubAt(9, 28, 9, 5), hubAt(9, 29, 12)), "Yesterday 09:05");
    // Counting 24 hours back from midnight on the 29th lands on 23:00 on the 27th, because the
    // 28th is an hour short. 23:30 on the 27th would then pass for yesterday, so the days have to
    // be counted on the calendar.
    EXPECT_EQ(formatReportDate(hubAt(9, 27, 23, 30), hubAt(9, 29, 12)), "27/9/2025");
    // The slash and the hash are removed but the spaces around them stay, which leaves two spaces
    // after "Fridge".
    EXPECT_EQ(exportFileName("Fridge / Freezer #2", QDate(2025, 3, 5), "csv"), "Fridge  Freezer 2_2025-03-05.csv");
    // A name made up of removed characters leaves nothing before the underscore; the date and the
    // extension still give a usable file name.
    EXPECT_EQ(exportFileName("/#?", QDate(2025, 3, 5), "pdf"), "_2025-03-05.pdf");
    // Case and outer spaces are forgiven, but the whole word must match: "deleted" contains
    // "delete" and is still refused.
    for (const QString& yes : {"delete", "DELETE", "  delete "})
        EXPECT_TRUE(confirmsDelete(yes)) << yes.toStdString();
    for (const QString& no : {"deleted", "del", ""})
        EXPECT_FALSE(confirmsDelete(no)) << no.toStdString();
    EXPECT_EQ(dismissedMessage(1), "Dismissed 1 form for today");
    EXPECT_EQ(dismissedMessage(2), "Dismissed 2 forms for today");
}

// A new value on each build. The due list and the drafts both follow it, as both follow the open drafts.
int dueGeneration = 0;
// The count goes up so that one build differs from the build before it, and whatever watches this
// provider has a real change to follow.
const Provider<int> dueGenerationProvider{[](Ref&) { return ++dueGeneration; }};

// Guards against a redraw starting inside a redraw. One invalidation makes both the due list and
// the drafts stale; drawing the tiles reads the drafts, and their notice reaches the section
// halfway through its loop. If that started a second drawing on the spot, tiles could be added
// twice.
TEST(DueTodaySectionAlone, AChangeSeenWhileTheListIsDrawnDrawsItOnce)
{
    QList<FormDueToday> due;
    for (const char* name : {"Opening Checks", "Fridge Temps", "Closing"})
        due.append(FormDueToday{.formId = QString(name).toLower(), .formName = name});
    test::FakeClock clock;
    clock.setNow(hubAt(3, 6, 10));
    // The clock lives on the stack, so the shared pointer gets a deleter that does nothing. The
    // clock is declared before the container and so outlives it.
    ProviderContainer container{{
        clockProvider.overrideWithValue(std::shared_ptr<Clock>(&clock, [](Clock*) {})),
        formsDueTodayProvider.overrideWith([due](Ref& ref) -> QCoro::Task<QList<FormDueToday>> {
            // Watched only for the dependency; the value is thrown away and the list is the same
            // after each rebuild.
            ref.watch(dueGenerationProvider);
            co_return due;
        }),
        // Read while the list is drawn, it is brought up to date then and tells the section at once.
        formIdsWithDraftProvider.overrideWith([](Ref& ref) -> QCoro::Task<QSet<QString>> {
            ref.watch(dueGenerationProvider);
            co_return QSet<QString>{};
        }),
        formsFiledTodayDetailProvider.overrideWithValue({}),
    }};
    // Declared after the container, so it is destroyed first and takes the section with it while
    // the providers the section follows still exist.
    QWidget window;
    new QVBoxLayout(&window);
    auto* section = new DueTodaySection(container, {}, &window);
    window.layout()->addWidget(section);
    window.show();
    // No wait is needed here: the overridden reads return without suspending, so the first drawing
    // already has its three forms.
    ASSERT_EQ(section->tiles().size(), 3);

    // Counts the tiles in the widget tree, not those the section lists. A tile dropped from
    // tiles() but still a child of the section would show up here and nowhere else. The cast goes
    // by C++ type and adds 1 for a match.
    const auto tilesInTheColumn = [section] {
        int count = 0;
        for (QWidget* child : section->findChildren<QWidget*>())
            count += dynamic_cast<DueFormTile*>(child) != nullptr;
        return count;
    };
    ASSERT_EQ(tilesInTheColumn(), 3);
    // This makes both overridden reads stale in one step, which is the situation under test.
    container.invalidate(dueGenerationProvider);
    QTest::qWait(20);   // the redraw waits for the next turn
    EXPECT_EQ(section->tiles().size(), 3);
    EXPECT_EQ(tilesInTheColumn(), 3) << "no tile of an earlier drawing is left";
    EXPECT_EQ(section->headerText(), "Due today (3)");
}

// Keeps the files it is handed; fails when told to.
class KeptShareSheet : public ShareSheet {
public:
    // The failure comes before the append, so a failed share leaves no trace in shared. As this is
    // a coroutine, the exception is kept in the task and reaches the caller when the task is
    // awaited.
    QCoro::Task<void> shareFile(QByteArray bytes, QString fileName, QString mimeType, QString) override
    {
        if (fail)
            throw AppException(QStringLiteral("disk full"));
        shared.append({bytes, fileName, mimeType});
        co_return;
    }
    struct Shared {
        QByteArray bytes;
        QString name;
        QString type;
    };
    // Holds the successful shares in the order they were made.
    QList<Shared> shared;
    // Stays in force until it is reset, so a test can let one export through and then make the
    // next one fail on the same sheet.
    bool fail = false;
};

// The forms hub and its due-today section on one device of site s1 over DynamoDB Local, on
// 6 March 2025 at 10:00 in Auckland.
class FormsHub : public testing::Test {
protected:
    // The clock is set before a test opens a widget, so the first read of "today" already sees 6
    // March. The window is shown while still empty; a widget added later therefore has to be shown
    // by hand, as the open methods do.
    FormsHub()
    {
        device.clock.setNow(hubAt(3, 6, 10));
        window.resize(1280, 800);
        new QVBoxLayout(&window);
        window.layout()->setContentsMargins(0, 0, 0, 0);
        window.show();
    }
    // Either pointer may still be null, which delete accepts. A deleted child leaves its parent,
    // so the window does not delete it a second time, and both widgets are gone before the members
    // they use.
    ~FormsHub() override
    {
        delete hub;
        delete section;
    }

    // The task starts on 1 March at 08 and repeats daily, so by the fixture's 6 March it is due
    // again. The site must be the device's own, "s1", or the section would have nothing to show.
    // The form name may be empty.
    void saveTask(const QString& id, const QString& formId, const QString& formName)
    {
        ScheduledTask made;
        made.id = id;
        made.siteId = "s1";
        made.dueAt = "2025-03-01T08";
        made.recurrence = ScheduledRecurrence::daily;
        made.createdAt = hubAt(1, 1, 9);
        test::runTask(device.container->read(scheduledTaskRepositoryProvider).saveTask(made.withTargetForms({{formId, formName}})));
    }
    // The previous screen is deleted first, so a test can open the hub repeatedly in one window.
    // Cards and chips taken from the earlier screen are dangling afterwards.
    FormsListScreen* openHub()
    {
        delete hub;
        hub = new FormsListScreen(*device.container, {}, nav, &window);
        window.layout()->addWidget(hub);
        hub->show();
        return hub;
    }
    DueTodaySection* openSection()
    {
        section = new DueTodaySection(*device.container, nav, &window);
        window.layout()->addWidget(section);
        section->show();
        return section;
    }
    // Null when the window has no dialog. A closed dialog can still be found for a while, so a
    // test that asks a second time checks isVisible() as well.
    AlertDialog* dialog() const { return window.findChild<AlertDialog*>(); }
    // A missing or hidden bar gives an empty string, so a wait can compare the text directly
    // without a null check.
    QString snackText() const
    {
        SnackBar* bar = window.findChild<SnackBar*>();
        return bar && bar->isVisible() ? bar->text() : QString();
    }
    // Works the badge out from the settled due list in the container, independent of what the
    // section has drawn. It is empty when nothing is due.
    std::optional<MenuBadge> badge()
    {
        return formsDueBadge(test::runTask(settledValue(*device.container, formsDueTodayProvider)));
    }

    // This and the share sheet are declared before the device, because members are built in order
    // of declaration and the device's overrides hand both out. Tests keep their own pointers to
    // look at what was recorded.
    std::shared_ptr<test::RecordingAudit> audit = std::make_shared<test::RecordingAudit>();
    std::shared_ptr<KeptShareSheet> share = std::make_shared<KeptShareSheet>();
    test::TestTable table;
    test::FoodSafetyDevice device{
        table, QStringLiteral("s1"), QStringLiteral("u1"),
        {auditServiceProvider.overrideWith([this](Ref&) { return std::shared_ptr<AuditService>(audit); }),
         shareSheetProvider.overrideWithValue(std::static_pointer_cast<ShareSheet>(share))}};
    // Navigation is noted here and not carried out, so the widget that was clicked stays on screen
    // and can be clicked again.
    QList<std::tuple<QString, PathParameters, QueryParameters>> pushed;
    FsNav nav{.push = [this](const QString& name, const PathParameters& path, const QueryParameters& query, std::any) {
        pushed.append({name, path, query});
    }};
    // Comes after the device in declaration order and is therefore destroyed before it, so no
    // child widget outlives the container.
    QWidget window;
    FormsListScreen* hub = nullptr;
    DueTodaySection* section = nullptr;
};

// The dismissal is tried three times: confirmed with the table cut off, turned down, and confirmed
// with the table back. Only the last may leave a stored day and an audit event.
TEST_F(FormsHub, DismissAllRecordsTheDayEmptiesTheBadgeAndAFailureLeavesTheButtonUsable)
{
    saveTask("t1", "f1", "Opening Checks");
    saveTask("t2", "f2", "Fridge Temps");
    // The blank name must still give the tile something to read; it is expected to fall back to
    // "Form".
    saveTask("t3", "f3", "");
    openSection();
    ASSERT_TRUE(test::waitUntil([&] { return section->shown() == "due"; }, 20s));
    EXPECT_EQ(section->headerText(), "Due today (3)");
    ASSERT_EQ(section->tiles().size(), 3);
    QStringList titles;
    for (const DueFormTile* tile : section->tiles())
        titles.append(tile->titleText());
    EXPECT_TRUE(titles.contains("Form")) << "a blank name";
    EXPECT_EQ(section->tiles()[0]->fillButton()->text(), "Fill");
    ASSERT_TRUE(badge());
    EXPECT_EQ(badge()->count, 3);

    // The table goes away: the dismissal fails and the button comes back.
    device.relay.cut();
    section->dismissAllButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return dialog() != nullptr; }));
    EXPECT_EQ(dialog()->windowTitle(), "Dismiss 3 due today?");
    QStringList lines;
    for (const QLabel* line : dialog()->findChildren<QLabel*>("fs-dismiss-line"))
        lines.append(line->text());
    QStringList expected;
    for (const QString& title : titles)
        expected.append("• " + title);
    EXPECT_EQ(lines, expected);
    // The default button is the one that confirms the dismissal.
    dialog()->defaultButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return snackText().startsWith("Could not dismiss: "); }, 20s)) << snackText().toStdString();
    // The button is looked up on each pass and checked for null, as a redraw of the section may
    // replace or remove it.
    ASSERT_TRUE(test::waitUntil([&] { return section->dismissAllButton() && section->dismissAllButton()->isEnabled(); }));
    EXPECT_TRUE(audit->events.empty());

    // Tapping outside the question dismisses nothing.
    device.relay.restore();
    section->dismissAllButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return dialog() != nullptr; }));
    dialog()->reject();
    ASSERT_TRUE(test::waitUntil([&] { return dialog() == nullptr || !dialog()->isVisible(); }));
    EXPECT_FALSE(section->dismissing());

    section->dismissAllButton()->click();
    // Visibility is checked too, since the dialog just rejected may still be a child of the window
    // and must not be taken for the new one.
    ASSERT_TRUE(test::waitUntil([&] { return dialog() != nullptr && dialog()->isVisible(); }));
    dialog()->defaultButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return snackText() == "Dismissed 3 forms for today"; }, 20s)) << snackText().toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return section->shown() == "none"; }, 20s));
    EXPECT_EQ(section->findChild<QLabel*>("fs-nothing-due")->text(), "Nothing due today");
    EXPECT_FALSE(badge());
    // Read back through the repository for the same site and day, to show that the dismissal
    // reached the table and is not just a state of the section.
    const std::optional<DueDismissal> stored =
        test::runTask(device.container->read(scheduledTaskRepositoryProvider).getDismissal("s1", device.clock.now()));
    ASSERT_TRUE(stored);
    // Compared as sets, because the order of the dismissed ids does not matter.
    EXPECT_EQ(QSet<QString>(stored->formIds.begin(), stored->formIds.end()), (QSet<QString>{"f1", "f2", "f3"}));
    // Exactly one event after three attempts: the failed and the rejected one must not be recorded
    // as dismissals.
    ASSERT_EQ(audit->events.size(), 1u);
    EXPECT_EQ(audit->events[0].action, AuditAction::foodSafetyDueDismissed);
}

TEST_F(FormsHub, DueTilesShowTheirStateAndOpenTheFormByHandOrByVoice)
{
    saveTask("t1", "f1", "Opening Checks");
    // Starts from a filed record and turns it into a draft: it is marked incomplete and its
    // recorded-for value is taken away. The form id ties it to the task saved above.
    FormEntry draft = test::filedCoolingRecord("d1");
    draft.formId = "f1";
    draft.formName = "Opening Checks";
    draft.isComplete = false;
    draft.submittedAt = hubAt(3, 6, 9, 50);
    draft.recordedFor = std::nullopt;
    test::runTask(device.container->read(formServiceProvider).saveDraft(draft));
    openSection();
    // Waits for "Resume" and not merely for a tile. The due list and the drafts are separate
    // reads, so the tile may appear with "Fill" before the draft is known.
    ASSERT_TRUE(test::waitUntil([&] { return section->shown() == "due" && section->tiles().size() == 1
                                             && section->tiles()[0]->fillButton()->text() == "Resume"; },
                                20s))
        << section->shown().toStdString() << " " << section->tiles().size() << " "
        << (section->tiles().isEmpty() ? "" : section->tiles()[0]->fillButton()->text().toStdString()) << " drafts "
        << (device.container->read(formIdsWithDraftProvider).hasError() ? "failed" : "ok");
    DueFormTile* tile = section->tiles()[0];
    EXPECT_EQ(tile->status(), FormStatus::notStarted) << "being filled in, not overdue";
    EXPECT_EQ(tile->icon(), kEditNoteGlyph);
    EXPECT_EQ(tile->subtitleText(), "Ana is filling this in  ·  just now");
    // Both clicks open the same form. The order matters for the checks below: pushed[0] is by hand
    // with no query, pushed[1] is by voice with voice=1.
    tile->fillButton()->click();
    tile->findChild<QToolButton*>("fs-speak-it")->click();
    ASSERT_EQ(pushed.size(), 2);
    EXPECT_EQ(std::get<0>(pushed[0]), "foodSafetyFormEntry");
    EXPECT_EQ(std::get<1>(pushed[0]).value("formId"), "f1");
    EXPECT_TRUE(std::get<2>(pushed[0]).isEmpty());
    EXPECT_EQ(std::get<2>(pushed[1]).value("voice"), "1");
}

TEST_F(FormsHub, ANewSiteIsSeededThenFilteredAndAFormDeletedOnlyWhenTyped)
{
    // The table holds no forms for this site, so opening the hub is what adds the starter set.
    // That takes many writes, hence the long limit.
    openHub();
    ASSERT_TRUE(test::waitUntil([&] { return hub->shownForms() == "list" && hub->cards().size() >= 10; }, 60s))
        << hub->shownForms().toStdString();
    EXPECT_FALSE(hub->seeding());
    EXPECT_EQ(hub->headingText(), "All forms");
    QStringList names;
    for (const FormCard* card : hub->cards())
        names.append(card->form().name.toLower());
    // The names were lowered before being copied, so the check is for an order that ignores case.
    QStringList sorted = names;
    sorted.sort();
    EXPECT_EQ(names, sorted);
    // Three is the least that shows the categories have arrived: "All", one category and
    // "Uncategorised". They are read apart from the forms and may come later.
    ASSERT_TRUE(test::waitUntil([&] { return hub->chipTexts().size() >= 3; }));
    EXPECT_EQ(hub->chipTexts().front(), "All");
    EXPECT_EQ(hub->chipTexts().back(), "Uncategorised");
    // Each category's chip wears its category's icon; "All" and "Uncategorised" are words alone.
    const QList<PosChip*> chips = hub->chips();
    // One comparison checks both directions: the first and last chip must have no icon, and the
    // chips between them must have one.
    for (qsizetype i = 0; i < chips.size(); ++i)
        EXPECT_EQ(chips[i]->icon().isNull(), i == 0 || i == chips.size() - 1) << chips[i]->text().toStdString();
    EXPECT_TRUE(hub->recentShown());
    ASSERT_TRUE(test::waitUntil([&] { return hub->recentMessage() == "No records yet"; }, 20s));

    hub->searchField()->setText("   ");
    EXPECT_EQ(hub->headingText(), "All forms") << "spaces alone do not filter";
    EXPECT_TRUE(hub->recentShown());
    // The last chip filters on forms without a known category. The starter forms all have one, so
    // the list is expected to be empty.
    hub->chips().back()->click();
    EXPECT_EQ(hub->headingText(), "Results");
    EXPECT_FALSE(hub->recentShown());
    EXPECT_EQ(hub->formsMessage(), "No forms match your filter");
    // The category is cleared before the search is typed, because the two filters add up and
    // "Uncategorised" would still hide each match.
    hub->chips().front()->click();
    hub->searchField()->setText("cleaning");
    ASSERT_FALSE(hub->cards().isEmpty());
    FormCard* card = hub->cards().front();
    // Copied, because the card is about to disappear and the name is needed to check that it did.
    const QString name = card->form().name;

    hub->runAction(card, FormCard::Action::remove);
    ASSERT_TRUE(test::waitUntil([&] { return dialog() != nullptr && dialog()->isVisible(); }, 20s));
    EXPECT_EQ(dialog()->windowTitle(), QString("Delete the \"%1\" form?").arg(name));
    auto* typed = dialog()->findChild<QLineEdit*>("fs-delete-typed");
    ASSERT_NE(typed, nullptr);
    // The accepted word comes last, which leaves the button enabled for the click after the loop.
    for (const auto& [words, enabled] : {std::pair{"del", false}, std::pair{"deleted", false}, std::pair{" DELETE ", true}}) {
        typed->setText(words);
        EXPECT_EQ(dialog()->defaultButton()->isEnabled(), enabled) << words;
    }
    dialog()->defaultButton()->click();
    // A list that is being read again has no cards either, so a missing card alone would not prove
    // the deletion; the loading state has to be over as well.
    ASSERT_TRUE(test::waitUntil([&] { return hub->cardNamed(name) == nullptr && hub->shownForms() != "loading"; }, 20s));
    const QList<FoodSafetyForm> left = test::runTask(settledValue(*device.container, formsProvider));
    EXPECT_TRUE(std::none_of(left.begin(), left.end(), [&](const FoodSafetyForm& form) { return form.name == name; }));
}

TEST_F(FormsHub, ANewFormJoinsTheListWithoutRebuildingTheCardsAlreadyShown)
{
    // Small enough that ten or more cards do not fit, since the test needs a list that scrolls.
    window.resize(800, 600);
    window.show();
    window.activateWindow();
    // Keyboard focus is given to widgets of the active window only, and the focus checks below
    // depend on it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    openHub();
    ASSERT_TRUE(test::waitUntil([&] { return hub->shownForms() == "list" && hub->cards().size() >= 10; }, 60s));
    // Everything a card shows has been read: a category or a draft read later draws its card again.
    test::runTask(settledValue(*device.container, formCategoriesProvider));
    test::runTask(settledValue(*device.container, formIdsWithDraftProvider));
    test::runTask(settledValue(*device.container, formsInProgressProvider));
    ASSERT_TRUE(test::waitUntil([&] { return hub->chipTexts().size() >= 3; }));
    QApplication::processEvents();
    const QList<FormCard*> before = hub->cards();
    // Turns null by itself if the card is deleted, so the later check can tell a kept card from a
    // rebuilt one without touching freed memory.
    QPointer<FormCard> kept = before.back();
    auto* scroll = hub->findChild<QScrollArea*>("forms-scroll");
    ASSERT_NE(scroll, nullptr);
    QApplication::processEvents();
    scroll->ensureWidgetVisible(kept);
    const int scrolled = scroll->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0) << "the list is longer than the window";
    kept->fillButton()->setFocus();
    ASSERT_TRUE(test::waitUntil([&] { return kept->fillButton()->hasFocus(); }));

    // Sorted by name, "Zz" comes last: below the card in view, nothing above it moves.
    FoodSafetyForm added = ExampleForms::pest();
    added.id = "zz-new";
    added.name = "Zz Delivery Check";
    added.siteId = "s1";
    added.createdAt = hubAt(3, 1, 9);
    test::runTask(device.container->read(formServiceProvider).saveForm(added));
    ASSERT_TRUE(test::waitUntil([&] { return hub->cardNamed("Zz Delivery Check") != nullptr; }, 20s));
    QList<FormCard*> after = hub->cards();
    ASSERT_EQ(after.size(), before.size() + 1);
    // Takes away the new card, which sorts last. What remains must equal the earlier list pointer
    // for pointer and in the same order.
    after.removeLast();
    EXPECT_EQ(after, before) << "each card that stayed is the same widget";
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->fillButton()->hasFocus());
    EXPECT_EQ(scroll->verticalScrollBar()->value(), scrolled);

    // A new category joins the chips; every chip already shown stays the same widget.
    const QList<PosChip*> chipsBefore = hub->chips();
    const QDateTime now = device.clock.now();
    test::runTask(device.container->read(formServiceProvider)
                      .saveCategory({.id = "c-new", .siteId = "s1", .name = "Zz Deliveries", .createdAt = now,
                                     .updatedAt = now}));
    // The new form above showed up without this, but the categories are explicitly asked to be
    // read again here.
    device.container->invalidate(formCategoriesProvider);
    ASSERT_TRUE(test::waitUntil([&] { return hub->chipTexts().contains("Zz Deliveries"); }, 20s));
    const QList<PosChip*> chipsAfter = hub->chips();
    EXPECT_EQ(chipsAfter.size(), chipsBefore.size() + 1);
    // Checks membership and not position, as the new chip may land between those already shown.
    for (PosChip* chip : chipsBefore)
        EXPECT_TRUE(chipsAfter.contains(chip)) << chip->text().toStdString();
    EXPECT_TRUE(kept->fillButton()->hasFocus());
}

TEST_F(FormsHub, AnExportSharesOneNamedFileAndSaysWhenItFailed)
{
    openHub();
    ASSERT_TRUE(test::waitUntil([&] { return hub->shownForms() == "list" && !hub->cards().isEmpty(); }, 60s));
    FormCard* card = hub->cards().front();
    // The date in the name is the first day of the range the picker opens with: 30 days before 6
    // March 2025 is 4 February, as February has 28 days that year. The range is saved below
    // without being changed.
    const QString expected = exportFileName(card->form().name, QDate(2025, 2, 4), "csv");
    hub->runAction(card, FormCard::Action::exportCsv);
    QWidget* picker = nullptr;
    // The lambda also assigns picker, so the widget found by the successful pass is the one used
    // after the wait.
    ASSERT_TRUE(test::waitUntil([&] { return (picker = window.findChild<QWidget*>("Export CSV date range")) != nullptr; }));
    picker->findChild<QPushButton*>("dayRangeSave")->click();
    ASSERT_TRUE(test::waitUntil([&] { return share->shared.size() == 1; }, 20s));
    EXPECT_EQ(share->shared[0].name, expected);
    EXPECT_EQ(share->shared[0].type, "text/csv");
    // The UTF-8 byte order mark, by which spreadsheet programs recognise the encoding of a CSV
    // file.
    EXPECT_TRUE(share->shared[0].bytes.startsWith("\xEF\xBB\xBF"));
    ASSERT_TRUE(test::waitUntil([&] { return snackText() == "Saved " + expected; }, 20s)) << snackText().toStdString();

    // The same sheet now throws "disk full". The message has to come through to the snack bar
    // behind "Export failed: ".
    share->fail = true;
    hub->runAction(hub->cards().front(), FormCard::Action::exportPdf);
    ASSERT_TRUE(test::waitUntil([&] {
        picker = window.findChild<QWidget*>("Export PDF date range");
        return picker && picker->isVisible();
    }));
    picker->findChild<QPushButton*>("dayRangeSave")->click();
    ASSERT_TRUE(test::waitUntil([&] { return snackText() == "Export failed: disk full"; }, 20s)) << snackText().toStdString();
}

TEST_F(FormsHub, ASeedThatFailsOffersRetry)
{
    // Cut before the hub is opened, so both the first read of the forms and the seeding run into
    // the failure.
    device.relay.cut();
    openHub();
    ASSERT_TRUE(test::waitUntil([&] { return !hub->seeding() && hub->shownForms() == "error"; }, 30s))
        << hub->shownForms().toStdString();
    EXPECT_TRUE(hub->formsMessage().startsWith("Error loading forms: ")) << hub->formsMessage().toStdString();
    // Back online the site still has no forms: the failed seed offers another go.
    device.relay.restore();
    device.container->invalidate(formsProvider);
    // The read now succeeds with no forms. The hub must remember that seeding failed and offer a
    // retry, and not show the plain "No forms available".
    ASSERT_TRUE(test::waitUntil([&] { return hub->shownForms() == "seedError"; }, 30s)) << hub->shownForms().toStdString();
    EXPECT_EQ(hub->formsMessage(), "Couldn't finish setting up your forms — check your connection and try again.");
    ASSERT_NE(hub->retryButton(), nullptr);
    // With the table reachable again, the retry has to run the seeding to its end and bring up the
    // full list.
    hub->retryButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return hub->shownForms() == "list" && hub->cards().size() >= 10; }, 60s))
        << hub->shownForms().toStdString();
}

TEST_F(FormsHub, PicturesOfTheHubWithItsDueTodayHeaderAndAFormCard)
{
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    saveTask("t1", "f1", "Opening Checks");
    // The long name puts pressure on the 480-pixel width, where a tile that does not wrap or
    // shorten its text would run over the right edge.
    saveTask("t2", "f2", "Fridge and freezer temperatures, morning round");
    // Two themes at two widths give four pictures, named for example fs_hub_paper_1280. The forms
    // seeded by the first round stay in the table for the later ones.
    for (const auto& [preset, dark] : {std::pair{"paper", false}, std::pair{"dusk", true}}) {
        ThemeController theme;
        theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
        for (const int width : {1280, 480}) {
            SCOPED_TRACE(QString("%1 %2").arg(preset).arg(width).toStdString());
            test::paintCanvas(window, PosTokensContext::of(&window).canvas);
            // Tall enough for the whole list: a card cut by the scroll area's edge would read as a
            // control drawn in nothing.
            window.resize(width, 2200);
            openHub();
            // The forms, the due section and the recent records are read separately, and a picture
            // taken before the three have settled would catch a loading state.
            ASSERT_TRUE(test::waitUntil([&] { return hub->shownForms() == "list" && hub->cards().size() >= 10
                                                     && hub->dueToday()->shown() == "due"
                                                     && hub->recentMessage() == "No records yet"; },
                                        60s));
            EXPECT_EQ(hub->dueToday()->headerText(), "Due today (2)");
            QApplication::processEvents();
            // Expects an empty list of widgets cut off at the right edge, and names the culprits
            // if there are some, which a picture alone would not.
            EXPECT_EQ(test::cutAtTheRight(window), QStringList{});
            test::expectScreenshot(window, QStringLiteral("fs_hub_%1_%2").arg(preset).arg(width));
        }
    }
}

}  // namespace
}  // namespace brelvo
