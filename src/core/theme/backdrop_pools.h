#pragma once

#include "core/theme/oklch.h"
#include "core/theme/pos_tokens.h"

#include <QPointF>

#include <array>
#include <optional>

namespace brelvo {

// The four ways the backdrop's colour pools arrive, one picked at random per backdrop.
enum class Arrival { bloom, drift, deepen, sweep };

// One pool at one moment of the arrival: centre in backdrop coordinates (-1 and 1 are the
// edges), radius as a multiple of the backdrop's shorter side.
struct PoolState {
    double opacity = 0;
    QPointF centre;
    double radius = 0;
};

struct PoolTarget {
    QPointF centre;
    double radius;
};

struct PoolColours {
    QColor first;
    QColor second;
};

namespace BackdropPools {
inline constexpr std::array<PoolTarget, 2> kTargets{{{{-0.7, -0.9}, 1.3}, {{0.9, 1.0}, 1.2}}};
inline constexpr int kArrivalMs = 700;

// Pools as far from the canvas as text over them stays readable (ink 7 : 1, muted ink 4.5 : 1).
PoolColours poolsFor(const PosTokens& tokens, const Oklch& tint);
PoolState poolAt(Arrival arrival, int index, QPointF target, double t, double radius);
}  // namespace BackdropPools

// The rim of the canvas vignette at dim and dark; none at light, where the canvas is flat.
std::optional<QColor> vignetteRimFor(const PosTokens& tokens);

// The ease-out cubic curve, the cubic Bezier through (0.215, 0.61) and (0.355, 1).
double easeOutCubic(double t);

}  // namespace brelvo
