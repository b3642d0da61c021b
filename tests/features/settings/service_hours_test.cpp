/*
 * Checks the opening-hours model on plain values, with no database or screen. Small builders nest
 * into each other: windows go into a schedule, and schedules into a ServiceHours with a fixed time
 * zone. Two tables of cases drive the day texts and the validation messages, and single tests
 * cover clock times, id minting, edits by id and the JSON form. The edits return new values, so a
 * test can go on comparing with the hours it started from.
 */
#include "features/settings/model/service_hours.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace brelvo;

namespace {

// A window that passes validation as it stands, Monday to Friday from 09:00 to 17:00, so that a
// case spells out only the time it wants to be wrong.
ServiceWindow weekdays(const char* open = "09:00", const char* last = "17:00")
{
    return {{1, 2, 3, 4, 5}, QString::fromUtf8(open), QString::fromUtf8(last)};
}

ServiceSchedule schedule(const char* id, const char* name, QList<ServiceWindow> windows = {weekdays()})
{
    // The false is the paused flag, so a built schedule is running unless a test copies it with
    // the flag set.
    return {QString::fromUtf8(id), QString::fromUtf8(name), false, std::move(windows)};
}

struct DaysCase {
    QList<int> days;
    const char* text;
};
class DescribeDays : public ::testing::TestWithParam<DaysCase> {};
TEST_P(DescribeDays, JoinsRunsOfThreeOrMore)
{
    EXPECT_EQ(describeDays(GetParam().days), QString::fromUtf8(GetParam().text));
}
// Days are sorted and repeats dropped first, so 7, 1 to 6 and a second 6 read as the whole week.
// Numbers outside 1 to 7 do not count, which makes a lone 8 the same as no days. Only runs of
// three or more are joined: 1, 2, 4, 5, 6 gives Mon, Tue and then Thu-Sat. A run does not continue
// from Sunday to Monday, so 7 and 1 are listed apart.
INSTANTIATE_TEST_SUITE_P(Days, DescribeDays,
                         ::testing::Values(DaysCase{{}, "No days"}, DaysCase{{8}, "No days"}, DaysCase{{1, 2, 3, 4, 5}, "Mon-Fri"},
                                           DaysCase{{1, 3, 5}, "Mon, Wed, Fri"}, DaysCase{{7, 1, 2, 3, 4, 5, 6, 6}, "Every day"},
                                           DaysCase{{1, 2, 4, 5, 6}, "Mon, Tue, Thu-Sat"}, DaysCase{{6, 7}, "Sat, Sun"},
                                           DaysCase{{7, 1}, "Mon, Sun"}));

TEST(WallClock, OnlyTwoDigitTimesOfTheDayAreValid)
{
    // The result is minutes since midnight, so 23:59 is 23 * 60 + 59 = 1439. Zero is a valid time,
    // which is why failure is -1.
    EXPECT_EQ(wallClockMinutes(QStringLiteral("00:00")), 0);
    EXPECT_EQ(wallClockMinutes(QStringLiteral("23:59")), 1439);
    for (const char* invalid : {"9:00", "24:00", "12:60", "12:00 ", ""})
        EXPECT_EQ(wallClockMinutes(QString::fromUtf8(invalid)), -1) << invalid;
}

struct ProblemCase {
    ServiceHours hours;
    const char* problem;   // nullptr: none
};
class ServiceHoursProblem : public ::testing::TestWithParam<ProblemCase> {};
TEST_P(ServiceHoursProblem, NamesTheFirstFault)
{
    const std::optional<QString> problem = GetParam().hours.problem();
    // A null text stands for valid hours and has to be told apart here, because a QString made
    // from it would be an empty message and not a missing one.
    if (!GetParam().problem)
        EXPECT_FALSE(problem) << problem->toStdString();
    else
        EXPECT_EQ(problem, QString::fromUtf8(GetParam().problem));
}
ServiceHours hoursOf(QList<ServiceSchedule> schedules)
{
    return {QStringLiteral("Pacific/Auckland"), std::move(schedules)};
}
// Several cases hold more than one fault, to pin the order of the checks. Eleven schedules with
// bad ids and empty names report only the count, and a blank name is reported before the missing
// days. A message starts with the schedule's name, or with its id when the name is blank. Closing
// at 02:00 after opening at 22:00 is valid, but equal times are refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, ServiceHoursProblem,
    ::testing::Values(
        ProblemCase{hoursOf({schedule("kitchen", "Kitchen", {weekdays("22:00", "02:00")})}), nullptr},
        ProblemCase{hoursOf(QList<ServiceSchedule>(11, schedule("Bad id", ""))), "At most 10 schedules"},
        ProblemCase{hoursOf({schedule("kitchen", "Kitchen", {{{}, "09:00", "17:00"}})}), "Kitchen: Choose at least one day"},
        ProblemCase{hoursOf({schedule("kitchen", "  ", {{{}, "09:00", "17:00"}})}), "kitchen: Give this schedule a name"},
        ProblemCase{hoursOf({schedule("kitchen", "Kitchen"), schedule("kitchen", "Bar")}), "Duplicate schedule id kitchen"},
        ProblemCase{hoursOf({schedule("-kitchen", "Kitchen")}), "Kitchen: Invalid schedule id"},
        ProblemCase{hoursOf({schedule("k", "An ever so slightly overlong schedule name")}), "An ever so slightly overlong schedule name: That name is too long"},
        ProblemCase{hoursOf({schedule("k", "K", {})}), "K: Add at least one set of hours"},
        ProblemCase{hoursOf({schedule("k", "K", QList<ServiceWindow>(15, weekdays()))}), "K: Too many rows — at most 14"},
        ProblemCase{hoursOf({schedule("k", "K", {{{0, 1}, "09:00", "17:00"}})}), "K: Days are out of range"},
        ProblemCase{hoursOf({schedule("k", "K", {weekdays("9:00")})}), "K: Enter an opening time"},
        ProblemCase{hoursOf({schedule("k", "K", {weekdays("09:00", "")})}), "K: Enter a last-orders time"},
        ProblemCase{hoursOf({schedule("k", "K", {weekdays("09:00", "09:00")})}), "K: Last orders cannot equal opening time"}));

TEST(ServiceHoursTest, AWindowThatEndsNextDayWrapsMidnight)
{
    EXPECT_TRUE(weekdays("22:00", "02:00").wrapsMidnight());
    EXPECT_FALSE(weekdays("09:00", "17:00").wrapsMidnight());
}

TEST(ServiceHoursTest, MintIdMakesAFreeIdFromTheName)
{
    // Other characters between words shrink to one hyphen. If the id is taken, a number is added
    // from 2 upwards until one is free, so with kitchen-bar and kitchen-bar-2 in use the result is
    // kitchen-bar-3.
    EXPECT_EQ(ServiceHours::mintId(QStringLiteral("Kitchen & Bar"), {}), QStringLiteral("kitchen-bar"));
    EXPECT_EQ(ServiceHours::mintId(QStringLiteral("Kitchen & Bar"), {QStringLiteral("kitchen-bar"), QStringLiteral("kitchen-bar-2")}),
              QStringLiteral("kitchen-bar-3"));
    // A name without usable characters falls back to hours, which is then numbered like other ids.
    EXPECT_EQ(ServiceHours::mintId(QStringLiteral("&&! ?"), {}), QStringLiteral("hours"));
    EXPECT_EQ(ServiceHours::mintId(QStringLiteral("&&"), {QStringLiteral("hours")}), QStringLiteral("hours-2"));
    // Ids are cut at 24 characters: these 30 letters end at x. The next name fits exactly, and the
    // one after it would make 25, so it loses its last letter.
    EXPECT_EQ(ServiceHours::mintId(QStringLiteral("abcdefghijklmnopqrstuvwxyzabcd"), {}), QStringLiteral("abcdefghijklmnopqrstuvwx"));
    EXPECT_EQ(ServiceHours::mintId(QStringLiteral("Breakfast and lunch menu"), {}), QStringLiteral("breakfast-and-lunch-menu"));
    EXPECT_EQ(ServiceHours::mintId(QStringLiteral("Breakfast and lunch  - menus"), {}), QStringLiteral("breakfast-and-lunch-menu"));
}

TEST(ServiceHoursTest, SchedulesAreReplacedInPlaceAppendedOrRemoved)
{
    const ServiceHours hours = hoursOf({schedule("a", "A"), schedule("b", "B")});
    // The schedule is matched by id, so the paused copy takes the place of a and the list keeps
    // its length; an id not yet in the list, as c below, is appended.
    const ServiceHours paused = hours.withSchedule(hours.schedules[0].copyWith(true));
    ASSERT_EQ(paused.schedules.size(), 2);
    EXPECT_TRUE(paused.schedules[0].paused);
    EXPECT_EQ(paused.schedules[1].id, QStringLiteral("b"));
    EXPECT_EQ(hours.withSchedule(schedule("c", "C")).schedules.last().id, QStringLiteral("c"));
    EXPECT_EQ(hours.without(QStringLiteral("a")).schedules, QList<ServiceSchedule>{schedule("b", "B")});
}

TEST(ServiceHoursTest, TheMapFormReadsTableNumbersAndSkipsWhatIsNoMap)
{
    // Data with faults at each level. The text junk and the number 7 are no maps and are skipped,
    // the text 3 counts as a day, 9 is out of range and 2.5 adds no day of its own, which leaves
    // 1, 2 and 3. A paused value that is not a boolean reads as false, and the missing time zone
    // gets the default.
    const QJsonObject stored{
        {"schedules",
         QJsonArray{"junk", QJsonObject{{"id", "kitchen"},
                                        {"name", "Kitchen"},
                                        {"paused", "yes"},
                                        {"windows", QJsonArray{QJsonObject{{"days", QJsonArray{2.0, 1.0, 1, "3", 2.5, "x", 9}},
                                                                           {"open", "11:00"},
                                                                           {"last", "14:00"}},
                                                               7}}}}}};
    const ServiceHours hours = ServiceHours::fromMap(stored);
    EXPECT_EQ(hours.tz, QStringLiteral("Pacific/Auckland"));
    ASSERT_EQ(hours.schedules.size(), 1);
    EXPECT_FALSE(hours.schedules[0].paused);
    ASSERT_EQ(hours.schedules[0].windows.size(), 1);
    EXPECT_EQ(hours.schedules[0].windows[0].days, (QList<int>{1, 2, 3}));
    EXPECT_EQ(hours.schedules[0].windows[0].toString(), QStringLiteral("ServiceWindow(Mon-Wed 11:00-14:00)"));

    ServiceHours edited = hours.withSchedule(hours.schedules[0].copyWith(true));
    // The spaces are there to show that toMap trims the name when writing.
    edited.schedules[0].name = QStringLiteral(" Kitchen ");
    const QJsonObject written = edited.toMap();
    EXPECT_EQ(written.value("tz").toString(), QStringLiteral("Pacific/Auckland"));
    const QJsonObject first = written.value("schedules").toArray().at(0).toObject();
    EXPECT_EQ(first.value("name").toString(), QStringLiteral("Kitchen"));
    EXPECT_EQ(first.value("paused"), QJsonValue(true));
    // The flag is written only when set, so a running schedule has no paused key at all.
    EXPECT_FALSE(hours.schedules[0].toMap().contains("paused"));
    EXPECT_EQ(ServiceHours::fromMap(written).schedules[0].windows, hours.schedules[0].windows);
}

}  // namespace
