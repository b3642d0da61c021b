/*
 * Pins down the calendar rules of scheduled tasks: which period covers a day, when a task falls
 * due next, when filed forms satisfy it, and how its labels, titles and stored JSON read. The
 * helpers local and task build the inputs in one Auckland zone; the PeriodCase rows run through
 * the parameterised SchedulePeriods test, and the other rules have plain tests that call the
 * functions directly. Moments are passed in as arguments, so the results do not depend on the day
 * of the run. The last tests cover the stored records and how two dismissals of one day are
 * merged.
 */
#include "exceptions/format_exception.h"
#include "features/food_safety/model/due_dismissal.h"
#include "features/food_safety/model/scheduled_task.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// Auckland changes its clocks in April and September, so day arithmetic done in fixed 24-hour
// steps goes wrong here, which a zone without daylight saving would hide.
const QTimeZone scheduleZone("Pacific/Auckland");

QDateTime local(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), scheduleZone);
}

// Leaves type, status and title at their defaults. An absent createdAt is a case of its own:
// stored_due_ahead_without_creation relies on it, so a default time here would change what that
// row checks.
ScheduledTask task(const QString& dueAt, std::optional<ScheduledRecurrence> recurrence,
                   std::optional<QDateTime> createdAt = std::nullopt, QJsonObject payload = {})
{
    ScheduledTask made;
    made.id = "t1";
    made.siteId = "s1";
    made.dueAt = dueAt;
    made.recurrence = recurrence;
    made.createdAt = createdAt;
    made.payload = std::move(payload);
    return made;
}

struct PeriodCase {
    // Becomes the test's name through the lambda at the end of the suite, so GoogleTest needs it
    // unique and made of letters, digits and underscores.
    const char* name;
    ScheduledTask task;
    QDateTime day;
    std::optional<QDate> start;   // none: no period covers the day
    ScheduledTaskTiming timing;
};

class SchedulePeriods : public testing::TestWithParam<PeriodCase> {};

TEST_P(SchedulePeriods, StartWhereTheCycleCoversTheDay)
{
    const PeriodCase& c = GetParam();
    const std::optional<QDateTime> start = currentPeriodStart(c.task, c.day);
    if (c.start) {
        ASSERT_TRUE(start);
        EXPECT_EQ(*start, QDateTime(*c.start, QTime(0, 0), scheduleZone));
    } else {
        // GoogleTest evaluates the streamed part only on failure, that is when start holds a
        // value, so the dereference is not reached with an empty optional.
        EXPECT_FALSE(start) << start->toString(Qt::ISODate).toStdString();
    }
    EXPECT_EQ(c.task.timingOn(c.day), c.timing);
}

using R = ScheduledRecurrence;
using T = ScheduledTaskTiming;

// A period begins at midnight of the occurrence's day, even before its hour. A due date ahead is
// stepped back only as far as creation allows: weekly due 17 March gives 10 March when made on 5
// March, but none when made on 10 March at 07:00, after that day's 06:00. Monthly days clamp to
// the month and recover: 31 January, 28 February, 31 March, 30 April. From midnight on 22
// September to 00:30 on the 29th is 167.5 hours, less than seven times 24, so days must be counted
// by date.
INSTANTIATE_TEST_SUITE_P(
    Cases, SchedulePeriods,
    testing::Values(
        PeriodCase{"weekly_two_days_on", task("2025-03-03T06", R::weekly), local(2025, 3, 5, 12), QDate(2025, 3, 3), T::overdue},
        PeriodCase{"weekly_next_monday", task("2025-03-03T06", R::weekly), local(2025, 3, 10, 5), QDate(2025, 3, 10), T::dueToday},
        PeriodCase{"daily_made_after_todays_hour", task("2025-03-05T06", R::daily, local(2025, 3, 5, 10)),
                   local(2025, 3, 5, 12), std::nullopt, T::upcoming},
        PeriodCase{"daily_made_yesterday_after_its_hour", task("2025-03-05T06", R::daily, local(2025, 3, 5, 10)),
                   local(2025, 3, 6, 1), QDate(2025, 3, 6), T::dueToday},
        PeriodCase{"stored_due_ahead_steps_back", task("2025-03-17T06", R::weekly, local(2025, 3, 5, 9)),
                   local(2025, 3, 12, 9), QDate(2025, 3, 10), T::overdue},
        PeriodCase{"stored_due_ahead_made_after_this_mondays_hour", task("2025-03-17T06", R::weekly, local(2025, 3, 10, 7)),
                   local(2025, 3, 12, 9), std::nullopt, T::upcoming},
        PeriodCase{"stored_due_ahead_without_creation", task("2025-03-17T06", R::weekly), local(2025, 3, 12, 9),
                   std::nullopt, T::upcoming},
        PeriodCase{"one_off_long_ago", task("2025-03-03T06", std::nullopt), local(2025, 6, 1), QDate(2025, 3, 3), T::overdue},
        PeriodCase{"one_off_ahead", task("2025-03-03T06", std::nullopt), local(2025, 3, 1), std::nullopt, T::upcoming},
        PeriodCase{"monthly_31st_in_february", task("2025-01-31T06", R::monthly), local(2025, 3, 29), QDate(2025, 2, 28), T::overdue},
        PeriodCase{"monthly_31st_on_2_april", task("2025-01-31T06", R::monthly), local(2025, 4, 2), QDate(2025, 3, 31), T::overdue},
        PeriodCase{"monthly_31st_on_3_april", task("2025-01-31T06", R::monthly), local(2025, 4, 3), QDate(2025, 3, 31), T::overdue},
        PeriodCase{"monthly_31st_on_30_april", task("2025-01-31T06", R::monthly), local(2025, 4, 30), QDate(2025, 4, 30), T::dueToday},
        PeriodCase{"monthly_stored_on_the_28th_keeps_the_31st",
                   task("2025-02-28T06", R::monthly, local(2025, 2, 15), {{"anchorDay", 31}}), local(2025, 4, 3),
                   QDate(2025, 3, 31), T::overdue},
        PeriodCase{"quarterly_from_30_november", task("2024-11-30T06", R::quarterly), local(2025, 5, 31), QDate(2025, 5, 30), T::overdue},
        // Clocks go back at 03:00 on 6 April and forward at 02:00 on 28 September 2025.
        PeriodCase{"daily_on_the_longer_day", task("2025-04-05T06", R::daily), local(2025, 4, 6, 23, 30), QDate(2025, 4, 6), T::dueToday},
        PeriodCase{"weekly_across_the_shorter_day", task("2025-09-22T06", R::weekly), local(2025, 9, 29, 0, 30),
                   QDate(2025, 9, 29), T::dueToday},
        PeriodCase{"unreadable_due", task("soon", R::daily), local(2025, 3, 5), std::nullopt, T::upcoming}),
    [](const testing::TestParamInfo<PeriodCase>& info) { return std::string(info.param.name); });

// Texts show the local hour, so an occurrence shifted by a clock change stands out as 05:00 or
// 07:00 in a failure.
QStringList texts(const QList<QDateTime>& times)
{
    QStringList out;
    for (const QDateTime& time : times)
        out.append(time.toString("yyyy-MM-dd HH:mm"));
    return out;
}

TEST(ScheduleArithmetic, OccurrencesKeepTheDueHourAndTheAnchorDay)
{
    EXPECT_EQ(texts(occurrencesWithin(task("2025-03-03T06", R::weekly), local(2025, 3, 5), local(2025, 3, 19))),
              QStringList({"2025-03-10 06:00", "2025-03-17 06:00"}));
    // The upper bound is midnight on 30 April, yet the 06:00 occurrence of that day is listed. The
    // clamp to 28 in February does not carry into March, because later months start from day 31
    // again.
    EXPECT_EQ(texts(occurrencesWithin(task("2025-01-31T06", R::monthly), local(2025, 1, 1), local(2025, 4, 30))),
              QStringList({"2025-01-31 06:00", "2025-02-28 06:00", "2025-03-31 06:00", "2025-04-30 06:00"}));
    // Clocks go back on 6 April, so 24 hours after 06:00 on the 5th is 05:00 on the 6th; the
    // listed hour has to stay at 06:00.
    EXPECT_EQ(texts(occurrencesWithin(task("2025-04-05T06", R::daily), local(2025, 4, 5), local(2025, 4, 7))),
              QStringList({"2025-04-06 06:00", "2025-04-07 06:00"}));
    const ScheduledTask oneOff = task("2025-03-05T06", std::nullopt);
    // Midnight on 5 March lies before the 06:00 due time, so comparing moments would let this
    // occurrence in; the bound works by date.
    EXPECT_TRUE(occurrencesWithin(oneOff, local(2025, 3, 5), local(2025, 3, 9)).isEmpty()) << "the from day is left out";
    EXPECT_EQ(occurrencesWithin(oneOff, local(2025, 3, 1), local(2025, 3, 5)).size(), 1) << "the to day is in";
}

TEST(ScheduleArithmetic, TheNextOccurrenceIsTheFirstAfterTheMoment)
{
    const QDateTime monday = local(2025, 3, 3, 6);
    EXPECT_EQ(nextOccurrenceFrom(monday, R::weekly, local(2025, 3, 3, 5)), monday);
    EXPECT_EQ(nextOccurrenceFrom(monday, R::weekly, local(2025, 3, 3, 7)), local(2025, 3, 10, 6));

    // A monthly cycle from 31 January saved on 15 February.
    const QDateTime due = nextOccurrenceFrom(local(2025, 1, 31, 6), R::monthly, local(2025, 2, 15, 10));
    EXPECT_EQ(due, local(2025, 2, 28, 6));
    // The due text holds just 28 February, so the original day 31 has to travel in the payload.
    // Without it the label and the following months would be built on the 28th.
    const ScheduledTask saved = task(buildDueAt(due.date(), due.time().hour()), R::monthly, local(2025, 2, 15, 10),
                                     {{ScheduledTask::anchorDayKey, 31}});
    EXPECT_EQ(saved.dueAt, "2025-02-28T06");
    EXPECT_EQ(saved.whenLabel(), "Monthly on the 31st");
    EXPECT_EQ(texts(occurrencesWithin(saved, local(2025, 2, 28), local(2025, 5, 31))),
              QStringList({"2025-03-31 06:00", "2025-04-30 06:00", "2025-05-31 06:00"}));
    // The last argument is the anchor day. The base date is the 28th, but day 31 takes the answer
    // to 31 March rather than 28 March.
    EXPECT_EQ(nextOccurrenceFrom(local(2025, 2, 28, 6), R::monthly, local(2025, 3, 1), 31), local(2025, 3, 31, 6));
}

TEST(ScheduleArithmetic, SatisfiedOnlyWhenEveryTargetFormWasFiledThisPeriod)
{
    const ScheduledTask daily =
        task("2025-03-01T06", R::daily).withTargetForms({{"a", "Cooling"}, {"b", "Cleaning"}});
    const QDateTime day = local(2025, 3, 5, 15);
    EXPECT_EQ(scheduleSatisfiedAt(daily, {{"a", local(2025, 3, 5, 9)}}, day), std::nullopt);
    // Form b was filed at 23:00 on the 4th, an hour before this daily period opened, so it counts
    // no more than an absent filing.
    EXPECT_EQ(scheduleSatisfiedAt(daily, {{"a", local(2025, 3, 5, 9)}, {"b", local(2025, 3, 4, 23)}}, day), std::nullopt);
    // The answer is the later filing, 09:00 rather than 08:00, since the task was not satisfied
    // until the last form came in.
    EXPECT_EQ(scheduleSatisfiedAt(daily, {{"a", local(2025, 3, 5, 9)}, {"b", local(2025, 3, 5, 8)}}, day), local(2025, 3, 5, 9));
    // A filing at exactly midnight belongs to the new period: the start is inclusive.
    EXPECT_TRUE(scheduleSatisfied(daily, {{"a", local(2025, 3, 5, 0)}, {"b", local(2025, 3, 5, 8)}}, day));
    ScheduledTask summary = daily;
    // The same two filings that satisfied the reminder leave a summary unsatisfied, because a
    // report is not fulfilled by filing forms.
    summary.type = ScheduledTaskType::summaryReport;
    EXPECT_FALSE(scheduleSatisfied(summary, {{"a", local(2025, 3, 5, 9)}, {"b", local(2025, 3, 5, 8)}}, day));
}

TEST(ScheduleArithmetic, StatusFollowsTheTaskAndItsTiming)
{
    ScheduledTask weekly = task("2025-03-03T06", R::weekly);
    EXPECT_EQ(scheduledTaskStatus(weekly, local(2025, 3, 5)), FormStatus::fail);
    EXPECT_EQ(scheduledTaskStatus(weekly, local(2025, 3, 3)), FormStatus::actionRequired);
    EXPECT_EQ(scheduledTaskStatus(weekly, local(2025, 3, 1)), FormStatus::notStarted);
    // A status of done or cancelled outranks timing: the same 5 March that gave fail above now
    // gives pass, then notStarted.
    weekly.status = ScheduledTaskStatus::done;
    EXPECT_EQ(scheduledTaskStatus(weekly, local(2025, 3, 5)), FormStatus::pass);
    weekly.status = ScheduledTaskStatus::cancelled;
    EXPECT_EQ(scheduledTaskStatus(weekly, local(2025, 3, 5)), FormStatus::notStarted);
}

TEST(ScheduleLabels, DueTextsOrdinalsAndWhen)
{
    EXPECT_EQ(buildDueAt(QDate(2025, 3, 5), 6), "2025-03-05T06");
    // The year is padded to four digits and the hour is clamped into 0 to 23, so 25 becomes 23
    // and, on the next line, -1 becomes 00.
    EXPECT_EQ(buildDueAt(QDate(987, 3, 5), 25), "0987-03-05T23");
    EXPECT_EQ(buildDueAt(QDate(2025, 3, 5), -1), "2025-03-05T00");
    // A date without an hour and an hour that is not a number both read as midnight instead of
    // making the task unreadable.
    EXPECT_EQ(task("2025-03-05", R::daily).dueHour(), 0);
    EXPECT_EQ(task("2025-03-05Txx", R::daily).dueHour(), 0);
    EXPECT_EQ(task("2025-03-05T18", R::daily).timeLabel(), "18:00");
    QStringList ordinals;
    for (int n : {1, 2, 3, 4, 11, 12, 13, 21, 22, 23, 31})
        ordinals.append(ordinal(n));
    EXPECT_EQ(ordinals, QStringList({"1st", "2nd", "3rd", "4th", "11th", "12th", "13th", "21st", "22nd", "23rd", "31st"}));
    EXPECT_EQ(task("2025-03-05T06", std::nullopt).whenLabel(), "One-off");
    EXPECT_EQ(task("2025-03-05T06", R::daily).whenLabel(), "Every day");
    EXPECT_EQ(task("2025-03-05T06", R::weekly).whenLabel(), "Every Wednesday");
    EXPECT_EQ(task("2025-03-05T06", R::quarterly).whenLabel(), "Quarterly (from the 5th)");
    EXPECT_EQ(task("later", R::monthly).whenLabel(), "Monthly");
    EXPECT_EQ(label(R::quarterly), "Quarterly");
}

TEST(ScheduleLabels, TitlesFromTheTargetForms)
{
    // Here a single form sits in two flat keys. targetForms has to read them as a one-item list,
    // while withTargetForms writes a list and takes targetFormId out.
    ScheduledTask reminder = task("2025-03-05T06", R::daily, std::nullopt, {{"targetFormId", "f1"}, {"targetFormName", "Cooling"}});
    EXPECT_EQ(reminder.targetForms(), QList<TaskForm>({{"f1", "Cooling"}})) << "an older task's single form";
    EXPECT_EQ(reminder.displayTitle(), "Cooling");
    reminder = reminder.withTargetForms({{"a", "Cooling"}, {"", "Nameless"}, {"b", "Pests"}, {"c", "Cleaning"}});
    EXPECT_FALSE(reminder.payload.contains("targetFormId"));
    // Four forms go in and three are kept, so the summary names the first and counts two more.
    EXPECT_EQ(reminder.formsSummary(), "Cooling +2") << "an item without an id is skipped";
    reminder.title = "  Morning checks ";
    EXPECT_EQ(reminder.displayTitle(), "Morning checks");
    ScheduledTask summary = task("2025-03-05T06", R::weekly, std::nullopt, {{"reportRange", "week"}});
    summary.type = ScheduledTaskType::summaryReport;
    EXPECT_EQ(summary.displayTitle(), "Weekly summary");
    summary.payload = {};
    EXPECT_EQ(summary.displayTitle(), "Daily summary");
}

TEST(ScheduleRecords, TasksRoundTripInTheStoredOrder)
{
    // The comparison below is byte for byte, so key order matters. A QJsonObject sorts its keys,
    // hence the separate ordered writer. The createdAt text has no offset and takes its zone from
    // the argument of fromJson.
    const QByteArray stored =
        R"({"id":"t1","siteId":"s1","type":"summary_report","title":"","dueAt":"2025-03-05T06",)"
        R"("channels":{"email":false,"inApp":true},"recurrence":"weekly","recipientEmails":"a@b.nz,c@d.nz",)"
        R"("payload":{"kind":"missed","reportRange":"week"},"status":"done","ttl":1741100000,"createdAt":"2025-03-01T09:00:00.000"})";
    const ScheduledTask read = ScheduledTask::fromJson(QJsonDocument::fromJson(stored).object(), scheduleZone);
    EXPECT_EQ(read.toOrderedJson().toJson(), stored);
    EXPECT_EQ(read.toString(), "ScheduledTask(t1, summary_report, due=2025-03-05T06, recurrence=weekly, done)");

    // Unknown values fall back instead of failing: the type becomes a form reminder, the status
    // pending, the recurrence none, a null channel counts as on, and 12.9 is cut to 12.
    const ScheduledTask bare = ScheduledTask::fromJson(
        QJsonDocument::fromJson(R"({"id":"t2","siteId":"s1","type":"other","recurrence":"yearly","status":"paused",)"
                                R"("ttl":12.9,"createdAt":"whenever","channels":{"email":null}})")
            .object(),
        scheduleZone);
    EXPECT_EQ(bare.type, ScheduledTaskType::formReminder);
    EXPECT_EQ(bare.recurrence, std::nullopt);
    EXPECT_EQ(bare.status, ScheduledTaskStatus::pending);
    EXPECT_EQ(bare.ttl, 12);
    EXPECT_EQ(bare.createdAt, std::nullopt);
    EXPECT_EQ(bare.channels, (TaskChannels{true, true}));
    // Absent values such as recurrence and createdAt are left out, while title and dueAt are
    // written even when empty.
    EXPECT_EQ(bare.toOrderedJson().toJson(),
              R"({"id":"t2","siteId":"s1","type":"form_reminder","title":"","dueAt":"","channels":{"email":true,"inApp":true},"status":"pending","ttl":12})");
    // Tolerance ends here: no id, a numeric title or a text in place of the channels object throws
    // rather than taking a default.
    for (const char* unreadable : {R"({"siteId":"s1"})", R"({"id":"t","siteId":"s","title":3})",
                                   R"({"id":"t","siteId":"s","channels":"all"})"})
        EXPECT_THROW(ScheduledTask::fromJson(QJsonDocument::fromJson(unreadable).object(), scheduleZone), FormatException)
            << unreadable;

    // A clear flag beats a value given for the same field. An empty optional alone could not say
    // whether to keep the field or remove it.
    const ScheduledTask cleared = read.copyWith({.recurrence = R::daily, .ttl = 5, .clearRecurrence = true, .clearTtl = true});
    EXPECT_FALSE(cleared.recurrence);
    EXPECT_FALSE(cleared.ttl);
}

TEST(ScheduleRecords, SettingsDefaultsAndCountryZones)
{
    const ScheduleConfig config = ScheduleConfig::fromJson(QJsonDocument::fromJson(R"({"reminderHour":7.8})").object());
    EXPECT_EQ(config, (ScheduleConfig{"Pacific/Auckland", "", 7}));
    EXPECT_FALSE(config.hasRecipients());
    EXPECT_EQ(config.toOrderedJson().toJson(), R"({"timezone":"Pacific/Auckland","recipientEmails":"","reminderHour":7})");
    // Country codes match after trimming and without regard to case; an unlisted code such as FR,
    // or no country, falls back to Auckland.
    EXPECT_EQ(ScheduleConfig::timezoneForCountry(QStringLiteral(" nz ")), "Pacific/Auckland");
    EXPECT_EQ(ScheduleConfig::timezoneForCountry(QStringLiteral("uk")), "Europe/London");
    EXPECT_EQ(ScheduleConfig::timezoneForCountry(QStringLiteral("FR")), "Pacific/Auckland");
    EXPECT_EQ(ScheduleConfig::timezoneForCountry(std::nullopt), "Pacific/Auckland");
    EXPECT_EQ(ScheduleConfig::defaultFor(QStringLiteral("AU")).timezone, "Australia/Sydney");
}

TEST(ScheduleRecords, DismissalsMergeNewFormsAndKeepStoredNames)
{
    // Forms merge by id in first-seen order, and a stored name stays: B keeps nB, not nB2. Who
    // dismissed and when come from the newer record, while ttl 99 survives because the newer one
    // brings none.
    const DueDismissal stored{"s1", "2025-03-01", {"A", "B"}, {"nA", "nB"}, "u1", "Ana", local(2025, 3, 1, 9), 99};
    const DueDismissal newer{"s1", "2025-03-01", {"B", "C"}, {"nB2", "nC"}, "u2", "Manager", local(2025, 3, 1, 10)};
    const DueDismissal merged = stored.mergedWith(newer);
    EXPECT_EQ(merged.formIds, QStringList({"A", "B", "C"}));
    EXPECT_EQ(merged.formNames, QStringList({"nA", "nB", "nC"}));
    EXPECT_EQ(merged.dismissedByName, "Manager");
    EXPECT_EQ(merged.dismissedAt, newer.dismissedAt);
    EXPECT_EQ(merged.ttl, 99);
    EXPECT_EQ(merged.toString(), "DueDismissal(2025-03-01, 3 forms, by Manager)");
    // D comes without a name, so an empty one is added to keep formNames as long as formIds; the
    // index links the two lists.
    EXPECT_EQ(stored.mergedWith(DueDismissal{.formIds = {"D"}}).formNames, QStringList({"nA", "nB", ""}));

    // The number 7 and the text "7" become the same id and are kept once. An unreadable
    // dismissedAt becomes midnight on 1 January 1970 in the given zone, not in UTC.
    const DueDismissal read = DueDismissal::fromJson(
        QJsonDocument::fromJson(R"({"siteId":"s1","formIds":[7,"7","x"],"dismissedAt":"never"})").object(), scheduleZone);
    EXPECT_EQ(read.formIds, QStringList({"7", "x"}));
    EXPECT_EQ(read.dismissedAt, local(1970, 1, 1));
    EXPECT_THROW(DueDismissal::fromJson(QJsonDocument::fromJson(R"({"siteId":4})").object(), scheduleZone), FormatException);
}

}  // namespace
}  // namespace brelvo
