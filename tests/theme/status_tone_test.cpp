/*
 * Holds the colours solved for each status tone to bounds on distance, contrast and lightness. The
 * parameterised test runs every tone in kTones on each preset that allPresets() returns, so a new
 * preset is covered with no change here, while a new tone has to be added to kTones. The other
 * test uses one light theme to compare neutral with info.
 */
#include "core/theme/oklch.h"
#include "core/theme/pos_preset.h"
#include "core/theme/status_tone.h"

#include <gtest/gtest.h>

namespace brelvo {
namespace {

constexpr StatusTone kTones[] = {StatusTone::pass, StatusTone::actionRequired, StatusTone::fail,
                                 StatusTone::neutral, StatusTone::info};

class StatusToneOnPreset : public ::testing::TestWithParam<PosPreset> {};

TEST_P(StatusToneOnPreset, FillsStandApartAndInkAndTextStayReadable)
{
    const PosTokensPtr tokens = GetParam().tokens();
    const double surfaceL = Oklch::fromColor(tokens->surface).l;
    for (StatusTone tone : kTones) {
        SCOPED_TRACE(static_cast<int>(tone));
        const auto solved = StatusToneX::solveFor(tone, *tokens);
        EXPECT_EQ(solved->fill.alpha(), 255);
        EXPECT_GE(oklabDistance(solved->fill, tokens->surface), 0.05);
        EXPECT_GE(oklabDistance(solved->fill, tokens->canvas), 0.05);
        EXPECT_GE(contrastRatio(solved->text, solved->fill), 4.6);
        EXPECT_GE(contrastRatio(solved->ink, solved->fill), 3.0);
        const double fillL = Oklch::fromColor(solved->fill).l;
        // The else branch serves every level but light: there a fill has to be lighter than the
        // surface it lies on.
        if (tokens->level == BrightnessLevel::light)
            EXPECT_LT(fillL, surfaceL);
        else
            EXPECT_GT(fillL, surfaceL);
    }
}

INSTANTIATE_TEST_SUITE_P(AllPresets, StatusToneOnPreset, ::testing::ValuesIn(allPresets()),
                         [](const auto& info) { return info.param.id.toStdString(); });

TEST(StatusTone, IsSolvedOncePerThemeAndNeutralReadsGrey)
{
    const PosTokens& paper = *presetFor(QStringLiteral("paper"), false).tokens();
    EXPECT_EQ(StatusToneX::solveFor(StatusTone::info, paper), StatusToneX::solveFor(StatusTone::info, paper));
    const Oklch neutral = Oklch::fromColor(StatusToneX::solveFor(StatusTone::neutral, paper)->fill);
    const Oklch info = Oklch::fromColor(StatusToneX::solveFor(StatusTone::info, paper)->fill);
    EXPECT_LT(neutral.c, 0.01);
    // The bound scales with neutral: at a neutral chroma of 0.008, info has to exceed 0.024.
    EXPECT_GT(info.c, 3 * neutral.c);
}

}  // namespace
}  // namespace brelvo
