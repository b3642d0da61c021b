// The timesheets and their editor over DynamoDB Local behind a relay the test can cut: the
// totals, the refused clock-out, a moved clock-in in one step, an edit made over a check-out at
// the till, the right to correct times, the nights the clocks change, and the pictures.

#include "clock_changes.h"
#include "dynamo_table.h"
#include "fake_clock.h"
#include "local_cloud.h"
#include "recording_audit.h"
#include "run_task.h"
#include "screen_check.h"
#include "tcp_relay.h"

#include "base/clock_provider.h"
#include "base/di/settled.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/reduced_motion.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/theme_controller.h"
#include "core/audit/audit_service.h"
#include "core/permissions/permission_providers.h"
#include "core/session/current_session.h"
#include "core/session/current_staff_id.h"
#include "core/session/staff_list.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "features/food_safety/model/day_key.h"
#include "features/roster/model/shift.h"
#include "features/settings/data/staff_list_providers.h"
#include "features/settings/services/payroll.h"
#include "features/settings/ui/payroll/payroll_screen.h"
#include "features/settings/ui/payroll/staff_time_row.h"
#include "features/settings/ui/payroll/staff_times_dialogs.h"
#include "utils/dynamo_attributes.h"

#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace brelvo;
using namespace std::chrono_literals;

namespace payroll_test_cases {

// The zone is named outright so that results don't depend on the zone of the machine running the
// tests.
const QTimeZone auckland("Pacific/Auckland");

// Gives a moment in March 2026 from the day of the month. Auckland is on +13:00 for the whole of
// that month, so no time made here is skipped or repeated; the clock-change tests build their own
// dates.
QDateTime at(int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute, second), auckland);
}

TEST(PayrollTotals, WholeMinutesAfterCuttingEachRecord)
{
    // Each end is cut to its minute before subtracting: 09:00:59 to 17:00:01 counts as 09:00 to
    // 17:00, 480 minutes, though only 7:59:02 passed. The second record adds 10 and the open one
    // nothing, which makes 490.
    const QList<StaffTime> times{{"s", at(5, 9, 0, 59), at(5, 17, 0, 1)}, {"s", at(4, 8, 0), at(4, 8, 10)},
                                 {"s", at(3, 9, 0), std::nullopt}};
    EXPECT_EQ(getTotalDuration(times), std::chrono::seconds((8 * 60 + 10) * 60));
    // Decimal hours are minutes over 60: 440 / 60 gives 7.33, and 10 / 60 gives 0.17.
    EXPECT_EQ(QString::number(durationAsTimeDec(std::chrono::minutes(7 * 60 + 20)), 'f', 2), "7.33");
    EXPECT_EQ(QString::number(durationAsTimeDec(std::chrono::minutes(10)), 'f', 2), "0.17");
    EXPECT_EQ(durationAsTimeString(std::chrono::minutes(7 * 60 + 5)), "07:05");
    // Hours run on past 24 and past two digits, since a period's total is not a time of day.
    EXPECT_EQ(durationAsTimeString(std::chrono::hours(123)), "123:00");
    // The end day counts as one of the days. One day therefore starts and ends on the same date,
    // and seven days ending on 5 March start six days earlier, on 27 February.
    const StaffTimePeriod one = payrollRange(at(5, 0, 0), 1);
    EXPECT_EQ(one.fromDate, one.toDate);
    EXPECT_EQ(payrollRange(at(5, 0, 0), 7).fromDate, QDateTime(QDate(2026, 2, 27), QTime(0, 0), auckland));
}

// The clock text brings its own offset, so the same wall-clock time can be written for either pass
// of a repeated hour.
QString stamp(const QDate& day, const char* clock)
{
    return day.toString(Qt::ISODate) + QLatin1Char('T') + QString::fromLatin1(clock);
}

TEST(PayrollClockChanges, PeriodsEndingOnTheSaturdaysAroundEachChangeHoldTheirDays)
{
    for (const test::ClockChange& change : test::kAucklandClockChanges) {
        for (const QDate& sunday : {change.back, change.forward}) {
            // Counted from the Sunday of the change: the Saturday before it, the one that closes
            // its week, and the one after that. With 7 or 14 days the change falls after the
            // period, on its first day, inside it or before it. For example, 6 with 7 days starts
            // on the change day itself.
            for (const int after : {-1, 6, 13}) {
                const QDateTime end(sunday.addDays(after), QTime(0, 0), auckland);
                for (const int days : {7, 14}) {
                    SCOPED_TRACE((dayKey(end) + " " + QString::number(days)).toStdString());
                    const StaffTimePeriod period = payrollRange(end, days);
                    ASSERT_TRUE(period.fromDate && period.toDate);
                    // The start must be reached by calendar days. Going back from Saturday's
                    // midnight in steps of 24 hours across the change would land at 01:00 or at
                    // 23:00 the evening before, and the second of these has the wrong day key.
                    EXPECT_EQ(period.fromDate->time(), QTime(0, 0));
                    EXPECT_EQ(*period.toDate, end);
                    // The day keys the query asks between.
                    EXPECT_EQ(QDate::fromString(dayKey(*period.fromDate), Qt::ISODate)
                                      .daysTo(QDate::fromString(dayKey(*period.toDate), Qt::ISODate))
                                  + 1,
                              days);
                }
            }
        }
    }
}

TEST(PayrollClockChanges, OvernightRecordsCountTheHoursThatPassed)
{
    struct Case {
        bool back;
        const char* in;   // the evening before the change
        const char* out;  // the morning of it
        const char* worked;
    };
    // The offsets decide the result. 22:00+13:00 to 02:30+12:00 is 4:30 on the wall clock plus the
    // repeated hour, 5:30. Going forward, 01:30+12:00 to 03:15+13:00 reads as 1:45 but only 0:45
    // passes.
    const Case cases[] = {
        {true, "22:00:00.000+13:00", "02:30:00.000+13:00", "04:30"},  // out on the first pass
        {true, "22:00:00.000+13:00", "02:30:00.000+12:00", "05:30"},  // and on the second
        {true, "02:10:00.000+13:00", "02:20:00.000+12:00", "01:10"},  // in and out inside the hour
        {false, "22:00:00.000+12:00", "03:30:00.000+13:00", "04:30"},
        {false, "01:30:00.000+12:00", "03:15:00.000+13:00", "00:45"},
    };
    for (const test::ClockChange& change : test::kAucklandClockChanges) {
        for (const Case& c : cases) {
            const QDate sunday = c.back ? change.back : change.forward;
            // Only the 22:00 starts begin with "2" and belong to the evening before; 02:10 and
            // 01:30 begin with "0" and stay on the Sunday.
            const QDate inDay = QString::fromLatin1(c.in).startsWith("2") ? sunday.addDays(-1) : sunday;
            SCOPED_TRACE((stamp(inDay, c.in) + " " + stamp(sunday, c.out)).toStdString());
            // As the device copy holds it and the table's items give it.
            const StaffTime time = StaffTime::fromMap(
                QJsonObject{{"staffId", "s"}, {"in", stamp(inDay, c.in)}, {"out", stamp(sunday, c.out)}}, auckland);
            // A single record and a total must agree, so both ways of counting are held to the
            // same answer.
            EXPECT_EQ(time.timeDifferenceString(), c.worked);
            EXPECT_EQ(durationAsTimeString(getTotalDuration({time})), c.worked);
            // The clock-in has to come back as the text it was read from, offset included. Rebuilt
            // from the wall clock alone, it could name the other pass.
            EXPECT_EQ(time.timeInText(), stamp(inDay, c.in));
        }
    }
    // This text has no milliseconds, unlike the cases above. Writing the record back out must not
    // add them: the clock-in text is part of the record's key, and a changed text would name
    // another item.
    const StaffTime night = StaffTime::fromMap(QJsonObject{{"staffId", "s"},
                                                           {"in", "2025-04-05T22:00:00+13:00"},
                                                           {"out", "2025-04-06T02:30:00+13:00"}},
                                               auckland);
    EXPECT_EQ(QString::number(durationAsTimeDec(getTotalDuration({night})), 'f', 2), "4.50");
    EXPECT_EQ(night.toMap().value("in").toString(), "2025-04-05T22:00:00+13:00");  // the key as stored
}

TEST(PayrollClockChanges, OvernightShiftsCountTheRealHoursAndTheirSpanStaysOnTheWallClock)
{
    struct Case {
        bool back;
        const char* from;
        const char* to;
        int span, length;
    };
    // The span is plain wall-clock minutes and the length is minutes that really pass. With the
    // clocks going back, 02:15 to 05:00 spans 165 but lasts 225, because the start is taken on the
    // first pass. Going forward, a 02:15 start doesn't exist and becomes 03:15, so 02:15 to 06:00
    // spans 225 and lasts 165.
    const Case cases[] = {
        {true, "22:00", "04:00", 360, 420},   // the clocks go back: an hour more
        {true, "22:00", "02:30", 270, 270},   // ends on the first pass
        {true, "02:15", "05:00", 165, 225},   // starts on the night, in the repeated hour
        {false, "22:00", "04:00", 360, 300},  // forward: an hour less
        {false, "01:00", "02:30", 90, 90},    // ends in the skipped hour: moved on by it
        {false, "01:00", "03:30", 150, 90},  {false, "02:15", "06:00", 225, 165},  // starts in it
    };
    for (const test::ClockChange& change : test::kAucklandClockChanges) {
        for (const Case& c : cases) {
            const QDate sunday = c.back ? change.back : change.forward;
            // A shift is dated by the day it starts. The 22:00 shifts start on the Saturday and
            // run past midnight into the change; the others start on the Sunday.
            const QDate day = QString::fromLatin1(c.from).startsWith("22") ? sunday.addDays(-1) : sunday;
            SCOPED_TRACE((dayKey(day) + " " + c.from + "-" + c.to).toStdString());
            const Shift shift =
                Shift::create(ShiftFields{.date = dayKey(day), .from = c.from, .to = c.to, .breakMinutes = 30});
            EXPECT_EQ(shift.span().end - shift.span().start, c.span);
            EXPECT_EQ(shift.lengthMinutes(auckland), c.length);
            // The break comes off the real length, not the span: 22:00 to 04:00 with the clocks
            // going back pays 420 - 30 = 390 minutes.
            EXPECT_EQ(shift.paidMinutes(auckland), c.length - 30);
        }
    }
}

TEST(StaffTimeRows, TimesCutToTheMinuteAndTheNoteBeneath)
{
    // The ends are cut before they are subtracted: 08:59 to 17:00 gives 08:01, while the uncut
    // ends are 8:00:31 apart and would show 08:00.
    EXPECT_EQ(StaffTimeRow(StaffTime{"s", at(3, 8, 59, 59), at(3, 17, 0, 30)}).texts(),
              (QStringList{"Tue", "03 Mar", "08:59 - 17:00", "08:01"}));
    // An open record keeps the dash with nothing after it and leaves the duration blank. The blank
    // still takes its place in the list, so the note is the fifth text.
    EXPECT_EQ(StaffTimeRow(StaffTime{"s", at(4, 9, 5), std::nullopt, "late bus"}).texts(),
              (QStringList{"Wed", "04 Mar", "09:05 - ", "", "Note: late bus"}));
    EXPECT_EQ(StaffTimeRow(StaffTime{"s", at(4, 9, 5), at(4, 9, 35), ""}).texts().size(), 4);   // an empty note: no line
}

TEST(StaffTimesView, EachReadShowsItsBodyAndARowPerRecord)
{
    using Body = StaffTimesView::Body;
    const StaffTime closed{"a-ana", at(5, 9, 0), at(5, 17, 0)};
    // No check-out, so its row shows a dash for the time out and an empty duration.
    const StaffTime open{"a-ana", at(4, 8, 0)};
    const struct {
        const char* what;
        AsyncValue<QList<StaffTime>> read;
        Body body;
        QString message;
        QStringList rows;
    } cases[] = {
        {"not read yet", AsyncValue<QList<StaffTime>>::loading(), Body::loading, "", {}},
        {"none in the period", AsyncValue<QList<StaffTime>>::data({}), Body::empty, "No time entries found", {}},
        {"a failed read says the lead and the error's text",
         AsyncValue<QList<StaffTime>>::error(std::make_exception_ptr(std::runtime_error("ValidationException"))),
         Body::failed,
         "Error: ValidationException",
         {}},
        {"records, one still checked in",
         AsyncValue<QList<StaffTime>>::data({closed, open}),
         Body::rows,
         "",
         {"Thu, 05 Mar | 09:00 | 17:00 | 08:00", "Wed, 04 Mar | 08:00 | - | "}},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.what);
        const StaffTimesView view = StaffTimesView::of(item.read);
        EXPECT_EQ(view.body, item.body);
        EXPECT_EQ(view.message, item.message);
        // Rows are compared for each state, so a loading, empty or failed read must also leave no
        // rows behind.
        QStringList rows;
        for (const StaffTimeRowLook& row : view.rows)
            rows << row.texts().join(" | ");
        EXPECT_EQ(rows, item.rows);
    }
    // Rows are known by their record, so a changed check-out keeps the row's place.
    EXPECT_EQ(StaffTimeRowLook::of(closed).key, StaffTimeRowLook::of(closed.copyWith(std::nullopt, at(5, 18, 0))).key);
}

TEST(TimeEntryForm, PickersFollowTheClockInAndTheClockOutTimeOfDay)
{
    // A new entry starts at the very moment given, down to the millisecond. A note of only spaces
    // counts as no note, and " late " further down is trimmed to "late".
    TimeEntryDraft draft = TimeEntryDraft::startingAt(at(5, 9, 41, 17).addMSecs(250));
    EXPECT_EQ(draft.entry("s", "  ").timeIn, at(5, 9, 41, 17).addMSecs(250));   // seconds kept
    EXPECT_EQ(draft.entry("s", "  ").note, std::nullopt);
    // The first argument picks the end: true is the clock-out, false the clock-in.
    draft.pickDay(true, QDate(2026, 3, 6));
    EXPECT_EQ(draft.timeOut(), at(6, 0, 0));   // a first clock-out date is that day at 00:00
    draft.pickTime(true, QTime(17, 30));
    EXPECT_EQ(draft.timeOut(), at(6, 17, 30));
    // Clearing removes the whole clock-out. A day picked afterwards starts at 00:00 again, not at
    // the 17:30 chosen before, and the next time picked lands on that new day.
    draft.clearTimeOut();
    EXPECT_EQ(draft.timeOut(), std::nullopt);
    draft.pickDay(true, QDate(2026, 3, 7));
    EXPECT_EQ(draft.timeOut(), at(7, 0, 0));   // the picked time of day is kept for later
    draft.pickTime(true, QTime(16, 0));
    EXPECT_EQ(draft.timeOut(), at(7, 16, 0));
    // Picking a time replaces the whole time of day, so 09:41:17.250 becomes 08:05 with no seconds
    // left over.
    draft.pickTime(false, QTime(8, 5));
    EXPECT_EQ(draft.timeIn(), at(5, 8, 5));
    EXPECT_EQ(draft.entry("s", " late ").note, "late");
    // Only a clock-out before the clock-in is a problem. Equal ends pass, as a record of no
    // length.
    EXPECT_EQ(staffTimeProblem(StaffTime{"s", at(5, 9, 0), at(5, 8, 0)}), "Time out must be after time in.");
    EXPECT_EQ(staffTimeProblem(StaffTime{"s", at(5, 9, 0), at(5, 9, 0)}), std::nullopt);
}

// The PIN of a permitted member, given or cancelled as the test says.
struct ScriptedPin : OverridePinPrompt {
    std::optional<StaffEntry> approver;  // none: the PIN is cancelled
    QList<Permissions> asked;
    // Notes the level asked for before it answers, so a cancelled request is counted as well. With
    // an approver set, the callback gets the approver first and the result is then true; without
    // one the callback is not called and the result is false.
    QCoro::Task<bool> requestApproval(Permissions level, std::function<void(const StaffEntry&)> onApprover) override
    {
        asked.append(level);
        if (approver)
            onApprover(*approver);
        co_return approver.has_value();
    }
};

// Runs the real payroll screen and repository against a table of its own. The app's requests go
// through the relay, which a test can cut, while stored() goes around it. Time, the PIN prompt,
// the audit and the staff list are replaced by members of this fixture, so a test steers or
// inspects them directly. SetUp signs in Cai, a manager, and stores the records whose totals the
// tests expect.
class PayrollOverDynamo : public testing::Test {
protected:
    // The override is static, so it is set once for the suite and taken off afterwards; left on,
    // it would reach other tests in the same process.
    static void SetUpTestSuite() { ReducedMotion::setOverride(true); }
    static void TearDownTestSuite() { ReducedMotion::setOverride(std::nullopt); }

    void SetUp() override
    {
        clock.setTimeZone(auckland);
        // Now is Thursday 5 March at 18:00. The default week therefore runs from 27 February to 5
        // March, and a new entry starts at 18:00.
        clock.setNow(at(5, 18, 0));
        // The clock, the PIN prompt and the audit are handed over as shared pointers whose
        // deleters do nothing, because the fixture owns them. They must outlive the container.
        std::vector<Override> overrides{
            clockProvider.overrideWith([this](Ref&) { return std::shared_ptr<Clock>(&clock, [](Clock*) {}); }),
            staffRemoteRepositoryProvider.overrideWith([this](Ref& ref) {
                const QString name = table.name();
                // The site is looked up in the container when the repository asks for it, not when
                // it is built. The lambda keeps a reference, so the container must live longer
                // than the repository.
                ProviderContainer& owner = ref.container();
                return std::make_unique<StaffRemoteRepository>(
                    DecimalDocumentClient(test::localDynamoClient(relay.urlFor(table.endpoint()), "BRELVOTEST", {}, 3s)),
                    [name] { return name; }, [&owner] { return owner.read(currentSiteIdProvider); }, clock);
            }),
            // A copy: the task would move a named member out.
            staffListFutureProvider.overrideWith(
                [this](Ref&) -> QCoro::Task<QList<Staff>> { co_return QList<Staff>(staff); }),
            // A site that asks for a staff PIN and keeps correcting times at Manager.
            permissionServiceProvider.overrideWith([](Ref&) {
                return std::make_shared<PermissionService>(
                    PermissionService{.level = Permissions::staff,
                                      .enforced = true,
                                      .requirements = {{Capability::manageRoster, Permissions::manager}}});
            }),
            overridePinPromptProvider.overrideWithValue(std::shared_ptr<OverridePinPrompt>(&pin, [](auto*) {})),
            auditServiceProvider.overrideWithValue(std::shared_ptr<AuditService>(&audit, [](auto*) {})),
        };
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        // Set before the first write below, because the repository files its items under the
        // current site. stored() and the raw keys in the tests use the same "A".
        container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("A"));
        // The order matters: tests take Ana as staff[0] and Cai as staff[2]. Ben is disabled but
        // has a record, and Cai has none.
        for (const auto& [id, name, enabled, level] : {std::tuple{"a-ana", "Ana", true, Permissions::staff},
                                                       std::tuple{"b-ben", "Ben", false, Permissions::staff},
                                                       std::tuple{"c-cai", "Cai", true, Permissions::manager}}) {
            Staff member;
            member.id = QString::fromLatin1(id);
            member.username = QString::fromLatin1(id);
            member.timestamp = QStringLiteral("2026-01-01T00:00:00.000+13:00");
            member.name = QString::fromLatin1(name);
            member.enabled = enabled;
            member.permissions = {level};
            staff << member;
            // Each member is written to the table and also kept in the list that the staff
            // provider hands out, so both sources agree.
            test::runTask(remote().upsertStaff(member));
        }
        signedIn("c-cai");  // the manager, unless a test signs in somebody else
        // Ana's two records in the week are 8:00 and 4:20 long once cut to the minute, 12:20
        // together. Only the newer one has a note.
        put({"a-ana", at(5, 9, 0, 59), at(5, 17, 0, 1), QStringLiteral("Late due to traffic")});
        put({"a-ana", at(4, 8, 0), at(4, 12, 20)});
        // No clock-out: Ben is still checked in, so he gets a row with a total of nothing.
        put({"b-ben", at(3, 10, 0)});
        put({"a-ana", QDateTime(QDate(2026, 2, 26), QTime(8, 0), auckland), QDateTime(QDate(2026, 2, 26), QTime(9, 0), auckland)});   // before the week
    }
    void TearDown() override
    {
        // The screen goes first because it was built on the container. The container goes next,
        // while the clock, PIN and audit it points to still exist.
        screen.reset();
        container.reset();
    }

    // The app's own repository, so what it sends passes through the relay and is stopped when the
    // line is cut.
    StaffRemoteRepository& remote() { return container->read(staffRemoteRepositoryProvider); }
    void signedIn(const char* staffId)
    {
        container->read(currentStaffIdProvider.notifier()).set(QString::fromLatin1(staffId));
    }
    // The edits audited, as (change, whose entry, before's "out", after's "out").
    QStringList editsAudited() const
    {
        QStringList edits;
        // Other audit events are left out. A missing "before" or "after", or one without an "out",
        // reads as empty text, so adding an open record gives "added | a-ana |  | ".
        for (const test::RecordedEvent& event : audit.events)
            if (event.action == AuditAction::timeEntryEdited)
                edits << QStringList{event.details.value("change").toString(),
                                     event.details.value("staffId").toString(),
                                     event.details.value("before").toObject().value("out").toString(),
                                     event.details.value("after").toObject().value("out").toString()}
                             .join(QStringLiteral(" | "));
        return edits;
    }
    // The row's own buttons, as a person presses them.
    void pressRow(EditStaffTimesDialog* dialog, int row, const char* button)
    {
        const QList<QWidget*> rows = dialog->findChildren<QWidget*>("timeRow");
        // A failed assertion here ends only this helper; the calling test carries on with nothing
        // pressed.
        ASSERT_GT(rows.size(), row);
        rows[row]->findChild<QToolButton*>(button)->click();
    }
    // The form opened over the editor: in the window, as every dialog is laid.
    TimeEntryFormDialog* shownForm()
    {
        TimeEntryFormDialog* form = nullptr;
        // Forms closed earlier may still be children of the screen, so only a visible one counts.
        // If several are visible the last one found wins, so a test closes one form before it
        // looks for the next. The result is null when none appears in time.
        EXPECT_TRUE(test::waitUntil([&] {
            for (TimeEntryFormDialog* shown : screen->findChildren<TimeEntryFormDialog*>())
                if (shown->isVisible())
                    form = shown;
            return form != nullptr;
        }));
        return form;
    }
    // Gives no expected earlier copy, unlike the till's check-out in the test of a changed record.
    void put(const StaffTime& time) { test::runTask(remote().upsertStaffTime(time)); }
    // Read from the table itself, past the relay: a cut leaves the app's client holding connections
    // it has not yet seen reset, and what landed is the question, not whether the relay is back.
    QList<StaffTime> stored(const QString& id)
    {
        const QString name = table.name();
        StaffRemoteRepository direct(DecimalDocumentClient(test::localDynamoClient(table.endpoint(), "BRELVOTEST", {}, 3s)),
                                     [name] { return name; }, [] { return std::optional<QString>("A"); }, clock);
        return test::runTask(direct.fetchStaffTimeList(id, at(1, 0, 0), at(6, 0, 0)));   // the week before left out
    }
    void open(int width = 1280)
    {
        screen = std::make_unique<PayrollScreen>(*container);
        screen->resize(width, 800);
        screen->show();
        // The rows arrive from an asynchronous read. Going on before they show would leave a test
        // looking at an empty screen.
        ASSERT_TRUE(test::waitUntil([&] { return !screen->rowTexts().isEmpty(); }));
    }
    // Opens the editor on Ana and waits for her records to load. Two is her count for the default
    // week; a test that stores another record first has to pass the new count, or the wait fails.
    EditStaffTimesDialog* editor(int rows = 2)
    {
        screen->editStaff("Ana");
        auto* dialog = screen->findChild<EditStaffTimesDialog*>();
        EXPECT_NE(dialog, nullptr);
        if (dialog)
            EXPECT_TRUE(test::waitUntil([&] { return dialog->rowTexts().size() == rows; }));
        return dialog;
    }
    // Hidden bars are passed over, and empty text means none is showing. Tests poll this to learn
    // that a save or a delete has finished.
    QString snack() const
    {
        for (SnackBar* bar : screen->findChildren<SnackBar*>())
            if (bar->isVisible())
                return bar->text();
        return {};
    }

    // The order of these members matters. The relay is built from the table's endpoint, so the
    // table comes first. The container and the screen come last, so they are destroyed before what
    // they use.
    test::TestTable table;
    test::TcpRelay relay{table.endpoint().host(), static_cast<quint16>(table.endpoint().port())};
    test::FakeClock clock;
    ScriptedPin pin;
    test::RecordingAudit audit;
    QList<Staff> staff;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<PayrollScreen> screen;
};

TEST_F(PayrollOverDynamo, TheWeekTotalsEachMemberWithRecordsAndMarksANote)
{
    open();
    // 12:20 is 12.33 in decimal hours, and the star marks a note in the period. Ben is listed
    // because he has a record, even an open one; Cai has none and gets no row, though he can still
    // be edited.
    EXPECT_EQ(screen->rowTexts(), (QStringList{"Ana * | 12.33 | 12:20", "Ben | 0.00 | 00:00"}));
    EXPECT_EQ(screen->editableNames(), (QStringList{"Ana", "Cai"}));   // Ben is disabled
    EXPECT_EQ(screen->endDateButton()->text(), "Now");
    EXPECT_TRUE(screen->endDateButton()->font().bold());
    EXPECT_TRUE(screen->resetButton()->isHidden());

    screen->setEndDate(at(4, 0, 0));
    EXPECT_EQ(screen->endDateButton()->text(), "04 Mar 2026");
    EXPECT_FALSE(screen->resetButton()->isHidden());
    // One day ending on 4 March holds just the 08:00 to 12:20 record: 4:20, or 4.33. The star goes
    // too, since the note is on the 5th.
    screen->setDays(1);
    ASSERT_TRUE(test::waitUntil([&] { return screen->rowTexts() == QStringList{"Ana | 4.33 | 04:20"}; }))
        << screen->rowTexts().join(", ").toStdString();
    // Reset puts back the end date and leaves the number of days at one, so only 5 March is
    // totalled: 8:00 and its note.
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
    TimeEntryFormDialog* form = dialog->openEdit(0);
    // The draft is changed directly rather than through the pickers, so refresh() has to follow
    // for the form to take it up. 08:00 lies before this record's clock-in of 09:00:59.
    form->draft().pickTime(true, QTime(8, 0));
    form->refresh();
    form->confirmButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !snack().isEmpty(); }));
    EXPECT_EQ(snack(), "Time out must be after time in.");
    EXPECT_TRUE(form->isVisible());
    // The clock-out still has its second, so the record was not even rewritten with the same
    // minute.
    EXPECT_EQ(stored("a-ana").front().timeOut, at(5, 17, 0, 1));
}

// The clock-in is part of a record's key, so moving it means removing one item and writing
// another. Both go in one transaction; done as two requests, a lost line between them could leave
// the entry twice or not at all.
TEST_F(PayrollOverDynamo, AMovedClockInReplacesTheOldRecordInOneStep)
{
    open();
    EditStaffTimesDialog* dialog = editor();
    ASSERT_NE(dialog, nullptr);
    TimeEntryFormDialog* form = dialog->openEdit(1);   // 4 March, 08:00 to 12:20
    // Both ends are moved to the same day. Moving the clock-in alone would leave an entry two days
    // long.
    form->draft().pickDay(false, QDate(2026, 3, 2));
    form->draft().pickDay(true, QDate(2026, 3, 2));
    form->refresh();
    form->noteField()->setPlainText("moved");
    form->confirmButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return snack() == "Time entry updated"; })) << snack().toStdString();
    QList<StaffTime> times = stored("a-ana");
    ASSERT_EQ(times.size(), 2);
    // Still two records, so the one on the 4th is gone. The moved one is older than the 5th and
    // stays second.
    EXPECT_EQ(times[1], (StaffTime{"a-ana", at(2, 8, 0), at(2, 12, 20), QStringLiteral("moved")}));
    ASSERT_TRUE(test::waitUntil([&] { return dialog->rowTexts().value(1).startsWith("Mon, 02 Mar"); }))
        << dialog->rowTexts().join(", ").toStdString();

    // The line is cut before the move reaches the table: neither record changes, the error shows.
    QPointer<TimeEntryFormDialog> again = dialog->openEdit(1);
    again->draft().pickDay(false, QDate(2026, 3, 3));
    again->draft().pickDay(true, QDate(2026, 3, 3));
    relay.cut();   // connections kept open are not read request by request: new ones are
    relay.restore();
    // The watch matches only requests that carry the name of the transaction, so it is the move
    // itself that gets stopped.
    relay.watchRequests([](const QByteArray& request) { return request.contains("TransactWriteItems"); },
                        [] { return false; });
    again->confirmButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return snack().startsWith("Error updating time entry: "); }, 15s))
        << snack().toStdString();
    EXPECT_TRUE(again && again->isVisible());
    relay.restore();
    times = stored("a-ana");
    ASSERT_EQ(times.size(), 2);
    EXPECT_EQ(times[1].timeIn, at(2, 8, 0));
    // A failed move leaves no audit entry; the one here belongs to the first move.
    EXPECT_EQ(editsAudited().size(), 1);  // the move that landed
}

// The line is cut before an add or a delete reaches the table: the lead and the error's text show,
// the add's form stays open, and nothing changes in the table.
TEST_F(PayrollOverDynamo, AnAddOrADeleteThatCannotReachTheTableSaysSoAfterItsLead)
{
    struct Case {
        const char* change;
        const char* request;
        const char* lead;
    };
    // DynamoDB names the operation in a request header, and these texts are matched against what
    // is sent. Each case therefore stops its own kind of write and not the reads that fill the
    // editor.
    for (const Case& c : {Case{"add", "DynamoDB_20120810.PutItem", "Error adding time entry: "},
                          Case{"delete", "DynamoDB_20120810.DeleteItem", "Error deleting time entry: "}}) {
        SCOPED_TRACE(c.change);
        open();
        EditStaffTimesDialog* dialog = editor();
        ASSERT_NE(dialog, nullptr);
        relay.cut();  // connections kept open are not read request by request: new ones are
        relay.restore();
        const QByteArray request = c.request;
        relay.watchRequests([request](const QByteArray& sent) { return sent.contains(request); }, [] { return false; });
        QPointer<TimeEntryFormDialog> form;
        // Compared as text; == on the two char pointers would compare addresses.
        if (std::string_view(c.change) == "add") {
            form = dialog->openAdd();
            form->confirmButton()->click();
        } else {
            dialog->askDelete(0);
            AlertDialog* ask = nullptr;
            // The question may not be there right after the call, so the lookup is repeated and
            // its result is kept in ask.
            ASSERT_TRUE(
                test::waitUntil([&] { return (ask = screen->findChild<AlertDialog*>("deleteTimeEntry")) != nullptr; }));
            ask->defaultButton()->click();
        }
        ASSERT_TRUE(test::waitUntil([&] { return snack().startsWith(c.lead); }, 15s)) << snack().toStdString();
        EXPECT_GT(snack().size(), QString::fromLatin1(c.lead).size());  // the error's own text follows
        // Only the add has a form; in the delete case the pointer is null.
        if (form)
            EXPECT_TRUE(form->isVisible());
        relay.restore();
        EXPECT_EQ(stored("a-ana").size(), 2);
        EXPECT_TRUE(editsAudited().isEmpty());
        // Both cases share one table and one audit. The dialog and the screen are closed so that
        // the second case starts with a fresh screen, and it finds two rows again because the
        // first wrote nothing.
        dialog->reject();
        screen.reset();
    }
}

// The till checks a member out while the manager has her open record in the editor: the save
// is refused, the list shows the check-out, and a delete of a record gone meanwhile is no success.
TEST_F(PayrollOverDynamo, TheEditorNeverUndoesACheckOutMadeAtTheTill)
{
    // Clocked in at 17:30 on the 5th, later than Ana's other records, so it is row 0 and the
    // editor has three rows to wait for.
    const StaffTime onClock{"a-ana", at(5, 17, 30)};
    put(onClock);
    open();
    EditStaffTimesDialog* dialog = editor(3);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->rowTexts().value(0), "Thu, 05 Mar | 17:30 | - | ");
    pressRow(dialog, 0, "edit");
    QPointer<TimeEntryFormDialog> form = shownForm();
    ASSERT_TRUE(form);
    // The texts are the clock-in's date and time, then the clock-out's date and time, so index 2
    // is the missing clock-out date.
    EXPECT_EQ(form->buttonTexts().value(2), "Not set");

    // What the till's queued check-out does: a put over the copy the till held.
    const StaffTime checkedOut = onClock.copyWith(std::nullopt, at(5, 17, 55));
    // Both levels of the nested optional are filled: the inner one holds the open record the till
    // last saw.
    test::runTask(remote().upsertStaffTime(checkedOut, std::nullopt,
                                           std::optional<std::optional<StaffTime>>(std::in_place, onClock)));

    // Only the note is edited here, but the form's copy still has no clock-out. Saved over the
    // newer record, it would wipe out the 17:55.
    form->noteField()->setPlainText("forgot to check out");
    form->confirmButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return snack() == "This entry changed on another device."; }))
        << snack().toStdString();
    // The whole record is compared, so the refused note must not have slipped in beside the
    // check-out.
    EXPECT_EQ(stored("a-ana").front(), checkedOut);
    EXPECT_TRUE(test::waitUntil([&] { return !form || !form->isVisible(); }));  // its copy was stale
    ASSERT_TRUE(test::waitUntil([&] { return dialog->rowTexts().value(0) == "Thu, 05 Mar | 17:30 | 17:55 | 00:25"; }))
        << dialog->rowTexts().join(", ").toStdString();

    // Deleted on another device before the delete here lands: nothing is said to be deleted.
    test::runTask(remote().deleteStaffTime(checkedOut));
    pressRow(dialog, 0, "delete");
    AlertDialog* ask = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (ask = screen->findChild<AlertDialog*>("deleteTimeEntry")) != nullptr; }));
    ask->defaultButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return snack() == "This entry changed on another device."; }))
        << snack().toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return dialog->rowTexts().size() == 2; }));
    // Neither the refused save nor the delete that found nothing counts as an edit.
    EXPECT_TRUE(editsAudited().isEmpty());
}

// Ana, at staff level, opens her own times: adding, changing or deleting asks for a manager's
// PIN, and nothing is written until one is given.
TEST_F(PayrollOverDynamo, BelowTheRosterLevelTimesChangeOnlyWithAManagersPin)
{
    // Replaces the manager signed in by SetUp. The scripted PIN has no approver yet, so each
    // request below is cancelled.
    signedIn("a-ana");
    open();
    EditStaffTimesDialog* dialog = editor();
    ASSERT_NE(dialog, nullptr);
    const QList<StaffTime> before = stored("a-ana");

    dialog->addButton()->click();
    QPointer<TimeEntryFormDialog> add = shownForm();
    ASSERT_TRUE(add);
    add->confirmButton()->click();
    // The request is noted before the save has ended, so the form must also stop being busy before
    // its state is checked.
    ASSERT_TRUE(test::waitUntil([&] { return pin.asked.size() == 1 && !add->busy(); }));
    EXPECT_TRUE(add->isVisible());
    // Closed so that shownForm() can't mistake it for the edit form opened next.
    add->reject();
    pressRow(dialog, 1, "edit");
    QPointer<TimeEntryFormDialog> edit = shownForm();
    ASSERT_TRUE(edit);
    edit->noteField()->setPlainText("paid extra");
    edit->confirmButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return pin.asked.size() == 2 && !edit->busy(); }));
    // The edit form stays open with its note, and the same form is confirmed again further down
    // once a PIN is available.
    EXPECT_TRUE(edit->isVisible());
    pressRow(dialog, 0, "delete");
    AlertDialog* ask = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (ask = screen->findChild<AlertDialog*>("deleteTimeEntry")) != nullptr; }));
    ask->defaultButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return pin.asked.size() == 3; }));
    // Lets work already posted by the refused delete run before the table and the audit are
    // checked.
    QApplication::processEvents();
    EXPECT_EQ(pin.asked, (QList<Permissions>{Permissions::manager, Permissions::manager, Permissions::manager}));
    EXPECT_EQ(stored("a-ana"), before);
    EXPECT_TRUE(audit.events.empty());
    EXPECT_NE(snack(), "Time entry deleted");

    // Cai's PIN: the change is written, audited once, and names who approved it.
    pin.approver = staff[2].entry();
    edit->confirmButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return snack() == "Time entry updated"; })) << snack().toStdString();
    // Row 1 is the 4 March record. value() gives an empty record if the list is too short, so the
    // check fails without a crash.
    EXPECT_EQ(stored("a-ana").value(1).note, "paid extra");
    ASSERT_EQ(editsAudited().size(), 1);
    // The size asserted just above guarantees a match, so the iterator can be dereferenced.
    const auto edited = std::find_if(audit.events.begin(), audit.events.end(), [](const test::RecordedEvent& e) {
        return e.action == AuditAction::timeEntryEdited;
    });
    EXPECT_EQ(edited->details.value("approvedBy").toString(), "Cai");
    // An approved change leaves two kinds of event, the edit and the override, one of each. The
    // three cancelled requests left none.
    EXPECT_EQ(std::count_if(audit.events.begin(), audit.events.end(),
                            [](const test::RecordedEvent& e) { return e.action == AuditAction::permissionOverride; }),
              1);
}

TEST_F(PayrollOverDynamo, AManagersCorrectionIsAuditedOnceWithWhoseEntryBeforeAndAfter)
{
    open();
    EditStaffTimesDialog* dialog = editor();
    ASSERT_NE(dialog, nullptr);
    pressRow(dialog, 1, "edit");  // 4 March, 08:00 to 12:20
    TimeEntryFormDialog* form = shownForm();
    ASSERT_NE(form, nullptr);
    form->draft().pickTime(true, QTime(13, 0));
    form->refresh();
    form->confirmButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return snack() == "Time entry updated"; })) << snack().toStdString();
    // Cai is at the level required, so no PIN is asked for, and the single event below also rules
    // out an override.
    EXPECT_TRUE(pin.asked.isEmpty());
    ASSERT_EQ(audit.events.size(), 1u);
    EXPECT_EQ(editsAudited(),
              QStringList{"changed | a-ana | 2026-03-04T12:20:00.000+13:00 | 2026-03-04T13:00:00.000+13:00"});
    const QJsonObject details = audit.events.front().details;
    EXPECT_EQ(details.value("staffName").toString(), "Ana");
    // The clock-in is the same before and after, so this correction stays on the same item and the
    // count remains two.
    EXPECT_EQ(details.value("before").toObject().value("in"), details.value("after").toObject().value("in"));
    EXPECT_EQ(stored("a-ana").size(), 2);
}

// Two check-ins at 02:15 on the night the clocks go back, an hour apart, stored as another
// writer keyed them (no milliseconds): each is read, changed and deleted as itself.
TEST_F(PayrollOverDynamo, AnEntryClockedInInTheRepeatedHourIsEditedAndDeletedAsItself)
{
    const Staff& ana = staff[0];
    // No screen is opened in this test, so nothing else has loaded the staff list. It is read to
    // its end first so that the permission check can find the level of the person signed in.
    test::runTask(settledValue(*container, staffListFutureProvider));  // Cai, signed in, is a manager
    for (const test::ClockChange& change : test::kAucklandClockChanges) {
        const QString day = change.back.toString(Qt::ISODate);
        SCOPED_TRACE(day.toStdString());
        // The two keys differ only in their offset. Code that found records by wall-clock time
        // would take one for the other.
        const QString firstKey = "TIME#" + day + "T02:15:00+13:00";
        const QString secondKey = "TIME#" + day + "T02:15:00+12:00";
        // Written straight to the table, past the repository, which would write its own form of
        // the key. Each check-out has the offset of its check-in, so both records last 25 minutes.
        for (const QString& offset : {QStringLiteral("+13:00"), QStringLiteral("+12:00")})
            test::dynamoCall("PutItem", {{"TableName", table.name()},
                                         {"Item", jsonToDdb(QJsonObject{{"pk", "SITE#A#STAFF#a-ana"},
                                                                        {"sk", "TIME#" + day + "T02:15:00" + offset},
                                                                        {"out", day + "T02:40:00.000" + offset}})}});
        const QDateTime night(change.back, QTime(0, 0), auckland);
        // The range starts and ends on the same night, which is one whole day, so both passes fall
        // inside it.
        const QList<StaffTime> read = test::runTask(remote().fetchStaffTimeList("a-ana", night, night));
        ASSERT_EQ(read.size(), 2);
        // Picks a record by its offset from UTC, the only thing that sets the two clock-ins apart:
        // 13 hours for the first pass, 12 for the second.
        const auto pass = [&](int hours) {
            return *std::find_if(read.begin(), read.end(),
                                 [&](const StaffTime& t) { return t.timeIn.offsetFromUtc() == hours * 3600; });
        };
        const StaffTime first = pass(13);
        const StaffTime second = pass(12);
        // 02:15+13:00 is 13:15 UTC and 02:15+12:00 is 14:15 UTC, so 3600 seconds lie between them.
        EXPECT_EQ(first.timeIn.secsTo(second.timeIn), 3600);
        EXPECT_EQ(first.timeDifferenceString(), "00:25");
        EXPECT_EQ(second.timeDifferenceString(), "00:25");

        // Only the note changes, so the save has to land on the key as it was stored, without
        // milliseconds.
        ASSERT_TRUE(test::runTask(
            saveChangedStaffTime(*container, ana, first, first.copyWith(QStringLiteral("first pass"), first.timeOut))));
        // Looks at the raw item, where DynamoDB wraps a string as {"S": ...}. A missing item or
        // note reads as empty text, so the second record's presence is checked separately.
        const auto note = [&](const QString& key) {
            return table.item("SITE#A#STAFF#a-ana", key)
                .value_or(QJsonObject{})
                .value("note")
                .toObject()
                .value("S")
                .toString();
        };
        EXPECT_EQ(note(firstKey), "first pass");
        EXPECT_TRUE(table.item("SITE#A#STAFF#a-ana", secondKey).has_value());
        EXPECT_EQ(note(secondKey), "");

        // Now the second pass goes, and the first must keep both its item and its new note.
        ASSERT_TRUE(test::runTask(removeStaffTime(*container, ana, second)));
        EXPECT_FALSE(table.item("SITE#A#STAFF#a-ana", secondKey).has_value());
        EXPECT_EQ(note(firstKey), "first pass");
        EXPECT_EQ(test::runTask(remote().fetchStaffTimeList("a-ana", night, night)).size(), 1);
    }
}

TEST_F(PayrollOverDynamo, DeletingAsksFirstAndAddingWritesAnOpenRecord)
{
    open();
    EditStaffTimesDialog* dialog = editor();
    ASSERT_NE(dialog, nullptr);
    TimeEntryFormDialog* form = dialog->openAdd();
    // An add starts from the clock's now, 18:00 on the 5th, with no clock-out.
    EXPECT_EQ(form->buttonTexts(), (QStringList{"Thu, 05 Mar 2026", "18:00", "Not set", "Not set"}));
    form->confirmButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return snack() == "Time entry added"; }));
    EXPECT_EQ(stored("a-ana").front(), (StaffTime{"a-ana", at(5, 18, 0)}));
    EXPECT_EQ(editsAudited(), QStringList{"added | a-ana |  | "});
    // The list must have been read again before row 0 is deleted; until then row 0 is the 09:00
    // record.
    ASSERT_TRUE(test::waitUntil([&] { return dialog->rowTexts().size() == 3; }));

    dialog->askDelete(0);
    AlertDialog* ask = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (ask = screen->findChild<AlertDialog*>("deleteTimeEntry")) != nullptr; }));
    ask->defaultButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return snack() == "Time entry deleted"; }));
    EXPECT_EQ(stored("a-ana").size(), 2);
    // The deleted record had no clock-out and has no "after", so its line ends in the same two
    // blanks as the add.
    EXPECT_EQ(editsAudited(), (QStringList{"added | a-ana |  | ", "deleted | a-ana |  | "}));
}

TEST_F(PayrollOverDynamo, TheRowsThatStayKeepTheirWidgetsAcrossAnAddAndADelete)
{
    open();
    EditStaffTimesDialog* dialog = editor();
    ASSERT_NE(dialog, nullptr);
    const QList<QWidget*> before = dialog->findChildren<QWidget*>("timeRow");
    ASSERT_EQ(before.size(), 2);
    // Weak pointers become null when a row is destroyed, so a rebuilt list fails the comparisons
    // below and leaves nothing dangling.
    const QPointer<QWidget> first(before[0]);
    const QPointer<QWidget> second(before[1]);

    dialog->openAdd()->confirmButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return dialog->rowTexts().size() == 3; }));
    const QList<QWidget*> added = dialog->findChildren<QWidget*>("timeRow");
    ASSERT_EQ(added.size(), 3);
    // The new record is the latest and takes index 0, which moves the two old widgets down by one
    // without replacing them.
    EXPECT_EQ(added[1], first.data());
    EXPECT_EQ(added[2], second.data());

    pressRow(dialog, 0, "delete");  // the new one, newest first
    AlertDialog* ask = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (ask = screen->findChild<AlertDialog*>("deleteTimeEntry")) != nullptr; }));
    ask->defaultButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return dialog->rowTexts().size() == 2; }));
    EXPECT_EQ(dialog->findChildren<QWidget*>("timeRow"), (QList<QWidget*>{first.data(), second.data()}));
}

TEST_F(PayrollOverDynamo, AMembersRowStaysOpenAndTheSameWhileAnotherMembersRecordsChange)
{
    open();
    // Searches the screen afresh on each call, by the name on the row's header, so it finds
    // whichever widget stands for the member now. Null when there is none.
    const auto row = [&](const QString& name) -> QWidget* {
        for (QWidget* shown : screen->findChildren<QWidget*>("payrollRow"))
            if (shown->findChild<QPushButton*>("memberHeader")->accessibleName() == name)
                return shown;
        return nullptr;
    };
    const QPointer<QWidget> ana(row("Ana"));
    const QPointer<QWidget> ben(row("Ben"));
    ASSERT_TRUE(ana && ben);
    // Ben's row is opened by a click; whether it is still open after the reload is what this test
    // asks.
    QTest::mouseClick(ben->findChild<QPushButton*>("memberHeader"), Qt::LeftButton);
    ASSERT_EQ(ben->findChildren<QWidget*>("StaffTimeRow").size(), 1);
    EXPECT_TRUE(ben->findChild<QWidget*>("StaffTimeRow")->isVisible());

    // Ana gets an open record through the editor; the timesheets read again.
    EditStaffTimesDialog* dialog = editor();
    ASSERT_NE(dialog, nullptr);
    dialog->openAdd()->confirmButton()->click();
    // Ana's records changed, so her row is replaced by a new widget, and that shows the timesheets
    // have been read again. The first half of the condition covers a moment with no row for her.
    ASSERT_TRUE(test::waitUntil([&] { return row("Ana") && row("Ana") != ana.data(); }));
    dialog->reject();
    // Her two records of the week and the new open one.
    EXPECT_EQ(row("Ana")->findChildren<QWidget*>("StaffTimeRow").size(), 3);
    EXPECT_EQ(row("Ben"), ben.data());
    EXPECT_TRUE(ben->findChild<QWidget*>("StaffTimeRow")->isVisible());
    // An open record adds no time, so the totals are the same as before the add.
    EXPECT_EQ(screen->rowTexts(), (QStringList{"Ana * | 12.33 | 12:20", "Ben | 0.00 | 00:00"}));
}

TEST_F(PayrollOverDynamo, PicturesOfTheTimesheetsAndTheEditor)
{
    QDir().mkpath(BRELVO_ARTIFACTS_DIR);
    // Two themes at two widths, with three pictures each: the timesheets, the list of entries and
    // the form. Theme and width go into the file name, so none overwrites another.
    for (const auto& [preset, dark] : {std::pair{"paper", false}, std::pair{"dusk", true}}) {
        ThemeController theme;
        theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
        for (const int width : {1280, 480}) {
            open(width);
            screen->expandAll();
            // Each opened row grows through its layouts' posted requests before it is pictured.
            ASSERT_TRUE(test::waitUntil([&] {
                // A row shorter than its size hint is still growing, and a picture taken then
                // would cut off its records.
                for (QWidget* row : screen->findChildren<QWidget*>("payrollRow"))
                    if (row->height() < row->sizeHint().height())
                        return false;
                return true;
            }));
            EXPECT_EQ(screen->rowTexts().value(0), "Ana * | 12.33 | 12:20");
            test::expectScreenshot(*screen, QStringLiteral("payroll_timesheets_%1_%2").arg(preset).arg(width));
            EditStaffTimesDialog* dialog = editor();
            ASSERT_NE(dialog, nullptr);
            // Lets the dialog's pending layout and paint events run before the picture; the form
            // below needs the same.
            QApplication::processEvents();
            EXPECT_EQ(dialog->rowTexts().value(0), "Thu, 05 Mar | 09:00 | 17:00 | 08:00");
            test::expectScreenshot(*screen, QStringLiteral("payroll_time_entries_%1_%2").arg(preset).arg(width));
            TimeEntryFormDialog* form = dialog->openEdit(0);
            QApplication::processEvents();
            EXPECT_EQ(form->buttonTexts(), (QStringList{"Thu, 05 Mar 2026", "09:00", "Thu, 05 Mar 2026", "17:00"}));
            // Checked at the wide size only: the list's card must be more than 100 pixels wider
            // than the form laid over it.
            if (width == 1280)   // the list shows around the narrower form
                EXPECT_GT(dialog->card()->width(), form->findChild<QWidget*>("dialogCard")->width() + 100);
            test::expectScreenshot(*screen, QStringLiteral("payroll_time_entry_form_%1_%2").arg(preset).arg(width));
            // The form lies over the editor, so it closes first; the next round opens a new
            // screen.
            form->reject();
            dialog->reject();
            QApplication::processEvents();
        }
    }
}

}  // namespace payroll_test_cases
