/*
 * Checks that a sensor's status, temperature, thresholds, battery level and reading age are turned
 * into the expected words, icons and colours. The colour checks take their expected values from
 * the same preset tokens they pass in, so a changed palette does not break them, while a changed
 * mapping does. The age check runs on a fake clock, so its words do not depend on the machine's
 * time or zone.
 */
#include "fake_clock.h"

#include "core/theme/pos_preset.h"
#include "features/food_safety/ui/temperature_monitoring/sensor_status.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

TEST(SensorStatusLook, EachStatusHasOneToneWordIconAndOutline)
{
    const struct {
        SensorStatus status;
        StatusTone tone;
        QString label;
        char16_t glyph;
        bool outlined;
    } cases[] = {
        {SensorStatus::online, StatusTone::pass, "In range", 0xe86c, false},
        {SensorStatus::outOfRange, StatusTone::fail, "Out of range", 0xe002, true},
        {SensorStatus::offline, StatusTone::neutral, "Offline", 0xe51f, false},
    };
    const PosTokens& tokens = *presetFor("paper", false).tokens();
    for (const auto& c : cases) {
        EXPECT_EQ(SensorStatusX::tone(c.status), c.tone) << c.label.toStdString();
        EXPECT_EQ(SensorStatusX::label(c.status), c.label);
        EXPECT_EQ(SensorStatusX::glyph(c.status), c.glyph) << c.label.toStdString();
        EXPECT_EQ(SensorStatusX::outlined(c.status), c.outlined) << c.label.toStdString();
        // The style is compared with one solved from the table's tone, so style() has to agree
        // with tone() whatever the tokens hold.
        EXPECT_EQ(SensorStatusX::style(c.status, tokens), StatusToneX::solveFor(c.tone, tokens));
    }
}

TEST(SensorStatusLook, TemperaturesRangesAndBatteryAreWrittenTheSameEverywhere)
{
    SensorReading reading;
    reading.temperature = 3.46;
    EXPECT_EQ(sensorTemperatureText(reading), "3.5 °C");
    reading.temperature = -18;
    EXPECT_EQ(sensorTemperatureText(reading), "-18.0 °C");
    EXPECT_EQ(sensorTemperatureText(std::nullopt), "— °C");

    // Limits are rounded to whole degrees, unlike readings, which keep one decimal: 2.4 becomes 2
    // and 4.6 becomes 5. -0.4 has to come out as 0, with no minus sign left over.
    const struct {
        double min;
        double max;
        QString text;
    } ranges[] = {
        {1, 8, "Range: 1–8 °C"},
        {-22, -15, "Range: -22–-15 °C"},
        {2.4, 4.6, "Range: 2–5 °C"},
        {-0.4, 4, "Range: 0–4 °C"},
    };
    for (const auto& r : ranges)
        EXPECT_EQ(sensorRangeText(SensorThresholds{r.min, r.max, "celsius"}), r.text);
    EXPECT_EQ(batteryText(57), "57%");
}

TEST(SensorStatusLook, TheBatteryColourFollowsTheLevel)
{
    const PosTokens& tokens = *presetFor("paper", false).tokens();
    // The levels sit on both sides of each boundary: 31 is still success and 30 is warn, 16 is
    // still warn and 15 is danger.
    const struct {
        qint64 level;
        QColor colour;
    } cases[] = {
        {100, tokens.success}, {31, tokens.success}, {30, tokens.warn},
        {16, tokens.warn},     {15, tokens.danger},  {0, tokens.danger},
    };
    for (const auto& c : cases)
        EXPECT_EQ(batteryColour(c.level, tokens), c.colour) << c.level;
    EXPECT_EQ(BatteryBadge(57).text(), "57%");
}

TEST(SensorStatusLook, TheReadingsAgeIsInWordsOnTheShopsClock)
{
    test::FakeClock clock;
    clock.setTimeZone(QTimeZone("Pacific/Auckland"));
    clock.setNow(QDateTime(QDate(2025, 3, 6), QTime(9, 0), QTimeZone("Pacific/Auckland")));
    SensorReading reading;
    reading.timestamp = clock.nowUtc().addSecs(-30);
    EXPECT_EQ(readingAgeText(reading, clock), "just now");
    reading.timestamp = clock.nowUtc().addSecs(-3600);
    EXPECT_EQ(readingAgeText(reading, clock), "an hour ago");
}

}  // namespace
}  // namespace brelvo
