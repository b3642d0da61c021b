// The coverage lens's columns and sheets, and the shift dialog, as widgets: what a press, a drag
// or a tap hands the screen, and what each shows.

#include "fake_clock.h"
#include "run_task.h"

#include "common_widgets/alert_dialog.h"
#include "common_widgets/pos_chip.h"
#include "features/roster/ui/coverage_sheets.h"
#include "features/roster/ui/roster_coverage.h"
#include "features/roster/ui/shift_edit_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// A real Monday, so its week runs from 10 to 16 March 2025. columnOf works on the Tuesday after
// it, and the dates written as strings in the tests have to agree with that.
const QDate kCoverageMonday(2025, 3, 10);

Shift coverageShift(const QString& date, const QString& from, const QString& to, std::optional<QString> staffId,
                    const QString& id, ShiftStatus status = ShiftStatus::published, std::optional<QString> role = {})
{
    return Shift::create(ShiftFields{.date = date, .from = from, .to = to, .id = id, .staffId = std::move(staffId),
                                     .role = std::move(role), .status = status});
}

Staff coverageStaff(const QString& id, const QString& name)
{
    Staff staff;
    staff.id = id;
    staff.username = id;
    staff.name = name;
    return staff;
}

// One addAt call, in minutes from midnight. A drag has an end, a tap leaves it unset. The
// defaulted comparison lets whole lists go into EXPECT_EQ.
struct Added {
    QDate day;
    int start;
    std::optional<int> end;
    bool operator==(const Added&) const = default;
};

// Records what the widgets hand to their callbacks. The callbacks from actions() point back at
// this object, so it has to stay where it is and outlive the widget that holds them; declared
// before the widget, it is destroyed after it.
struct CoverageTaps {
    QList<Added> added;
    QStringList opened;
    QList<QStringList> clusters;

    CoverageActions actions()
    {
        return {.openShift = [this](Shift shift) { opened.append(shift.id); },
                .addAt = [this](QDate day, int start, std::optional<int> end) { added.append({day, start, end}); },
                .openCluster = [this](QList<Shift> shifts) {
                    QStringList ids;
                    for (const Shift& shift : shifts)
                        ids.append(shift.id);
                    clusters.append(ids);
                }};
    }
};

// Delivers one mouse event straight to the widget. sendEvent returns after the event has been
// handled, so the next line can check the result. The buttons argument is what is held after the
// event: the left button for a press or a drag, none for a release.
void send(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// The middle of a row, so that the point is well clear of both neighbours. Row 4 gives four and a
// half row heights.
int rowY(int row)
{
    return row * CoverageColumn::kRowHeight + CoverageColumn::kRowHeight / 2;
}

// A Tuesday column; previous holds the shifts of the day before, if there is one. The default
// axis, 360 to 1080, is 06:00 to 18:00: 720 minutes, or 24 half-hour rows numbered 0 to 23.
CoverageColumnInput columnOf(QList<Shift> shifts, std::optional<QList<Shift>> previous = std::nullopt,
                             CoverageAxis axis = {360, 1080})
{
    return CoverageColumnInput{.day = kCoverageMonday.addDays(1), .shifts = std::move(shifts),
                               .previous = std::move(previous), .axis = axis};
}

TEST(RosterCoverageColumn, ADragFromRowFourUpToRowOneAddsThatStretch)
{
    CoverageTaps taps;
    CoverageColumn column(columnOf({}), taps.actions());
    // The column is never shown, so no layout sizes it. At the height of its sizeHint the rows
    // stand where rowY looks for them.
    column.resize(120, column.sizeHint().height());
    send(&column, QEvent::MouseButtonPress, {40, rowY(4)}, Qt::LeftButton);
    send(&column, QEvent::MouseMove, {40, rowY(2)}, Qt::LeftButton);
    send(&column, QEvent::MouseMove, {40, rowY(1)}, Qt::LeftButton);
    ASSERT_TRUE(column.range());
    // The row pressed comes first and the row under the pointer second, unsorted. Putting them in
    // order is left to the release.
    EXPECT_EQ(*column.range(), std::make_pair(4, 1));
    send(&column, QEvent::MouseButtonRelease, {40, rowY(1)}, Qt::NoButton);
    EXPECT_FALSE(column.range());
    // Row 1 starts at 06:30; row 4 ends at 08:30.
    EXPECT_EQ(taps.added, (QList<Added>{{kCoverageMonday.addDays(1), 390, 510}}));

    // A tap at the very top adds at the axis start, one below the last row at the last row.
    send(&column, QEvent::MouseButtonPress, {40, 0}, Qt::LeftButton);
    send(&column, QEvent::MouseButtonRelease, {40, 0}, Qt::NoButton);
    send(&column, QEvent::MouseButtonPress, {40, column.height() - 1}, Qt::LeftButton);
    send(&column, QEvent::MouseButtonRelease, {40, column.height() - 1}, Qt::NoButton);
    ASSERT_EQ(taps.added.size(), 3);
    EXPECT_EQ(taps.added[1], (Added{kCoverageMonday.addDays(1), 360, std::nullopt}));
    // Row 23 is the last of the 24, so the start is 360 + 690 = 1050, or 17:30. Neither tap
    // carries an end, since no stretch was dragged.
    EXPECT_EQ(taps.added[2], (Added{kCoverageMonday.addDays(1), 360 + 30 * 23, std::nullopt}));
}

// The width of a lane decides what a tap on a bar means. In a column 60 wide, three lanes still
// open the tapped shift, while with four the whole cluster is handed over. The limit lies between
// 14.5 and 19.33.
TEST(RosterCoverageColumn, NarrowLanesOpenTheirShiftOrTheWholeCluster)
{
    const QList<Shift> three{coverageShift("2025-03-11", "09:00", "12:00", "a", "s1"),
                             coverageShift("2025-03-11", "09:00", "12:00", "b", "s2"),
                             coverageShift("2025-03-11", "09:00", "12:00", "c", "s3")};
    CoverageTaps taps;
    CoverageColumn column(columnOf(three), taps.actions());
    column.resize(60, column.sizeHint().height());
    const QList<CoverageColumn::BarPlace> bars = column.bars();
    ASSERT_EQ(bars.size(), 3);
    // (60 - 2) / 3 = 19.33: the lanes share 58 of the 60 pixels. With four lanes the same sum
    // gives 14.5.
    EXPECT_NEAR(bars[0].laneWidth, 19.33, 0.01);
    const QPoint onSecond = bars[1].box.center().toPoint();
    send(&column, QEvent::MouseButtonPress, onSecond, Qt::LeftButton);
    send(&column, QEvent::MouseButtonRelease, onSecond, Qt::NoButton);
    EXPECT_EQ(taps.opened, QStringList{"s2"});

    QList<Shift> four = three;
    four.append(coverageShift("2025-03-11", "09:00", "12:00", std::nullopt, "s4"));
    CoverageColumn crowded(columnOf(four), taps.actions());
    crowded.resize(60, crowded.sizeHint().height());
    EXPECT_NEAR(crowded.bars()[0].laneWidth, 14.5, 0.01);
    const QPoint onFirst = crowded.bars()[0].box.center().toPoint();
    send(&crowded, QEvent::MouseButtonPress, onFirst, Qt::LeftButton);
    send(&crowded, QEvent::MouseButtonRelease, onFirst, Qt::NoButton);
    EXPECT_EQ(taps.clusters, (QList<QStringList>{{"s1", "s2", "s3", "s4"}}));
    // One recorder serves both columns, so this covers both taps: neither went through a bar to
    // add a shift beneath it.
    EXPECT_TRUE(taps.added.isEmpty());
}

// A shift past midnight is drawn twice: on its own day, cut at the bottom of the axis, and on the
// next day as a tail, taken from the previous list that the caller supplies.
TEST(RosterCoverageColumn, OvernightShiftsRunToTheBottomAndTailIntoTheNextDay)
{
    const Shift late = coverageShift("2025-03-10", "18:00", "02:00", "a", "late");
    const Shift early = coverageShift("2025-03-10", "20:00", "05:00", "b", "early");
    const CoverageAxis wholeDay{0, 1440};
    CoverageTaps taps;
    CoverageColumn monday(CoverageColumnInput{.day = kCoverageMonday, .shifts = {late}, .axis = wholeDay}, taps.actions());
    monday.resize(120, monday.sizeHint().height());
    ASSERT_EQ(monday.bars().size(), 1);
    EXPECT_DOUBLE_EQ(monday.bars()[0].box.bottom(), monday.sizeHint().height());
    EXPECT_TRUE(monday.tails().isEmpty());   // the first day of the week has no day before it

    CoverageColumn tuesday(columnOf({}, QList<Shift>{late}, wholeDay), taps.actions());
    tuesday.resize(120, tuesday.sizeHint().height());
    ASSERT_EQ(tuesday.tails().size(), 1);
    EXPECT_DOUBLE_EQ(tuesday.tails()[0].box.height(), 2 * 2 * CoverageColumn::kRowHeight);   // to 02:00

    // On an axis from 06:00 a tail that ends at 05:00 is a bare stub.
    CoverageColumn stub(columnOf({}, QList<Shift>{early}), taps.actions());
    stub.resize(120, stub.sizeHint().height());
    ASSERT_EQ(stub.tails().size(), 1);
    // 05:00 is an hour before the axis starts, which leaves no length to draw. Four pixels keep
    // the tail visible and, as the tap below shows, able to be pressed.
    EXPECT_DOUBLE_EQ(stub.tails()[0].box.height(), 4);
    const QPoint onTail = stub.tails()[0].box.center().toPoint();
    send(&stub, QEvent::MouseButtonPress, onTail, Qt::LeftButton);
    send(&stub, QEvent::MouseButtonRelease, onTail, Qt::NoButton);
    EXPECT_EQ(taps.opened, QStringList{"early"});
}

// Both the day and the time count. 09:00 on the column's own day is 180 minutes, or six rows,
// below 06:00; 19:00 is past the end of the axis, and 09:00 a day later belongs to another column.
TEST(RosterCoverageColumn, TheNowLineShowsOnlyTodayWithinTheAxis)
{
    CoverageTaps taps;
    CoverageColumnInput input = columnOf({});
    input.now = QDateTime(input.day, QTime(9, 0));
    CoverageColumn column(input, taps.actions());
    ASSERT_TRUE(column.nowLineY());
    EXPECT_DOUBLE_EQ(*column.nowLineY(), 6 * CoverageColumn::kRowHeight);
    column.setNow(QDateTime(input.day, QTime(19, 0)));
    EXPECT_FALSE(column.nowLineY());
    column.setNow(QDateTime(input.day.addDays(1), QTime(9, 0)));
    EXPECT_FALSE(column.nowLineY());
}

TEST(RosterCoverageGridWidget, NowMovesOnceAMinuteOnTheClock)
{
    test::FakeClock clock;
    clock.setTimeZone(QTimeZone("Pacific/Auckland"));
    // Half a minute past nine, so advancing 60 seconds reaches 09:01:30 and crosses one minute
    // boundary. The day is the Tuesday, column 1 of the week set below.
    clock.setNow(QDateTime(QDate(2025, 3, 11), QTime(9, 0, 30), QTimeZone("Pacific/Auckland")));
    CoverageTaps taps;
    RosterCoverageGrid grid(clock, taps.actions());
    grid.resize(1000, 600);
    grid.setWeek(CoverageWeekInput{
        .week = RosterWeekView(rosterWeekDays(kCoverageMonday), {}, {}, QTimeZone("Pacific/Auckland"))});
    ASSERT_EQ(grid.columns().size(), 7);
    ASSERT_TRUE(grid.columns()[1]->nowLineY());
    const double before = *grid.columns()[1]->nowLineY();
    clock.advance(std::chrono::seconds(60));
    EXPECT_GT(*grid.columns()[1]->nowLineY(), before);
    EXPECT_FALSE(grid.columns()[0]->nowLineY());
}

// Fields that are not named keep their defaults, so each line sets just what makes its wording
// differ. Initials take the first letters of at most two words, in capitals.
TEST(RosterCoverageText, InitialsBusyStripAndGaps)
{
    EXPECT_EQ(coverageInitials(QStringLiteral("Mary Ann Smith")), "MA");
    EXPECT_EQ(coverageInitials(QStringLiteral("ana")), "A");
    EXPECT_EQ(coverageInitials(QStringLiteral("  ")), "?");
    EXPECT_EQ(coverageInitials(std::nullopt), "?");
    EXPECT_EQ(busyGapsText(1), "1 busy hour with nothing rostered");
    EXPECT_EQ(busyGapsText(3), "3 busy hours with nothing rostered");
    EXPECT_EQ(busyGapsText(0), "Every busy hour has a shift.");
    EXPECT_EQ(busyStripText({.on = false}), "Shade the hours by how busy you have been.");
    EXPECT_TRUE(busyStripText({.on = true, .currentOrFuture = false}).startsWith("Busy times only show on this week"));
    EXPECT_EQ(busyStripText({.on = true, .loading = true}), "Reading your sales...");
    EXPECT_EQ(busyStripText({.on = true, .hasData = true}), "Your sales over the last four weeks.");
    EXPECT_EQ(busyStripText({.on = true}), "No sales to go on yet. It needs a few weeks of trading.");

    RosterBusyTimesStrip strip({}, {});
    strip.setInput({.on = true, .currentOrFuture = false, .hasData = true, .gaps = 2});
    EXPECT_FALSE(strip.showsLegend());
    // isHidden and not isVisible: the strip itself is never shown, so isVisible would be false for
    // its children whatever setInput did.
    EXPECT_TRUE(strip.gapsButton()->isHidden());
    strip.setInput({.on = true, .hasData = true, .gaps = 0});
    EXPECT_TRUE(strip.showsLegend());
    EXPECT_EQ(strip.noGapsText(), "Every busy hour has a shift.");
}

// Shifts go in at 12:00, 09:00 and 10:00 and come out by start. The name map knows a alone: a
// shift without a staff id reads Open, and one held by an id the map lacks reads Someone, so it is
// not mistaken for an unfilled shift.
TEST(RosterCoverageSheets, TheClusterIsListedByStartWithOpenAndMissingNamed)
{
    ShiftClusterSheet sheet({{"a", "Ana"}},
                            {coverageShift("2025-03-11", "12:00", "15:00", "a", "x", ShiftStatus::published, "Bar"),
                             coverageShift("2025-03-11", "09:00", "12:00", std::nullopt, "y"),
                             coverageShift("2025-03-11", "10:00", "14:00", "gone", "z")},
                            {});
    EXPECT_EQ(sheet.heading(), "3 on Tue 11 Mar");
    EXPECT_EQ(sheet.rows(), (QList<QStringList>{{"Open", "09:00-12:00"},
                                                {"Someone", "10:00-14:00"},
                                                {"Ana", "12:00-15:00  -  Bar"}}));
    EXPECT_EQ(describeCoverageShift(coverageShift("2025-03-11", "09:00", "12:00", "a", "q")), "Tue 11 Mar  -  09:00-12:00");
}

// Choosing someone who is blocked asks first, and the callback runs after a yes. Ana is off on the
// day of the shift, so both calls to choose(0) raise the question: the first is cancelled, the
// second confirmed.
TEST(RosterCoverageSheets, ABlockedPersonIsAskedAboutAndCancelChoosesNobody)
{
    QWidget window;
    window.resize(800, 600);
    window.show();
    Staff ana = coverageStaff("a", "Ana");
    ana.availabilityExceptions = {AvailabilityException{.date = "2025-03-11", .off = true}};
    const Shift shift = coverageShift("2025-03-11", "09:00", "12:00", std::nullopt, "o");
    QList<WhoCanWorkOutcome> chosen;
    auto* sheet = new WhoCanWorkSheet(
        shift, whoCanWork(shift, {ana}, {shift}, QTimeZone("Pacific/Auckland")),
        [&](WhoCanWorkOutcome outcome) { chosen.append(outcome); }, &window);
    sheet->show();
    EXPECT_EQ(sheet->heading(), "Who can work this?");
    // A QCoro task runs at once up to its first wait, so the question already exists when choose
    // returns and can be answered before the task is driven to its end.
    QCoro::Task<void> choosing = sheet->choose(0);
    AlertDialog* ask = window.findChild<AlertDialog*>();
    ASSERT_NE(ask, nullptr);
    ask->cancelButton()->click();
    test::runTask(std::move(choosing));
    EXPECT_TRUE(chosen.isEmpty());

    QCoro::Task<void> again = sheet->choose(0);
    ask = nullptr;
    // The cancelled dialog may still be a child of the window, so the one on screen is picked by
    // visibility.
    for (AlertDialog* dialog : window.findChildren<AlertDialog*>())
        if (dialog->isVisible())
            ask = dialog;
    ASSERT_NE(ask, nullptr);
    ask->defaultButton()->click();
    test::runTask(std::move(again));
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(std::get<WhoCanWorkAssigned>(chosen[0]).staff.id, "a");

    WhoCanWorkSheet nobody(shift, {}, {});
    EXPECT_TRUE(nobody.findChild<QPushButton*>("who-edit-shift") != nullptr);
    EXPECT_TRUE(nobody.names().isEmpty());
}

class RosterShiftDialog : public testing::Test {
protected:
    void SetUp() override
    {
        window.resize(1000, 900);
        window.show();
    }
    // The window owns the dialog. It opens without blocking, so the test goes on to press buttons
    // and then reads outcome(), which stays empty after a refused save.
    ShiftEditDialog* open(std::optional<Shift> existing = std::nullopt, ShiftEditStart start = {})
    {
        auto* dialog = new ShiftEditDialog(ShiftEditState({"Bar", "Kitchen"}, staff, rosterWeekDays(kCoverageMonday),
                                                          std::move(existing), start),
                                           &window);
        dialog->open();
        return dialog;
    }
    QWidget window;
    QList<Staff> staff{coverageStaff("a", "Ana"), coverageStaff("b", "Ben")};
};

// The shift's own day shows as a ticked chip that is disabled, and it is not among the copies.
// Thursday is ticked before Tuesday, so the order of the dates comes from the week and not from
// the clicks.
TEST_F(RosterShiftDialog, AddingOnMondayWithTuesdayAndThursdayTickedCopiesInWeekOrder)
{
    ShiftEditDialog* dialog = open(std::nullopt, {.date = kCoverageMonday});
    EXPECT_EQ(dialog->dayBox()->currentText(), "Monday 10 Mar");
    EXPECT_TRUE(dialog->repeatChip(0)->isChecked());
    EXPECT_FALSE(dialog->repeatChip(0)->isEnabled());
    dialog->repeatChip(3)->click();
    dialog->repeatChip(1)->click();
    // Entry 2 is Ben although he stands at 1 in the staff list: the box has one entry ahead of the
    // staff.
    dialog->whoBox()->setCurrentIndex(2);
    dialog->saveButton()->click();
    ASSERT_TRUE(dialog->outcome());
    const ShiftSaved saved = std::get<ShiftSaved>(*dialog->outcome());
    EXPECT_EQ(saved.copyDates, (QStringList{"2025-03-11", "2025-03-13"}));
    EXPECT_EQ(saved.shift.staffId, std::optional<QString>("b"));
    EXPECT_EQ(saved.shift.from, "09:00");
    EXPECT_FALSE(saved.isMove());
}

// A refused save leaves no outcome, an open dialog and a message. The message goes at the next
// change of a field, not at the next save, so it does not outlive the value it was about.
TEST_F(RosterShiftDialog, ProblemsKeepTheDialogOpenAndATypedChangeClearsThem)
{
    ShiftEditDialog* dialog = open();
    dialog->breakField()->setText("-5");
    dialog->saveButton()->click();
    EXPECT_FALSE(dialog->outcome());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->errorText(), "A break cannot be negative");
    dialog->breakField()->setText("480");
    EXPECT_EQ(dialog->errorText(), "");
    // 480 minutes is the whole of 09:00 to 17:00; a break as long as the shift is refused too.
    dialog->saveButton()->click();
    EXPECT_EQ(dialog->errorText(), "The break is longer than the shift");

    dialog->breakField()->setText("");
    // false sets the start and true the end. 22:00 to 06:00 crosses midnight, which is allowed and
    // marked as the next day; 22:00 to 22:00 is refused, not read as a full day.
    dialog->setTime(false, QTime(22, 0));
    dialog->setTime(true, QTime(6, 0));
    EXPECT_TRUE(dialog->showsNextDay());
    dialog->setTime(true, QTime(22, 0));
    dialog->saveButton()->click();
    EXPECT_EQ(dialog->errorText(), "Start and end cannot be the same");
}

// Typed spaces are trimmed, case is ignored when looking for a chip, and the typed spelling is
// what is saved. So Bar is ticked, no third chip appears, and the shift carries bar.
TEST_F(RosterShiftDialog, ATypedRoleMatchingAChipIgnoringCaseIsOneChipSavedAsTyped)
{
    ShiftEditDialog* dialog = open();
    dialog->roleField()->setText("  bar ");
    dialog->useRoleButton()->click();
    EXPECT_EQ(dialog->roleField()->text(), "");
    QStringList chips;
    QStringList ticked;
    for (PosChip* chip : dialog->roleChips()) {
        chips.append(chip->text());
        if (chip->isChecked())
            ticked.append(chip->text());
    }
    EXPECT_EQ(chips, (QStringList{"Bar", "Kitchen"}));
    EXPECT_EQ(ticked, QStringList{"Bar"});
    dialog->saveButton()->click();
    EXPECT_EQ(std::get<ShiftSaved>(*dialog->outcome()).shift.role, std::optional<QString>("bar"));
}

// Opening an existing shift differs from adding one: there are no repeat chips, and a delete goes
// through a question. The staff are changed before open, which hands them to the dialog's state.
TEST_F(RosterShiftDialog, AnAbsentPersonIsWarnedAboutAndDeleteAsksFirst)
{
    staff[0].availabilityExceptions = {AvailabilityException{.date = "2025-03-12", .off = true}};
    const Shift existing = coverageShift("2025-03-12", "09:00", "17:00", "a", "e1", ShiftStatus::published);
    ShiftEditDialog* dialog = open(existing);
    EXPECT_EQ(dialog->warningText(), "Ana is not available that day.");
    EXPECT_EQ(dialog->repeatChip(0), nullptr);
    dialog->deleteButton()->click();
    AlertDialog* ask = nullptr;
    // The question need not be up as soon as click returns, so it is looked for again on each pass
    // until it is visible. The outcome is waited for in the same way after the answer.
    ASSERT_TRUE(test::waitUntil([&] {
        ask = window.findChild<AlertDialog*>();
        return ask && ask->isVisible();
    }));
    ask->defaultButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return dialog->outcome().has_value(); }));
    EXPECT_EQ(std::get<ShiftDeleted>(*dialog->outcome()).shift.id, "e1");
}

}  // namespace
}  // namespace brelvo
