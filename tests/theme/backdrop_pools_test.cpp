/*
 * Checks the backdrop's colours by their relations, such as lightness against the canvas and
 * contrast with text, and not by fixed values, so presets can be retuned within those limits. The
 * arrival tests sample the animation at chosen progress values from 0 to 1 and compare opacity,
 * centre and radius.
 */
#include "core/theme/backdrop_pools.h"
#include "core/theme/pos_preset.h"

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// Lays top over below at 85 % opacity, the opacity the pools end at, channel by channel: 0.2 over
// 1.0 gives 0.17 + 0.15 = 0.32.
QColor over85(const QColor& top, const QColor& below)
{
    const auto mix = [](float a, float b) { return a * 0.85f + b * 0.15f; };
    return QColor::fromRgbF(mix(top.redF(), below.redF()), mix(top.greenF(), below.greenF()),
                            mix(top.blueF(), below.blueF()));
}

class PoolsPerPreset : public ::testing::TestWithParam<int> {};
TEST_P(PoolsPerPreset, StepAwayFromTheCanvasWhileTextStaysReadable)
{
    const PosPreset& preset = allPresets()[GetParam()];
    const PosTokensPtr tokens = preset.tokens();
    // The tint's hue of 205 is what the second pool's expected 260 is counted from.
    const PoolColours pools = BackdropPools::poolsFor(*tokens, Oklch(0.5, 0.08, 205));
    const double canvasL = Oklch::fromColor(tokens->canvas).l;
    const double firstL = Oklch::fromColor(pools.first).l;
    if (preset.level == BrightnessLevel::light)
        EXPECT_LT(firstL, canvasL) << preset.id.toStdString();
    else
        EXPECT_GT(firstL, canvasL) << preset.id.toStdString();
    // Text is measured against the pool as seen through to the canvas, not the bare pool colour.
    // The limits of 7 and 4.5 are the WCAG contrast ratios for levels AAA and AA.
    const QColor mix = over85(pools.first, tokens->canvas);
    EXPECT_GE(contrastRatio(tokens->ink, mix), 7);
    // With a canvas at 0.95 and the first pool at 0.85, the second would be expected at 0.95 -
    // 0.06 = 0.89.
    EXPECT_GE(contrastRatio(tokens->inkMuted, mix), 4.5);
    // The second pool goes 60 % as far, with the hue turned by 55 degrees.
    EXPECT_NEAR(Oklch::fromColor(pools.second).l, canvasL + 0.6 * (firstL - canvasL), 3e-3);
    EXPECT_NEAR(Oklch::fromColor(pools.second).h, 260, 2);
}
// Gives the indexes 0 to 5 into allPresets. A preset added after those is not covered until the
// range grows, and with fewer than six the index would run past the end.
INSTANTIATE_TEST_SUITE_P(Presets, PoolsPerPreset, ::testing::Range(0, 6));

// A tint without chroma has no meaningful hue, so turning the hue must not bring colour in. The
// small bound leaves room for rounding in the conversions.
TEST(BackdropPools, GreyTintGivesGreyPools)
{
    const PoolColours pools = BackdropPools::poolsFor(*presetFor("slate", true).tokens(), Oklch(0.5, 0, 0));
    EXPECT_LT(Oklch::fromColor(pools.first).c, 1e-3);
    EXPECT_LT(Oklch::fromColor(pools.second).c, 1e-3);
}

TEST(BackdropPools, EveryArrivalEndsAtTheTargets)
{
    for (Arrival arrival : {Arrival::bloom, Arrival::drift, Arrival::deepen, Arrival::sweep}) {
        for (int i = 0; i < 2; ++i) {
            const PoolTarget& target = BackdropPools::kTargets[size_t(i)];
            // The target's own centre and radius go in, so at progress 1 an arrival has to hand
            // them back unchanged, with no rest of its starting offset or scale.
            const PoolState end = BackdropPools::poolAt(arrival, i, target.centre, 1.0, target.radius);
            EXPECT_NEAR(end.opacity, 0.85, 1e-9);
            EXPECT_NEAR(end.centre.x(), target.centre.x(), 1e-9);
            EXPECT_NEAR(end.centre.y(), target.centre.y(), 1e-9);
            EXPECT_NEAR(end.radius, target.radius, 1e-9);
            EXPECT_NEAR(BackdropPools::poolAt(arrival, i, target.centre, 0.0, target.radius).opacity, 0, 1e-9);
        }
    }
}

// Each arrival is checked by what sets it apart at progress 0: bloom starts small at 0.195, deepen
// wide at 2.47, and drift and sweep to the left of the centre.
TEST(BackdropPools, ArrivalsStartWhereTheyShould)
{
    const QPointF c(-0.7, -0.9);
    EXPECT_NEAR(BackdropPools::poolAt(Arrival::bloom, 0, c, 0, 1.3).radius, 1.3 * 0.15, 1e-9);
    EXPECT_NEAR(BackdropPools::poolAt(Arrival::deepen, 0, c, 0, 1.3).radius, 1.3 * 1.9, 1e-9);
    EXPECT_NEAR(BackdropPools::poolAt(Arrival::drift, 0, c, 0, 1.3).centre.x(), -1.33, 1e-9);
    EXPECT_NEAR(BackdropPools::poolAt(Arrival::sweep, 0, c, 0, 1.3).centre.x(), -2.2, 1e-9);
}

TEST(BackdropPools, SweepStartsTheSecondPoolLater)
{
    const PoolState first = BackdropPools::poolAt(Arrival::sweep, 0, {-0.7, -0.9}, 0.3, 1.3);
    const PoolState second = BackdropPools::poolAt(Arrival::sweep, 1, {0.9, 1.0}, 0.3, 1.2);
    EXPECT_GT(first.opacity, 0.3);
    // Exactly 0, not merely close to it: at 0.3 the second pool has not begun to show.
    EXPECT_EQ(second.opacity, 0);
}

TEST(BackdropPools, EaseOutCubicMatchesItsCurve)
{
    EXPECT_NEAR(easeOutCubic(0), 0, 1e-9);
    EXPECT_NEAR(easeOutCubic(1), 1, 1e-9);
    // Quick at first and settling at the end.
    EXPECT_GT(easeOutCubic(0.25), 0.5);
    // The cubic 1 - (1 - t)^3 gives about 0.58 at a quarter and 0.875 at half, where a straight
    // line would give 0.25 and 0.5.
    EXPECT_GT(easeOutCubic(0.5), 0.85);
    for (double t = 0.05; t <= 1.0; t += 0.05)
        EXPECT_GT(easeOutCubic(t), easeOutCubic(t - 0.05));
}

TEST(CanvasVignette, RimIsDarkerOnlyAtDimAndDark)
{
    EXPECT_FALSE(vignetteRimFor(*presetFor("paper", false).tokens()).has_value());
    for (const char* id : {"slate", "midnight"}) {
        const PosTokensPtr tokens = presetFor(id, true).tokens();
        const auto rim = vignetteRimFor(*tokens);
        // Stops the test before an empty rim is dereferenced below.
        ASSERT_TRUE(rim.has_value());
        EXPECT_NEAR(Oklch::fromColor(tokens->canvas).l - Oklch::fromColor(*rim).l, 0.03, 2e-3);
    }
}

}  // namespace
}  // namespace brelvo
