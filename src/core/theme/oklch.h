#pragma once

#include <QColor>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>

namespace brelvo {

// A colour in OKLCH: perceptual lightness, chroma and hue in degrees. Every colour the
// application shows is derived in this space and converted to sRGB at the end.
struct Oklch {
    double l = 0;
    double c = 0;
    double h = 0;

    constexpr Oklch() = default;
    constexpr Oklch(double lightness, double chroma, double hue) : l(lightness), c(chroma), h(hue) {}

    static Oklch fromColor(const QColor& colour);   // alpha is ignored
    QColor toColor() const;                        // opaque sRGB, gamut-mapped
    QString toString() const;

    friend bool operator==(const Oklch&, const Oklch&) = default;
};

size_t qHash(const Oklch& value, size_t seed = 0) noexcept;

double maxChromaInGamut(double lightness, double hueDegrees);
double cuspLightness(double hueDegrees);
double relativeLuminance(const QColor& colour);
double contrastRatio(const QColor& x, const QColor& y);
QColor readableOn(const Oklch& foreground, const QColor& background, double minimumRatio);
double oklabDistance(const QColor& x, const QColor& y);
std::optional<QColor> parseArgbHex(const std::optional<QString>& text);

namespace ColorHex {
QString toArgbHex(const QColor& colour);
}

// The conversion's building blocks, open to the solvers and to tests.
namespace oklab {
using Vec3 = std::array<double, 3>;
double decodeGamma(double x);
double encodeGamma(double x);
double cbrt(double x);
Vec3 linearSrgbToOklab(const Vec3& rgb);
Vec3 oklabToLinearSrgb(const Vec3& lab);
Vec3 toOklab(const Oklch& value);
Oklch fromOklab(const Vec3& lab);
bool inGamut(const Oklch& value);
Oklch gamutMap(const Oklch& value);

// Coefficients of the forward transform and of its published inverse (row-major).
using Matrix = std::array<std::array<double, 3>, 3>;
extern const Matrix kLinearSrgbToLms;
extern const Matrix kLmsToOklab;
extern const Matrix kOklabToLms;
extern const Matrix kLmsToLinearSrgb;
}  // namespace oklab

}  // namespace brelvo
