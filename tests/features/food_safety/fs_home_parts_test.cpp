/*
 * Checks the wording, status and counting rules of the home's cards, and a few of its widgets, on
 * values built in memory with no table or relay. The helpers due, later and sensor make the
 * inputs, and the FsHomeRules tests compare what the rule functions return with exact results.
 * HomeCardParts builds widgets directly and reads their texts, children and recorded navigation
 * without showing a window. Where a test loops over a table, `what` labels the failing row.
 */
#include "features/food_safety/ui/food_safety_screen.h"
#include "features/food_safety/ui/orientation/place_dialog.h"
#include "features/food_safety/ui/widgets/home_cards.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// The two flags are independent, so a case can combine overdue with a draft. The id is the
// lower-case name, so names that differ only in case would share one.
FormDueToday due(const QString& name, bool overdue = false, bool filling = false)
{
    FormDueToday item;
    item.formId = name.toLower();
    item.formName = name;
    item.overdue = overdue;
    if (filling)
        item.inProgress =
            DraftInProgress{QDateTime(QDate(2025, 3, 6), QTime(9, 50), QTimeZone("Pacific/Auckland")), "Ana"};
    return item;
}

FormDueLaterToday later(const QString& name, int hour)
{
    return FormDueLaterToday{.atHour = hour, .formId = name.toLower(), .formName = name};
}

// The due count includes overdue forms and drafts: A, B and C give 3 due now. It is dropped when
// all are overdue. A draft takes its form out of the overdue count, so the overdue form being
// filled gives actionRequired, not fail. A failed read wins over the 2 filed, and a form due later
// holds the status back from pass even with 1 filed.
TEST(FsHomeRules, TheTodayHeadlineAndStatusFollowWhatIsDueFiledAndLater)
{
    const struct {
        const char* what;
        std::optional<TodaysForms> forms;
        bool failed;
        int filed;
        QString headline;
        FormStatus status;
    } cases[] = {
        {"loading", std::nullopt, false, 0, "Checking today…", FormStatus::notStarted},
        {"a failed read", std::nullopt, true, 2, "Could not check today", FormStatus::notStarted},
        {"nothing at all", TodaysForms{}, false, 0, "Nothing due today", FormStatus::notStarted},
        {"two filed, nothing due", TodaysForms{}, false, 2, "All caught up", FormStatus::pass},
        {"due, overdue and being filled", TodaysForms{{due("A", true), due("B"), due("C", false, true)}, {}}, false, 0,
         "3 due now  ·  1 overdue  ·  1 in progress", FormStatus::fail},
        {"all overdue", TodaysForms{{due("A", true), due("B", true)}, {}}, false, 0, "2 overdue", FormStatus::fail},
        {"overdue but being filled", TodaysForms{{due("A", true, true)}, {}}, false, 0, "1 due now  ·  1 in progress",
         FormStatus::actionRequired},
        {"only later today", TodaysForms{{}, {later("Closing", 14)}}, false, 1, "Nothing due yet  ·  1 later today",
         FormStatus::notStarted},
    };
    for (const auto& c : cases) {
        // Null stands for a list not read, while an empty list means nothing is due. todayStatus
        // is not told of a failure, so loading and failed both give notStarted.
        const TodaysForms* forms = c.forms ? &*c.forms : nullptr;
        EXPECT_EQ(todayHeadline(forms, c.failed, c.filed), c.headline) << c.what;
        EXPECT_EQ(todayStatus(forms, c.filed), c.status) << c.what;
    }
}

// The done count is of filed forms, not records: one summary with count 2 adds 1. The total is 1
// filed + 2 due + 1 later = 4, and stays unset without today's list, as the filed forms alone
// cannot tell how many the day holds.
TEST(FsHomeRules, TheCardsLooksCountTheDayFromWhatIsReadAndWaitForTodaysList)
{
    const QList<FiledTodaySummary> filed{FiledTodaySummary{.count = 2, .formId = "open", .formName = "Opening"}};
    const TodaysForms forms{{due("A"), due("B", true)}, {later("Closing", 14)}};
    const QList<MissedForm> missed{{"clean", "Cleaning"}};
    const QDate day(2025, 3, 6);
    const struct {
        const char* what;
        const QList<FiledTodaySummary>* filed;
        const TodaysForms* forms;
        const QList<MissedForm>* missed;
        HomeSummaryLook look;
    } summaries[] = {
        {"nothing read yet", nullptr, nullptr, nullptr, {0, std::nullopt, day, {}}},
        {"the filed without today's list", &filed, nullptr, &missed, {1, std::nullopt, day, missed}},
        {"filed, due and later", &filed, &forms, nullptr, {1, 4, day, {}}},
    };
    for (const auto& item : summaries)
        EXPECT_EQ(homeSummaryOf(item.filed, item.forms, item.missed, day), item.look) << item.what;

    using Todays = AsyncValue<TodaysForms>;
    // Starting 30 seconds into a minute puts a boundary between the two later checks: 20 seconds
    // on is 09:59:50, 40 seconds on is 10:00:10.
    const QDateTime now(day, QTime(9, 59, 30), QTimeZone("Pacific/Auckland"));
    // An error leaves the forms unset but keeps the filed list, so one failed read does not
    // discard the other.
    const HomeTodayLook failed = homeTodayOf(Todays::error(std::make_exception_ptr(std::runtime_error("x"))), &filed, now);
    EXPECT_TRUE(failed.failed);
    EXPECT_FALSE(failed.forms.has_value());
    EXPECT_EQ(failed.filed, filed);
    const HomeTodayLook read = homeTodayOf(Todays::data(forms), nullptr, now);
    EXPECT_FALSE(read.failed);
    EXPECT_EQ(read.forms, forms);
    EXPECT_EQ(read.minute, now.toSecsSinceEpoch() / 60);
    EXPECT_EQ(homeTodayOf(Todays::data(forms), nullptr, now.addSecs(20)), read) << "the same minute, the same look";
    EXPECT_NE(homeTodayOf(Todays::data(forms), nullptr, now.addSecs(40)), read) << "a draft's note reads the minute";

    EXPECT_TRUE(homeComingUpOf(nullptr, nullptr).isEmpty());
    const QStringList daily{"Opening"};
    EXPECT_EQ(homeComingUpOf(nullptr, &daily).daily, daily);
    EXPECT_FALSE(homeComingUpOf(nullptr, &daily).isEmpty());
}

// An unset total gives no line, while a total of 0 says that nothing is scheduled. The "No
// records" sentence needs both counts to be zero: {0, 2} still prints both numbers.
TEST(FsHomeRules, TheDaySummaryAndTheRecordsLine)
{
    EXPECT_EQ(daySummaryLine(0, std::nullopt), "");
    EXPECT_EQ(daySummaryLine(0, 0), "No checks scheduled for today");
    EXPECT_EQ(daySummaryLine(2, 2), "All 2 done today");
    EXPECT_EQ(daySummaryLine(1, 3), "1 of 3 done today");
    EXPECT_EQ(recordsLine({0, 0}), "No records filed yet today");
    EXPECT_EQ(recordsLine({1, 5}), "1 record today · 5 this week");
    EXPECT_EQ(recordsLine({0, 2}), "0 records today · 2 this week");
}

// The kind is put in lower case; the free text is trimmed but gets no full stop. "Other" and an
// unset kind add no sentence. Existing rules come first, trimmed, then a blank line; rules of only
// spaces count as none, so the text does not start with a gap.
TEST(FsHomeRules, ThePlaceIsWrittenAfterTheRulesInPlainSentences)
{
    EXPECT_EQ(placeSentences(QStringLiteral("Bakery"), "  Sourdough and pies "), "We are a bakery. Sourdough and pies");
    EXPECT_EQ(placeSentences(QStringLiteral("Café"), ""), "We are a café.");
    EXPECT_EQ(placeSentences(QStringLiteral("Other"), ""), "");
    EXPECT_EQ(placeSentences(std::nullopt, "Halal kitchen"), "Halal kitchen");
    EXPECT_EQ(placeRulesContent(" Open 7 days. \n", "We are a bakery."), "Open 7 days.\n\nWe are a bakery.");
    EXPECT_EQ(placeRulesContent("  ", "We are a bakery."), "We are a bakery.");
}

// The check is for presence, not value, so 0 degrees would still be a reading. Status is set apart
// from it, which allows an outOfRange sensor without a reading.
SensorWithReading sensor(const QString& name, SensorStatus status, std::optional<double> temperature)
{
    SensorWithReading item;
    item.config.name = name;
    item.status = status;
    if (temperature) {
        SensorReading reading;
        reading.temperature = *temperature;
        item.reading = reading;
    }
    return item;
}

// Out of range sensors take over the card: the Freezer without a reading counts in "2 sensors" but
// gets no detail line. One online sensor is enough for pass, and the offline one is then left out.
// Normal readings stop at three lines, so five sensors add "+ 2 more" (5 - 3) and exactly three
// add nothing.
TEST(FsHomeRules, TheTemperatureCardNamesSensorsOutOfRangeOfflineOrNormal)
{
    using enum SensorStatus;
    const struct {
        const char* what;
        QList<SensorWithReading> sensors;
        TempCardState state;
    } cases[] = {
        {"two out of range, one without a reading",
         {sensor("Walk-in", outOfRange, 9.4), sensor("Freezer", outOfRange, std::nullopt), sensor("Bar", online, 3),
          sensor("Deli", online, 4)},
         {StatusTone::fail, "2 sensors out of range", QStringLiteral("Walk-in: 9.4°C  ← over")}},
        {"below its minimum is over too",
         {sensor("Freezer", outOfRange, -30)},
         {StatusTone::fail, "1 sensor out of range", QStringLiteral("Freezer: -30.0°C  ← over")}},
        {"all offline",
         {sensor("Bar", offline, std::nullopt)},
         {StatusTone::neutral, "Sensors offline", QStringLiteral("No readings in the last 30 minutes.")}},
        {"one offline, one online",
         {sensor("Bar", offline, std::nullopt), sensor("Deli", online, 3.2)},
         {StatusTone::pass, "All sensors normal", QStringLiteral("Deli: 3.2°C")}},
        {"five normal",
         {sensor("A", online, 1), sensor("B", online, 2), sensor("C", online, 3), sensor("D", online, 4),
          sensor("E", online, 5)},
         {StatusTone::pass, "All sensors normal", QStringLiteral("A: 1.0°C\nB: 2.0°C\nC: 3.0°C\n+ 2 more")}},
        {"three normal",
         {sensor("A", online, 1), sensor("B", online, 2), sensor("C", online, 3)},
         {StatusTone::pass, "All sensors normal", QStringLiteral("A: 1.0°C\nB: 2.0°C\nC: 3.0°C")}},
    };
    for (const auto& c : cases) {
        const TempCardState state = resolveTempCard(c.sensors);
        EXPECT_EQ(state.tone, c.state.tone) << c.what;
        EXPECT_EQ(state.headline, c.state.headline) << c.what;
        EXPECT_EQ(state.detail, c.state.detail) << c.what;
    }
}

TEST(HomeCardParts, RingBadgeMissedLineAndComingUpRows)
{
    EXPECT_EQ(ProgressRing(3, 5).centreText(), "3/5");
    EXPECT_DOUBLE_EQ(ProgressRing(3, 5).fraction(), 0.6);
    EXPECT_EQ(ProgressRing(5, 5).centreText(), "") << "a tick once all are done";
    ProgressRing nothingDue(0, 0);
    EXPECT_NE(nothingDue.findChild<CardBadge*>(), nullptr) << "the calendar badge instead of a ring";
    EXPECT_EQ(MissedYesterdayLine::textFor({{"f1", "Cooling log"}, {"f2", ""}}), "Missed yesterday: Cooling log, Form");

    QStringList pushed;
    // Records the route and formId instead of navigating. It holds `pushed` by reference, so that
    // list has to outlive the rows using nav.
    FsNav nav{.push = [&](const QString& name, const PathParameters& path, const QueryParameters&, std::any) {
        pushed.append(name + " " + path.value("formId"));
    }};
    ComingUpRow withForms(ScheduleItem{.atHour = 9,
                                       .detail = "Follow-up",
                                       .formIds = {"f1", "f2"},
                                       .isFollowUp = true,
                                       .title = "Fridge check"},
                          nav);
    ComingUpRow without(ScheduleItem{.atHour = 9, .detail = "Weekly", .title = "Weekly summary"}, nav);
    withForms.click();
    without.click();
    // A single entry proves two rules: a row with f1 and f2 opens only the first, and a row
    // without forms ignores the click.
    EXPECT_EQ(pushed, QStringList{"foodSafetyFormEntry f1"});
    EXPECT_NE(withForms.findChild<QWidget*>("fs-coming-up-flag"), nullptr);
    EXPECT_EQ(without.findChild<QWidget*>("fs-coming-up-flag"), nullptr);

    TempMonitoringData data;
    data.sensors = {sensor("Walk-in", SensorStatus::outOfRange, 9.4), sensor("Bar", SensorStatus::online, 3),
                    sensor("Deli", SensorStatus::online, 4), sensor("Freezer", SensorStatus::outOfRange, std::nullopt)};
    AutoTempBody card(data, nav);
    // The chip counts all 4 sensors, not just the 2 out of range.
    EXPECT_EQ(card.chipText(), "4 sensors");
    EXPECT_EQ(card.outline(), StatusTone::fail);
    TempMonitoringData quiet;
    quiet.sensors = {sensor("Bar", SensorStatus::offline, std::nullopt)};
    EXPECT_EQ(AutoTempBody(quiet, nav).outline(), std::nullopt) << "neutral keeps the plain card";
    EXPECT_EQ(AutoTempBody(quiet, nav).chipText(), "1 sensor");
}

}  // namespace
}  // namespace brelvo
