/*
 * Derives a full colour set from an accent, a level, a temperature and the choice of a dark bar. A
 * ladder supplies the neutral lightnesses for the level, the temperature supplies their hue, and
 * makeTokens solves the accent and danger colours against the canvas and surface made just before.
 * buildPosTokens keeps each finished set and shares it, while the OnBar readers solve further text
 * colours on demand and keep those too.
 */
#include "core/theme/pos_tokens.h"

#include <QHash>

#include <algorithm>

namespace brelvo {

namespace {

struct Ladder {
    // One level's OKLCH lightness for each neutral, then the neutrals' chroma and the status
    // colours' lightness. The tables below fill it by position, so the field order is part of
    // their meaning.
    double canvas, surface, well, ink, inkMuted, rule, neutralChroma, statusLightness;
};

const Ladder& ladderFor(BrightnessLevel level)
{
    // On light the surface is above the canvas and the well below it; on dim and dark both rise
    // above the canvas, the well highest.
    static const Ladder light{0.975, 0.995, 0.94, 0.25, 0.5, 0.9, 0.008, 0.45};
    static const Ladder dim{0.3, 0.34, 0.38, 0.88, 0.76, 0.4, 0.012, 0.72};
    static const Ladder dark{0.14, 0.18, 0.22, 0.92, 0.66, 0.26, 0.012, 0.72};
    switch (level) {
    case BrightnessLevel::light: return light;
    case BrightnessLevel::dim: return dim;
    case BrightnessLevel::dark: return dark;
    }
    return light;
}

PosTokens makeTokens(const Oklch& accent, bool darkBar, BrightnessLevel level, Temperature temperature)
{
    const Ladder& ladder = ladderFor(level);
    const double n = ladder.neutralChroma;
    const double tint = hueOf(temperature);
    PosTokens tokens;
    tokens.level = level;
    tokens.canvas = Oklch(ladder.canvas, n, tint).toColor();
    tokens.surface = Oklch(ladder.surface, n, tint).toColor();
    tokens.well = Oklch(ladder.well, n, tint).toColor();
    tokens.ink = Oklch(ladder.ink, n, tint).toColor();
    tokens.inkMuted = Oklch(ladder.inkMuted, n, tint).toColor();
    tokens.rule = Oklch(ladder.rule, n, tint).toColor();
    // Accent text sits on the canvas and on the panels' surface; in the dim and dark ladders the
    // surface is the lighter, so it is solved against both.
    tokens.accent = readableOn(Oklch::fromColor(readableOn(accent, tokens.canvas, 4.6)), tokens.surface, 4.6);
    // The accent was solved against the canvas, so canvas-coloured text on it has at least that contrast.
    tokens.onAccent = tokens.canvas;
    // Below a chroma of 0.02 the accent has too little hue to tint with, so the wash takes the
    // neutral hue.
    const double washHue = accent.c >= 0.02 ? accent.h : tint;
    // Linen's accent gives a chroma of 0.45 * 0.125 + 0.008 = 0.064 at hue 45. Paper's zero chroma
    // gives 0.008 at the cool hue, so its wash equals its well.
    tokens.accentWash = Oklch(ladder.well, 0.45 * accent.c + n, washHue).toColor();
    tokens.bar = darkBar ? Oklch(0.18, n, tint).toColor() : tokens.canvas;
    tokens.barInk = darkBar ? Oklch(ladder.canvas, n, tint).toColor() : tokens.ink;
    tokens.success = Oklch(ladder.statusLightness, 0.12, 145).toColor();
    tokens.warn = Oklch(ladder.statusLightness, 0.12, 75).toColor();
    // Danger is also text (a "Reject", a late payment) on the canvas and the surface, solved as the accent is.
    tokens.danger = readableOn(Oklch::fromColor(readableOn(Oklch(ladder.statusLightness, 0.12, 25), tokens.canvas, 4.6)),
                               tokens.surface, 4.6);
    return tokens;
}

// Mixes the sRGB components and the alpha directly, not in OKLCH; t is taken to lie in 0 to 1.
QColor blend(const QColor& a, const QColor& b, double t)
{
    const auto mix = [t](float x, float y) { return float(x + (y - x) * t); };
    return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()), mix(a.blueF(), b.blueF()),
                            mix(a.alphaF(), b.alphaF()));
}

// Solved with the margin the accent takes: a badge's text in the bar's colour is antialiased
// at its edges, and at exactly 4.5:1 it measures under.
QColor onBar(const QColor& colour, const QColor& bar)
{
    constexpr double target = 4.6;
    // Keyed by both colours in 8-bit ARGB, so each pair is solved once.
    static QHash<QPair<QRgb, QRgb>, QColor> cache;
    const QPair<QRgb, QRgb> key{colour.rgba(), bar.rgba()};
    if (const auto found = cache.constFind(key); found != cache.cend())
        return *found;
    const QColor result =
        contrastRatio(colour, bar) >= target ? colour : readableOn(Oklch::fromColor(colour), bar, target);
    cache.insert(key, result);
    return result;
}

}  // namespace

double hueOf(Temperature temperature)
{
    return temperature == Temperature::cool ? 250 : 70;
}

QString toString(Temperature temperature)
{
    return temperature == Temperature::cool ? QStringLiteral("cool") : QStringLiteral("warm");
}

PosTokens PosTokens::lerp(const PosTokens* other, double t) const
{
    if (!other)
        return *this;
    PosTokens result;
    // A level cannot be mixed, so it switches at the halfway point.
    result.level = t >= 0.5 ? other->level : level;
    result.canvas = blend(canvas, other->canvas, t);
    result.surface = blend(surface, other->surface, t);
    result.well = blend(well, other->well, t);
    result.ink = blend(ink, other->ink, t);
    result.inkMuted = blend(inkMuted, other->inkMuted, t);
    result.rule = blend(rule, other->rule, t);
    result.accent = blend(accent, other->accent, t);
    result.onAccent = blend(onAccent, other->onAccent, t);
    result.accentWash = blend(accentWash, other->accentWash, t);
    result.bar = blend(bar, other->bar, t);
    result.barInk = blend(barInk, other->barInk, t);
    result.success = blend(success, other->success, t);
    result.warn = blend(warn, other->warn, t);
    result.danger = blend(danger, other->danger, t);
    return result;
}

QColor PosTokens::successOnBar() const { return onBar(success, bar); }
QColor PosTokens::warnOnBar() const { return onBar(warn, bar); }
QColor PosTokens::dangerOnBar() const { return onBar(danger, bar); }
QColor PosTokens::accentOnBar() const { return onBar(accent, bar); }
// The surface goes in where the others pass the bar, since the helper only needs the ground under
// the text.
QColor PosTokens::accentOnSurface() const { return onBar(accent, surface); }

PosTokensPtr buildPosTokens(const Oklch& accent, bool darkBar, BrightnessLevel level, Temperature temperature)
{
    static QHash<QString, PosTokensPtr> cache;
    // Seventeen significant digits tell any two doubles apart, so accents differing in the last
    // bit get separate entries.
    const QString key = QStringList{toString(level), toString(temperature), QString::number(accent.l, 'g', 17),
                                    QString::number(accent.c, 'g', 17), QString::number(accent.h, 'g', 17),
                                    darkBar ? QStringLiteral("true") : QStringLiteral("false")}
                            .join(u'/');
    // Indexing inserts a null pointer for a new key, which is then filled through the reference.
    // makeTokens must not add to this cache, or the reference could dangle.
    PosTokensPtr& entry = cache[key];
    if (!entry)
        entry = std::make_shared<const PosTokens>(makeTokens(accent, darkBar, level, temperature));
    return entry;
}

}  // namespace brelvo
