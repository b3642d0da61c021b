/*
 * Checks the rules behind the roster with plain values and no widgets. Shift records come first,
 * since the autofill, the list of who can work, the coverage layout and the next-shift summary all
 * take them as input. A check builds its shifts and staff, calls the function and compares the
 * answer. Times of day are minutes from midnight, weekdays run from 1 for Monday, and the time
 * zone is passed in where hours are counted, since they depend on it. The last part follows an
 * edit from its fields to a saved shift with its copies, or to a refusal.
 */
#include "features/roster/model/autofill.h"
#include "features/roster/model/coverage_layout.h"
#include "features/roster/model/next_shift.h"
#include "features/roster/model/roster_actuals.h"
#include "features/roster/model/roster_week_view.h"
#include "features/roster/model/shift.h"
#include "features/roster/model/shift_edit.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

const QTimeZone kAuckland("Pacific/Auckland");

// Shifts made here are drafts, and open unless a staff id is given. Those that take the default id
// share it, so name one wherever shifts must be told apart.
Shift shiftOn(const QString& date, const QString& from, const QString& to, std::optional<QString> staffId = std::nullopt,
              const QString& id = QStringLiteral("id"), std::optional<QString> role = std::nullopt,
              std::optional<int> breakMinutes = std::nullopt)
{
    return Shift::create(ShiftFields{.date = date, .from = from, .to = to, .id = id, .staffId = std::move(staffId),
                                     .role = std::move(role), .breakMinutes = breakMinutes});
}

Staff member(const QString& id, std::optional<int> cap = std::nullopt, QStringList roles = {},
             QList<AvailabilityWindow> availability = {})
{
    Staff staff;
    staff.id = id;
    staff.username = id;
    staff.maxHoursPerWeek = cap;
    staff.roles = std::move(roles);
    staff.availability = std::move(availability);
    return staff;
}

TEST(ShiftRecord, LengthPaidMinutesAndProblems)
{
    struct Case {
        QString date, from, to;
        std::optional<int> brk;
        int length, paid;
        bool wraps;
        std::optional<QString> problem;
    };
    // An end not later than the start runs into the next day, so 09:00 to 09:00 is 1440 minutes
    // long and still refused. A break has to leave something to pay: 479 of 480 minutes passes
    // with 1 paid minute, 480 does not. paidMinutes just subtracts, so -5 gives 485, and it is
    // problem() that refuses it. 7:30 lacks its leading zero, 24:00 is not a time of day, and 30
    // February is no date.
    const QList<Case> cases{
        {"2025-03-03", "22:00", "02:00", 30, 240, 210, true, std::nullopt},
        {"2025-03-03", "09:00", "09:00", std::nullopt, 1440, 1440, true, "Start and end cannot be the same"},
        {"2025-03-03", "09:00", "17:00", 480, 480, 0, false, "The break is longer than the shift"},
        {"2025-03-03", "09:00", "17:00", 479, 480, 1, false, std::nullopt},
        {"2025-03-03", "09:00", "17:00", -5, 480, 485, false, "A break cannot be negative"},
        {"2025-03-03", "7:30", "17:00", std::nullopt, 0, 0, false, "Enter a start time"},
        {"2025-03-03", "09:00", "24:00", std::nullopt, 0, 0, false, "Enter an end time"},
        {"", "09:00", "17:00", std::nullopt, 480, 480, false, "Pick a date"},
        {"2025-02-30", "09:00", "17:00", std::nullopt, 480, 480, false, "Pick a date"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.from + "-" + c.to).toStdString());
        const Shift shift = shiftOn(c.date, c.from, c.to, std::nullopt, "id", std::nullopt, c.brk);
        EXPECT_EQ(shift.problem(), c.problem);
        // A length of 0 marks the rows whose times cannot be read; they have no span to ask for.
        if (c.length > 0) {
            EXPECT_EQ(shift.span().end - shift.span().start, c.length);
            EXPECT_EQ(shift.paidMinutes(kAuckland), c.paid);
            EXPECT_EQ(shift.wrapsMidnight(), c.wraps);
        }
    }
}

TEST(ShiftRecord, MapFormWritesOnlyWhatIsSetAndReadsTheTablesNumbers)
{
    // The role and note are set here but hold null strings, and are left out of the map as if
    // unset. A break of 0 is written, since zero minutes differs from no break given.
    Shift open = shiftOn("2025-03-03", "09:00", "17:00", std::nullopt, "a1B2c3D4", QString(), 0);
    open.note = QString();
    const QJsonObject map = open.toMap();
    EXPECT_FALSE(map.contains("staffId"));
    EXPECT_FALSE(map.contains("role"));
    EXPECT_FALSE(map.contains("note"));
    // The fallback of -1 tells a missing key from a stored zero; a plain toInt() would return 0
    // for both.
    EXPECT_EQ(map.value("brk").toInt(-1), 0);
    // The key order is part of the expectation. It is not the alphabetical order in which a
    // QJsonObject keeps its keys, so serialising toMap() as it stands would not give this text.
    EXPECT_EQ(open.toJson(), R"({"id":"a1B2c3D4","date":"2025-03-03","from":"09:00","to":"17:00","brk":0,)"
                             R"("status":"draft","src":"manual"})");

    const Shift read = Shift::fromMap(QJsonObject{{"id", "x"}, {"date", "2025-03-03"}, {"from", "09:00"},
                                                  {"to", "17:00"}, {"staffId", ""}, {"brk", 30.0},
                                                  {"status", "Published"}, {"src", "ai"}});
    EXPECT_TRUE(read.isOpen());
    EXPECT_EQ(read.breakMinutes, 30);
    // The status is matched by exact case, so Published is not recognised and falls back to draft.
    EXPECT_EQ(read.status, ShiftStatus::draft);
    EXPECT_EQ(read.source, ShiftSource::ai);
    // Text holding a whole number is taken, while a fraction of a minute is dropped and not
    // rounded.
    EXPECT_EQ(Shift::fromMap(QJsonObject{{"brk", "45"}}).breakMinutes, 45);
    EXPECT_EQ(Shift::fromMap(QJsonObject{{"brk", 7.5}}).breakMinutes, std::nullopt);
    EXPECT_EQ(Shift::fromMap(QJsonObject{}).problem(), "Pick a date");

    Shift full = shiftOn("2025-03-03", "22:00", "02:00", "s1", "id", "Barista", 30);
    full.status = ShiftStatus::published;
    full.timestamp = "2025-03-03T10:00:00.000+13:00";
    full.by = "s9";
    EXPECT_EQ(Shift::fromMap(full.toMap()), full);
    EXPECT_EQ(full.toString(), "Shift(2025-03-03 22:00-02:00 s1 Barista published)");
    // No staff id given keeps the person.
    EXPECT_EQ(full.copyWith("2025-03-04").staffId, "s1");
}

TEST(RosterWeek, WeeksRunMondayToSundayOnTheCalendar)
{
    EXPECT_EQ(startOfRosterWeek(QDate(2025, 3, 10)), QDate(2025, 3, 10));
    EXPECT_EQ(startOfRosterWeek(QDate(2025, 3, 16)), QDate(2025, 3, 10));
    EXPECT_EQ(startOfRosterWeek(QDate(2025, 1, 1)), QDate(2024, 12, 30));
    // Moving by a week lands on a Monday whatever day it starts from: Thursday the 13th, one week
    // back, gives the 3rd and not the 6th.
    EXPECT_EQ(shiftRosterWeek(QDate(2025, 3, 13), -1), QDate(2025, 3, 3));
    EXPECT_EQ(rosterWeekDays(QDate(2025, 4, 30)).back(), QDate(2025, 5, 4));
    EXPECT_EQ(describeRosterWeek(QDate(2025, 4, 30)), "Mon 28 Apr - Sun 4 May");
}

TEST(RosterAutofill, SpreadsHoursAndKeepsEveryRule)
{
    // A has nothing rostered, B 240 minutes: A, then B, then A again.
    const QList<Shift> week{
        shiftOn("2025-03-03", "09:00", "13:00", "B", "b0"),
        shiftOn("2025-03-04", "09:00", "17:00", std::nullopt, "o1"),
        shiftOn("2025-03-05", "09:00", "17:00", std::nullopt, "o2"),
        shiftOn("2025-03-06", "09:00", "17:00", std::nullopt, "o3"),
    };
    // B comes first in the staff list, so list order is not what puts A first. Minutes grow with
    // each fill: A goes from 0 to 480, B from 240 to 720, and A, now the lower, takes the third.
    const AutofillResult result = autofillWeek(week, {member("B"), member("A")}, kAuckland);
    ASSERT_EQ(result.filled.size(), 3);
    EXPECT_EQ(result.filled[0].staffId, "A");
    EXPECT_EQ(result.filled[1].staffId, "B");
    EXPECT_EQ(result.filled[2].staffId, "A");
    EXPECT_EQ(result.summary(), "Filled 3 shifts");

    // A case sets either takenBy or block. The loop reads the block as soon as takenBy is missing,
    // so a row with neither would dereference an empty optional.
    struct Case {
        const char* name;
        QList<Shift> week;
        QList<Staff> staff;
        std::optional<QString> takenBy;
        std::optional<AutofillBlock> block;
    };
    QList<Staff> offRoster{member("A"), member("B")};
    offRoster[0].onRoster = false;
    offRoster[1].enabled = false;
    const AvailabilityWindow nineToHalfFour{{1, 2, 3, 4, 5, 6, 7}, "09:00", "16:30"};
    const AvailabilityWindow nineToFive{{1, 2, 3, 4, 5, 6, 7}, "09:00", "17:00"};
    // Clashes are looked for across days: Monday's 22:00 to 02:00 overlaps a Tuesday shift from
    // 01:00 and just touches one from 02:00, which is allowed. When people are held back by
    // different reasons, the block is mixed instead of any one of them.
    const QList<Case> cases{
        // 2,220 minutes rostered under a 38 h cap: 60 more reach it, 61 go over.
        {"cap reached", {shiftOn("2025-03-03", "00:00", "13:00", "A", "a1", {}, 0), shiftOn("2025-03-04", "00:00", "13:00", "A", "a2"),
                         shiftOn("2025-03-05", "00:00", "11:00", "A", "a3"), shiftOn("2025-03-07", "09:00", "10:00")},
         {member("A", 38)}, "A", std::nullopt},
        {"cap passed", {shiftOn("2025-03-03", "00:00", "13:00", "A", "a1"), shiftOn("2025-03-04", "00:00", "13:00", "A", "a2"),
                        shiftOn("2025-03-05", "00:00", "11:00", "A", "a3"), shiftOn("2025-03-07", "09:00", "10:01")},
         {member("A", 38)}, std::nullopt, AutofillBlock::maxHours},
        {"past midnight clashes", {shiftOn("2025-03-03", "22:00", "02:00", "A", "a1"), shiftOn("2025-03-04", "01:00", "05:00")},
         {member("A")}, std::nullopt, AutofillBlock::clash},
        {"touching does not clash", {shiftOn("2025-03-03", "22:00", "02:00", "A", "a1"), shiftOn("2025-03-04", "02:00", "06:00")},
         {member("A")}, "A", std::nullopt},
        {"window holds the shift", {shiftOn("2025-03-03", "09:00", "17:00")}, {member("A", {}, {}, {nineToFive})}, "A", std::nullopt},
        {"window too short", {shiftOn("2025-03-03", "09:00", "17:00")}, {member("A", {}, {}, {nineToHalfFour})},
         std::nullopt, AutofillBlock::unavailable},
        {"role any case", {shiftOn("2025-03-03", "09:00", "17:00", std::nullopt, "o", "Barista")},
         {member("A", {}, {"chef"}), member("B", {}, {"barista"})}, "B", std::nullopt},
        {"missing role", {shiftOn("2025-03-03", "09:00", "17:00", std::nullopt, "o", "Barista")},
         {member("A", {}, {"chef"})}, std::nullopt, AutofillBlock::role},
        {"different reasons", {shiftOn("2025-03-03", "09:00", "17:00", std::nullopt, "o", "Barista")},
         {member("A", {}, {"chef"}), member("B", {}, {}, {nineToHalfFour})}, std::nullopt, AutofillBlock::mixed},
        {"nobody rostered", {shiftOn("2025-03-03", "09:00", "17:00")}, offRoster, std::nullopt, AutofillBlock::noStaff},
        {"malformed", {shiftOn("2025-03-03", "09:00", "09:00")}, {member("A")}, std::nullopt, AutofillBlock::malformed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AutofillResult one = autofillWeek(c.week, c.staff, kAuckland);
        if (c.takenBy) {
            ASSERT_EQ(one.filled.size(), 1);
            EXPECT_EQ(one.filled[0].staffId, c.takenBy);
            EXPECT_EQ(one.filled[0].status, ShiftStatus::draft);
        } else {
            EXPECT_TRUE(one.filled.isEmpty());
            ASSERT_EQ(one.blocks.size(), 1);
            EXPECT_EQ(one.blocks[0].first, *c.block);
        }
    }
    EXPECT_EQ(autofillWeek({shiftOn("2025-03-03", "09:00", "09:00")}, {member("A")}, kAuckland).summary(),
              "Filled 0 shifts, 1 left open: check the shift times");
    EXPECT_EQ(autofillWeek({}, {member("A")}, kAuckland).summary(), "No open shifts to fill");
}

TEST(RosterAutofill, TiesGoToFewerShiftsThenTheSmallerIdAndPublishedOpenShiftsBecomeDrafts)
{
    Shift published = shiftOn("2025-03-05", "09:00", "13:00", std::nullopt, "o1");
    published.status = ShiftStatus::published;
    // B has one 4 h shift, C two 2 h shifts: equal minutes, B has fewer shifts.
    const QList<Shift> week{shiftOn("2025-03-03", "09:00", "13:00", "B", "b"), shiftOn("2025-03-03", "09:00", "11:00", "C", "c1"),
                            shiftOn("2025-03-04", "09:00", "11:00", "C", "c2"), published};
    // C is listed first, so B does not win by position.
    const AutofillResult result = autofillWeek(week, {member("C"), member("B")}, kAuckland);
    ASSERT_EQ(result.filled.size(), 1);
    EXPECT_EQ(result.filled[0].staffId, "B");
    EXPECT_EQ(result.filled[0].status, ShiftStatus::draft);
    // Ids are compared by character code, in which capitals come before small letters; b and B are
    // two people here, not one.
    EXPECT_EQ(autofillWeek({shiftOn("2025-03-05", "09:00", "13:00")}, {member("b"), member("B")}, kAuckland)
                  .filled[0]
                  .staffId,
              "B");
}

// The week the clocks go back in 2025: A's Saturday night, 22:00 to 04:00, is seven hours that
// pass though six on the wall clock, so her 7 h cap is full; the hours and the sheet say seven.
TEST(RosterAutofill, TheWeeklyCapCountsTheHoursThatPassOnTheNightTheClocksGoBack)
{
    const Shift night = shiftOn("2025-04-05", "22:00", "04:00", "A", "n");
    // Wednesday's open shift comes before the Saturday night, yet the night counts: the cap is set
    // against the whole week and not the hours up to that day.
    const Shift open = shiftOn("2025-04-02", "09:00", "10:00", std::nullopt, "o");
    const AutofillResult result = autofillWeek({night, open}, {member("A", 7)}, kAuckland);
    EXPECT_TRUE(result.filled.isEmpty());
    ASSERT_EQ(result.blocks.size(), 1);
    EXPECT_EQ(result.blocks[0].first, AutofillBlock::maxHours);
    EXPECT_EQ(whoCanWork(open, {member("A", 7)}, {night, open}, kAuckland).value(0).minutes, 420);
    const RosterWeekView view(rosterWeekDays(QDate(2025, 3, 31)), {member("A")}, {night}, kAuckland);
    EXPECT_EQ(formatRosterHours(view.hoursFor(QStringLiteral("A"))), "7");
}

// Listed as A, C, B and returned as B, A, C: whoever is free leads, then those with a reason
// against. A's 08:00 to 10:00 overlaps the first hour; C has 8 hours, and 8 more would make 16 of
// 10. The asked shift is in the week itself and does not count against anyone.
TEST(RosterWhoCanWork, FreePeopleFirstWithTheirReasons)
{
    const Shift asked = shiftOn("2025-03-04", "09:00", "17:00", std::nullopt, "asked");
    const QList<Shift> week{shiftOn("2025-03-04", "08:00", "10:00", "A", "a1"), shiftOn("2025-03-03", "09:00", "17:00", "C", "c1"),
                            asked};
    const QList<WhoCanWork> lines = whoCanWork(asked, {member("A"), member("C", 10), member("B", 38)}, week, kAuckland);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].staff.id, "B");
    EXPECT_EQ(lines[0].reason(), "Free. 0 of 38 h this week");
    EXPECT_EQ(lines[1].staff.id, "A");
    EXPECT_EQ(lines[1].reason(), "Already on 08:00-10:00");
    EXPECT_EQ(lines[2].reason(), "Would go over 10 h");
    EXPECT_TRUE(whoCanWork(shiftOn("2025-03-04", "09:00", "09:00"), {member("A")}, {}, kAuckland).isEmpty());
    EXPECT_EQ(rosterHours(0), "0");
    // Minutes go in and hours with one decimal come out: 3 minutes is 0.05, rounded up to 0.1.
    EXPECT_EQ(rosterHours(3), "0.1");
    EXPECT_EQ(rosterHours(500), "8.3");
}

TEST(CoverageLayout, AxisFollowsTradingHoursAndShiftsToWholeHours)
{
    DemandCurve trading;
    trading.byWeekdayHour[1] = {{7, 4}, {10, 1}, {15, 6}};   // 07:00 to 16:00
    DemandCurve lateOnly;
    // Two orders at 23:00 on each of two weekdays are enough for a trading axis, while three on a
    // single day are not.
    lateOnly.byWeekdayHour[2][23] = 2;
    lateOnly.byWeekdayHour[3][23] = 2;
    DemandCurve thin;
    thin.byWeekdayHour[1][12] = 3;
    // Without trading or usable shifts the axis is 06:00 to 18:00. Otherwise it is widened to
    // whole hours, 09:15 to 13:45 giving 09:00 to 14:00, and takes in both sources: trading from
    // 07:00 and a shift past midnight give 420 to 1440, cut at the end of the day.
    EXPECT_EQ(coverageAxis(std::nullopt, {}), (CoverageAxis{360, 1080}));
    EXPECT_EQ(coverageAxis(std::nullopt, {shiftOn("2025-03-03", "09:15", "13:45")}), (CoverageAxis{540, 840}));
    EXPECT_EQ(coverageAxis(trading, {shiftOn("2025-03-03", "22:00", "02:00")}), (CoverageAxis{420, 1440}));
    EXPECT_EQ(coverageAxis(std::nullopt, {shiftOn("2025-03-03", "09:00", "09:00")}), (CoverageAxis{360, 1080}));
    EXPECT_EQ(lateOnly.tradingAxis(), (CoverageAxis{1380, 1440}));
    EXPECT_EQ(thin.tradingAxis(), std::nullopt);

    // An axis of no length has nothing to divide by and answers 0. Times outside an axis are held
    // to 0 or 1, so a position cannot leave the column.
    const CoverageAxis axis{600, 600};
    EXPECT_EQ(axis.fractionOf(700), 0.0);
    EXPECT_EQ((CoverageAxis{600, 700}).fractionOf(500), 0.0);
    EXPECT_EQ((CoverageAxis{600, 700}).fractionOf(800), 1.0);
}

// Bars are sorted by start before lanes are given out, so the reversed input does not matter. a
// takes lane 0 and b lane 1; c starts at 12:00 as a ends and reuses lane 0, but stays in the
// cluster because b runs to 14:00. d starts as b ends, and touching is not overlapping, so it
// opens cluster 1 with one lane. x starts and ends at the same time and is dropped.
TEST(CoverageLayout, OverlapsShareAClusterAndTakeTheLowestFreeLane)
{
    const QList<CoverageBar> bars = layoutLanes({
        shiftOn("2025-03-03", "14:00", "16:00", "d", "d"),
        shiftOn("2025-03-03", "12:00", "13:00", "c", "c"),
        shiftOn("2025-03-03", "10:00", "14:00", "b", "b"),
        shiftOn("2025-03-03", "09:00", "12:00", "a", "a"),
        shiftOn("2025-03-03", "09:00", "09:00", "x", "x"),
    });
    ASSERT_EQ(bars.size(), 4);
    const QList<std::tuple<QString, int, int, int>> expected{{"a", 0, 2, 0}, {"b", 1, 2, 0}, {"c", 0, 2, 0}, {"d", 0, 1, 1}};
    for (qsizetype i = 0; i < bars.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bars[i].shift.id, std::get<0>(expected[i]));
        EXPECT_EQ(bars[i].lane, std::get<1>(expected[i]));
        EXPECT_EQ(bars[i].laneCount, std::get<2>(expected[i]));
        EXPECT_EQ(bars[i].cluster, std::get<3>(expected[i]));
    }
    // With equal times the id decides, so the lanes do not swap when the same shifts arrive in
    // another order.
    const QList<CoverageBar> same = layoutLanes({shiftOn("2025-03-03", "09:00", "12:00", "z", "z2"),
                                                 shiftOn("2025-03-03", "09:00", "12:00", "z", "z1")});
    EXPECT_EQ(same[0].shift.id, "z1");
    EXPECT_EQ(same[0].lane, 0);
}

TEST(CoverageLayout, BusyGapsAreTodaysAndLaterBusyHoursNobodyCovers)
{
    DemandCurve curve;
    curve.byWeekdayHour[1] = {{11, 9}, {12, 3}, {22, 9}};
    curve.byWeekdayHour[2] = {{1, 9}, {2, 6}, {3, 4}, {11, 9}};
    // With this curve six orders count as very busy, four as busy and three as no level at all, so
    // Monday's 12 o'clock hour is not a gap even with nobody on.
    EXPECT_EQ(curve.levelOn(2, 2), BusyLevel::veryBusy);
    EXPECT_EQ(curve.levelOn(1, 12), std::nullopt);
    EXPECT_EQ(curve.levelOn(2, 3), BusyLevel::busy);

    const QList<QDate> days{QDate(2025, 3, 10), QDate(2025, 3, 11)};
    const QDateTime monday(QDate(2025, 3, 10), QTime(15, 0), QTimeZone("Pacific/Auckland"));
    // A shift ending at 11:00 leaves the 11 o'clock hour open; Monday 22:00-03:00 covers Tuesday 1 and 2.
    const QList<Shift> shifts{shiftOn("2025-03-10", "09:00", "11:00", "a", "a"), shiftOn("2025-03-10", "21:00", "03:00", "b", "b"),
                              shiftOn("2025-03-11", "11:59", "13:00", "c", "c")};
    // It is 15:00 on Monday, yet Monday at 11 is listed: today counts whole, hours gone by
    // included. The 22 o'clock hour falls inside b. One minute is enough to cover an hour, as c
    // from 11:59 does for Tuesday at 11, which leaves Tuesday at 3, when b has just ended.
    EXPECT_EQ(busyGaps(curve, days, shifts, monday), (QList<BusyGap>{{QDate(2025, 3, 10), 11}, {QDate(2025, 3, 11), 3}}));
    // Tuesday first in the list: Monday's shift no longer reaches it, and Monday is the past.
    EXPECT_EQ(busyGaps(curve, {QDate(2025, 3, 11)}, shifts, monday.addDays(1)),
              (QList<BusyGap>{{QDate(2025, 3, 11), 1}, {QDate(2025, 3, 11), 2}, {QDate(2025, 3, 11), 3}}));
    EXPECT_TRUE(busyGaps(curve, days, {}, monday.addDays(2)).isEmpty());
    EXPECT_TRUE(busyGaps(std::nullopt, days, {}, monday).isEmpty());
}

TEST(CoverageLayout, ClockTextAndStaffColours)
{
    EXPECT_EQ(wallClockAt(0), "00:00");
    EXPECT_EQ(wallClockAt(1439), "23:59");
    EXPECT_EQ(wallClockAt(1440), "00:00");
    EXPECT_EQ(wallClockAt(1500), "01:00");
    // Minutes wrap round the day in both directions. A plain remainder of -30 would stay negative,
    // so a time before midnight needs the extra day added: 1440 - 30 = 1410, or 23:30.
    EXPECT_EQ(wallClockAt(-30), "23:30");
    EXPECT_EQ(staffSwatches().size(), 16);
    EXPECT_EQ(swatchForStaff("abc").key, "indigo");
    EXPECT_EQ(swatchForStaff("").key, kStone().key);
    EXPECT_EQ(busyShade(std::nullopt), std::nullopt);
    EXPECT_LT(busyShade(BusyLevel::quiet)->alphaF(), busyShade(BusyLevel::veryBusy)->alphaF());
}

// 715 minutes still need 24 rows, the last of them cut short. Row 0 ends at 390, just as the span
// begins, and so is free; row 1 starts there and is not.
TEST(CoverageLayout, RowsAreHalfHoursFreeOfEverySpan)
{
    const CoverageAxis axis{360, 1080};
    EXPECT_EQ(axis.rowCount(), 24);
    EXPECT_EQ((CoverageAxis{360, 1075}).rowCount(), 24);
    EXPECT_TRUE(coverageRowIsEmpty(axis, 0, {{390, 500}}));
    EXPECT_FALSE(coverageRowIsEmpty(axis, 1, {{390, 500}}));
}

TEST(RosterActuals, RecordsFileUnderTheirClockInDayEarliestFirst)
{
    const QTimeZone zone("Pacific/Auckland");
    const auto at = [&](QDate day, int h, int m, int s = 0) { return QDateTime(day, QTime(h, m, s), zone); };
    const QDate sunday(2025, 3, 16);
    const QDate monday(2025, 3, 17);
    // A record belongs to the day it was clocked in, so 23:30 to 01:15 stays whole under Sunday
    // and is not repeated on Monday. The 16:30 record goes in first but comes out second, a
    // missing clock-out leaves the dash open, and seconds are cut off: 08:59:59 reads 08:59.
    const RosterActuals actuals = RosterActuals::fromGroups({
        {StaffTime{"s1", at(sunday, 16, 30)}, StaffTime{"s1", at(sunday, 6, 58), at(sunday, 11, 2)}},
        {StaffTime{"s2", at(sunday, 23, 30), at(monday, 1, 15)}, StaffTime{"s2", at(monday, 8, 59, 59)}},
    });
    EXPECT_EQ(RosterActuals::describeAll(actuals.forCell("s1", sunday)), "06:58-11:02, 16:30-");
    EXPECT_EQ(RosterActuals::describeAll(actuals.forCell("s2", sunday)), "23:30-01:15");
    EXPECT_EQ(RosterActuals::describeAll(actuals.forCell("s2", monday)), "08:59-");
    EXPECT_TRUE(actuals.forCell("s3", sunday).isEmpty());
    EXPECT_TRUE(RosterActuals::fromGroups({}).isEmpty());
}

TEST(DemandRows, WholeNumbersInRangeAndTheLastRowWins)
{
    // A bad row is dropped by itself and the others stand. Weekday 0 and hour 24 are out of range;
    // text has to be a whole number, so "12" is read and "12.0" is not; a row without orders gives
    // no entry. Rows for the same hour replace one another: 5 gives way to 12 and is not added to
    // it.
    const DemandCurve curve = demandCurveFromRows({
        QJsonObject{{"weekday", 1}, {"hour", 9}, {"orders", 5}},
        QJsonObject{{"weekday", 1}, {"hour", 9}, {"orders", "12"}},
        QJsonObject{{"weekday", 0}, {"hour", 9}, {"orders", 5}},
        QJsonObject{{"weekday", 2}, {"hour", 24}, {"orders", 5}},
        QJsonObject{{"weekday", 3}, {"hour", 9}, {"orders", "12.0"}},
        QJsonObject{{"weekday", 3}, {"hour", 9}},
    });
    EXPECT_EQ(curve.byWeekdayHour, (QMap<int, QMap<int, int>>{{1, {{9, 12}}}}));
    EXPECT_EQ(curve.weeks, 4);
    EXPECT_TRUE(demandCurveFromRows({}).isEmpty());
    // The range takes in its first day and leaves out its last, so 10 February to 10 March is 28
    // days, matching the four weeks of the curve. isodow numbers Monday as 1, like the keys of
    // byWeekdayHour.
    EXPECT_EQ(rosterDemandSql(QDate(2025, 2, 10), QDate(2025, 3, 10)),
              "SELECT date_part('isodow', sold_at_local)::int AS weekday, date_part('hour', sold_at_local)::int AS "
              "hour, COUNT(DISTINCT order_id) AS orders FROM v_sale_item WHERE sold_date >= DATE '2025-02-10' AND "
              "sold_date < DATE '2025-03-10' GROUP BY 1, 2 ORDER BY 1, 2");
}

}  // namespace
}  // namespace brelvo

namespace brelvo {
namespace {

TEST(NextShiftSummary, TodaysShiftsOrTheNextAndWhoElseIsOn)
{
    const auto published = [](const QString& date, const QString& from, const QString& to, std::optional<QString> staffId,
                              std::optional<QString> role = std::nullopt) {
        Shift shift = Shift::create(ShiftFields{.date = date, .from = from, .to = to, .staffId = std::move(staffId),
                                                .role = std::move(role), .status = ShiftStatus::published});
        return shift;
    };
    // Earliest of all on the 12th, so it would head today's list if drafts were let through.
    Shift draft = published("2025-03-12", "06:00", "08:00", "me");
    draft.status = ShiftStatus::draft;
    const QList<Shift> upcoming{
        published("2025-03-14", "10:00", "14:00", "me"),
        published("2025-03-12", "16:00", "21:00", "me", "Barista"),
        published("2025-03-12", "06:30", "10:00", "me"),
        published("2025-03-13", "07:00", "11:00", "me"),
        published("2025-03-12", "11:00", "15:00", "ben"),
        published("2025-03-12", "08:00", "12:00", "ana"),
        published("2025-03-12", "09:00", "17:00", std::nullopt),
        published("2025-03-12", "09:00", "17:00", "gone"),
        draft,
    };
    const QHash<QString, QString> names{{"me", "Me"}, {"ana", "Ana"}, {"ben", "Ben"}};
    // today and next hold shifts of the asked person. next is the 13th, though the 14th stands
    // ahead of it in the list. The others are those on today, by start; the shift with no staff id
    // and the one held by an id without a name are left out.
    const NextShiftSummary summary = nextShiftSummary("me", upcoming, names, "2025-03-12");
    ASSERT_EQ(summary.today.size(), 2);
    EXPECT_EQ(describeNextShift(summary.today[0]), "06:30-10:00");
    EXPECT_EQ(describeNextShift(summary.today[1]), "16:00-21:00 \u00b7 Barista");
    EXPECT_EQ(summary.next->date, "2025-03-13");
    EXPECT_EQ(summary.others, (QStringList{"Ana  08:00-12:00", "Ben  11:00-15:00"}));

    // Ana's single shift was on the 12th, which is past by the 13th, so she has neither today nor
    // next; the others are listed all the same.
    const NextShiftSummary offToday = nextShiftSummary("ana", upcoming, names, "2025-03-13");
    EXPECT_TRUE(offToday.today.isEmpty());
    EXPECT_FALSE(offToday.next);
    EXPECT_EQ(offToday.others, QStringList{"Me  07:00-11:00"});
    EXPECT_TRUE(nextShiftSummary("me", {}, names, "2025-03-12").isEmpty());
    EXPECT_TRUE(nextShiftSummary("me", {draft}, names, "2025-03-12").isEmpty());
}

}  // namespace
}  // namespace brelvo

namespace brelvo {
namespace {

// Monday to Sunday, so index 0 is the 10th and index 3 Thursday the 13th.
const QList<QDate> kEditWeek = rosterWeekDays(QDate(2025, 3, 10));

TEST(ShiftEditState, AddingStartsOnTheFirstDayAndRepeatsOnTickedWeekdaysInWeekOrder)
{
    ShiftEditState adding({}, {}, kEditWeek);
    Shift draft = adding.draft();
    EXPECT_EQ(draft.date, "2025-03-10");
    EXPECT_EQ(draft.from, "09:00");
    EXPECT_EQ(draft.to, "17:00");
    EXPECT_TRUE(draft.isOpen());
    EXPECT_EQ(draft.role, std::nullopt);
    EXPECT_EQ(draft.breakMinutes, std::nullopt);

    adding.toggleRepeat(kEditWeek[3]);   // Thursday first, still week order
    adding.toggleRepeat(kEditWeek[1]);
    adding.toggleRepeat(kEditWeek[0]);   // its own day stays ticked
    EXPECT_TRUE(adding.repeatsOn(kEditWeek[0]));
    auto saved = std::get<ShiftSaved>(adding.submit());
    EXPECT_EQ(saved.copyDates, (QStringList{"2025-03-11", "2025-03-13"}));
    const QList<Shift> copies = saved.copies();
    ASSERT_EQ(copies.size(), 2);
    EXPECT_NE(copies[0].id, saved.shift.id);
    EXPECT_EQ(copies[1].date, "2025-03-13");
    EXPECT_EQ(copies[1].from, "09:00");
    EXPECT_FALSE(saved.isMove());

    // Thursday was ticked and is now the shift's own day, so it stops being a copy. Monday does
    // not take its place: toggling it while it was the own day left no tick behind.
    adding.date = "2025-03-13";
    saved = std::get<ShiftSaved>(adding.submit());
    EXPECT_EQ(saved.copyDates, QStringList{"2025-03-11"});
}

// Saving an edit keeps the id, status and source, and a changed date makes it a move. Repeats
// belong to adding, so the toggle on Friday gives no copy. The old timestamp does not carry over
// into the draft.
TEST(ShiftEditState, EditingKeepsTheShiftAndSaveRefusesWhatTheRecordRefuses)
{
    Shift existing = Shift::create(ShiftFields{.date = "2025-03-11", .from = "22:00", .to = "06:00", .id = "keep",
                                               .staffId = "a", .breakMinutes = 30, .status = ShiftStatus::published,
                                               .source = ShiftSource::ai});
    existing.timestamp = "2025-03-01T10:00:00.000+13:00";
    ShiftEditState editing({}, {}, kEditWeek, existing);
    EXPECT_EQ(editing.draft().timestamp, std::nullopt);
    EXPECT_TRUE(editing.draft().wrapsMidnight());
    editing.date = "2025-03-12";
    editing.toggleRepeat(kEditWeek[4]);
    const auto saved = std::get<ShiftSaved>(editing.submit());
    EXPECT_EQ(saved.shift.id, "keep");
    EXPECT_EQ(saved.shift.status, ShiftStatus::published);
    EXPECT_EQ(saved.shift.source, ShiftSource::ai);
    EXPECT_TRUE(saved.isMove());
    EXPECT_TRUE(saved.copyDates.isEmpty());

    struct Case {
        QString from, to, brk;
        std::optional<QString> error;
        std::optional<int> breakMinutes;
    };
    // A break that is not a number counts as none given and does not stop the save, while a number
    // is held to the shift's own rules. Spaces around it are trimmed.
    const QList<Case> cases{
        {"09:00", "17:00", "lunch", std::nullopt, std::nullopt},
        {"09:00", "17:00", " 30 ", std::nullopt, 30},
        {"09:00", "17:00", "-5", "A break cannot be negative", std::nullopt},
        {"09:00", "17:00", "480", "The break is longer than the shift", std::nullopt},
        {"09:00", "09:00", "", "Start and end cannot be the same", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.brk.toStdString());
        ShiftEditState state({}, {}, kEditWeek);
        state.from = c.from;
        state.to = c.to;
        state.breakText = c.brk;
        const auto outcome = state.submit();
        if (c.error) {
            EXPECT_EQ(std::get<QString>(outcome), *c.error);
        } else {
            EXPECT_EQ(std::get<ShiftSaved>(outcome).shift.breakMinutes, c.breakMinutes);
        }
    }
}

TEST(ShiftEditState, RolesAndTheAvailabilityWarning)
{
    Staff ana;
    ana.id = "a";
    ana.username = "ana";
    ana.name = "Ana";
    ana.availability = {AvailabilityWindow{{1}, "09:00", "13:00"}, AvailabilityWindow{{2}, "10:00", "20:00"}};
    // Roles are trimmed, repeats that differ only in case go with the first spelling kept, and the
    // rest is sorted ignoring case: by character code Kitchen would come before bar.
    ShiftEditState state({"Kitchen", " bar ", "Bar", ""}, {ana}, kEditWeek);
    // Matches the Kitchen chip, so the list gains nothing, but the draft keeps the spelling typed.
    // Toggling ignores case as well, which is how Kitchen clears kitchen below.
    EXPECT_TRUE(state.takeTypedRole("  kitchen "));
    EXPECT_EQ(state.roles(), (QStringList{"bar", "Kitchen"}));
    EXPECT_EQ(state.draft().role, "kitchen");
    state.toggleRole("Kitchen");
    EXPECT_EQ(state.role, std::nullopt);

    state.staffId = "a";
    EXPECT_EQ(state.availabilityWarning(), "Ana is only available part of that stretch.");
    state.date = "2025-03-12";   // Wednesday: no window
    EXPECT_EQ(state.availabilityWarning(), "Ana is not available that day.");
    // The warning informs and does not block: the shift saves on a day she has no window.
    EXPECT_TRUE(std::holds_alternative<ShiftSaved>(state.submit()));
    state.date = "2025-03-11";
    // Tuesday's window opens at 10:00; with the start left at 09:00 the shift would still reach
    // outside it.
    state.from = "10:00";
    EXPECT_EQ(state.availabilityWarning(), std::nullopt);
}

}  // namespace
}  // namespace brelvo
