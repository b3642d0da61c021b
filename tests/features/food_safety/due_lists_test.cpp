/*
 * Checks the calculations behind the due list, the schedule views, the record summaries,
 * yesterday's missed checks, sensor status and the first-run defaults. They are called directly
 * with tasks, records and, where time matters, the current moment, so no device, cloud or running
 * clock is involved. dueTask and dueRecord build the input and fill in what a test does not care
 * about. Times are in Auckland unless a test names another zone, and many cases sit exactly on a
 * boundary, with a partner one step beyond it.
 */
#include "features/food_safety/model/day_key.h"
#include "features/food_safety/services/entry_summaries.h"
#include "features/food_safety/services/food_safety_first_run_service.h"
#include "features/food_safety/services/missed_yesterday.h"
#include "features/food_safety/services/schedule_views.h"
#include "features/food_safety/services/temp_monitoring_service.h"
#include "features/food_safety/services/todays_forms.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

const QTimeZone listZone("Pacific/Auckland");

// Without an hour this is midnight, which the tests use as the start of a day or period. The zone
// is a parameter for the clock-change test, which needs another one.
QDateTime when(int year, int month, int day, int hour = 0, int minute = 0, const QTimeZone& zone = listZone)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), zone);
}

// The default creation time is well before the dates tested, so a task's age matters only where a
// test passes its own createdAt.
ScheduledTask dueTask(const QString& id, const QString& dueAt, std::optional<ScheduledRecurrence> recurrence,
                   QList<TaskForm> forms, std::optional<QDateTime> createdAt = when(2025, 1, 1))
{
    ScheduledTask made;
    made.id = id;
    made.siteId = "s1";
    made.dueAt = dueAt;
    made.recurrence = recurrence;
    made.createdAt = createdAt;
    return made.withTargetForms(forms);
}

// A filed record by default; complete = false makes a draft. recordedFor is the time the record
// covers when that differs from when it was submitted.
FormEntry dueRecord(const QString& formId, const QDateTime& submittedAt, bool complete = true,
                 std::optional<QDateTime> recordedFor = std::nullopt)
{
    FormEntry entry;
    // Form a at 09:00 gets the id a0900. The date is not part of it, so two records of one form at
    // the same time on different days would share an id.
    entry.id = formId + submittedAt.toString("hhmm");
    entry.siteId = "s1";
    entry.formId = formId;
    entry.formName = formId.toUpper();
    entry.submittedByName = "Ana";
    entry.submittedAt = submittedAt;
    entry.recordedFor = recordedFor;
    entry.isComplete = complete;
    return entry;
}

using R = ScheduledRecurrence;

// ---- today's due list ----

TEST(TodaysForms, ADailyTaskIsLaterTodayUntilItsHourThenDueNow)
{
    // First due on 1 March and daily since, so on 10 March it has an occurrence at 14:00.
    const QList<ScheduledTask> tasks{dueTask("t", "2025-03-01T14", R::daily, {{"f1", "Fridge"}})};
    TodaysForms before = deriveTodaysForms(tasks, {}, when(2025, 3, 10, 13, 59), {}, {});
    ASSERT_EQ(before.laterToday.size(), 1);
    EXPECT_EQ(before.laterToday[0].atHour, 14);
    EXPECT_TRUE(before.dueNow.isEmpty());

    // The hour itself already counts as due: 13:59 is later today, 14:00 is due now.
    TodaysForms after = deriveTodaysForms(tasks, {}, when(2025, 3, 10, 14, 0), {}, {});
    ASSERT_EQ(after.dueNow.size(), 1);
    // A form that is due now carries no hour; atHour was set only while it was waiting.
    EXPECT_EQ(after.dueNow[0], (FormDueToday{.atHour = std::nullopt, .formId = "f1", .formName = "Fridge", .overdue = false}));
    EXPECT_TRUE(after.laterToday.isEmpty());
    // The next moment at which the list can differ. Before the hour that is 14:00 today; at 14:00
    // it is the following midnight, not 14:00 again, so a wait based on it always moves forward.
    EXPECT_EQ(nextTodaysFormsChange(tasks, when(2025, 3, 10, 13, 59)), when(2025, 3, 10, 14));
    EXPECT_EQ(nextTodaysFormsChange(tasks, when(2025, 3, 10, 14, 0)), when(2025, 3, 11));
}

TEST(TodaysForms, FilingsDismissalsAndCreationTimeDecideWhatIsListed)
{
    const QDateTime now = when(2025, 3, 10, 15);
    const ScheduledTask daily = dueTask("t", "2025-03-01T09", R::daily, {{"f1", "Fridge"}});
    // One row of the table: the inputs, then how many forms are expected under due now and later
    // today at 15:00.
    struct Case {
        const char* name;
        QList<ScheduledTask> tasks;
        // Maps a form id to its latest filing; a form that is absent counts as not filed.
        LastFiledMap lastFiled;
        QSet<QString> dismissed;
        int due;
        int later;
    };
    // The daily period starts at midnight, and a filing at 00:00 belongs to it while one at 23:59
    // the day before does not. A dueAt without an hour is due from the start of its day. A task
    // made at 10:00 has no 9:00 occurrence that day, as it did not exist then, but its 16:00 one
    // still comes.
    const QList<Case> cases{
        {"no tasks", {}, {}, {}, 0, 0},
        {"filed exactly at the period start", {daily}, {{"f1", when(2025, 3, 10)}}, {}, 0, 0},
        {"filed yesterday", {daily}, {{"f1", when(2025, 3, 9, 23, 59)}}, {}, 1, 0},
        {"dismissed today", {daily}, {}, {"f1"}, 0, 0},
        {"a short dueAt is never later today", {dueTask("t", "2025-03-10", std::nullopt, {{"f1", "A"}})}, {}, {}, 1, 0},
        {"made today at 10:00, due at 9", {dueTask("t", "2025-03-10T09", R::daily, {{"f1", "A"}}, when(2025, 3, 10, 10))}, {}, {}, 0, 0},
        {"made today at 10:00, due at 16", {dueTask("t", "2025-03-10T16", R::daily, {{"f1", "A"}}, when(2025, 3, 10, 10))}, {}, {}, 0, 1},
    };
    for (const Case& c : cases) {
        // Both lists are counted in each case, so a form that lands in the wrong one fails the
        // row.
        const TodaysForms forms = deriveTodaysForms(c.tasks, c.lastFiled, now, c.dismissed, {});
        EXPECT_EQ(forms.dueNow.size(), c.due) << c.name;
        EXPECT_EQ(forms.laterToday.size(), c.later) << c.name;
    }
}

TEST(TodaysForms, AFormOfSeveralTasksIsListedOnceAndStaysOverdue)
{
    // Monday 10 March 2025: the weekly task's day was yesterday, so it is overdue.
    const QList<ScheduledTask> tasks{dueTask("w", "2025-03-02T09", R::weekly, {{"f1", ""}}),
                                     dueTask("d", "2025-03-01T18", R::daily, {{"f1", "Fridge"}}),
                                     dueTask("n", "2025-03-01T08", R::daily, {{"f2", ""}})};
    // Noon lies between the hours of the two daily tasks: f2's 8:00 has passed, while f1's 18:00
    // is still to come.
    const TodaysForms forms = deriveTodaysForms(tasks, {}, when(2025, 3, 10, 12), {}, {});
    ASSERT_EQ(forms.dueNow.size(), 2);
    // On its own the daily task would put f1 under later today. The weekly task already has it due
    // now, and a form appears in one of the lists, not in both.
    EXPECT_TRUE(forms.laterToday.isEmpty());
    EXPECT_EQ(forms.dueNow[0].formId, "f1");
    EXPECT_TRUE(forms.dueNow[0].overdue);
    EXPECT_EQ(forms.dueNow[1].formName, "") << "a target without a name met by no other task";
}

TEST(TodaysForms, OverdueUnstartedFirstAndDraftsLast)
{
    const DraftInProgress draft{when(2025, 3, 10, 8), "Mia"};
    // c is overdue as well, but it has a draft in progress, and that outweighs being overdue: it
    // goes last. z is overdue and not started, so it leads. a and B are equal in both respects and
    // sort by name without regard to case; by character code B would come before a.
    const QList<FormDueToday> sorted = sortedDue({{.formId = "c", .formName = "c", .inProgress = draft, .overdue = true},
                                                   {.formId = "b", .formName = "B", .overdue = false},
                                                   {.formId = "a", .formName = "a", .overdue = false},
                                                   {.formId = "z", .formName = "Z", .overdue = true}});
    QStringList order;
    for (const FormDueToday& item : sorted)
        order.append(item.formId);
    EXPECT_EQ(order, QStringList({"z", "a", "b", "c"}));
    // The hour is compared before the name: the form named a comes last because it is due at 16,
    // after both that are due at 14.
    const QList<FormDueLaterToday> later = sortedLater({{.atHour = 16, .formName = "a"}, {.atHour = 14, .formName = "b"},
                                                        {.atHour = 14, .formName = "A"}});
    EXPECT_EQ(later[0].formName, "A");
    EXPECT_EQ(later[1].formName, "b");
    EXPECT_EQ(later[2].formName, "a");
}

TEST(TodaysForms, OlderFilingsAreLookedForFromTheEarliestPeriodAtMostAHundredDaysBack)
{
    const QDateTime now = when(2025, 3, 10, 12);
    // A daily period begins today, so nothing before this midnight is needed.
    EXPECT_EQ(scheduleLookbackStart({dueTask("d", "2025-03-01T09", R::daily, {{"f", ""}})}, now), when(2025, 3, 10));
    // 5 March 2025 was a Wednesday. On Monday the 10th the running weekly period is still the one
    // that began that day, and the search starts at its midnight, not at 9:00.
    EXPECT_EQ(scheduleLookbackStart({dueTask("w", "2025-03-05T09", R::weekly, {{"f", ""}})}, now), when(2025, 3, 5));
    // A one-off task due 150 days ago: its period is still running.
    const QDateTime floor = when(2025, 3, 10).addSecs(-8640000);
    // The period began on 11 October, but the search goes back no more than 100 days (8640000
    // seconds), to midnight on 30 November 2024.
    EXPECT_EQ(scheduleLookbackStart({dueTask("o", "2024-10-11T09", std::nullopt, {{"f", ""}})}, now), floor);
}

// Fixed widths make the keys sort as text in date order, which is why even the year 987 is padded
// to four digits.
TEST(DayKeys, PadMonthDayAndYear)
{
    EXPECT_EQ(dayKey(QDate(2025, 3, 5)), "2025-03-05");
    EXPECT_EQ(dayKey(QDate(987, 11, 20)), "0987-11-20");
    // The value's own calendar fields: 00:30 in Auckland is the local day, not the UTC one.
    EXPECT_EQ(dayKey(when(2025, 3, 5, 0, 30)), "2025-03-05");
    // Auckland is 13 hours ahead of UTC in March, so the same instant is 11:30 on 4 March in UTC.
    // A caller must convert to the site's zone before asking for the key.
    EXPECT_EQ(dayKey(when(2025, 3, 5, 0, 30).toUTC()), "2025-03-04");
}

// ---- coming up, week and daily names ----

QStringList details(const QList<ScheduleItem>& items)
{
    // Joins an item's label, hour and title into one string such as Weekly@9:Pest, so that a day's
    // content and its order are compared together.
    QStringList found;
    for (const ScheduleItem& item : items)
        found.append(item.detail + "@" + QString::number(item.atHour) + ":" + item.title);
    return found;
}

TEST(ScheduleViews, ComingUpCoversTomorrowToTheSeventhDayWithoutDailyTasks)
{
    const QDateTime now = when(2025, 3, 10, 12);   // a Monday
    ScheduledTask followUp = dueTask("fu", "2025-03-13T06", std::nullopt, {{"f3", "Recheck"}});
    // This payload entry is what turns a plain one-off task into a follow-up.
    followUp.payload.insert("triggeredByEntryId", "e1");
    // The window runs from Tuesday 11 to Monday 17 March. The weekly task falls on Tuesdays and so
    // lands on the 11th; the one-offs on the 10th and the 18th lie just outside on either side,
    // and the daily task is left out altogether.
    const QList<ScheduledTask> tasks{dueTask("w", "2025-03-04T09", R::weekly, {{"f1", "Pest"}}),
                                     dueTask("d", "2025-03-01T08", R::daily, {{"f2", "Fridge"}}),
                                     dueTask("o", "2025-03-10T15", std::nullopt, {{"f4", "Today only"}}),
                                     dueTask("s", "2025-03-17T07", std::nullopt, {{"f5", "Seventh"}}),
                                     dueTask("e", "2025-03-18T07", std::nullopt, {{"f6", "Eighth"}}),
                                     followUp};
    const QList<ScheduleDay> days = deriveComingUp(tasks, now);
    // Days without items are dropped: three of the seven remain.
    ASSERT_EQ(days.size(), 3);
    EXPECT_EQ(days[0].day, when(2025, 3, 11));
    EXPECT_EQ(details(days[0].items), QStringList{"Weekly@9:Pest"});
    EXPECT_EQ(days[1].day, when(2025, 3, 13));
    EXPECT_TRUE(days[1].items[0].isFollowUp);
    EXPECT_EQ(details(days[1].items), QStringList{"Follow-up@6:Recheck"});
    EXPECT_EQ(details(days[2].items), QStringList{"One-off@7:Seventh"});
}

TEST(ScheduleViews, TheWeekRunsMondayToSundayWithEveryDailyOccurrence)
{
    const QList<ScheduledTask> tasks{dueTask("d", "2025-03-01T08", R::daily, {{"f2", "Fridge"}}),
                                     dueTask("a", "2025-03-01T08", R::daily, {{"f3", "alpha"}}),
                                     dueTask("o", "2025-03-16T15", std::nullopt, {{"f4", "Sunday"}})};
    // Sunday evening belongs to the week that began on Monday the 10th. A week taken to start on
    // Sunday would give the 16th to the 22nd.
    const QList<ScheduleDay> week = deriveWeekSchedule(tasks, when(2025, 3, 16, 20));   // a Sunday
    // Unlike the coming-up list, the week includes daily tasks.
    ASSERT_EQ(week.size(), 7);
    EXPECT_EQ(week.first().day, when(2025, 3, 10));
    EXPECT_EQ(week.last().day, when(2025, 3, 16));
    // Items at the same hour sort by title without regard to case, so alpha comes before Fridge.
    // The first two are cut out because Sunday has a third item.
    for (const ScheduleDay& day : week)
        EXPECT_EQ(details(day.items).mid(0, 2), QStringList({"Daily@8:alpha", "Daily@8:Fridge"})) << day.day.toString().toStdString();
    // Now is 20:00, five hours after this item: occurrences that have already passed stay in the
    // week.
    EXPECT_EQ(details(week.last().items).last(), "One-off@15:Sunday");
}

TEST(ScheduleViews, TitlesFallBackAndDailyNamesKeepCaseVariants)
{
    // Neither a title nor forms, so the name has to come from the task's type and its payload.
    ScheduledTask summary = dueTask("s", "2025-03-12T07", std::nullopt, {});
    summary.type = ScheduledTaskType::summaryReport;
    summary.payload.insert("reportRange", "week");
    ScheduledTask untitled = dueTask("u", "2025-03-12T07", std::nullopt, {});
    const QList<ScheduleDay> days = deriveComingUp({summary, untitled}, when(2025, 3, 10, 12));
    ASSERT_EQ(days.size(), 1);
    // Both are at 7:00, so the fallback titles decide the order.
    EXPECT_EQ(details(days[0].items), QStringList({"One-off@7:Reminder", "One-off@7:Weekly summary"}));

    // The form is called x in both tasks; a title set on the task takes precedence over it.
    ScheduledTask upper = dueTask("a", "2025-03-01T08", R::daily, {{"f", "x"}});
    upper.title = " Fridge ";
    ScheduledTask lower = dueTask("b", "2025-03-01T08", R::daily, {{"f", "x"}});
    lower.title = "fridge";
    // Without a title the name is the first form's, followed by how many more there are: two forms
    // give Cleaning +1.
    ScheduledTask two = dueTask("c", "2025-03-01T08", R::daily, {{"f", "Cleaning"}, {"g", "Pest"}});
    ScheduledTask weekly = dueTask("w", "2025-03-01T08", R::weekly, {{"f", "Weekly one"}});
    // Spaces around a title are trimmed, but Fridge and fridge stay separate entries. The weekly
    // task is left out.
    const QStringList names = deriveDailySchedules({upper, lower, two, weekly});
    EXPECT_EQ(names, QStringList({"Cleaning +1", "Fridge", "fridge"}));
}

// ---- summaries ----

TEST(EntrySummaries, FiledTodayGroupsByFormNewestFirst)
{
    // Submitted by Ana like the other records, then verified by Ben, to show whose name the
    // summary gives.
    FormEntry verified = dueRecord("a", when(2025, 3, 10, 11));
    verified.verifiedBy = "Ben";
    const QList<FiledTodaySummary> summaries =
        summariseFiledToday({dueRecord("a", when(2025, 3, 10, 9)), verified, dueRecord("b", when(2025, 3, 10, 12)),
                             dueRecord("c", when(2025, 3, 10, 13), false)});
    // Form c has nothing but a draft and therefore gets no summary.
    ASSERT_EQ(summaries.size(), 2);
    // Groups are ordered by their newest record: b at 12:00 comes before a, whose latest is 11:00.
    EXPECT_EQ(summaries[0].formId, "b");
    EXPECT_EQ(summaries[1].count, 2);
    EXPECT_EQ(summaries[1].records[0].at, when(2025, 3, 10, 11));
    // The verifier's name replaces the submitter's; the unverified record at 9:00 keeps Ana.
    EXPECT_EQ(summaries[1].records[0].by, "Ben");
    EXPECT_EQ(summaries[1].records[1].by, "Ana");
}

TEST(EntrySummaries, ADraftIsInProgressForTwelveHours)
{
    const QDateTime now = when(2025, 3, 10, 20);
    // Submitted 19 hours before now, so the checks below pass or fail on draftUpdatedAt and not on
    // this time.
    FormEntry draft = dueRecord("a", when(2025, 3, 10, 1), false);
    // 43200 seconds are twelve hours. That exact age still counts as in progress; one millisecond
    // more does not.
    draft.draftUpdatedAt = now.addSecs(-43200);
    EXPECT_TRUE(draftInProgress(draft, now));
    draft.draftUpdatedAt = now.addSecs(-43200).addMSecs(-1);
    EXPECT_FALSE(draftInProgress(draft, now));
    EXPECT_FALSE(draftInProgress(dueRecord("a", now), now)) << "a filed record";

    // No draftUpdatedAt is set on these two, so submittedAt has to serve. Both are drafts of form
    // a, and the later one is the one reported.
    FormEntry older = dueRecord("a", when(2025, 3, 10, 15), false);
    FormEntry newer = dueRecord("a", when(2025, 3, 10, 16), false);
    newer.submittedByName = "Mia";
    EXPECT_EQ(deriveInProgress({older, newer}, now).value("a").by, "Mia");
}

TEST(EntrySummaries, CountsFollowTheSubmissionAndFilingsByDayTheCoveredDay)
{
    const QDateTime monday = when(2025, 3, 10, 9);
    // Submitted on Monday at 0:30 for a check that covers Friday 7 March; the two dates lead to
    // different results below.
    const FormEntry late = dueRecord("a", when(2025, 3, 10, 0, 30), true, when(2025, 3, 7, 15));
    const QList<FormEntry> entries{late, dueRecord("b", when(2025, 3, 9, 10)), dueRecord("b", when(2025, 3, 9, 11)),
                                   dueRecord("c", when(2025, 3, 10, 8), false)};
    // On Monday the late record counts for the day and for the week, by its submission. Both b
    // records are from Sunday, which belongs to the week before, and c is a draft.
    EXPECT_EQ(summariseEntries(entries, monday), (EntryCounts{1, 1}));
    // By Wednesday the record is no longer today's but is still in the same week.
    EXPECT_EQ(summariseEntries(entries, when(2025, 3, 12, 9)), (EntryCounts{0, 1}));
    // Here the covered day decides, so the late record is under Friday. The two b records become
    // one entry, since a day holds a set of form ids, and Monday has no key because its remaining
    // record is a draft.
    const FiledByDay days = groupFiledByDay(entries);
    EXPECT_EQ(days.value("2025-03-07"), QSet<QString>{"a"});
    EXPECT_EQ(days.value("2025-03-09"), QSet<QString>{"b"});
    EXPECT_FALSE(days.contains("2025-03-10"));
}

TEST(EntrySummaries, TheWeekStartsAtMidnightOfMondayAcrossAClockChange)
{
    // Clocks in Jerusalem go forward early on Friday 28 March 2025.
    const QTimeZone jerusalem("Asia/Jerusalem");
    const QDateTime saturday = when(2025, 3, 29, 12, 0, jerusalem);
    // The records lie half an hour on either side of Monday's midnight. Going back five times 24
    // hours from Saturday's midnight would cross the skipped hour and land on Sunday at 23:00, and
    // the Sunday record would be counted too.
    const EntryCounts counts = summariseEntries(
        {dueRecord("sun", when(2025, 3, 23, 23, 30, jerusalem)), dueRecord("mon", when(2025, 3, 24, 0, 30, jerusalem))}, saturday);
    EXPECT_EQ(counts.week, 1);
}

// ---- missed yesterday ----

TEST(MissedYesterday, OnlyUnfiledUndismissedDailyChecksThatExistedAreListed)
{
    const QDateTime now = when(2025, 3, 10, 8);
    const ScheduledTask daily = dueTask("d", "2025-03-01T09", R::daily, {{"f1", "Fridge"}});
    // Serves as the covered time of a record submitted today and as the submission time of a
    // draft.
    const QDateTime yesterday = when(2025, 3, 9, 9);
    struct Case {
        const char* name;
        QList<ScheduledTask> tasks;
        QList<FormEntry> entries;
        QSet<QString> dismissed;
        QStringList missed;
    };
    // Whether a record counts depends on the day it covers: one submitted this morning for
    // yesterday clears the check, a draft from yesterday does not. A task made at 10:00 yesterday
    // has not missed its 9:00 check but has missed its 14:00 one. Weekly tasks are not reported
    // here even when yesterday was their day.
    const QList<Case> cases{
        {"unfiled", {daily}, {}, {}, {"f1"}},
        {"filed for yesterday", {daily}, {dueRecord("f1", now, true, yesterday)}, {}, {}},
        {"dismissed", {daily}, {}, {"f1"}, {}},
        {"only a draft", {daily}, {dueRecord("f1", yesterday, false)}, {}, {"f1"}},
        {"weekly, yesterday its day", {dueTask("w", "2025-03-02T09", R::weekly, {{"f1", "Fridge"}})}, {}, {}, {}},
        {"made yesterday after its hour", {dueTask("d", "2025-03-01T09", R::daily, {{"f1", "F"}}, when(2025, 3, 9, 10))}, {}, {}, {}},
        {"made yesterday before its hour", {dueTask("d", "2025-03-01T14", R::daily, {{"f1", "F"}}, when(2025, 3, 9, 10))}, {}, {}, {"f1"}},
        {"made today", {dueTask("d", "2025-03-01T09", R::daily, {{"f1", "F"}}, when(2025, 3, 10, 7))}, {}, {}, {}},
        {"two tasks, one form", {daily, dueTask("e", "2025-03-01T15", R::daily, {{"f1", "Fridge"}})}, {}, {}, {"f1"}},
    };
    for (const Case& c : cases) {
        QStringList found;
        // Ids are collected as a list, not a set, so a form named by two tasks would show up as a
        // duplicate.
        for (const MissedForm& form : deriveMissedYesterday(c.tasks, c.entries, c.dismissed, now))
            found.append(form.formId);
        EXPECT_EQ(found, c.missed) << c.name;
    }
}

// ---- sensors and seeding ----

TEST(SensorStatus, FreshWithinThirtyMinutesAndOutOfRangeBeyondAThreshold)
{
    SensorConfig config;
    config.sensorId = "s";
    // The range is 0 to 5, and both limits belong to it: 5 is accepted below, while 5.1 and -0.1
    // are not.
    config.thresholds = {0, 5, "celsius"};
    const QDateTime taken = when(2025, 3, 10, 9);
    // determineStatus takes the current time in microseconds since the epoch, hence the factor of
    // 1000.
    const qint64 takenMicros = taken.toMSecsSinceEpoch() * 1000;
    const auto reading = [&](double temperature) {
        return std::optional(SensorReading{.sensorId = "s", .timestamp = taken.toUTC(), .temperature = temperature});
    };
    using S = SensorStatus;
    // Taken from the service, so the boundary checks follow its limit: at exactly that age a
    // reading is fresh, one microsecond later it is not.
    const qint64 thirty = TempMonitoringService::freshMicros;
    EXPECT_EQ(TempMonitoringService::determineStatus(config, reading(3), takenMicros + thirty), S::online);
    EXPECT_EQ(TempMonitoringService::determineStatus(config, reading(3), takenMicros + thirty + 1), S::offline);
    EXPECT_EQ(TempMonitoringService::determineStatus(config, std::nullopt, takenMicros), S::offline);
    EXPECT_EQ(TempMonitoringService::determineStatus(config, reading(5), takenMicros), S::online);
    EXPECT_EQ(TempMonitoringService::determineStatus(config, reading(5.1), takenMicros), S::outOfRange);
    EXPECT_EQ(TempMonitoringService::determineStatus(config, reading(-0.1), takenMicros), S::outOfRange);
    // 9 is out of range, but the reading is stale. Age is judged first, so an old reading reports
    // the sensor as offline and raises no temperature problem.
    EXPECT_EQ(TempMonitoringService::determineStatus(config, reading(9), takenMicros + thirty + 1), S::offline);
}

TEST(FirstRunDefaults, OptionMeaningsAndTemplateCategories)
{
    // The meaning is found within the option's wording, so Chilled goods gives chilled. An option
    // with no known meaning, such as N/A below, is left out of the result, not mapped to an empty
    // one.
    EXPECT_EQ(inferOptionMeanings("product_category", {"Chilled goods", "Frozen", "Dry store"}),
              (OptionMeanings{{"Chilled goods", "chilled"}, {"Frozen", "frozen"}, {"Dry store", "dry"}}));
    EXPECT_EQ(inferOptionMeanings("accepted", {"Yes", "No", "N/A"}), (OptionMeanings{{"Yes", "yes"}, {"No", "no"}}));
    EXPECT_EQ(FoodSafetyFirstRunService::defaultCategoryFor("tpl_staff_training_v1"),
              (DefaultFormCategory{"purple", "people", "Staff"}));
    // An unknown template has no default category, and the caller has to handle the empty result.
    EXPECT_FALSE(FoodSafetyFirstRunService::defaultCategoryFor("tpl_unknown"));
}

}  // namespace
}  // namespace brelvo
