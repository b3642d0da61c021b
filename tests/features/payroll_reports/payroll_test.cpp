// The timesheets and their editor over DynamoDB Local behind a relay the test can cut: the
// totals, the refused clock-out, a moved clock-in written before the old record goes, and the
// pictures.

#include "dynamo_table.h"
#include "fake_clock.h"
#include "local_cloud.h"
#include "run_task.h"
#include "screen_check.h"
#include "tcp_relay.h"

#include "base/clock_provider.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/reduced_motion.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/theme_controller.h"
#include "core/session/current_session.h"
#include "core/session/staff_list.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "features/settings/data/staff_list_providers.h"
#include "features/settings/services/payroll.h"
#include "features/settings/ui/payroll/payroll_screen.h"
#include "features/settings/ui/payroll/staff_time_row.h"
#include "features/settings/ui/payroll/staff_times_dialogs.h"

#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace brelvo;
using namespace std::chrono_literals;

namespace payroll_test_cases {

// March 2026 lies wholly inside New Zealand daylight time, so a day here is 86400 seconds and
// whole days can be added or taken off as seconds.
const QTimeZone auckland("Pacific/Auckland");

// Builds a moment in March 2026 from day and time alone. Dates in other months, such as the record
// of 26 February, are spelled out in full.
QDateTime at(int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute, second), auckland);
}

TEST(PayrollTotals, WholeMinutesAfterCuttingEachRecord)
{
    // The first record shows why each end is cut before subtracting: 09:00:59 to 17:00:01 is
    // 7:59:02 raw, but 09:00 to 17:00 is 8:00. The second adds 10 minutes, and the third has no
    // clock-out and adds nothing, which gives 8:10.
    const QList<StaffTime> times{{"s", at(5, 9, 0, 59), at(5, 17, 0, 1)}, {"s", at(4, 8, 0), at(4, 8, 10)},
                                 {"s", at(3, 9, 0), std::nullopt}};
    EXPECT_EQ(getTotalDuration(times), std::chrono::seconds((8 * 60 + 10) * 60));
    // Decimal hours are minutes over 60: 7:20 is 7.333 and prints as 7.33, 10 minutes is 0.1667
    // and prints as 0.17.
    EXPECT_EQ(QString::number(durationAsTimeDec(std::chrono::minutes(7 * 60 + 20)), 'f', 2), "7.33");
    EXPECT_EQ(QString::number(durationAsTimeDec(std::chrono::minutes(10)), 'f', 2), "0.17");
    EXPECT_EQ(durationAsTimeString(std::chrono::minutes(7 * 60 + 5)), "07:05");
    // Hours run past 24 without turning into days, and two digits is a minimum width, not a limit.
    EXPECT_EQ(durationAsTimeString(std::chrono::hours(123)), "123:00");
    // The number of days includes the end day, so one day starts and ends on the same date and
    // seven days go back six, here to 27 February.
    const StaffTimePeriod one = payrollRange(at(5, 0, 0), 1);
    EXPECT_EQ(one.fromDate, one.toDate);
    EXPECT_EQ(payrollRange(at(5, 0, 0), 7).fromDate, at(5, 0, 0).addSecs(-6 * 86400));
}

TEST(StaffTimeRows, TimesCutToTheMinuteAndTheNoteBeneath)
{
    // Duration is taken from the cut times: 08:59 to 17:00 is 08:01, although the raw gap of
    // 8:00:31 would read 08:00.
    EXPECT_EQ(StaffTimeRow(StaffTime{"s", at(3, 8, 59, 59), at(3, 17, 0, 30)}).texts(),
              (QStringList{"Tue", "03 Mar", "08:59 - 17:00", "08:01"}));
    // An open record keeps the dash and an empty duration text, so the note stays the fifth text
    // whether or not there is a clock-out.
    EXPECT_EQ(StaffTimeRow(StaffTime{"s", at(4, 9, 5), std::nullopt, "late bus"}).texts(),
              (QStringList{"Wed", "04 Mar", "09:05 - ", "", "Note: late bus"}));
    EXPECT_EQ(StaffTimeRow(StaffTime{"s", at(4, 9, 5), at(4, 9, 35), ""}).texts().size(), 4);   // an empty note: no line
}

TEST(TimeEntryForm, PickersFollowTheClockInAndTheClockOutTimeOfDay)
{
    // The odd seconds and milliseconds are there to show that a draft nobody has edited gives back
    // the exact moment it started from.
    TimeEntryDraft draft = TimeEntryDraft::startingAt(at(5, 9, 41, 17).addMSecs(250));
    EXPECT_EQ(draft.entry("s", "  ").timeIn, at(5, 9, 41, 17).addMSecs(250));   // seconds kept
    // A note of blanks alone becomes no note, where " late " further down is trimmed to "late".
    EXPECT_EQ(draft.entry("s", "  ").note, std::nullopt);
    draft.pickDay(true, QDate(2026, 3, 6));
    EXPECT_EQ(draft.timeOut(), at(6, 0, 0));   // a first clock-out date is that day at 00:00
    draft.pickTime(true, QTime(17, 30));
    EXPECT_EQ(draft.timeOut(), at(6, 17, 30));
    // Clearing drops the time as well as the date, so the next day picked begins at 00:00 and not
    // at the earlier 17:30.
    draft.clearTimeOut();
    EXPECT_EQ(draft.timeOut(), std::nullopt);
    draft.pickDay(true, QDate(2026, 3, 7));
    EXPECT_EQ(draft.timeOut(), at(7, 0, 0));   // the picked time of day is kept for later
    draft.pickTime(true, QTime(16, 0));
    EXPECT_EQ(draft.timeOut(), at(7, 16, 0));
    // Picking a time for the clock-in leaves its day alone and sets the seconds to zero:
    // 09:41:17.250 becomes 08:05:00.
    draft.pickTime(false, QTime(8, 5));
    EXPECT_EQ(draft.timeIn(), at(5, 8, 5));
    EXPECT_EQ(draft.entry("s", " late ").note, "late");
    EXPECT_EQ(staffTimeProblem(StaffTime{"s", at(5, 9, 0), at(5, 8, 0)}), "Time out must be after time in.");
    // Equal ends are accepted as a record of zero length; a clock-out is refused when it is
    // earlier than the clock-in.
    EXPECT_EQ(staffTimeProblem(StaffTime{"s", at(5, 9, 0), at(5, 9, 0)}), std::nullopt);
}

class PayrollOverDynamo : public testing::Test {
protected:
    // The override is shared by the whole process, so it is lifted after the suite to leave later
    // suites with the normal setting.
    static void SetUpTestSuite() { ReducedMotion::setOverride(true); }
    static void TearDownTestSuite() { ReducedMotion::setOverride(std::nullopt); }

    void SetUp() override
    {
        clock.setTimeZone(auckland);
        // This moment is the "now" of every test here: it ends the default week on 5 March and
        // fills in a new time entry.
        clock.setNow(at(5, 18, 0));
        // The clock belongs to the fixture, so its shared pointer gets a deleter that does
        // nothing. The staff list is handed over from memory, while time records travel through
        // the real repository and the relay.
        std::vector<Override> overrides{
            clockProvider.overrideWith([this](Ref&) { return std::shared_ptr<Clock>(&clock, [](Clock*) {}); }),
            staffRemoteRepositoryProvider.overrideWith([this](Ref& ref) {
                const QString name = table.name();
                // The site is looked up through the container at each call, so the repository may
                // be built before a site is chosen. Holding a reference works because the
                // container owns the repository and outlives it.
                ProviderContainer& owner = ref.container();
                return std::make_unique<StaffRemoteRepository>(
                    DecimalDocumentClient(test::localDynamoClient(relay.urlFor(table.endpoint()), "BRELVOTEST", {}, 3s)),
                    [name] { return name; }, [&owner] { return owner.read(currentSiteIdProvider); }, clock);
            }),
            staffListFutureProvider.overrideWith([this](Ref&) -> QCoro::Task<QList<Staff>> { co_return staff; }),
        };
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        // The site has to be set before the first write below, and stored() names the same "A"
        // when it looks for those records.
        container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("A"));
        // Each member goes into both the list the screen is given and the table. Ben is disabled
        // but has a record, and Cai is enabled without one, which separates the rules for listing
        // from those for editing.
        for (const auto& [id, name, enabled] : {std::tuple{"a-ana", "Ana", true}, std::tuple{"b-ben", "Ben", false},
                                                std::tuple{"c-cai", "Cai", true}}) {
            Staff member;
            member.id = QString::fromLatin1(id);
            member.username = QString::fromLatin1(id);
            member.timestamp = QStringLiteral("2026-01-01T00:00:00.000+13:00");
            member.name = QString::fromLatin1(name);
            member.enabled = enabled;
            staff << member;
            test::runTask(remote().upsertStaff(member));
        }
        // Within the week Ana has 8:00 and 4:20, together 12:20, and Ben has one open record worth
        // nothing. The week starts on 27 February, so Ana's hour on the 26th must not show up in
        // any total.
        put({"a-ana", at(5, 9, 0, 59), at(5, 17, 0, 1), QStringLiteral("Late due to traffic")});
        put({"a-ana", at(4, 8, 0), at(4, 12, 20)});
        put({"b-ben", at(3, 10, 0)});
        put({"a-ana", QDateTime(QDate(2026, 2, 26), QTime(8, 0), auckland), QDateTime(QDate(2026, 2, 26), QTime(9, 0), auckland)});   // before the week
    }
    void TearDown() override
    {
        // The screen was built on a reference to the container, so it has to go first.
        screen.reset();
        container.reset();
    }

    StaffRemoteRepository& remote() { return container->read(staffRemoteRepositoryProvider); }
    void put(const StaffTime& time) { test::runTask(remote().upsertStaffTime(time)); }
    // Read from the table itself, past the relay: a cut leaves the app's client holding connections
    // it has not yet seen reset, and what landed is the question, not whether the relay is back.
    QList<StaffTime> stored(const QString& id)
    {
        // The name is copied into the closure so that the repository does not reach back into the
        // fixture for it.
        const QString name = table.name();
        StaffRemoteRepository direct(DecimalDocumentClient(test::localDynamoClient(table.endpoint(), "BRELVOTEST", {}, 3s)),
                                     [name] { return name; }, [] { return std::optional<QString>("A"); }, clock);
        // Records come back newest first, which is why the tests read front() as the latest. The
        // end of 6 March 00:00 takes in the whole of the 5th.
        return test::runTask(direct.fetchStaffTimeList(id, at(1, 0, 0), at(6, 0, 0)));   // the week before left out
    }
    void open(int width = 1280)
    {
        // A second call builds the new screen before the old one is destroyed. The rows arrive
        // later, so it waits until there is at least one; a failed wait leaves this helper but
        // does not stop the calling test.
        screen = std::make_unique<PayrollScreen>(*container);
        screen->resize(width, 800);
        screen->show();
        ASSERT_TRUE(test::waitUntil([&] { return !screen->rowTexts().isEmpty(); }));
    }
    EditStaffTimesDialog* editor()
    {
        // Two rows are expected because the editor shows the same week as the screen. ASSERT
        // cannot be used in a function that returns a value, so a missing dialog is returned as
        // null and each test checks for it.
        screen->editStaff("Ana");
        auto* dialog = screen->findChild<EditStaffTimesDialog*>();
        EXPECT_NE(dialog, nullptr);
        if (dialog)
            EXPECT_TRUE(test::waitUntil([&] { return dialog->rowTexts().size() == 2; }));
        return dialog;
    }
    QString snack() const
    {
        // Bars that have been hidden can still be children of the screen, so the first visible one
        // counts; with none visible the text is empty.
        for (SnackBar* bar : screen->findChildren<SnackBar*>())
            if (bar->isVisible())
                return bar->text();
        return {};
    }

    // The table is declared before the relay because the relay's initialiser asks it for host and
    // port.
    test::TestTable table;
    test::TcpRelay relay{table.endpoint().host(), static_cast<quint16>(table.endpoint().port())};
    test::FakeClock clock;
    QList<Staff> staff;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<PayrollScreen> screen;
};

TEST_F(PayrollOverDynamo, TheWeekTotalsEachMemberWithRecordsAndMarksANote)
{
    open();
    // 12:20 is 12.33 in decimal hours, and the star marks that one of Ana's records has a note.
    // Ben's open record gives him a row with zero, while Cai has no record and so no row.
    EXPECT_EQ(screen->rowTexts(), (QStringList{"Ana * | 12.33 | 12:20", "Ben | 0.00 | 00:00"}));
    EXPECT_EQ(screen->editableNames(), (QStringList{"Ana", "Cai"}));   // Ben is disabled
    EXPECT_EQ(screen->endDateButton()->text(), "Now");
    EXPECT_TRUE(screen->endDateButton()->font().bold());
    EXPECT_TRUE(screen->resetButton()->isHidden());

    // With the end moved to the 4th and one day shown, only Ana's 4:20 is left. Her star goes too,
    // since the note belongs to the 5th, and Ben's record on the 3rd falls outside.
    screen->setEndDate(at(4, 0, 0));
    EXPECT_EQ(screen->endDateButton()->text(), "04 Mar 2026");
    EXPECT_FALSE(screen->resetButton()->isHidden());
    screen->setDays(1);
    ASSERT_TRUE(test::waitUntil([&] { return screen->rowTexts() == QStringList{"Ana | 4.33 | 04:20"}; }))
        << screen->rowTexts().join(", ").toStdString();
    // Reset moves the end date back to now but keeps the single day, so the result is the 8:00 of
    // 5 March and not the week's 12:20.
    screen->resetButton()->click();
    EXPECT_EQ(screen->endDateButton()->text(), "Now");
    // The reset reads the day up to now.
    EXPECT_TRUE(test::waitUntil([&] { return screen->rowTexts() == QStringList{"Ana * | 8.00 | 08:00"}; }))
        << screen->rowTexts().join(", ").toStdString();
}

TEST_F(PayrollOverDynamo, AClockOutBeforeTheClockInIsRefusedAndNothingIsWritten)
{
    open();
    EditStaffTimesDialog* dialog = editor();
    ASSERT_NE(dialog, nullptr);
    // Row 0 is the newest record, 5 March from 09:00 to 17:00. A clock-out at 08:00 on the same
    // day comes before its clock-in.
    TimeEntryFormDialog* form = dialog->openEdit(0);
    form->draft().pickTime(true, QTime(8, 0));
    form->refresh();
    form->confirmButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !snack().isEmpty(); }));
    EXPECT_EQ(snack(), "Time out must be after time in.");
    // The form stays open after the refusal so the entry can be corrected, and the table still
    // holds the old clock-out down to its second.
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(stored("a-ana").front().timeOut, at(5, 17, 0, 1));
}

TEST_F(PayrollOverDynamo, AMovedClockInIsWrittenBeforeTheOldRecordGoes)
{
    open();
    EditStaffTimesDialog* dialog = editor();
    ASSERT_NE(dialog, nullptr);
    TimeEntryFormDialog* form = dialog->openEdit(1);   // 4 March, 08:00 to 12:20
    // Both days are moved and each keeps its time of day, so the record is still 08:00 to 12:20,
    // only on 2 March.
    form->draft().pickDay(false, QDate(2026, 3, 2));
    form->draft().pickDay(true, QDate(2026, 3, 2));
    form->refresh();
    form->noteField()->setPlainText("moved");
    form->confirmButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return snack() == "Time entry updated"; })) << snack().toStdString();
    QList<StaffTime> times = stored("a-ana");
    // Two records, not three: the one of 4 March was deleted once its replacement had been
    // written. The moved one is older than 5 March and so comes second.
    ASSERT_EQ(times.size(), 2);
    EXPECT_EQ(times[1], (StaffTime{"a-ana", at(2, 8, 0), at(2, 12, 20), QStringLiteral("moved")}));
    // The dialog reloads its rows after the save. Opening row 1 before that would edit the record
    // that has just been deleted.
    ASSERT_TRUE(test::waitUntil([&] { return dialog->rowTexts().value(1).startsWith("Mon, 02 Mar"); }))
        << dialog->rowTexts().join(", ").toStdString();

    // The line is cut after the new record lands: the old stays beside it and the error shows.
    form = dialog->openEdit(1);
    form->draft().pickDay(false, QDate(2026, 3, 3));
    form->draft().pickDay(true, QDate(2026, 3, 3));
    relay.cut();   // connections kept open are not read request by request: new ones are
    relay.restore();
    // DeleteItem is the DynamoDB operation named in the request, so the write of the new record
    // passes and the removal of the old one is what trips the relay.
    relay.watchRequests([](const QByteArray& request) { return request.contains("DeleteItem"); }, [] { return false; });
    form->confirmButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return snack().startsWith("Error updating time entry: "); }, 15s)) << snack().toStdString();
    EXPECT_TRUE(form->isVisible());
    relay.restore();
    times = stored("a-ana");
    // A failure between the two steps leaves one record too many and loses none: 5 March, the new
    // 3 March and the old 2 March, newest first.
    ASSERT_EQ(times.size(), 3);
    EXPECT_EQ(times[1].timeIn, at(3, 8, 0));
    EXPECT_EQ(times[2].timeIn, at(2, 8, 0));
}

TEST_F(PayrollOverDynamo, DeletingAsksFirstAndAddingWritesAnOpenRecord)
{
    open();
    EditStaffTimesDialog* dialog = editor();
    ASSERT_NE(dialog, nullptr);
    TimeEntryFormDialog* form = dialog->openAdd();
    // A new entry starts at the fake clock's now, and its clock-out day and time both stay unset
    // until picked.
    EXPECT_EQ(form->buttonTexts(), (QStringList{"Thu, 05 Mar 2026", "18:00", "Not set", "Not set"}));
    form->confirmButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return snack() == "Time entry added"; }));
    // 18:00 is later than Ana's 09:00 on the same day, so the new record comes first; it has
    // neither clock-out nor note.
    EXPECT_EQ(stored("a-ana").front(), (StaffTime{"a-ana", at(5, 18, 0)}));
    // Row 0 is the new record only after the list has reloaded, and the delete below goes by row
    // number.
    ASSERT_TRUE(test::waitUntil([&] { return dialog->rowTexts().size() == 3; }));

    dialog->askDelete(0);
    AlertDialog* ask = nullptr;
    // The question opens after askDelete returns, so the pointer is filled in by the wait itself.
    ASSERT_TRUE(test::waitUntil([&] { return (ask = screen->findChild<AlertDialog*>("deleteTimeEntry")) != nullptr; }));
    ask->defaultButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return snack() == "Time entry deleted"; }));
    EXPECT_EQ(stored("a-ana").size(), 2);
}

TEST_F(PayrollOverDynamo, PicturesOfTheTimesheetsAndTheEditor)
{
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    for (const auto& [preset, dark] : {std::pair{"paper", false}, std::pair{"dusk", true}}) {
        // The theme is installed before any screen is built and lives through both widths.
        ThemeController theme;
        theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
        for (const int width : {1280, 480}) {
            open(width);
            screen->expandAll();
            // Each opened row grows through its layouts' posted requests before it is pictured.
            ASSERT_TRUE(test::waitUntil([&] {
                // A row still shorter than its size hint has not finished opening, and a picture
                // taken then would cut off its records.
                for (QWidget* row : screen->findChildren<QWidget*>("payrollRow"))
                    if (row->height() < row->sizeHint().height())
                        return false;
                return true;
            }));
            EXPECT_EQ(screen->rowTexts().value(0), "Ana * | 12.33 | 12:20");
            test::expectScreenshot(*screen, QStringLiteral("payroll_timesheets_%1_%2").arg(preset).arg(width));
            EditStaffTimesDialog* dialog = editor();
            ASSERT_NE(dialog, nullptr);
            QApplication::processEvents();
            EXPECT_EQ(dialog->rowTexts().value(0), "Thu, 05 Mar | 09:00 | 17:00 | 08:00");
            test::expectScreenshot(*screen, QStringLiteral("payroll_time_entries_%1_%2").arg(preset).arg(width));
            TimeEntryFormDialog* form = dialog->openEdit(0);
            QApplication::processEvents();
            EXPECT_EQ(form->buttonTexts(), (QStringList{"Thu, 05 Mar 2026", "09:00", "Thu, 05 Mar 2026", "17:00"}));
            if (width == 1280)   // the list shows around the narrower form
                EXPECT_GT(dialog->card()->width(), form->findChild<QWidget*>("dialogCard")->width() + 100);
            test::expectScreenshot(*screen, QStringLiteral("payroll_time_entry_form_%1_%2").arg(preset).arg(width));
            // The form is closed before the dialog it was opened from, and events are run so both
            // are gone before the next screen replaces this one.
            form->reject();
            dialog->reject();
            QApplication::processEvents();
        }
    }
}

}  // namespace payroll_test_cases
