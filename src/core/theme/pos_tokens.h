#pragma once

#include "core/theme/brightness_level.h"
#include "core/theme/oklch.h"

#include <QColor>

#include <memory>

namespace brelvo {

// The tint of a preset's neutral tokens.
enum class Temperature { cool, warm };

double hueOf(Temperature temperature);
QString toString(Temperature temperature);

// The fifteen values every screen reads instead of fixed colours. Immutable once built; a cached
// set is shared by every theme and screen.
struct PosTokens {
    BrightnessLevel level = BrightnessLevel::light;
    QColor canvas;
    QColor surface;
    QColor well;
    QColor ink;
    QColor inkMuted;
    QColor rule;
    QColor accent;
    QColor onAccent;
    QColor accentWash;
    QColor bar;
    QColor barInk;
    QColor success;
    QColor warn;
    QColor danger;

    // The blend an animated theme change draws at t (0 gives these tokens, 1 gives other's).
    PosTokens lerp(const PosTokens* other, double t) const;

    // Text or icons of that meaning drawn on the app bar.
    QColor successOnBar() const;
    QColor warnOnBar() const;
    QColor dangerOnBar() const;
    QColor accentOnBar() const;
    // The accent as text on a card: darkened or lightened where it would read under 4.5:1.
    QColor accentOnSurface() const;

    friend bool operator==(const PosTokens&, const PosTokens&) = default;
};

using PosTokensPtr = std::shared_ptr<const PosTokens>;

// Cached per argument set: equal arguments give the same object.
PosTokensPtr buildPosTokens(const Oklch& accent, bool darkBar, BrightnessLevel level, Temperature temperature);

// The one shared spring, for panel motion: critically damped.
struct PosMotion {
    struct Spring {
        double mass;
        double stiffness;
        double damping;
    };
    static constexpr Spring settle{1, 400, 40};
};

}  // namespace brelvo
