/*
 * Derives a status tone's colours from the current tokens by walking OKLCH lightness in steps of
 * 0.01. solveFor looks in the cache first; on a miss, solve takes the tone's hue and chroma from
 * recipeOf, looks for a fill that stands apart from the surface and the canvas, then walks on from
 * that fill to two inks that contrast with it.
 */
#include "core/theme/status_tone.h"

#include "core/theme/oklch.h"

#include <QHash>


namespace brelvo {

namespace {

constexpr double kMinDistance = 0.05;

// Tone, level and the surface's 32-bit ARGB packed into one key.
using CacheKey = quint64;

QHash<CacheKey, std::shared_ptr<const StatusToneTokens>>& cache()
{
    static QHash<CacheKey, std::shared_ptr<const StatusToneTokens>> entries;
    return entries;
}

StatusToneTokens solve(StatusTone tone, const PosTokens& tokens)
{
    const StatusToneRecipe toneRecipe = recipeOf(tone);
    // Fills go darker than the surface on a light theme and lighter on dim and dark ones.
    const double step = tokens.level == BrightnessLevel::light ? -0.01 : 0.01;
    const double fillChroma = 0.4 * toneRecipe.chroma;

    double l = Oklch::fromColor(tokens.surface).l;
    for (int i = 0; i < 40; ++i) {
        const double next = l + step;
        // Tested before l moves, so the fill keeps the last lightness that was in range.
        if (next < 0.05 || next > 0.99)
            break;
        l = next;
        const QColor candidate = Oklch(l, fillChroma, toneRecipe.hue).toColor();
        if (oklabDistance(candidate, tokens.surface) < kMinDistance)
            continue;
        if (oklabDistance(candidate, tokens.canvas) >= kMinDistance)
            break;
    }
    const QColor fill = Oklch(l, fillChroma, toneRecipe.hue).toColor();

    // Goes on from the fill in the same direction, so on light the inks are darker than it. If the
    // range or the steps run out first, the last colour tried is returned.
    auto ink = [&](double target, double chroma) {
        double current = l;
        for (int i = 0; i < 95; ++i) {
            const double next = current + step;
            if (next <= 0.02 || next >= 0.99)
                break;
            current = next;
            if (contrastRatio(Oklch(current, chroma, toneRecipe.hue).toColor(), fill) >= target)
                break;
        }
        return Oklch(current, chroma, toneRecipe.hue).toColor();
    };
    // Text takes the margin the accent takes: antialiased at its edges, text solved to exactly
    // 4.5:1 measures under it.
    return {ink(3.0, toneRecipe.chroma), ink(4.6, 0.9 * toneRecipe.chroma), fill, toneRecipe.icon};
}

}  // namespace

StatusToneRecipe recipeOf(StatusTone tone)
{
    switch (tone) {
    case StatusTone::pass: return {145, 0.12, StatusIcon::checkCircle};
    case StatusTone::actionRequired: return {75, 0.12, StatusIcon::warningTriangle};
    case StatusTone::fail: return {25, 0.12, StatusIcon::crossCircle};
    case StatusTone::neutral: return {250, 0.012, StatusIcon::emptyCircle};
    // Info shares the final return with any value that no case matches.
    case StatusTone::info: break;
    }
    return {250, 0.12, StatusIcon::infoCircle};
}

std::shared_ptr<const StatusToneTokens> StatusToneX::solveFor(StatusTone tone, const PosTokens& tokens)
{
    // The casts widen before the shifts: the surface fills bits 0 to 31, the level starts at 32
    // and the tone at 40.
    const CacheKey key = (quint64(tone) << 40) | (quint64(tokens.level) << 32) | tokens.surface.rgba();
    auto& entries = cache();
    auto found = entries.constFind(key);
    if (found != entries.constEnd())
        return *found;
    auto solved = std::make_shared<const StatusToneTokens>(solve(tone, tokens));
    entries.insert(key, solved);
    return solved;
}

}  // namespace brelvo
