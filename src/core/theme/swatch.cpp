/*
 * Turns a fixed palette of hues into fill, edge and ink colours for each brightness level,
 * stepping OKLCH lightness until a contrast ratio is met. paintSwatch is the way in: it looks in a
 * process-wide cache and on a miss calls paint, which takes its starting values from recipeFor and
 * its background from canvasFor, and leaves the search to solveLightness. Palette entries and
 * painted results are handed out by reference and live as long as the process. The cache has no
 * lock, so calls must not overlap between threads.
 */
#include "core/theme/swatch.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <memory>

namespace brelvo {

namespace {

// The starts are where a lightness search begins, not final colours. edgeStepsLighter gives the
// direction away from the canvas: darker on the light one, lighter on the other two.
struct LevelRecipe {
    double softFillLightness, softFillChroma, softInkStart, boldFillStart, boldChroma, lightHueBoldStartCap,
        edgeStart, edgeChroma;
    bool edgeStepsLighter;
};

const LevelRecipe& recipeFor(BrightnessLevel level)
{
    static const LevelRecipe light{0.83, 0.11, 0.30, 0.58, 0.19, 0.76, 0.62, 0.15, false};
    static const LevelRecipe dim{0.36, 0.08, 0.93, 0.55, 0.17, 0.76, 0.68, 0.15, true};
    static const LevelRecipe dark{0.27, 0.075, 0.93, 0.57, 0.18, 0.78, 0.72, 0.15, true};
    switch (level) {
    case BrightnessLevel::light: return light;
    case BrightnessLevel::dim: return dim;
    case BrightnessLevel::dark: return dark;
    }
    return light;
}

// A neutral gets the same faint tint whatever was wanted. Other hues are held to 85% of what the
// gamut allows at this lightness: wanted 0.19 where the limit is 0.12 gives 0.102.
double swatchChroma(bool neutral, double wanted, double lightness, double hue)
{
    return neutral ? 0.015 : std::min(wanted, 0.85 * maxChromaInGamut(lightness, hue));
}

// Steps the lightness by 0.01 until the colour reaches the contrast target against `against`.
QColor solveLightness(const QColor& against, bool lighter, double chroma, double hue, double startL, double target,
                      bool neutral = false, bool reclampChroma = false)
{
    // Without reclamping, the caller's chroma is kept at each lightness; with it, chroma is fitted
    // again after each step, because the gamut limit moves with lightness.
    double chromaInUse = reclampChroma ? swatchChroma(neutral, chroma, startL, hue) : chroma;
    double lightness = startL;
    QColor colour;
    for (int adjustments = 0;; ++adjustments) {
        colour = Oklch(lightness, chromaInUse, hue).toColor();
        // Tested before stepping, so a start that already meets the target is returned unchanged.
        // After 100 steps the colour is returned even if it falls short.
        if (adjustments == 100 || contrastRatio(colour, against) >= target)
            break;
        lightness += lighter ? 0.01 : -0.01;
        // Leaves before the colour is rebuilt, so the result is the last colour inside the range,
        // which may not have reached the target.
        if (lightness <= 0.02 || lightness >= 0.995)
            break;
        if (reclampChroma)
            chromaInUse = swatchChroma(neutral, chroma, lightness, hue);
    }
    return colour;
}

PaintedSwatch paint(BrightnessLevel level, const Swatch& swatch, SwatchTone tone)
{
    const LevelRecipe& levelRecipe = recipeFor(level);
    const QColor canvas = canvasFor(level);
    const double hue = swatch.hue;
    const bool neutral = swatch.neutral;
    PaintedSwatch painted;
    // Solved against the canvas and before the tone is looked at, so soft and bold share one edge.
    painted.edge = solveLightness(canvas, levelRecipe.edgeStepsLighter, swatchChroma(neutral, 0.15, levelRecipe.edgeStart, hue), hue,
                                  levelRecipe.edgeStart, 3.2, neutral);
    if (tone == SwatchTone::soft) {
        painted.fill = Oklch(levelRecipe.softFillLightness,
                             swatchChroma(neutral, levelRecipe.softFillChroma, levelRecipe.softFillLightness, hue), hue)
                           .toColor();
        // Soft keeps the fill fixed and moves the ink: from 0.30 downwards on the light level,
        // from 0.93 upwards on the others.
        painted.ink = solveLightness(painted.fill, level != BrightnessLevel::light, neutral ? 0.015 : 0.045, hue,
                                     levelRecipe.softInkStart, 4.6, neutral);
    } else if (!neutral && cuspLightness(hue) >= 0.75) {
        // Light hues (orange through sky) carry dark ink on a light bold fill.
        painted.ink = Oklch(0.22, 0.04, hue).toColor();
        // Here the ink is fixed and the fill moves lighter, away from it. On the light level a
        // cusp at 0.85 starts at the cap of 0.76, while a cusp at 0.75 starts at 0.75.
        const double start = std::min(levelRecipe.lightHueBoldStartCap, cuspLightness(hue));
        painted.fill = solveLightness(painted.ink, true, levelRecipe.boldChroma, hue, start, 4.6, false, true);
    } else {
        painted.ink = Oklch(0.97, neutral ? 0.008 : 0.02, hue).toColor();
        // Neutrals and the hues with a darker cusp go the other way: light ink, and a fill that
        // darkens until the ink reads on it.
        painted.fill = solveLightness(painted.ink, false, levelRecipe.boldChroma, hue, levelRecipe.boldFillStart, 4.6, neutral, true);
    }
    return painted;
}

QString toneName(SwatchTone tone)
{
    return SwatchToneX::wire(tone);
}

}  // namespace

namespace SwatchToneX {
// Also part of paintSwatch's cache key, so each tone needs a text of its own.
QString wire(SwatchTone tone)
{
    return tone == SwatchTone::soft ? QStringLiteral("soft") : QStringLiteral("bold");
}

// Compares with wire() instead of repeating the texts, so both directions agree; a tone left out
// of this list could not be read back.
std::optional<SwatchTone> fromWire(const QString& text)
{
    for (SwatchTone tone : {SwatchTone::soft, SwatchTone::bold}) {
        if (wire(tone) == text)
            return tone;
    }
    return std::nullopt;
}
}  // namespace SwatchToneX

// Sixteen hues 22.5 degrees apart, starting at 25 and wrapping after 340 to 2.5, then the two
// neutrals. The order matters, because kStone picks its entry by position.
const QList<Swatch>& swatchPalette()
{
    static const QList<Swatch> palette{
        {"cherry", "Cherry", 25, false},      {"terracotta", "Terracotta", 47.5, false},
        {"orange", "Orange", 70, false},      {"amber", "Amber", 92.5, false},
        {"gold", "Gold", 115, false},         {"lime", "Lime", 137.5, false},
        {"green", "Green", 160, false},       {"emerald", "Emerald", 182.5, false},
        {"teal", "Teal", 205, false},         {"sky", "Sky", 227.5, false},
        {"azure", "Azure", 250, false},       {"indigo", "Indigo", 272.5, false},
        {"violet", "Violet", 295, false},     {"purple", "Purple", 317.5, false},
        {"magenta", "Magenta", 340, false},   {"rose", "Rose", 2.5, false},
        {"stone", "Stone", 70, true},         {"slate", "Slate", 250, true},
    };
    return palette;
}

const Swatch& swatchFor(const QString& key)
{
    for (const Swatch& swatch : swatchPalette()) {
        if (swatch.key == key)
            return swatch;
    }
    return kStone();
}

const Swatch& kStone()
{
    // Index 16 is the first entry after the sixteen hues; a swatch inserted before it would change
    // what this returns.
    return swatchPalette()[16];
}

const Swatch& nearestSwatch(const QColor& colour)
{
    const Oklch o = Oklch::fromColor(colour);
    // With so little chroma the hue says next to nothing, so near-greys all go to stone; slate is
    // never the answer.
    if (o.c < 0.04)
        return kStone();
    const Swatch* nearest = nullptr;
    double nearestDistance = 0;
    for (const Swatch& swatch : swatchPalette()) {
        if (swatch.neutral)
            continue;
        double distance = std::abs(o.h - swatch.hue);
        // Goes the short way round the hue circle: 358 against rose at 2.5 differs by 355.5, which
        // becomes 4.5.
        if (distance > 180)
            distance = 360 - distance;
        // The strict comparison gives a tie to the earlier entry: 36.25 lies halfway between
        // cherry and terracotta and gives cherry.
        if (!nearest || distance < nearestDistance) {
            nearest = &swatch;
            nearestDistance = distance;
        }
    }
    return *nearest;
}

const PaintedSwatch& paintSwatch(BrightnessLevel level, const Swatch& swatch, SwatchTone tone)
{
    // The hash holds pointers, so when it grows the painted objects stay where they are and
    // references returned earlier remain valid.
    static QHash<QString, std::shared_ptr<const PaintedSwatch>> cache;
    // The swatch counts by its key alone: two swatches with the same key but different hues would
    // share whichever was painted first.
    const QString key = toString(level) + u'/' + swatch.key + u'/' + toneName(tone);
    auto& entry = cache[key];
    if (!entry)
        entry = std::make_shared<const PaintedSwatch>(paint(level, swatch, tone));
    return *entry;
}

// Fixed to the light level, so a swatch gives the same text whatever theme is showing.
QString canonicalHex(const Swatch& swatch)
{
    return ColorHex::toArgbHex(paintSwatch(BrightnessLevel::light, swatch, SwatchTone::soft).edge);
}

QColor canvasFor(BrightnessLevel level)
{
    switch (level) {
    case BrightnessLevel::light: return QColor::fromRgba(0xFFFAFAF9);
    case BrightnessLevel::dim: return QColor::fromRgba(0xFF2C2A27);
    case BrightnessLevel::dark: return QColor::fromRgba(0xFF151311);
    }
    return {};
}

const QColor& kOverlayShadow()
{
    static const QColor colour = Oklch(0.05, 0, 0).toColor();
    return colour;
}

const QColor& kPhotoScrim()
{
    static const QColor colour = [] {
        QColor c = Oklch(0.2, 0, 0).toColor();
        c.setAlphaF(0.85f);
        return c;
    }();
    return colour;
}

const QColor& kPhotoInk()
{
    static const QColor colour = Oklch(0.97, 0, 0).toColor();
    return colour;
}

}  // namespace brelvo
