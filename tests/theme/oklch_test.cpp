/*
 * Checks the colour arithmetic under the themes: conversion between sRGB and Oklch, the limits of
 * what sRGB can show, contrast, and colours written as hex text. Known reference values anchor the
 * conversion, and the other tests build on it by going to a colour and back. Tolerances differ for
 * a reason: results that pass through an 8-bit colour carry rounding, while pure arithmetic is
 * held much tighter.
 */
#include "core/theme/oklch.h"

#include <gtest/gtest.h>

#include <cmath>

namespace brelvo {
namespace {

TEST(Oklch, ConvertsSrgbRedToTheReferenceValue)
{
    const Oklch red = Oklch::fromColor(QColor::fromRgbF(1, 0, 0));
    EXPECT_NEAR(red.l, 0.62796, 1e-4);
    EXPECT_NEAR(red.c, 0.25768, 1e-4);
    // The reference hue is given to three decimals; compare at that precision.
    EXPECT_NEAR(std::round(red.h * 1000) / 1000, 29.234, 1e-4);
}

TEST(Oklch, ForwardMatricesInvertThePublishedInverses)
{
    // The forward coefficients are typed from the published transform; their products with the
    // ten-decimal inverses must come out as the identity.
    const auto product = [](const oklab::Matrix& a, const oklab::Matrix& b) {
        // The braces set all nine entries to zero, which the += below depends on.
        oklab::Matrix m{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 3; ++k)
                    m[i][j] += a[i][k] * b[k][j];
        return m;
    };
    // Each product should be the identity. Written out, entry (0, 0) must be 1 and entry (0, 1)
    // must be 0, both within 1e-7.
    const oklab::Matrix lms = product(oklab::kLmsToLinearSrgb, oklab::kLinearSrgbToLms);
    const oklab::Matrix lab = product(oklab::kOklabToLms, oklab::kLmsToOklab);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            EXPECT_NEAR(lms[i][j], i == j ? 1.0 : 0.0, 1e-7) << i << "," << j;
            EXPECT_NEAR(lab[i][j], i == j ? 1.0 : 0.0, 1e-7) << i << "," << j;
        }
    }
}

TEST(Oklch, RoundTripsInGamutColours)
{
    for (QRgb rgb : {0xFF2A9D8Fu, 0xFF123456u, 0xFFFEDCBAu, 0xFF808080u}) {
        const QColor back = Oklch::fromColor(QColor::fromRgba(rgb)).toColor();
        // Exact equality: the error of the two conversions must stay under half an 8-bit step in
        // each channel.
        EXPECT_EQ(back.rgba(), rgb) << std::hex << rgb;
    }
}

TEST(Oklch, WhiteAndBlackAreGreyWithHueZero)
{
    for (const QColor& colour : {QColor(Qt::white), QColor(Qt::black)}) {
        const Oklch o = Oklch::fromColor(colour);
        EXPECT_LT(o.c, 1e-4);
        // The hue of a grey would be the angle of rounding noise, so it must be exactly 0 and not
        // merely small.
        EXPECT_EQ(o.h, 0);
    }
    EXPECT_EQ(Oklch(1, 0, 0).toColor().rgba(), 0xFFFFFFFFu);
}

TEST(Oklch, GamutMappingLowersOnlyTheChroma)
{
    // A chroma of 0.4 at this lightness and hue is outside sRGB, so toColor has to reduce it.
    // Reading the colour back shows what was changed.
    const Oklch mapped = Oklch::fromColor(Oklch(0.6, 0.4, 145).toColor());
    EXPECT_NEAR(mapped.l, 0.6, 2e-3);
    EXPECT_NEAR(mapped.h, 145, 0.5);
    EXPECT_NEAR(mapped.c, maxChromaInGamut(0.6, 145), 2e-3);
    EXPECT_LT(mapped.c, 0.4);

    // A colour already inside the gamut must keep its chroma.
    const Oklch inside = Oklch::fromColor(Oklch(0.6, 0.05, 145).toColor());
    EXPECT_NEAR(inside.c, 0.05, 1e-3);
    EXPECT_NEAR(inside.l, 0.6, 1e-3);
}

TEST(Oklch, MaxChromaIsZeroAtBlackAndWhite)
{
    // Sixteen hues, from 0 to 337.5 degrees.
    for (double hue = 0; hue < 360; hue += 22.5) {
        EXPECT_EQ(maxChromaInGamut(0, hue), 0);
        EXPECT_EQ(maxChromaInGamut(1, hue), 0);
        // The largest chroma must itself count as inside the gamut, so that callers can use it
        // without a margin.
        EXPECT_TRUE(oklab::inGamut({0.5, maxChromaInGamut(0.5, hue), hue}));
    }
}

TEST(Oklch, CuspSeparatesLightHuesFromDarkOnes)
{
    EXPECT_NEAR(cuspLightness(115), 0.95, 0.02);
    EXPECT_NEAR(cuspLightness(272.5), 0.47, 0.02);
    // 0.75 divides the hues whose strongest colour is light, from yellow to cyan, from those where
    // it is dark. The sixteen hues of the two lists are 22.5 degrees apart.
    for (double hue : {70.0, 92.5, 115.0, 137.5, 160.0, 182.5, 205.0, 227.5})
        EXPECT_GE(cuspLightness(hue), 0.75) << hue;
    for (double hue : {25.0, 47.5, 250.0, 272.5, 295.0, 317.5, 340.0, 2.5})
        EXPECT_LT(cuspLightness(hue), 0.75) << hue;
}

TEST(Oklch, ContrastFollowsWcag)
{
    // The ratio is (lighter + 0.05) / (darker + 0.05), so white on black gives 1.05 / 0.05 = 21
    // and equal colours give 1.
    EXPECT_NEAR(contrastRatio(Qt::black, Qt::white), 21, 1e-9);
    EXPECT_NEAR(contrastRatio(Qt::white, Qt::white), 1, 1e-9);
    EXPECT_NEAR(relativeLuminance(QColor::fromRgba(0xFF808080)), 0.2158605, 1e-6);
}

TEST(Oklch, ReadableOnLeavesAReadableColourAlone)
{
    const Oklch dark(0.2, 0.05, 30);
    EXPECT_EQ(readableOn(dark, Qt::white, 4.5), dark.toColor());
}

TEST(Oklch, ReadableOnStopsBelowTheLightnessLimit)
{
    // Even white reaches only about 3.9 on this grey, so the search runs to its bound.
    const QColor grey = Oklch(0.6, 0, 0).toColor();
    // The target of 4.6 cannot be met here. The search ends at lightness 0.96 and returns that
    // colour, so a caller is not promised the contrast it asked for.
    const QColor result = readableOn(Oklch(0.6, 0, 0), grey, 4.6);
    EXPECT_NEAR(Oklch::fromColor(result).l, 0.96, 1e-3);
    EXPECT_LT(contrastRatio(Qt::white, grey), 4.0);
}

TEST(Oklch, DistanceIsZeroForEqualColours)
{
    EXPECT_NEAR(oklabDistance(Qt::red, Qt::red), 0, 1e-12);
    EXPECT_NEAR(oklabDistance(Qt::black, Qt::white), 1, 1e-6);
}

// A text and the colour it should give; no value means that the text must be refused.
struct HexCase {
    const char* text;
    std::optional<QRgb> argb;
};
class ParseArgbHex : public ::testing::TestWithParam<HexCase> {};
TEST_P(ParseArgbHex, ReadsEightDigitsOrSixAsOpaque)
{
    const auto parsed = parseArgbHex(QString::fromLatin1(GetParam().text));
    ASSERT_EQ(parsed.has_value(), GetParam().argb.has_value());
    // The refused texts end here, as there is no colour to compare.
    if (parsed) {
        EXPECT_EQ(parsed->rgba(), *GetParam().argb);
    }
}
// Six digits gain an opaque alpha, so 2a9d8f becomes FF2A9D8F, and outer spaces are ignored.
// "0x123456" and "+1234567" are eight characters long and a number parser could take them, so the
// digits themselves have to be checked.
INSTANTIATE_TEST_SUITE_P(Texts, ParseArgbHex,
    ::testing::Values(HexCase{"#2a9d8f", 0xFF2A9D8F}, HexCase{"802A9D8F", 0x802A9D8F},
                      HexCase{"  FF000000 ", 0xFF000000}, HexCase{"#abc", std::nullopt}, HexCase{"", std::nullopt},
                      HexCase{"zzzzzz", std::nullopt}, HexCase{"0x123456", std::nullopt},
                      HexCase{"+1234567", std::nullopt}, HexCase{"##2a9d8f", std::nullopt}));

TEST(ParseArgbHex, NoTextGivesNone)
{
    EXPECT_FALSE(parseArgbHex(std::nullopt).has_value());
    EXPECT_NEAR(parseArgbHex(QStringLiteral("802A9D8F"))->alphaF(), 128 / 255.0, 1e-4);
}

TEST(ColorHex, WritesUpperCaseAlphaFirstAndRoundTrips)
{
    EXPECT_EQ(ColorHex::toArgbHex(QColor::fromRgbF(1, 0, 0)), QStringLiteral("FFFF0000"));
    // "00000000" shows that leading zeros are kept, and the mixed alphas that they survive the way
    // through QColor.
    for (const char* text : {"802a9d8f", "00000000", "FFFFFFFF", "7f010203"}) {
        EXPECT_EQ(ColorHex::toArgbHex(*parseArgbHex(QString::fromLatin1(text))), QString::fromLatin1(text).toUpper());
    }
}

TEST(Oklch, PrintsThreeThreeAndOneDecimals)
{
    EXPECT_EQ(Oklch(0.62, 0.12, 245).toString(), QStringLiteral("Oklch(0.620, 0.120, 245.0)"));
    EXPECT_EQ(Oklch(0.62, 0.12, 245), Oklch(0.62, 0.12, 245));
    // Equal values must hash alike, or a QHash keyed by them would miss its entries.
    EXPECT_EQ(qHash(Oklch(0.62, 0.12, 245)), qHash(Oklch(0.62, 0.12, 245)));
}

}  // namespace
}  // namespace brelvo
