/*
 * Pins the number that spokenTemperature takes from a spoken or dictated phrase. Each row pairs a
 * phrase with the degrees expected, or with no value where the phrase gives no usable reading.
 */
#include "features/food_safety/services/spoken_temperature.h"

#include <gtest/gtest.h>

#include <optional>

namespace brelvo {
namespace {

TEST(SpokenTemperature, ReadsThePhrasesPeopleSay)
{
    // A phrase may hold other numbers: "fridge two is at 3 degrees" gives 3, and "fridge one
    // reading five", where no unit helps, gives 5.
    const struct {
        const char* said;
        std::optional<double> degrees;
    } cases[] = {
        {"It's 4 degrees", 4},
        {"minus eighteen degrees", -18},
        {"negative 18", -18},
        {"\u221218\u00B0C", -18},
        {"three point five", 3.5},
        {"four point two five", 4.25},
        {"point five", 0.5},
        {"minus point five", -0.5},
        {"four point oh", 4},
        {"twenty one degrees", 21},
        {"twenty oh", 20},
        {"twenty ten", 10},
        {"one hundred", 1},
        {"fridge two is at 3 degrees", 3},
        {"3 degrees in fridge two", 3},
        {"fridge one reading five", 5},
        // Dictation writes the whole part in digits: the decimal part still belongs to it.
        {"4 point 5", 4.5},
        {"4 point five", 4.5},
        {"minus 4 point 25 degrees", -4.25},
        {"-4 point 5", -4.5},
        {"4.5 point 5", 5},
        {"four point 5", 5},
        {"four point", 4},
        {"point", std::nullopt},
        {"four point twelve", 12},
        {"4 point twelve", 12},
        {"minus", std::nullopt},
        {"it was minus", std::nullopt},
        {"minus -18", 18},
        {"4-5 degrees", std::nullopt},
        {"4\u00B0", 4},
        {"4 \u00B0c", 4},
        {"4c", 4},
        {"fridge 2 at 4.5c", 4.5},
        {"4cm", std::nullopt},
        {"4.", 4},
        {".5", 5},
        {"", std::nullopt},
        {"no reading", std::nullopt},
        {"Fridge one is three point five degrees.", 3.5},
    };
    // The phrases hold signs outside ASCII, such as the true minus sign, so they are decoded as
    // UTF-8. Comparing optionals keeps a missing reading distinct from 0 degrees.
    for (const auto& c : cases)
        EXPECT_EQ(spokenTemperature(QString::fromUtf8(c.said)), c.degrees) << c.said;
}

}  // namespace
}  // namespace brelvo
