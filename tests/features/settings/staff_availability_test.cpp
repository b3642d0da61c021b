/*
 * Checks how weekly rows and dated exceptions are turned into the spans of minutes in which a
 * staff member can work on a given day. availabilityOn takes the date, the exceptions and the
 * rows; an exception for that date decides alone, and otherwise the rows for its weekday do. Spans
 * count minutes from midnight and may run past 1440 into the next day. The remaining tests cover
 * the validation texts and the map forms.
 */
#include "features/food_safety/model/day_key.h"
#include "features/settings/model/staff_availability.h"

#include <QJsonArray>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

// Weekdays are numbered from Monday as 1, so these three dates are days 5, 6 and 1 in the rows
// below.
const QDate kFriday(2026, 3, 6);
const QDate kSaturday(2026, 3, 7);
const QDate kMonday(2026, 3, 9);

AvailabilityWindow row(QList<int> days, const char* from, const char* to)
{
    return {std::move(days), QString::fromUtf8(from), QString::fromUtf8(to)};
}

// With the defaults alone the exception has no times and is not off, which opens the whole day.
AvailabilityException on(const QDate& date, std::optional<QString> from = std::nullopt, std::optional<QString> to = std::nullopt,
                         bool off = false)
{
    return {dayKey(date), std::move(from), std::move(to), off};
}

MinuteSpan hours(int fromHour, int toHour)
{
    return {fromHour * 60, toHour * 60};
}

TEST(DayKey, PadsYearMonthAndDay)
{
    EXPECT_EQ(dayKey(QDate(2026, 3, 6)), QStringLiteral("2026-03-06"));
    EXPECT_EQ(dayKey(QDate(812, 11, 9)), QStringLiteral("0812-11-09"));
    EXPECT_EQ(dayKey(QDateTime(QDate(2026, 3, 6), QTime(23, 30), QTimeZone("Pacific/Auckland"))), QStringLiteral("2026-03-06"));
}

TEST(StaffAvailability, WeeklyRowsGiveTheDaysSpansAndNoRowsLeaveEveryDayOpen)
{
    EXPECT_EQ(availabilityOn(kSaturday, {}, {}), DayAvailability::unconstrained());

    const QList<AvailabilityWindow> weekdays{row({1, 2, 3, 4, 5}, "09:00", "17:00")};
    // Rows exist but none names Saturday, so the day is off; with no rows at all, as above, it is
    // unconstrained.
    EXPECT_EQ(availabilityOn(kSaturday, {}, weekdays), DayAvailability::off());
    const DayAvailability monday = availabilityOn(kMonday, {}, weekdays);
    EXPECT_TRUE(monday.covers(hours(9, 17)));
    // 510 is 08:30, half an hour before the row's start at 540.
    EXPECT_FALSE(monday.covers({510, 720}));

    const DayAvailability lateFriday = availabilityOn(kFriday, {}, {row({5}, "22:00", "02:00")});
    // An end before the start belongs to the next day: 22:00 is 1320, and 02:00 is 120 + 1440 =
    // 1560. The span 1380-1500 below is 23:00 to 01:00.
    EXPECT_EQ(lateFriday.spans(), (QList<MinuteSpan>{{1320, 1560}}));
    EXPECT_TRUE(lateFriday.covers({1380, 1500}));
    EXPECT_EQ(lateFriday.toString(), QStringLiteral("DayAvailability([MinuteSpan(1320-1560)])"));
}

TEST(StaffAvailability, AdjoiningSpansAreNotJoinedAndFaultyRowsAreIgnored)
{
    const DayAvailability split = availabilityOn(kMonday, {}, {row({1}, "09:00", "12:00"), row({1}, "12:00", "17:00")});
    EXPECT_TRUE(split.covers(hours(9, 12)));
    // One span must hold the whole request, and 11:00-13:00 crosses the seam at 12:00.
    EXPECT_FALSE(split.covers(hours(11, 13)));
    // The row with equal times adds no span, yet it still counts as a row, so the day is off
    // rather than unconstrained.
    EXPECT_EQ(availabilityOn(kMonday, {}, {row({1}, "09:00", "09:00")}), DayAvailability::off());
    // The end minute is not part of a span, so 720 as an end does not meet 720 as a start, while
    // 721 does.
    EXPECT_FALSE(MinuteSpan({540, 720}).overlaps({720, 900}));
    EXPECT_TRUE(MinuteSpan({540, 721}).overlaps({720, 900}));
}

TEST(StaffAvailability, TheFirstExceptionOfTheDayDecidesOverTheRows)
{
    const QList<AvailabilityWindow> weekdays{row({1, 2, 3, 4, 5}, "09:00", "17:00")};
    EXPECT_EQ(availabilityOn(kMonday, {on(kMonday, std::nullopt, std::nullopt, true)}, weekdays), DayAvailability::off());
    EXPECT_EQ(availabilityOn(kSaturday, {on(kSaturday)}, weekdays), DayAvailability::unconstrained());
    // In an exception, equal times mean a full day from that time: 720 to 720 + 1440 = 2160.
    EXPECT_EQ(availabilityOn(kMonday, {on(kMonday, "12:00", "12:00")}, weekdays).spans(), (QList<MinuteSpan>{{720, 2160}}));
    EXPECT_EQ(availabilityOn(kMonday, {on(kMonday, "12:00", "16:00"), on(kMonday, std::nullopt, std::nullopt, true)}, {}),
              DayAvailability::of({hours(12, 16)}));
}

TEST(StaffAvailability, ProblemTexts)
{
    EXPECT_EQ(row({}, "09:00", "17:00").problem(), QStringLiteral("Choose at least one day"));
    EXPECT_EQ(row({0}, "09:00", "17:00").problem(), QStringLiteral("Days are out of range"));
    EXPECT_EQ(row({1}, "9", "17:00").problem(), QStringLiteral("Enter a start time"));
    EXPECT_EQ(row({1}, "09:00", "").problem(), QStringLiteral("Enter an end time"));
    EXPECT_EQ(row({1}, "09:00", "09:00").problem(), QStringLiteral("Start and end cannot be the same"));
    EXPECT_FALSE(row({1}, "22:00", "02:00").problem());

    EXPECT_EQ(AvailabilityException{.date = QStringLiteral("5 March")}.problem(), QStringLiteral("Pick a date"));
    EXPECT_EQ(on(kMonday, "12:00").problem(), QStringLiteral("Enter both a start and an end time"));
    EXPECT_EQ(on(kMonday, "12:00", "12:00").problem(), QStringLiteral("Start and end cannot be the same"));
    // A lone start time is accepted here because the day is off and its times do not matter.
    EXPECT_FALSE(on(kMonday, "12:00", std::nullopt, true).problem());
    EXPECT_FALSE(on(kMonday).problem());
}

TEST(StaffAvailability, MapFormsReadTableNumbersAndWriteOnlyWhatIsSet)
{
    const AvailabilityWindow read =
        AvailabilityWindow::fromMap({{"days", QJsonArray{3.0, 1.0, 2.0, 2, "x", 1.5}}, {"from", "09:00"}, {"to", "17:00"}});
    EXPECT_EQ(read.days, (QList<int>{1, 2, 3}));
    EXPECT_EQ(read.toString(), QStringLiteral("AvailabilityWindow(Mon-Wed 09:00-17:00)"));
    EXPECT_EQ(row({3, 1, 3}, "09:00", "17:00").toMap().value("days").toArray(), (QJsonArray{1, 3}));

    const AvailabilityException off = AvailabilityException::fromMap({{"date", "2026-03-09"}, {"off", true}});
    EXPECT_EQ(off.toMap(), (QJsonObject{{"date", "2026-03-09"}, {"off", true}}));
    EXPECT_FALSE(AvailabilityException::fromMap({{"date", "2026-03-09"}, {"off", "true"}}).off);
    const AvailabilityException timed = off.copyWith(std::nullopt, QStringLiteral("12:00"), QStringLiteral("16:00"), false);
    EXPECT_EQ(timed.toString(), QStringLiteral("AvailabilityException(2026-03-09 12:00-16:00)"));
    // The last argument clears both times, which a plain nullopt cannot do since it keeps the old
    // value. With off false as well, the date is all that is written.
    EXPECT_EQ(timed.copyWith(std::nullopt, std::nullopt, std::nullopt, std::nullopt, true).toMap(),
              (QJsonObject{{"date", "2026-03-09"}}));
    EXPECT_EQ(timed.day(), QDate(2026, 3, 9));
}

}  // namespace
