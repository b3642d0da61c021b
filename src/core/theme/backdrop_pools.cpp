/*
 * Computes the colours and motion of the backdrop's pools and the vignette rim. Colours come from
 * stepping the tint's lightness away from the canvas until text contrast gets too low. Motion is a
 * pure function of time: poolAt eases the given moment and turns it into opacity, position and
 * size, so no state is kept between frames.
 */
#include "core/theme/backdrop_pools.h"

#include <algorithm>
#include <cmath>

namespace brelvo {

namespace {

QColor over(const QColor& top, double alpha, const QColor& below)
{
    const auto mix = [alpha](float a, float b) { return float(a * alpha + b * (1 - alpha)); };
    return QColor::fromRgbF(mix(top.redF(), below.redF()), mix(top.greenF(), below.greenF()),
                            mix(top.blueF(), below.blueF()), 1.0f);
}

// One coordinate of a cubic Bezier from 0 to 1 with control values p1 and p2.
double bezier(double s, double p1, double p2)
{
    const double u = 1 - s;
    return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
}

}  // namespace

double easeOutCubic(double t)
{
    constexpr double x1 = 0.215, y1 = 0.61, x2 = 0.355, y2 = 1.0;
    if (t <= 0 || t >= 1)
        return t <= 0 ? 0 : 1;
    // x(s) rises monotonically, so bisection finds the parameter for t.
    double low = 0, high = 1;
    // Forty halvings narrow s to about 1e-12; the y curve is then read at that s.
    for (int i = 0; i < 40; ++i) {
        const double mid = (low + high) / 2;
        (bezier(mid, x1, x2) < t ? low : high) = mid;
    }
    return bezier((low + high) / 2, y1, y2);
}

namespace BackdropPools {

PoolColours poolsFor(const PosTokens& tokens, const Oklch& tint)
{
    const double l0 = Oklch::fromColor(tokens.canvas).l;
    // Pools go darker than a light canvas and lighter than a dim or dark one.
    const double direction = tokens.level == BrightnessLevel::light ? -0.01 : 0.01;
    double accepted = l0;
    for (int step = 1; step <= 60; ++step) {
        const double lightness = l0 + direction * step;
        if (lightness <= 0.03 || lightness >= 0.97)
            break;
        // Contrast is measured at 0.85 opacity, the value poolAt settles on; raising that one
        // alone would invalidate this check.
        const QColor mix = over(Oklch(lightness, tint.c, tint.h).toColor(), 0.85, tokens.canvas);
        if (contrastRatio(tokens.ink, mix) < 7 || contrastRatio(tokens.inkMuted, mix) < 4.5)
            break;
        // If the first step already fails, the canvas lightness itself stays accepted.
        accepted = lightness;
    }
    // The second pool takes 60% of the shift: canvas 0.20 and accepted 0.40 give 0.32.
    return {Oklch(accepted, tint.c, tint.h).toColor(),
            Oklch(l0 + 0.6 * (accepted - l0), tint.c, std::fmod(tint.h + 55, 360)).toColor()};
}

PoolState poolAt(Arrival arrival, int index, QPointF target, double t, double radius)
{
    // Staggers the pools: index 0 moves during t 0 to 0.7, index 1 during 0.3 to 1.
    if (arrival == Arrival::sweep)
        t = std::clamp((t - 0.3 * index) / 0.7, 0.0, 1.0);
    const double e = easeOutCubic(std::clamp(t, 0.0, 1.0));
    PoolState pool{0.85 * e, target, radius};
    switch (arrival) {
    case Arrival::bloom:
        pool.radius = radius * (0.85 * e + 0.15);
        break;
    case Arrival::drift:
        // Starts at 1.9 times the target, farther from the centre, and glides in to it.
        pool.centre = target * 1.9 + (target - target * 1.9) * e;
        break;
    case Arrival::deepen:
        pool.radius = radius * (1.9 - 0.9 * e);
        break;
    case Arrival::sweep:
        pool.centre = QPointF(target.x() - 1.5 + 1.5 * e, target.y());
        break;
    }
    return pool;
}

}  // namespace BackdropPools

std::optional<QColor> vignetteRimFor(const PosTokens& tokens)
{
    if (tokens.level == BrightnessLevel::light)
        return std::nullopt;
    const Oklch canvas = Oklch::fromColor(tokens.canvas);
    return Oklch(std::clamp(canvas.l - 0.03, 0.0, 1.0), canvas.c, canvas.h).toColor();
}

}  // namespace brelvo
