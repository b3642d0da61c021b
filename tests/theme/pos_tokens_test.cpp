/*
 * Checks the colour presets and the token sets built from them: which preset an id and mode lead
 * to, and whether the resulting colours can be read where they are used. A preset is looked up,
 * may take a shop's accent, and then yields its tokens through tokens(). The expected canvas and
 * accent values pin each preset down, while the contrast checks hold for whatever values are
 * chosen. The last tests cover blending, sharing and the fallback set.
 */
#include "core/theme/pos_preset.h"
#include "theme_test_helpers.h"

#include <gtest/gtest.h>

namespace brelvo {
namespace {

TEST(PosPreset, ListsTheModesPresetsInOrder)
{
    QStringList light, dark;
    for (const PosPreset& p : presetsFor(false))
        light << p.id;
    for (const PosPreset& p : presetsFor(true))
        dark << p.id;
    EXPECT_EQ(light, (QStringList{"paper", "linen"}));
    EXPECT_EQ(dark, (QStringList{"slate", "dusk", "midnight", "espresso"}));
}

TEST(PosPreset, UnknownIdFallsBackPerMode)
{
    // "espresso" exists, but only among the dark presets, so asking for it in light mode counts as
    // unknown.
    EXPECT_EQ(presetFor("espresso", false).id, "paper");
    EXPECT_EQ(presetFor("linen", true).id, "dusk");
    EXPECT_EQ(presetFor("midnight", true).id, "midnight");
    EXPECT_EQ(presetFor("", false).id, "paper");
}

TEST(PosPreset, GreyShopAccentKeepsThePresetsOwn)
{
    const PosPreset slate = presetFor("slate", true);
    // The limit lies at a chroma of 0.005: 0.004 is taken as grey and ignored, 0.005 is accepted
    // as it is.
    EXPECT_EQ(slate.withAccent(Oklch(0.5, 0.004, 120)).accent, slate.accent);
    EXPECT_EQ(slate.withAccent(std::nullopt).accent, slate.accent);
    EXPECT_EQ(slate.withAccent(Oklch(0.5, 0.005, 120)).accent, Oklch(0.5, 0.005, 120));
}

// A preset with the canvas and accent that its finished tokens must have, as ARGB. The accent is
// the one after any lift for contrast, so it can differ from the preset's own.
struct PresetColours {
    const char* id;
    bool dark;
    QRgb canvas;
    QRgb accent;
};
class PresetTokens : public ::testing::TestWithParam<PresetColours> {};

TEST_P(PresetTokens, CanvasAndAccentMatchAndAccentIsReadableOnTheCanvasAndOnPanels)
{
    const PosTokensPtr tokens = presetFor(GetParam().id, GetParam().dark).tokens();
    EXPECT_TRUE(colourNear(tokens->canvas, GetParam().canvas));
    EXPECT_TRUE(colourNear(tokens->accent, GetParam().accent));
    EXPECT_GE(contrastRatio(tokens->accent, tokens->canvas), 4.6);
    EXPECT_GE(contrastRatio(tokens->accent, tokens->surface), 4.6) << "accent text on a panel";
    // Contrast does not depend on the order of its two colours. As the text on the accent is the
    // canvas colour, this is the first check again until the two are allowed to differ.
    EXPECT_GE(contrastRatio(tokens->onAccent, tokens->accent), 4.6);
    EXPECT_EQ(tokens->onAccent, tokens->canvas);
}

TEST_P(PresetTokens, ColoursOnTheBarReachTheirTarget)
{
    const PosTokensPtr tokens = presetFor(GetParam().id, GetParam().dark).tokens();
    // The bar can be dark while the canvas is light, so the tones have their own variants for it,
    // measured here against the bar.
    for (const QColor& c : {tokens->successOnBar(), tokens->warnOnBar(), tokens->dangerOnBar(), tokens->accentOnBar()})
        EXPECT_GE(contrastRatio(c, tokens->bar), 4.6) << c.name().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Presets, PresetTokens,
    ::testing::Values(PresetColours{"paper", false, 0xFFF3F7FC, 0xFF161616},
                      PresetColours{"linen", false, 0xFFFAF6F1, 0xFFAC562C},
                      PresetColours{"slate", true, 0xFF292E34, 0xFF5BA9E7},
                      PresetColours{"dusk", true, 0xFF322D27, 0xFFE3924B},
                      PresetColours{"midnight", true, 0xFF060A0E, 0xFF1DB8CE},
                      PresetColours{"espresso", true, 0xFF0C0805, 0xFFD57F57}),
    [](const auto& info) { return std::string(info.param.id); });

TEST(PosTokens, OnlyPaperHasADarkBar)
{
    // Goes through all presets, so a newly added one is held to the rule that its bar matches its
    // canvas.
    for (const PosPreset& preset : allPresets()) {
        const PosTokensPtr t = preset.tokens();
        if (preset.id == "paper") {
            // The lightness is read back from an 8-bit colour, hence the tolerance.
            EXPECT_NEAR(Oklch::fromColor(t->bar).l, 0.18, 2e-3);
            EXPECT_EQ(t->barInk, t->canvas);
        } else {
            EXPECT_EQ(t->bar, t->canvas) << preset.id.toStdString();
            EXPECT_EQ(t->barInk, t->ink) << preset.id.toStdString();
        }
    }
}

TEST(PosTokens, AccentIsLiftedOnlyWhereNeeded)
{
    const PosTokensPtr paper = presetFor("paper", false).tokens();
    EXPECT_EQ(paper->accent, Oklch(0.2, 0, 0).toColor());
    // Slate's accent reads on its canvas at 0.68; its lighter panels lift it to 0.71.
    EXPECT_NEAR(Oklch::fromColor(presetFor("slate", true).tokens()->accent).l, 0.71, 2e-3);
    // Paper's accent is grey, so the wash takes the cool temperature's hue.
    EXPECT_NEAR(Oklch::fromColor(paper->accentWash).h, 250, 1.5);
}

TEST(PosTokens, SuccessOnThePaperBarIsLifted)
{
    const PosTokensPtr paper = presetFor("paper", false).tokens();
    // Shows that the plain success colour really fails on this bar, so that the lift checked next
    // has a cause.
    EXPECT_LT(contrastRatio(paper->success, paper->bar), 3.0);
    EXPECT_GT(Oklch::fromColor(paper->successOnBar()).l, Oklch::fromColor(paper->success).l);
    const PosTokensPtr linen = presetFor("linen", false).tokens();
    // Linen's bar is its canvas, where the colour already reads, so it must come back unchanged.
    EXPECT_EQ(linen->successOnBar(), linen->success);
}

TEST(PosTokens, LerpSwitchesLevelHalfWayAndBlendsColours)
{
    const PosTokensPtr a = presetFor("paper", false).tokens();
    const PosTokensPtr b = presetFor("midnight", true).tokens();
    // A level cannot be blended, so it jumps: 0.49 still gives the first set's level and 0.5 the
    // second's.
    EXPECT_EQ(a->lerp(b.get(), 0.49).level, BrightnessLevel::light);
    EXPECT_EQ(a->lerp(b.get(), 0.5).level, BrightnessLevel::dark);
    // With nothing to blend towards, the result equals the starting set whatever the fraction.
    EXPECT_EQ(a->lerp(nullptr, 0.7), *a);
    const QColor mid = a->lerp(b.get(), 0.5).canvas;
    // Half way, each channel is the mean of the two ends; red stands for the others here.
    EXPECT_NEAR(mid.redF(), (a->canvas.redF() + b->canvas.redF()) / 2, 1e-4);
    EXPECT_EQ(a->lerp(b.get(), 1.0).canvas, b->canvas);
}

TEST(PosTokens, EqualArgumentsShareOneTokenSet)
{
    // The pointers are compared and not what they point to, so equal arguments must lead to the
    // very same set. The second pair differs in one flag, which is enough to need another.
    EXPECT_EQ(buildPosTokens({0.6, 0.1, 200}, false, BrightnessLevel::dim, Temperature::warm),
              buildPosTokens({0.6, 0.1, 200}, false, BrightnessLevel::dim, Temperature::warm));
    EXPECT_NE(buildPosTokens({0.6, 0.1, 200}, false, BrightnessLevel::dim, Temperature::warm),
              buildPosTokens({0.6, 0.1, 200}, true, BrightnessLevel::dim, Temperature::warm));
}

TEST(PosTokens, FallbackIsPaper)
{
    EXPECT_EQ(fallbackTokens(), presetFor("paper", false).tokens());
}

}  // namespace
}  // namespace brelvo
