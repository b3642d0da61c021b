/*
 * Converts between screen colours and OKLCH, and builds gamut, contrast and hex helpers on top.
 * fromColor goes from gamma-encoded sRGB through linear light and OKLab to lightness, chroma and
 * hue; toColor goes back, first reducing chroma until the colour fits sRGB. The searches for
 * maximum chroma, cusp lightness and readable text all reuse these conversions, so a change to a
 * matrix or tolerance affects them too.
 */
#include "core/theme/oklch.h"

#include <QHashFunctions>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace brelvo {

namespace oklab {

const Matrix kLinearSrgbToLms{{{0.4122214708, 0.5363325363, 0.0514459929},
                               {0.2119034982, 0.6806995451, 0.1073969566},
                               {0.0883024619, 0.2817188376, 0.6299787005}}};
const Matrix kLmsToOklab{{{0.2104542553, 0.7936177850, -0.0040720468},
                          {1.9779984951, -2.4285922050, 0.4505937099},
                          {0.0259040371, 0.7827717662, -0.8086757660}}};
// This matrix and the next invert the two above in reverse order; a change to one needs its
// partner recomputed, or round trips drift.
const Matrix kOklabToLms{{{1.0, 0.3963377774, 0.2158037573},
                          {1.0, -0.1055613458, -0.0638541728},
                          {1.0, -0.0894841775, -1.2914855480}}};
const Matrix kLmsToLinearSrgb{{{4.0767416621, -3.3077115913, 0.2309699292},
                               {-1.2684380046, 2.6097574011, -0.3413193965},
                               {-0.0041960863, -0.7034186147, 1.7076147010}}};

namespace {
Vec3 multiply(const Matrix& m, const Vec3& v)
{
    return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2],
            m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
            m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}
constexpr double kDegrees = 180.0 / std::numbers::pi;
}  // namespace

double decodeGamma(double x)
{
    return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
}

double encodeGamma(double x)
{
    // Removes the slight overshoot that inGamut tolerates; a negative value would otherwise give a
    // negative channel.
    x = std::clamp(x, 0.0, 1.0);
    return x <= 0.0031308 ? 12.92 * x : 1.055 * std::pow(x, 1.0 / 2.4) - 0.055;
}

double cbrt(double x)
{
    // std::pow gives NaN for a negative base with a fractional exponent, so the sign is handled
    // apart.
    return x >= 0 ? std::pow(x, 1.0 / 3.0) : -std::pow(-x, 1.0 / 3.0);
}

Vec3 linearSrgbToOklab(const Vec3& rgb)
{
    Vec3 lms = multiply(kLinearSrgbToLms, rgb);
    for (double& v : lms)
        v = cbrt(v);
    return multiply(kLmsToOklab, lms);
}

Vec3 oklabToLinearSrgb(const Vec3& lab)
{
    Vec3 lms = multiply(kOklabToLms, lab);
    for (double& v : lms)
        v = v * v * v;
    return multiply(kLmsToLinearSrgb, lms);
}

Vec3 toOklab(const Oklch& value)
{
    const double radians = value.h / kDegrees;
    return {value.l, value.c * std::cos(radians), value.c * std::sin(radians)};
}

Oklch fromOklab(const Vec3& lab)
{
    const double chroma = std::sqrt(lab[1] * lab[1] + lab[2] * lab[2]);
    // Near grey, the angle is rounding noise, so hue is set to 0. Otherwise atan2's negative
    // angles are wrapped: -90 becomes 270.
    const double hue = chroma >= 0.000001 ? std::fmod(std::atan2(lab[2], lab[1]) * kDegrees + 360.0, 360.0) : 0.0;
    return {lab[0], chroma, hue};
}

bool inGamut(const Oklch& value)
{
    // The small tolerance keeps pure sRGB colours inside despite rounding in the matrices.
    for (double channel : oklabToLinearSrgb(toOklab(value))) {
        // A NaN fails both comparisons, so it counts as outside.
        if (!(channel >= -0.000001 && channel <= 1.000001))
            return false;
    }
    return true;
}

Oklch gamutMap(const Oklch& value)
{
    // Greys pass unchanged even with lightness outside 0 to 1; encodeGamma clamps them later.
    if (value.c <= 0 || inGamut(value))
        return value;
    // Lightness and hue are kept and chroma alone gives way, so contrast planned by lightness
    // roughly survives.
    return {value.l, maxChromaInGamut(value.l, value.h), value.h};
}

}  // namespace oklab

Oklch Oklch::fromColor(const QColor& colour)
{
    // Brings colours held in another model, such as HSV, to RGB; alpha is not carried over.
    const QColor rgb = colour.toRgb();
    return oklab::fromOklab(oklab::linearSrgbToOklab(
        {oklab::decodeGamma(rgb.redF()), oklab::decodeGamma(rgb.greenF()), oklab::decodeGamma(rgb.blueF())}));
}

QColor Oklch::toColor() const
{
    const oklab::Vec3 linear = oklab::oklabToLinearSrgb(oklab::toOklab(oklab::gamutMap(*this)));
    return QColor::fromRgbF(float(oklab::encodeGamma(linear[0])), float(oklab::encodeGamma(linear[1])),
                            float(oklab::encodeGamma(linear[2])), 1.0f);
}

QString Oklch::toString() const
{
    return QStringLiteral("Oklch(%1, %2, %3)").arg(l, 0, 'f', 3).arg(c, 0, 'f', 3).arg(h, 0, 'f', 1);
}

size_t qHash(const Oklch& value, size_t seed) noexcept
{
    return qHashMulti(seed, value.l, value.c, value.h);
}

double maxChromaInGamut(double lightness, double hueDegrees)
{
    // Black and white have no room for chroma at any hue.
    if (lightness <= 0 || lightness >= 1)
        return 0;
    double low = 0;
    double high = 0.5;
    // Bisection where low stays in gamut, starting from grey. Fourteen halvings of 0.5 leave a gap
    // of about 0.00003, and returning low rather than the midpoint keeps the result displayable.
    for (int step = 0; step < 14; ++step) {
        const double mid = (low + high) / 2;
        if (oklab::inGamut({lightness, mid, hueDegrees}))
            low = mid;
        else
            high = mid;
    }
    return low;
}

double cuspLightness(double hueDegrees)
{
    double a = 0.05;
    double b = 0.98;
    // Ternary search for the lightness that allows the most chroma; it relies on a single peak
    // between 0.05 and 0.98. Each round keeps two thirds of the range, so forty rounds leave less
    // than 0.0000001.
    for (int step = 0; step < 40; ++step) {
        const double third = (b - a) / 3;
        const double m1 = a + third;
        const double m2 = b - third;
        if (maxChromaInGamut(m1, hueDegrees) >= maxChromaInGamut(m2, hueDegrees))
            b = m2;
        else
            a = m1;
    }
    return (a + b) / 2;
}

double relativeLuminance(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * oklab::decodeGamma(rgb.redF()) + 0.7152 * oklab::decodeGamma(rgb.greenF())
        + 0.0722 * oklab::decodeGamma(rgb.blueF());
}

double contrastRatio(const QColor& x, const QColor& y)
{
    const double a = relativeLuminance(x);
    const double b = relativeLuminance(y);
    // Order of arguments does not matter. Black and white give 1.05 / 0.05 = 21, equal colours
    // give 1.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor readableOn(const Oklch& foreground, const QColor& background, double minimumRatio)
{
    // Screen colours keep 16 bits a channel, so a background made from this very colour reads
    // back up to ~1e-5 off in lightness; within that it counts as equal and the search goes up.
    const bool lighter = foreground.l >= Oklch::fromColor(background).l - 1e-4;
    QColor colour = foreground.toColor();
    double lightness = foreground.l;
    // Moves lightness away from the background by 0.01 a step, keeping the requested chroma and
    // hue, and stops at the first colour that meets the ratio.
    for (int step = 0; step < 100; ++step) {
        if (contrastRatio(colour, background) >= minimumRatio)
            break;
        lightness += lighter ? 0.01 : -0.01;
        // Near black or white the search gives up and the last colour tried is returned, so the
        // result can fall short of minimumRatio.
        if (lightness <= 0.05 || lightness >= 0.97)
            break;
        colour = Oklch(lightness, foreground.c, foreground.h).toColor();
    }
    return colour;
}

double oklabDistance(const QColor& x, const QColor& y)
{
    const oklab::Vec3 a = oklab::toOklab(Oklch::fromColor(x));
    const oklab::Vec3 b = oklab::toOklab(Oklch::fromColor(y));
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

std::optional<QColor> parseArgbHex(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    QString digits = text->trimmed();
    if (digits.startsWith(u'#'))
        digits.remove(0, 1);
    // Six digits mean an opaque colour: "#3D7EA6" is read as FF3D7EA6. With eight digits, the
    // first pair is alpha.
    if (digits.size() == 6)
        digits.prepend(QStringLiteral("FF"));
    // toUInt alone would also take a sign or a "0x" prefix.
    const bool allHex = std::all_of(digits.begin(), digits.end(), [](QChar ch) { return isxdigit(ch.toLatin1()) && ch.unicode() < 128; });
    if (digits.size() != 8 || !allHex)
        return std::nullopt;
    bool ok = false;
    const uint argb = digits.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return QColor::fromRgbF(float(((argb >> 16) & 0xFF) / 255.0), float(((argb >> 8) & 0xFF) / 255.0),
                            float((argb & 0xFF) / 255.0), float(((argb >> 24) & 0xFF) / 255.0));
}

namespace ColorHex {
QString toArgbHex(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    QString text;
    // Alpha comes first, matching the order parseArgbHex reads. Each channel is rounded to a byte
    // and padded to two digits, so 5 becomes "05"; no "#" is added.
    for (double channel : {rgb.alphaF(), rgb.redF(), rgb.greenF(), rgb.blueF()}) {
        const int byte = std::clamp(int(std::round(channel * 255.0)), 0, 255);
        text += QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0'));
    }
    return text.toUpper();
}
}  // namespace ColorHex

}  // namespace brelvo
