/*
 * Pins the swatch palette, the lookups into it and the colours painted from it. Painted colours
 * are turned back into Oklch or measured by contrast ratio, so many checks are bounds and not
 * exact colours. The closing category test follows a swatch choice through CategoryPaint down to
 * the result paintSwatch() returns.
 */
#include "core/theme/swatch.h"
#include "theme_test_helpers.h"

#include <gtest/gtest.h>

namespace brelvo {
namespace {

TEST(Swatch, PaletteHasEighteenEntriesSixteenHues)
{
    const QList<Swatch>& palette = swatchPalette();
    // Stops the test on a wrong size, since the indexing below would run past the end of a shorter
    // palette.
    ASSERT_EQ(palette.size(), 18);
    // Covers entries 0 to 14, a span of 14 x 22.5 = 315 degrees. Entry 15 is checked by key alone.
    for (int i = 1; i < 15; ++i)
        EXPECT_DOUBLE_EQ(palette[i].hue - palette[i - 1].hue, 22.5);
    EXPECT_EQ(palette[15].key, "rose");
    EXPECT_TRUE(palette[16].neutral && palette[17].neutral);
}

TEST(Swatch, UnknownKeysAndTonesFallBack)
{
    EXPECT_EQ(swatchFor("nope"), kStone());
    EXPECT_EQ(swatchFor(""), kStone());
    EXPECT_EQ(swatchFor("teal").hue, 205);
    // Wire names are case-sensitive, and an unknown one gives an empty optional, not a default
    // tone.
    EXPECT_FALSE(SwatchToneX::fromWire("Bold").has_value());
    EXPECT_EQ(SwatchToneX::fromWire("bold"), SwatchTone::bold);
}

TEST(Swatch, NearestSwatchByHue)
{
    // Equal channels carry no hue to compare, so a grey goes to stone.
    EXPECT_EQ(nearestSwatch(QColor(128, 128, 128)), kStone());
    EXPECT_EQ(nearestSwatch(Oklch(0.6, 0.12, 14).toColor()).key, "cherry");
    EXPECT_EQ(nearestSwatch(Oklch(0.6, 0.12, 355).toColor()).key, "rose");
}

TEST(Swatch, CanonicalHexOfCherryAndStone)
{
    EXPECT_TRUE(colourNear(*parseArgbHex(canonicalHex(swatchFor("cherry"))), 0xFFD15C56));
    EXPECT_TRUE(colourNear(*parseArgbHex(canonicalHex(kStone())), 0xFF8C857D));
}

TEST(Swatch, BoldInkFollowsTheHuesLightness)
{
    const PaintedSwatch& gold = paintSwatch(BrightnessLevel::light, swatchFor("gold"), SwatchTone::bold);
    // Both swatches are painted at the light level, yet gold gets a dark ink of lightness 0.22 and
    // azure one above 0.9: for bold, the swatch decides, not the theme.
    EXPECT_EQ(gold.ink, Oklch(0.22, 0.04, 115).toColor());
    const PaintedSwatch& azure = paintSwatch(BrightnessLevel::light, swatchFor("azure"), SwatchTone::bold);
    EXPECT_GT(Oklch::fromColor(azure.ink).l, 0.9);
}

TEST(Swatch, NeutralsKeepTheirFixedChroma)
{
    for (BrightnessLevel level : {BrightnessLevel::light, BrightnessLevel::dim, BrightnessLevel::dark}) {
        for (SwatchTone tone : {SwatchTone::soft, SwatchTone::bold}) {
            const PaintedSwatch& p = paintSwatch(level, swatchFor("slate"), tone);
            EXPECT_NEAR(Oklch::fromColor(p.fill).c, 0.015, 1e-3);
            EXPECT_NEAR(Oklch::fromColor(p.edge).c, 0.015, 1e-3);
        }
        EXPECT_NEAR(Oklch::fromColor(paintSwatch(level, kStone(), SwatchTone::bold).ink).c, 0.008, 1e-3);
    }
}

TEST(Swatch, SameKeyGivesTheCachedResult)
{
    // Compares addresses, so painting again into a new object would fail even with equal colours.
    EXPECT_EQ(&paintSwatch(BrightnessLevel::dim, swatchFor("teal"), SwatchTone::bold),
              &paintSwatch(BrightnessLevel::dim, swatchFor("teal"), SwatchTone::bold));
}

class EverySwatch : public ::testing::TestWithParam<std::tuple<BrightnessLevel, int, SwatchTone>> {};
TEST_P(EverySwatch, ReachesItsContrastTargets)
{
    const auto [level, index, tone] = GetParam();
    const Swatch& swatch = swatchPalette()[index];
    const PaintedSwatch& p = paintSwatch(level, swatch, tone);
    EXPECT_GE(contrastRatio(p.ink, p.fill), 4.6) << swatch.key.toStdString();
    EXPECT_GE(contrastRatio(p.edge, canvasFor(level)), 3.2) << swatch.key.toStdString();
    // Soft ink has a fixed direction: darker than its fill at light, lighter at dim and dark. Bold
    // has none, as gold and azure show.
    if (tone == SwatchTone::soft) {
        const bool inkDarker = Oklch::fromColor(p.ink).l < Oklch::fromColor(p.fill).l;
        EXPECT_EQ(inkDarker, level == BrightnessLevel::light) << swatch.key.toStdString();
    }
}
// Range() leaves out its end, giving indices 0 to 17 and 3 x 18 x 2 = 108 cases. The 18 has to
// follow the palette's size, or added entries go untested.
INSTANTIATE_TEST_SUITE_P(Palette, EverySwatch,
    ::testing::Combine(::testing::Values(BrightnessLevel::light, BrightnessLevel::dim, BrightnessLevel::dark),
                       ::testing::Range(0, 18), ::testing::Values(SwatchTone::soft, SwatchTone::bold)));

}  // namespace
}  // namespace brelvo

#include "core/theme/category_paint.h"
#include "core/theme/pos_preset.h"

namespace brelvo {
namespace {

TEST(CategoryPaint, NoCategoryIsSoftStoneAtTheThemesLevel)
{
    // Here "slate" is a preset id, not the swatch key used above. Its dark variant has the level
    // dim, which the expected swatches repeat.
    const PosTokens& slate = *presetFor("slate", true).tokens();
    EXPECT_EQ(&CategoryPaint::paint(nullptr, std::nullopt, slate),
              &paintSwatch(BrightnessLevel::dim, kStone(), SwatchTone::soft));
    EXPECT_EQ(&CategoryPaint::paint(&swatchFor("teal"), SwatchTone::bold, slate),
              &paintSwatch(BrightnessLevel::dim, swatchFor("teal"), SwatchTone::bold));
}

}  // namespace
}  // namespace brelvo
