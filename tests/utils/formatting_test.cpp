/*
 * Checks the date, number, money, text and timing helpers against literal results, so a change in
 * a format, a rounding rule or a time limit shows up as a failed comparison. Zoned times are built
 * from a wall clock and a named zone, written or parsed, then compared as moments, as text or by
 * offset. Clock-change dates come from a shared list, because the repeated and skipped hours are
 * where those steps can disagree. Rounding and wording rules run as parameter tables. The time-ago
 * and debounce tests take their time from a fake clock, so none of them sleeps.
 */
#include "clock_changes.h"
#include "exceptions/format_exception.h"
#include "fake_clock.h"
#include "utils/currency_formatter.h"
#include "utils/date_extensions.h"
#include "utils/debouncer.h"
#include "utils/decimal_text.h"
#include "utils/double_extensions.h"
#include "utils/string_extensions.h"
#include "utils/time_ago.h"

#include <gtest/gtest.h>

using namespace brelvo;
using namespace std::chrono_literals;

namespace {

// Equality on QDateTime compares moments, not zones: 14:30 at +13:00 equals 01:30 UTC. A test that
// cares about the zone must therefore also check the offset, the time spec or the written text.
QDateTime at(const char* zone, int y, int mo, int d, int h, int mi, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone(zone));
}

const QTimeZone auckland("Pacific/Auckland");

struct IsoCase {
    const char* zone;
    QDateTime value;
    const char* text;
};
class IsoWithOffset : public ::testing::TestWithParam<IsoCase> {};

TEST_P(IsoWithOffset, WritesTheValueWithItsOwnOffset)
{
    EXPECT_EQ(toIso8601WithTz(GetParam().value), QString::fromLatin1(GetParam().text));
}

// Auckland is on daylight time in March, hence +13:00. Kathmandu and St John's have offsets that
// are not whole hours, and the negative one shows that the sign covers the minutes too. UTC must
// be written as +00:00, not Z. The zone field doubles as the test name, so it may hold only
// letters, digits and underscores and must be unique.
INSTANTIATE_TEST_SUITE_P(Zones, IsoWithOffset, ::testing::Values(
    IsoCase{"Auckland", at("Pacific/Auckland", 2025, 3, 5, 14, 30), "2025-03-05T14:30:00.000+13:00"},
    IsoCase{"Kathmandu", at("Asia/Kathmandu", 2025, 3, 5, 9, 5, 7, 123), "2025-03-05T09:05:07.123+05:45"},
    IsoCase{"StJohns", at("America/St_Johns", 2025, 1, 15, 23, 59, 59, 999), "2025-01-15T23:59:59.999-03:30"},
    IsoCase{"Utc", QDateTime(QDate(2025, 3, 5), QTime(1, 30), QTimeZone::utc()), "2025-03-05T01:30:00.000+00:00"}),
    [](const auto& info) { return std::string(info.param.zone); });

TEST(DateFormatting, UsesEnglishNamesAndTheGivenPattern)
{
    const QDateTime value = at("Pacific/Auckland", 2025, 3, 5, 14, 30);
    EXPECT_EQ(formatDate(value), "05 Mar 2025");
    EXPECT_EQ(formatDateTime(value), "05 Mar 2025, 14:30");
    EXPECT_EQ(formatDate(value, "EEE d MMMM y"), "Wed 5 March 2025");
    EXPECT_EQ(formatDate(value, "EEEE h:mm a"), "Wednesday 2:30 PM");
    // Text in single quotes is copied as it stands, and a doubled quote inside it gives one
    // apostrophe, so the d and o of the words are not taken for pattern letters.
    EXPECT_EQ(formatDate(value, "'Week of' dd/MM/yy, 'o''clock'"), "Week of 05/03/25, o'clock");
    EXPECT_EQ(formatDate(value, "yyyy-MM-dd"), "2025-03-05");
}

TEST(DateFormatting, DayBoundsKeepTheDateAndZone)
{
    const QDateTime value = at("Pacific/Auckland", 2025, 3, 5, 14, 30, 12, 345);
    EXPECT_EQ(startOfDay(value), at("Pacific/Auckland", 2025, 3, 5, 0, 0));
    // The end of the day is the whole second 23:59:59.000; the 345 ms of the input are dropped. A
    // time such as 23:59:59.500 is therefore later than this bound.
    EXPECT_EQ(endOfDay(value), at("Pacific/Auckland", 2025, 3, 5, 23, 59, 59, 0));
    EXPECT_EQ(endOfDay(value).offsetFromUtc(), 13 * 3600);
}

TEST(DateFormatting, SameDateComparesEachValueByItsOwnCalendar)
{
    const QDateTime local = at("Pacific/Auckland", 2025, 3, 6, 1, 0);   // 2025-03-05 12:00 UTC
    // Both values are the same moment, yet one calendar shows the 6th and the other the 5th, so
    // the answer is false. Converting to a common zone first would make it true.
    EXPECT_FALSE(isSameDate(local, local.toUTC()));
    EXPECT_TRUE(isSameDate(local, at("Pacific/Auckland", 2025, 3, 6, 23, 0)));
}

TEST(StoredTimestamps, ParseToSameKeepsTheWrittenClockTime)
{
    const QTimeZone newYork("America/New_York");
    // The written offset is dropped and 14:30 is placed in New York. That is 19:30 UTC, 18 hours
    // after the 01:30 UTC the text names, so the result is a clock reading and not the original
    // moment.
    const QDateTime same = DateTimeTz::parseToSame("2025-03-05T14:30:00.000+13:00", newYork);
    EXPECT_EQ(same, at("America/New_York", 2025, 3, 5, 14, 30));
    EXPECT_EQ(DateTimeTz::parseToSame("2025-03-05T14:30:15", auckland), at("Pacific/Auckland", 2025, 3, 5, 14, 30, 15));
    // Text ending in Z is the exception to the given zone: it stays in UTC and is not moved to
    // Auckland.
    const QDateTime utc = DateTimeTz::parseToSame("2025-03-05T14:30:00Z", auckland);
    EXPECT_EQ(utc.timeSpec(), Qt::UTC);
    EXPECT_EQ(utc.time(), QTime(14, 30));
}

TEST(StoredTimestamps, TheRepeatedHourIsThePassTheOffsetNamesAndTheSkippedHourMovesOn)
{
    // On the day the clocks go back, 02:30 happens first at +13:00 and an hour later at +12:00. On
    // the day they go forward, 02:00 to 03:00 does not exist.
    for (const test::ClockChange& change : test::kAucklandClockChanges) {
        SCOPED_TRACE(change.back.toString(Qt::ISODate).toStdString());
        const QTime half(2, 30);
        EXPECT_EQ(atWallClock(change.back, half, auckland).offsetFromUtc(), 13 * 3600);  // the first pass
        EXPECT_EQ(atWallClock(change.back, half, auckland, 12 * 3600).offsetFromUtc(), 12 * 3600);
        // An offset of five hours fits neither pass, so it is ignored and the first pass is taken,
        // just as when no offset is given.
        EXPECT_EQ(atWallClock(change.back, half, auckland, 5 * 3600).offsetFromUtc(), 13 * 3600);
        const QDateTime skipped = atWallClock(change.forward, half, auckland);
        EXPECT_EQ(skipped.time(), QTime(3, 30));
        EXPECT_EQ(skipped.offsetFromUtc(), 13 * 3600);

        // Read back, each stored time is the moment it was written, and writes the same text.
        const QString day = change.back.toString(Qt::ISODate);
        // The texts carry milliseconds and a numeric offset because they are compared character by
        // character with what toIso8601WithTz writes.
        for (const QString& text : {day + "T02:30:00.000+13:00", day + "T02:30:00.000+12:00"}) {
            const QDateTime read = DateTimeTz::parseToSame(text, auckland);
            EXPECT_EQ(toIso8601WithTz(read), text);
        }
        // 02:30 at +13:00 is 13:30 UTC the day before and 02:30 at +12:00 is 14:30 UTC, so the two
        // readings must lie 3600 seconds apart. Losing the offset would make them equal.
        const QDateTime first = DateTimeTz::parseToSame(day + "T02:30:00+13:00", auckland);
        const QDateTime second = DateTimeTz::parseToSame(day + "T02:30:00+12:00", auckland);
        EXPECT_EQ(first.secsTo(second), 3600);
        // Without an offset 02:00 means the first pass, one minute after 01:59. Taking the second
        // pass would give 3660 seconds.
        EXPECT_EQ(DateTimeTz::parseToSame(day + "T01:59:00", auckland)
                      .secsTo(DateTimeTz::parseToSame(day + "T02:00:00", auckland)),
                  60);

        // Calendar days keep the wall clock across either change.
        const QDateTime saturday(change.back.addDays(6), QTime(0, 0), auckland);
        // The day of the change has 25 hours, so these six calendar days span 145 hours.
        // Subtracting 6 × 24 hours instead would land on 01:00, not on midnight.
        EXPECT_EQ(addCalendarDays(saturday, -6), QDateTime(change.back, QTime(0, 0), auckland));
        const QDateTime spring(change.forward.addDays(-1), QTime(2, 30), auckland);
        // 02:30 does not exist on the next day, so the sum follows the same rule as atWallClock
        // and moves on to 03:30.
        EXPECT_EQ(addCalendarDays(spring, 1).time(), QTime(3, 30));
    }
}

TEST(StoredTimestamps, ParseToLocalHonoursTheOffset)
{
    EXPECT_EQ(DateTimeTz::parseToLocal("2025-03-05T01:30:00.000Z", auckland), at("Pacific/Auckland", 2025, 3, 5, 14, 30));
    // 14:30 at -03:30 is 18:00 UTC, which is 07:00 the next day in Auckland. Here the moment is
    // kept and the clock reading changes, the reverse of parseToSame.
    EXPECT_EQ(DateTimeTz::parseToLocal("2025-03-05T14:30:00.000-03:30", auckland), at("Pacific/Auckland", 2025, 3, 6, 7, 0));
    EXPECT_EQ(DateTimeTz::parseToLocal("2025-03-05T14:30:00", auckland), at("Pacific/Auckland", 2025, 3, 5, 14, 30));
}

TEST(StoredTimestamps, UnreadableTextIsAFormatErrorOrNothing)
{
    EXPECT_THROW(DateTimeTz::parseToSame("yesterday", auckland), FormatException);
    // The text is well formed but 30 February is not a date; it must be refused, not rolled over
    // into March.
    EXPECT_THROW(DateTimeTz::parseToLocal("2025-02-30T10:00:00", auckland), FormatException);
    EXPECT_EQ(DateTimeTz::tryParseToSame(std::nullopt, auckland), std::nullopt);
    EXPECT_EQ(DateTimeTz::tryParseToSame(QString("not a date"), auckland), std::nullopt);
}

// With midpointDown set, an exact half goes to the lower number, not towards zero: 2.345 gives
// 2.34 but -2.345 gives -2.35.
struct RoundingCase {
    double in;
    double step;
    bool midpointDown;
    double out;
};
class Rounding : public ::testing::TestWithParam<RoundingCase> {};

// Exact equality: the result is what reading its two-decimal text gives.
TEST_P(Rounding, BringsTheValueToTheStepThenToCents)
{
    EXPECT_EQ(roundToPrecision(GetParam().in, GetParam().step, GetParam().midpointDown), GetParam().out);
}

// 0.125 is an exact half in binary, so the flag alone decides between 0.12 and 0.13. 1.234 at step
// 0.05 is 24.68 steps, rounded to 25, which is 1.25. 0.7 / 0.1 comes out just under 7 in doubles
// and must still give 0.7. The last row compares equal to negative zero as well, so it does not
// check the sign.
INSTANTIATE_TEST_SUITE_P(Cases, Rounding, ::testing::Values(
    RoundingCase{0.125, 0.01, true, 0.12}, RoundingCase{2.345, 0.01, true, 2.34}, RoundingCase{2.3451, 0.01, true, 2.35},
    RoundingCase{-2.345, 0.01, true, -2.35}, RoundingCase{1.25, 0.1, true, 1.2}, RoundingCase{0.125, 0.01, false, 0.13},
    RoundingCase{2.675, 0.01, true, 2.67}, RoundingCase{1.234, 0.05, true, 1.25}, RoundingCase{0.7, 0.1, true, 0.7},
    RoundingCase{19.999999, 0.01, true, 20.0}, RoundingCase{-0.001, 0.01, true, 0.0}));

// Spaces at the ends are trimmed and a lone comma serves as the decimal point, so a comma used for
// grouping next to a point is refused. Infinity, nan and hexadecimal, which C's strtod would
// accept, give nothing, and so does 1e999, which overflows a double.
TEST(DecimalText, ParseDecimalReadsOnlyPlainDecimals)
{
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {{" 2,5 ", 2.5},      {"1e3", 1000},          {".5", 0.5},         {"-1.25", -1.25},
                 {"5.", 5},           {"+3", 3},              {"", std::nullopt},  {"   ", std::nullopt},
                 {"inf", std::nullopt}, {"-infinity", std::nullopt}, {"nan", std::nullopt}, {"0x10", std::nullopt},
                 {"1.2.3", std::nullopt}, {"1,000.50", std::nullopt}, {"12a", std::nullopt}, {"1 000", std::nullopt},
                 {"1e999", std::nullopt}, {".", std::nullopt}, {"e5", std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(parseDecimal(QString::fromLatin1(c.text)), c.value) << c.text;
    EXPECT_EQ(parseDecimal(QString()), std::nullopt);
}

TEST(Rounding, NamedStepsUseTheirOwnStep)
{
    EXPECT_EQ(roundToPrecision01(2.345), 2.34);
    EXPECT_EQ(roundToPrecision01(2.345, false), 2.35);
    EXPECT_EQ(roundToPrecision10(1.25), 1.2);
}

// Cents of the double's exact value, an exact half away from zero, with no step and no nudge.
struct CentsCase {
    double in;
    double out;
};
class Cents : public ::testing::TestWithParam<CentsCase> {};

TEST_P(Cents, TakeTheDecimalNearestTheDouble)
{
    EXPECT_EQ(toTwoDecimals(GetParam().in), GetParam().out);
}

// 2.675, 1.005 and 0.045 are stored slightly below the half, so they go down. 0.125 is stored
// exactly and goes away from zero on both sides, unlike roundToPrecision, which sends a negative
// half down or up by its flag.
INSTANTIATE_TEST_SUITE_P(Cases, Cents, ::testing::Values(
    CentsCase{2.675, 2.67}, CentsCase{0.125, 0.13}, CentsCase{-0.125, -0.13}, CentsCase{1.005, 1.0},
    CentsCase{0.045, 0.04}, CentsCase{13.5, 13.5}, CentsCase{14.849999999, 14.85}, CentsCase{0, 0}));

TEST(Rounding, TheCardFeeSendsAnExactHalfUpWhereAmountsSendItDown)
{
    // 1.5 percent of 3.00 is 0.045. As a double it lies just under the half, and toTwoDecimals
    // gives 0.04 for it, but roundToPrecision01 treats it as an exact half, so the flag decides.
    EXPECT_EQ(roundToPrecision01(1.5 * 3.00 / 100, false), 0.05);
    EXPECT_EQ(roundToPrecision01(1.5 * 3.00 / 100), 0.04);
}

TEST(Money, FormatsDollarsWithGroupingAndTwoDecimals)
{
    const CurrencyFormatter money;
    EXPECT_EQ(money.format(12.5), "$12.50");
    EXPECT_EQ(money.format(1234567.891), "$1,234,567.89");
    EXPECT_EQ(money.format(-12.5), "-$12.50");
    EXPECT_EQ(money.format(0), "$0.00");
    // An amount that rounds to zero must not keep its minus sign.
    EXPECT_EQ(money.format(-0.001), "$0.00");
}

TEST(Text, CapitalizeLowersTheRest)
{
    EXPECT_EQ(capitalize("hELLO wORLD"), "Hello world");
    EXPECT_EQ(capitalize(""), "");
}

// The distance counts back from the clock's present; a negative one puts the value in the future.
struct AgoCase {
    std::chrono::seconds before;
    const char* words;
};
class TimeAgo : public ::testing::TestWithParam<AgoCase> {};

TEST_P(TimeAgo, WordsTheTruncatedDistance)
{
    test::FakeClock clock;
    const QDateTime value = QDateTime::fromMSecsSinceEpoch(clock.nowMicros() / 1000, auckland).addSecs(-GetParam().before.count());
    EXPECT_EQ(timeAgo(value, clock), QString::fromLatin1(GetParam().words));
}

constexpr std::chrono::seconds days(int n) { return std::chrono::hours(24 * n); }

// Each pair of neighbours sits on either side of a limit, such as 44 s and 45 s. Units are cut,
// not rounded: 59 min 59 s stays at 59 minutes. Months count 30 days, so 364 days give 12 months,
// and 365 days switch to years. A future time reads as just now.
INSTANTIATE_TEST_SUITE_P(Cases, TimeAgo, ::testing::Values(
    AgoCase{-120s, "just now"}, AgoCase{44s, "just now"}, AgoCase{45s, "a minute ago"}, AgoCase{59min + 59s, "59 minutes ago"},
    AgoCase{60min, "an hour ago"}, AgoCase{3h + 59min, "3 hours ago"}, AgoCase{24h, "a day ago"}, AgoCase{days(29), "29 days ago"},
    AgoCase{days(30), "a month ago"}, AgoCase{days(364), "12 months ago"}, AgoCase{days(365), "a year ago"},
    AgoCase{days(730), "2 years ago"}));

TEST(Debouncer, RunsOnlyTheLastActionOfABurst)
{
    test::FakeClock clock;
    Debouncer debouncer(clock, 300ms);
    QStringList ran;
    debouncer.run([&] { ran << "a"; });
    clock.advance(200ms);
    debouncer.run([&] { ran << "b"; });
    // The second call at 200 ms restarted the wait, so its action is due at 500 ms. The clock now
    // stands at 499 ms, well past the 300 ms at which the first action would have run.
    clock.advance(299ms);
    EXPECT_TRUE(ran.isEmpty());
    clock.advance(1ms);
    EXPECT_EQ(ran, QStringList{"b"});
    clock.advance(1s);
    EXPECT_EQ(ran, QStringList{"b"});
}

}  // namespace
