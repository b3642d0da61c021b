/*
 * Checks scheduling from its pure rules up to the dialogs and the screen. The SchedulingRules
 * tests call functions that turn tasks, drafts and filings into card lines, pills and a
 * SchedulingView, with the current moment passed in. The Scheduling fixture then drives real
 * widgets over a test table: a test opens a dialog or screen on the device's container, works its
 * controls, waits for the asynchronous read or save, and looks at the stored JSON or the shown
 * text. Expected dates in both halves rest on the same now, 5 February 2025 at 10:00.
 */
#include "food_safety_device.h"
#include "right_edge.h"
#include "screen_check.h"

#include "common_widgets/pos_switch.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/theme_controller.h"
#include "core/session/current_user.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "exceptions/app_exception.h"
#include "features/food_safety/data/scheduled_task_repository.h"
#include "features/food_safety/services/form_service.h"
#include "features/food_safety/services/schedule_views.h"
#include "features/food_safety/ui/scheduling/schedule_config_dialog.h"
#include "features/food_safety/ui/scheduling/schedule_task_dialog.h"
#include "features/food_safety/ui/scheduling/scheduling_parts.h"
#include "features/food_safety/ui/scheduling/scheduling_screen.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

using namespace std::chrono_literals;

const QTimeZone scheduleZone("Pacific/Auckland");

// Wednesday 5 February 2025 in Auckland.
QDateTime feb(int day, int hour = 10, int minute = 0)
{
    // The default hour of 10 lies after the 06:00 due hour used in most tasks here, so a task due
    // today has passed its hour and must still count as due today.
    return QDateTime(QDate(2025, 2, day), QTime(hour, minute), scheduleZone);
}

// createdAt is 1 February at 08:00, before the Monday and Wednesday periods used below; with a
// later creation those periods would not be covered and the pills would read Upcoming. Without
// forms the payload is left untouched for the test to fill.
ScheduledTask task(const QString& id, std::optional<ScheduledRecurrence> recurrence, const QString& dueAt,
                   QList<TaskForm> forms = {}, const QString& title = {})
{
    ScheduledTask made;
    made.id = id;
    made.siteId = "s1";
    made.title = title;
    made.dueAt = dueAt;
    made.recurrence = recurrence;
    made.createdAt = feb(1, 8);
    return forms.isEmpty() ? made : made.withTargetForms(forms);
}

FoodSafetyForm form(const QString& id, const QString& name)
{
    FoodSafetyForm made;
    made.id = id;
    made.name = name;
    made.isActive = true;
    return made;
}

TEST(SchedulingRules, SectionsOrderRecurringByRhythmThenNameAndOneOffsByDueTime)
{
    // Both groups go in opposite to their expected order. The weekly task is named to come first
    // by name, which shows that rhythm is compared before name.
    const QList<ScheduledTask> pending{
        task("w", ScheduledRecurrence::weekly, "2025-02-03T06", {}, "aaa weekly"),
        task("b", ScheduledRecurrence::daily, "2025-02-03T06", {}, "beta"),
        task("o2", std::nullopt, "2025-02-09T06"),
        task("a", ScheduledRecurrence::daily, "2025-02-03T06", {}, "Alpha"),
        task("o1", std::nullopt, "2025-02-07T06"),
    };
    const ScheduleSections sections = scheduleSections(pending);
    QStringList recurring, oneOff;
    for (const ScheduledTask& each : sections.recurring)
        recurring.append(each.id);
    for (const ScheduledTask& each : sections.oneOff)
        oneOff.append(each.id);
    EXPECT_EQ(recurring, (QStringList{"a", "b", "w"}));
    EXPECT_EQ(oneOff, (QStringList{"o1", "o2"}));
}

TEST(SchedulingRules, LinesOfATaskCard)
{
    // A form with an empty name still belongs to the task but is left out of the content line.
    // When no name remains, as for followUp below, the line says No forms.
    ScheduledTask weekly = task("w", ScheduledRecurrence::weekly, "2025-02-03T06", {{"f1", "Opening"}, {"f2", ""}});
    EXPECT_EQ(scheduleMetaLine(weekly), "Every Monday · 06:00 · Email + in-app");
    EXPECT_EQ(scheduleContentLine(weekly), "Reminds: Opening");
    ScheduledTask followUp = task("f", std::nullopt, "2025-02-07T09", {{"f1", ""}});
    // This payload key is what adds "from record" to the line; the plain one-off below lacks both
    // the key and the words.
    followUp.payload.insert("triggeredByEntryId", "e1");
    followUp.channels = {false, true};
    EXPECT_EQ(scheduleMetaLine(followUp), "One-off · from record · 09:00 · In-app");
    EXPECT_EQ(scheduleContentLine(followUp), "No forms");
    ScheduledTask plain = task("p", std::nullopt, "2025-02-07T09");
    plain.channels = {false, false};
    EXPECT_EQ(scheduleMetaLine(plain), "One-off · 09:00 · No channel");
    ScheduledTask summary = task("s", ScheduledRecurrence::weekly, "2025-02-03T07");
    summary.type = ScheduledTaskType::summaryReport;
    summary.channels = {true, false};
    summary.payload = QJsonObject{{"reportRange", "week"}};
    EXPECT_EQ(scheduleContentLine(summary), "Sends: weekly summary");
    EXPECT_EQ(scheduleMetaLine(summary), "Every Monday · 07:00 · Email");

    EXPECT_EQ(siteDefaultsLine(std::nullopt),
              "Site defaults · Pacific/Auckland · default 06:00 · no default recipients");
    // Recipients made of blanks count as none, so the line reads the same as for a site where
    // nothing was entered.
    EXPECT_EQ(siteDefaultsLine(ScheduleConfig{"Europe/London", "  ", 7}),
              "Site defaults · Europe/London · default 07:00 · no default recipients");
    EXPECT_EQ(siteDefaultsLine(ScheduleConfig{"UTC", "a@b.co,c@d.co", 18}),
              "Site defaults · UTC · default 18:00 · a@b.co,c@d.co");
}

TEST(SchedulingRules, ThePillSaysDoneDismissedOrTheTiming)
{
    const QDateTime now = feb(5, 10);  // Wednesday
    // Due on Monday the 3rd, so on Wednesday its period is two days old: filings from 00:00 on the
    // 3rd count, and one from 1 February does not.
    const ScheduledTask weekly = task("w", ScheduledRecurrence::weekly, "2025-02-03T06", {{"f1", "A"}, {"f2", "B"}});
    const ScheduledTask today = task("t", ScheduledRecurrence::weekly, "2025-02-05T06", {{"f1", "A"}});
    const ScheduledTask ahead = task("u", std::nullopt, "2025-02-09T06", {{"f1", "A"}});
    // Takes over today's due date and form, so the type is the one difference from a task that a
    // filing at 07:00 would mark as done.
    ScheduledTask summary = today;
    summary.type = ScheduledTaskType::summaryReport;
    const struct {
        const char* what;
        ScheduledTask task;
        // Filing moment by form id. The pill says Done when both of the weekly task's forms are
        // here with a moment inside the period; one of them too early leaves it Overdue.
        QHash<QString, QDateTime> filed;
        // Ids of dismissed forms. A dismissal can stand in for a form that was not filed, but once
        // both forms are filed, Done wins over Dismissed.
        QSet<QString> dismissed;
        SchedulePill pill;
    } cases[] = {
        {"both filed today", weekly, {{"f1", feb(5, 7)}, {"f2", feb(5, 8)}}, {}, {"Done today", FormStatus::pass}},
        {"filed on Monday", weekly, {{"f1", feb(3, 7)}, {"f2", feb(3, 8)}}, {}, {"Done Mon 3", FormStatus::pass}},
        {"filed before the period", weekly, {{"f1", feb(1, 7)}, {"f2", feb(3, 8)}}, {}, {"Overdue", FormStatus::fail}},
        {"one filed, one dismissed", weekly, {{"f1", feb(4, 7)}}, {"f2"}, {"Dismissed today", FormStatus::notStarted}},
        {"all filed, one also dismissed",
         weekly,
         {{"f1", feb(4, 7)}, {"f2", feb(4, 8)}},
         {"f2"},
         {"Done Tue 4", FormStatus::pass}},
        {"due today", today, {}, {}, {"Due today", FormStatus::actionRequired}},
        {"a summary is never done", summary, {{"f1", feb(5, 7)}}, {}, {"Due today", FormStatus::actionRequired}},
        {"not begun", ahead, {}, {}, {"Upcoming", FormStatus::notStarted}},
    };
    // The pill is worked out a second time inside the message, which GoogleTest evaluates only
    // when the comparison fails.
    for (const auto& item : cases)
        EXPECT_EQ(schedulePill(item.task, item.filed, item.dismissed, now), item.pill)
            << item.what << ": " << schedulePill(item.task, item.filed, item.dismissed, now).text.toStdString();
}

TEST(SchedulingRules, TheViewKeepsWhatWasReadWhileAReadRunsAgainAndSortsThePending)
{
    using Pending = AsyncValue<QList<ScheduledTask>>;
    using Week = AsyncValue<QList<ScheduleDay>>;
    const QDateTime now = feb(5, 10);
    // Both tasks ask for form f1. Its filing at 07:00 on the 5th completes the daily one, while
    // the one-off of the 7th stays Upcoming because its period has not begun.
    const QList<ScheduledTask> tasks{task("o1", std::nullopt, "2025-02-07T06", {{"f1", "A"}}),
                                     task("d", ScheduledRecurrence::daily, "2025-02-05T06", {{"f1", "A"}})};
    const std::exception_ptr down = std::make_exception_ptr(std::runtime_error("unreadable reply"));
    const Week week = Week::data({ScheduleDay{feb(3, 0), {}}});
    // A rerun wraps the earlier result, so an error stays on show and a list stays listed instead
    // of falling back to loading. A failed week takes away the week alone; the list beside it
    // remains.
    const struct {
        const char* what;
        Pending pending;
        Week week;
        SchedulingBody body;
        QString error;
        // False in the loading and error rows although they are given a readable week: the week
        // appears only together with the list.
        bool weekShown;
        bool guide;
        QStringList recurring;   // id: pill
        QStringList oneOff;
    } cases[] = {
        {"first read", Pending::loading(), week, SchedulingBody::loading, {}, false, false, {}, {}},
        {"failed", Pending::error(down), week, SchedulingBody::error, "Could not load schedules: unreadable reply", false, false, {}, {}},
        {"failed, reading again", Pending::loadingAgain(Pending::error(down), Pending::Rerun::refresh), week,
         SchedulingBody::error, "Could not load schedules: unreadable reply", false, false, {}, {}},
        {"none yet", Pending::data({}), week, SchedulingBody::list, {}, true, true, {}, {}},
        {"listed", Pending::data(tasks), week, SchedulingBody::list, {}, true, false, {"d: Done today"},
         {"o1: Upcoming"}},
        {"listed, reading again", Pending::loadingAgain(Pending::data(tasks), Pending::Rerun::refresh), week,
         SchedulingBody::list, {}, true, false, {"d: Done today"}, {"o1: Upcoming"}},
        {"listed, the week not read", Pending::data(tasks), Week::error(down), SchedulingBody::list, {}, false, false,
         {"d: Done today"}, {"o1: Upcoming"}},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.what);
        const SchedulingView view = schedulingViewOf(item.pending, item.week, {}, ScheduleConfig{"UTC", "", 7},
                                                     {{"f1", feb(5, 7)}}, {}, now);
        EXPECT_EQ(view.body, item.body);
        EXPECT_EQ(view.error, item.error);
        EXPECT_EQ(view.week.has_value(), item.weekShown);
        EXPECT_EQ(view.guide, item.guide);
        // Holds in the loading and error rows too, as the line depends on the config and not on
        // whether the tasks were read.
        EXPECT_EQ(view.defaultsLine, "Site defaults · UTC · default 07:00 · no default recipients");
        // Ties the pill text to the task's id, so a swapped pill or a changed order fails and not
        // just a wrong count.
        const auto lines = [](const QList<ScheduledTaskLook>& looks) {
            QStringList shown;
            for (const ScheduledTaskLook& look : looks)
                shown.append(look.task.id + ": " + look.pill.text);
            return shown;
        };
        EXPECT_EQ(lines(view.recurring), item.recurring);
        EXPECT_EQ(lines(view.oneOff), item.oneOff);
    }
}

TEST(SchedulingRules, SaveRefusesADraftWithoutAChannelOrAReminderWithoutAForm)
{
    ScheduleDraft summary = ScheduleDraft::forNew(feb(5, 10), std::nullopt, {});
    summary.type = ScheduledTaskType::summaryReport;
    const QList<FoodSafetyForm> one{form("f1", "Opening checks")};
    const struct {
        const char* what;
        bool email, inApp;
        ScheduledTaskType type;
        QList<FoodSafetyForm> kept;
        // Empty means the draft may be saved; otherwise this is the exact text the dialog shows.
        std::optional<QString> refusal;
    } cases[] = {
        {"a reminder with a form", true, false, ScheduledTaskType::formReminder, one, std::nullopt},
        {"in the app only", false, true, ScheduledTaskType::formReminder, one, std::nullopt},
        {"no channel", false, false, ScheduledTaskType::formReminder, one,
         "Choose at least one channel (email or in-app)."},
        {"a reminder without a form", true, true, ScheduledTaskType::formReminder, {},
         "Pick at least one form to schedule."},
        {"a summary needs no form", true, false, ScheduledTaskType::summaryReport, {}, std::nullopt},
    };
    for (const auto& item : cases) {
        // A fresh copy for each row, so the channels and type set here cannot leak into the next
        // one.
        ScheduleDraft draft = summary;
        draft.email = item.email;
        draft.inApp = item.inApp;
        draft.type = item.type;
        EXPECT_EQ(scheduleDraftRefusal(draft, item.kept), item.refusal) << item.what;
    }
}

TEST(SchedulingRules, WhatSaveWritesFromTheDraft)
{
    const QDateTime now = feb(5, 10);  // Wednesday
    const QList<FoodSafetyForm> forms{form("f1", "Opening checks"), form("f2", "Closing"), form("f3", "Deep clean")};
    // The id "gone" belongs to no form in the list, so keptScheduleForms drops it and two of the
    // three remain.
    ScheduleDraft draft = ScheduleDraft::forNew(now, std::nullopt, {"f1", "f3", "gone"});
    EXPECT_EQ(draft.sendHour, 6);
    EXPECT_EQ(draft.recurrence, ScheduledRecurrence::weekly);
    EXPECT_TRUE(draft.recurring && draft.email && draft.inApp);
    const QList<FoodSafetyForm> kept = keptScheduleForms(draft, forms);
    ASSERT_EQ(kept.size(), 2);

    // A weekly from a past Monday falls on the next Monday; from today, once its hour has gone,
    // a week later.
    draft.name = "   ";
    // 3 February at 06:00 lies before now, so one week is added and the task falls due on the
    // 10th. Starting from the 5th further down, 06:00 is four hours gone, which gives the 12th.
    draft.date = feb(3, 0);
    ScheduledTask saved = scheduledTaskToSave(draft, kept, std::nullopt, "s1", now, "id1");
    EXPECT_EQ(saved.dueAt, "2025-02-10T06");
    // A name of blanks counts as no name, so the title is made from the first kept form and the
    // number of others.
    EXPECT_EQ(saved.title, "Opening checks +1");
    EXPECT_EQ(saved.targetForms(), (QList<TaskForm>{{"f1", "Opening checks"}, {"f3", "Deep clean"}}));
    // Weekdays are not clamped by short months, so a weekly task needs no anchor day. It gets no
    // ttl either, since a recurring task has no last day to count from.
    EXPECT_FALSE(saved.payload.contains(ScheduledTask::anchorDayKey));
    EXPECT_FALSE(saved.ttl);
    EXPECT_EQ(saved.createdAt, now);
    draft.date = now;
    EXPECT_EQ(scheduledTaskToSave(draft, kept, std::nullopt, "s1", now, "id1").dueAt, "2025-02-12T06");

    // A monthly from the 31st lands on the last of February and keeps its day.
    draft.recurrence = ScheduledRecurrence::monthly;
    draft.date = QDateTime(QDate(2025, 1, 31), QTime(0, 0), scheduleZone);
    saved = scheduledTaskToSave(draft, kept, std::nullopt, "s1", now, "id1");
    EXPECT_EQ(saved.dueAt, "2025-02-28T06");
    EXPECT_EQ(saved.payload.value(ScheduledTask::anchorDayKey).toInt(), 31);
    EXPECT_EQ(saved.whenLabel(), "Monthly on the 31st");

    // A one-off keeps its day, past or not, and goes 7 days after the chosen day.
    draft.recurring = false;
    draft.date = feb(1, 0);
    saved = scheduledTaskToSave(draft, kept, std::nullopt, "s1", now, "id1");
    EXPECT_EQ(saved.dueAt, "2025-02-01T06");
    EXPECT_FALSE(saved.recurrence);
    // 604800 seconds is 7 times 86400, counted from midnight of the chosen day and not from the
    // 06:00 send hour.
    EXPECT_EQ(saved.ttl, feb(1, 0).toSecsSinceEpoch() + 604800);

    // Editing a follow-up keeps its record keys, and a summary drops the forms.
    ScheduledTask followUp = task("fu", std::nullopt, "2025-02-07T09", {{"f1", "Opening checks"}}, "Recheck");
    // These two record keys must survive an edit, because they link the follow-up to the record
    // that caused it. The third key, somethingOld, is expected to be gone after the save.
    followUp.payload.insert("triggeredByEntryId", "e1");
    followUp.payload.insert("sourceFieldId", "recheck");
    followUp.payload.insert("somethingOld", 1);
    followUp.status = ScheduledTaskStatus::pending;
    ScheduleDraft edit = ScheduleDraft::forTask(followUp, now, {});
    EXPECT_FALSE(edit.recurring);
    EXPECT_EQ(edit.sendHour, 9);
    // Given the existing task, the save keeps its id and createdAt and ignores the new id; using
    // that id would leave a second record beside the first.
    saved = scheduledTaskToSave(edit, keptScheduleForms(edit, forms), followUp, "s1", now, "unused");
    EXPECT_EQ(saved.id, "fu");
    EXPECT_EQ(saved.createdAt, followUp.createdAt);
    EXPECT_EQ(saved.payload.value("triggeredByEntryId"), "e1");
    EXPECT_EQ(saved.payload.value("sourceFieldId"), "recheck");
    EXPECT_FALSE(saved.payload.contains("somethingOld"));
    // Switching the kind changes more than the type: the range week makes the task weekly although
    // the draft was a one-off, the forms and the ttl go, and the cleared name gives the title
    // Weekly summary.
    edit.type = ScheduledTaskType::summaryReport;
    edit.reportRange = "week";
    edit.name.clear();
    saved = scheduledTaskToSave(edit, {}, followUp, "s1", now, "unused");
    EXPECT_FALSE(saved.payload.contains("targetForms"));
    EXPECT_EQ(saved.title, "Weekly summary");
    EXPECT_EQ(saved.recurrence, ScheduledRecurrence::weekly);
    EXPECT_FALSE(saved.ttl);
    EXPECT_EQ(saved.payload.value("kind"), "missed");
}

TEST(SchedulingRules, TimezonesOfferedKeepAStoredZoneInItsPlace)
{
    // Auckland is one of the 13 usual zones, so it is not added again. Tokyo is not among them and
    // makes 14, placed right after Singapore rather than at the end.
    const QStringList usual = scheduleTimezones("Pacific/Auckland");
    EXPECT_EQ(usual.size(), 13);
    EXPECT_EQ(usual.front(), "Africa/Johannesburg");
    EXPECT_EQ(usual.back(), "UTC");
    const QStringList more = scheduleTimezones("Asia/Tokyo");
    EXPECT_EQ(more.size(), 14);
    EXPECT_EQ(more.indexOf("Asia/Tokyo"), more.indexOf("Asia/Singapore") + 1);
}

TEST(SchedulingRules, AWeekItemIsDoneOnlyOnceItsDayBeganWithEveryFormFiled)
{
    const QDateTime monday = QDateTime(QDate(2025, 2, 3), QTime(0, 0), scheduleZone);
    const ScheduleItem two{.atHour = 6, .formIds = {"f1", "f2"}, .title = "Opening"};
    // An item without forms has nothing that a filing could complete, so "no form left to file"
    // must not be taken for done.
    const ScheduleItem none{.atHour = 6, .title = "Summary"};
    EXPECT_FALSE(weekItemDone(two, monday, {"f1"}, feb(5)));
    EXPECT_TRUE(weekItemDone(two, monday, {"f1", "f2"}, feb(5)));
    EXPECT_FALSE(weekItemDone(none, monday, {}, feb(5)));
    // Both forms are in the filed set, but 10 February has not begun on the 5th, so present
    // filings cannot tick next week's item.
    EXPECT_FALSE(weekItemDone(two, monday.addDays(7), {"f1", "f2"}, feb(5)));
}

// The scheduling screen and its dialogs for site s1 over DynamoDB Local, on Wednesday 5 February
// 2025 at 10:00 in Auckland, with three forms and a signed-in user of New Zealand.
class Scheduling : public testing::Test {
protected:
    // The clock is set before a test builds its dialog or screen, as due dates and pills follow
    // from it. The window has to be shown, because isVisible is false for a child of a hidden
    // window, and the zero margins give the screen the full width.
    Scheduling()
    {
        device.clock.setNow(feb(5, 10));
        window.resize(1280, 900);
        new QVBoxLayout(&window);
        window.layout()->setContentsMargins(0, 0, 0, 0);
        window.show();
    }
    // Deleting null is allowed, so tests that build no screen need no check. The window still
    // exists at this point and Qt takes the deleted child off its list, so it is not deleted
    // twice.
    ~Scheduling() override { delete screen; }

    // The country decides the zone offered when a site has no config: NZ leads to Pacific/Auckland
    // in the defaults dialog.
    static AppUser user()
    {
        AppUser me;
        me.id = "u1";
        me.email = "ana@example.com";
        me.country = "NZ";
        return me;
    }
    // Reads the table's items as raw JSON, so a test sees the stored fields themselves and not
    // what ScheduledTask makes of them.
    QList<QJsonObject> storedTasks() const { return test::siteItemsUnder(table, "SCHEDULED_TASK#"); }
    template <typename Dialog>
    Dialog* openDialog(Dialog* dialog)
    {
        // open returns at once, unlike exec, so the test can go on to work the dialog's controls.
        dialog->open();
        QApplication::processEvents();
        return dialog;
    }
    void saveTask(const ScheduledTask& made)
    {
        // Runs the save to its end, so a dialog or screen built on the next line finds the task
        // stored.
        test::runTask(device.container->read(scheduledTaskRepositoryProvider).saveTask(made));
    }

    // Members are destroyed in reverse order, which matters here: window goes before device and
    // takes its child dialogs along while the container they were given still exists, and table
    // goes after the device built on it.
    test::TestTable table;
    test::FoodSafetyDevice device{table,
                                  QStringLiteral("s1"),
                                  QStringLiteral("u1"),
                                  {formsProvider.overrideWithValue(QList<FoodSafetyForm>{
                                       form("f1", "Opening checks"), form("f2", "Closing"), form("f3", "Deep clean")}),
                                   currentUserProvider.overrideWithValue(std::optional<AppUser>(user()))}};
    QWidget window;
    SchedulingScreen* screen = nullptr;
};

TEST_F(Scheduling, AMonthlyReminderFromThe31stIsStoredWithItsAnchorDay)
{
    auto* dialog = openDialog(new ScheduleTaskDialog(*device.container, std::nullopt, {}, &window));
    // The ticks appear once the forms have been read, which happens after the dialog opens;
    // working them earlier would dereference null.
    ASSERT_TRUE(test::waitUntil([&] { return dialog->formTick("f1") != nullptr; }));
    EXPECT_EQ(dialog->listedFormNames(), (QStringList{"Closing", "Deep clean", "Opening checks"}));
    EXPECT_EQ(dialog->formsSummaryText(), "No forms selected");
    dialog->formTick("f1")->setChecked(true);
    EXPECT_EQ(dialog->formsSummaryText(), "1 selected: Opening checks");
    dialog->repeatsBox()->setCurrentIndex(dialog->repeatsBox()->findText("Monthly"));
    // setCurrentIndex does not send activated, which Qt keeps for a choice made by the user, so
    // the test sends it itself.
    emit dialog->repeatsBox()->activated(dialog->repeatsBox()->currentIndex());
    dialog->setDate(QDate(2025, 1, 31));
    // Send times are whole hours, and the minutes are cut rather than rounded: 07:45 becomes
    // 07:00, not 08:00.
    dialog->setSendTime(QTime(7, 45));
    EXPECT_EQ(dialog->dateRow()->value(), "2025-01-31");
    EXPECT_EQ(dialog->timeRow()->value(), "07:00");
    EXPECT_EQ(dialog->previewLabel()->text(), "Monthly on the 31st at 07:00");

    dialog->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return dialog->saved(); }, 20s)) << dialog->errorText().toStdString();
    const QList<QJsonObject> stored = storedTasks();
    ASSERT_EQ(stored.size(), 1);
    // 31 January has passed by 5 February, so the first due date is the next month's, clamped to
    // the 28th, while day 31 lives on in the payload.
    EXPECT_EQ(stored[0].value("dueAt"), "2025-02-28T07");
    EXPECT_EQ(stored[0].value("recurrence"), "monthly");
    EXPECT_EQ(stored[0].value("payload").toObject().value("anchorDay").toInt(), 31);
    const ScheduledTask read = ScheduledTask::fromJson(stored[0], scheduleZone);
    EXPECT_EQ(read.whenLabel(), "Monthly on the 31st");
    EXPECT_EQ(read.title, "Opening checks");
}

TEST_F(Scheduling, FormsThatCannotBeReadAreToldAfterTheirLeadInThePicker)
{
    test::FoodSafetyDevice failing{table,
                                   QStringLiteral("s1"),
                                   QStringLiteral("u1"),
                                   {formsProvider.overrideWith([](Ref&) -> QCoro::Task<QList<FoodSafetyForm>> {
                                        throw AppException(QStringLiteral("The forms could not be read."));
                                        // Not reached, but co_return is what makes the lambda a
                                        // coroutine. Without it the exception would leave the call
                                        // itself instead of arriving through the awaited task.
                                        co_return {};
                                    }),
                                    currentUserProvider.overrideWithValue(std::optional<AppUser>(user()))}};
    auto* dialog = openDialog(new ScheduleTaskDialog(*failing.container, std::nullopt, {}, &window));
    auto* error = dialog->findChild<QLabel*>(QStringLiteral("schedule-forms-error"));
    ASSERT_NE(error, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return error->isVisibleTo(dialog); }, 20s));
    EXPECT_EQ(error->text(), "Could not load forms: The forms could not be read.");
    EXPECT_EQ(dialog->listedFormNames(), QStringList{});
    // The parent window outlives the local device called failing. The dialog has to go first, or
    // it would be left with a container destroyed at the end of this body.
    delete dialog;
}

TEST_F(Scheduling, SaveRefusesWithoutAChannelAFormOrAGoodAddressAndWritesNothing)
{
    auto* dialog = openDialog(new ScheduleTaskDialog(*device.container, std::nullopt, {}, &window));
    ASSERT_TRUE(test::waitUntil([&] { return dialog->formTick("f1") != nullptr; }));
    dialog->recipientsField()->setText("ana@example.com,, chef@nodot");
    // setText does not send textEdited, so the test sends it as typing would.
    emit dialog->recipientsField()->textEdited(dialog->recipientsField()->text());
    dialog->saveButton()->click();
    // The empty entry between the commas is skipped; the message names the one address whose
    // domain has no dot.
    EXPECT_EQ(dialog->recipientsMessage(), "\"chef@nodot\" is not a valid email address");

    // The override is hidden with e-mail off, and not checked.
    dialog->emailSwitch()->click();
    dialog->inAppSwitch()->click();
    dialog->saveButton()->click();
    // No form is ticked either, but the channel is checked first, so this refusal comes before the
    // one about forms.
    EXPECT_EQ(dialog->errorText(), "Choose at least one channel (email or in-app).");
    dialog->inAppSwitch()->click();
    dialog->saveButton()->click();
    EXPECT_EQ(dialog->errorText(), "Pick at least one form to schedule.");
    QApplication::processEvents();
    EXPECT_TRUE(storedTasks().isEmpty());

    // A summary needs no form.
    dialog->kindButton(ScheduledTaskType::summaryReport)->click();
    dialog->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return dialog->saved(); }, 20s)) << dialog->errorText().toStdString();
    const QList<QJsonObject> stored = storedTasks();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].value("title"), "Daily summary");
    // On saving, the entries are trimmed and the empty one is dropped, even while the field is
    // hidden.
    EXPECT_EQ(stored[0].value("recipientEmails"), "ana@example.com,chef@nodot") << "kept as typed, though hidden";
}

TEST_F(Scheduling, CancelScheduleStoresTheTaskAsOpenedWithStatusCancelled)
{
    const ScheduledTask weekly =
        task("t1", ScheduledRecurrence::weekly, "2025-02-10T06", {{"f1", "Opening checks"}}, "Mornings");
    saveTask(weekly);
    auto* dialog = openDialog(new ScheduleTaskDialog(*device.container, weekly, {}, &window));
    // Edited but not saved. Cancelling stores the task as it was opened, so this name must not
    // show up in the stored title.
    dialog->nameField()->setText("Renamed");
    emit dialog->nameField()->textEdited("Renamed");
    dialog->cancelScheduleButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return dialog->saved(); }, 20s)) << dialog->errorText().toStdString();
    const QList<QJsonObject> stored = storedTasks();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].value("status"), "cancelled");
    EXPECT_EQ(stored[0].value("title"), "Mornings");
}

TEST_F(Scheduling, AReminderDoneWhileItsDialogIsOpenStaysDone)
{
    const ScheduledTask once = task("t1", std::nullopt, "2025-02-10T06", {{"f1", "Opening checks"}}, "Mornings");
    saveTask(once);
    auto* dialog = openDialog(new ScheduleTaskDialog(*device.container, once, {}, &window));
    ASSERT_TRUE(test::waitUntil([&] { return dialog->formTick("f1") != nullptr; }));
    // The record it asks for is filed on another device meanwhile, which completes it.
    test::runTask(device.container->read(scheduledTaskRepositoryProvider).completeTask(once));

    dialog->nameField()->setText("Renamed");
    emit dialog->nameField()->textEdited("Renamed");
    // The dialog still holds the reminder as it was opened, while the table has it as done. The
    // save has to notice the difference, or it would overwrite done and ask again for a record
    // already filed.
    dialog->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !dialog->errorText().isEmpty(); }, 20s));
    EXPECT_EQ(dialog->errorText(),
              "This reminder was changed on another device since you opened it, so nothing was saved.");
    EXPECT_FALSE(dialog->saved());
    dialog->cancelScheduleButton()->click();
    // The error text is still there from the refused save, so the end of this second attempt is
    // read from saving instead.
    ASSERT_TRUE(test::waitUntil([&] { return !dialog->saving(); }, 20s));
    const QList<QJsonObject> stored = storedTasks();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].value("status"), "done");
    EXPECT_EQ(stored[0].value("title"), "Mornings");
}

TEST_F(Scheduling, TheDefaultsDialogStartsFromTheUsersCountryAndStoresThePickedHour)
{
    // No config is given, so the zone comes from the signed-in user's country and the hour from
    // the default of 6.
    auto* dialog = openDialog(new ScheduleConfigDialog(*device.container, std::nullopt, &window));
    EXPECT_EQ(dialog->timezoneBox()->currentText(), "Pacific/Auckland");
    EXPECT_EQ(dialog->timeRow()->value(), "06:00");
    dialog->recipientsField()->setText(" ana@example.com ,, chef@example.com ");
    dialog->setSendTime(QTime(7, 45));
    dialog->timezoneBox()->setCurrentText("Europe/London");
    emit dialog->timezoneBox()->activated(dialog->timezoneBox()->currentIndex());
    dialog->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return dialog->saved(); }, 20s)) << dialog->errorText().toStdString();
    // Read back through the repository rather than as raw JSON, so both the writing and the
    // reading of a config are covered.
    const std::optional<ScheduleConfig> stored =
        test::runTask(device.container->read(scheduledTaskRepositoryProvider).getConfig("s1"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, (ScheduleConfig{"Europe/London", "ana@example.com,chef@example.com", 7}));
}

TEST_F(Scheduling, PicturesOfTheScreenWithTheWeekAndTwoReminders)
{
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    saveTask(task("t1", ScheduledRecurrence::daily, "2025-02-03T06", {{"f1", "Opening checks"}}));
    saveTask(task("t2", ScheduledRecurrence::weekly, "2025-02-07T14", {{"f2", "Closing"}, {"f3", "Deep clean"}},
                  "Friday deep clean and closing down the kitchen"));
    for (const auto& [preset, dark] : {std::pair{"paper", false}, std::pair{"dusk", true}}) {
        ThemeController theme;
        // Installed before the canvas is painted, because the window's colour is looked up from
        // the tokens in force at that moment.
        theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
        for (const int width : {1280, 480}) {
            SCOPED_TRACE(QString("%1 %2").arg(preset).arg(width).toStdString());
            test::paintCanvas(window, PosTokensContext::of(&window).canvas);
            window.resize(width, 1100);
            // The screen of the round before goes first, otherwise the layout would hold two. On
            // the first round the pointer is null.
            delete screen;
            screen = new SchedulingScreen(*device.container, {}, &window);
            window.layout()->addWidget(screen);
            screen->show();
            // The tasks and the week are read separately, so the wait asks for both; a picture
            // taken on the list alone could lack the week.
            ASSERT_TRUE(test::waitUntil(
                [&] {
                    return screen->shownBody() == "list" && screen->tiles().size() == 2
                           && screen->weekView()->isVisible();
                },
                30s))
                << screen->shownBody().toStdString();
            EXPECT_EQ(screen->sectionTitles(), QStringList{"Schedules (2)"});
            // Daily comes before weekly, so t1 leads, and having no title of its own it shows the
            // name of its form.
            EXPECT_EQ(screen->tiles()[0]->titleText(), "Opening checks");
            // Due at 06:00 with the clock at 10:00, yet still due today: a task turns overdue by
            // day and not by hour.
            EXPECT_EQ(screen->tiles()[0]->pillText(), "Due today");
            EXPECT_EQ(screen->tiles()[1]->metaText(), "Every Friday · 14:00 · Email + in-app");
            EXPECT_EQ(screen->weekView()->rows().size(), 7);
            EXPECT_EQ(screen->defaultsText(),
                      "Site defaults · Pacific/Auckland · default 06:00 · no default recipients");
            EXPECT_FALSE(screen->emptyGuide()->isVisible());
            // Lets pending layout work finish, since both the edge check and the picture depend on
            // the final sizes.
            QApplication::processEvents();
            EXPECT_EQ(test::cutAtTheRight(window), QStringList{});
            // Preset and width are part of the name, so the four pictures do not overwrite one
            // another.
            test::expectScreenshot(window, QStringLiteral("fs_scheduling_%1_%2").arg(preset).arg(width));
        }
    }
}

TEST_F(Scheduling, AnEmptySiteShowsTheGuideAndAFailedLoadItsText)
{
    screen = new SchedulingScreen(*device.container, {}, &window);
    window.layout()->addWidget(screen);
    ASSERT_TRUE(test::waitUntil([&] { return screen->shownBody() == "list"; }, 30s));
    // An empty answer is a successful read, so the body is the list, with the guide in it and the
    // button, week and section titles absent.
    EXPECT_TRUE(screen->emptyGuide()->isVisible());
    EXPECT_FALSE(screen->newScheduleButton()->isVisible());
    EXPECT_FALSE(screen->weekView()->isVisible());
    EXPECT_TRUE(screen->sectionTitles().isEmpty());

    // Cut after the first load has succeeded, so the refresh meets a screen that already has a
    // result; the failure still has to replace it with the error body.
    device.relay.cut();
    screen->refresh();
    ASSERT_TRUE(test::waitUntil([&] { return screen->shownBody() == "error"; }, 60s))
        << screen->shownBody().toStdString();
    // Just the lead is compared, because the rest is the text of whichever connection failure came
    // up.
    EXPECT_TRUE(screen->errorText().startsWith("Could not load schedules: ")) << screen->errorText().toStdString();
}

}  // namespace
}  // namespace brelvo
