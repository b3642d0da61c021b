#pragma once

#include "core/theme/oklch.h"

#include <QByteArray>
#include <QImage>
#include <QList>

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

struct QuantizedColour {
    QRgb argb = 0;   // opaque
    qint64 count = 0;
};

// At most maxColours representative colours of the pixels with how many pixels each stands for:
// Wu's variance cuts seed a weighted k-means in OKLab.
QList<QuantizedColour> quantizeColours(const QList<QRgb>& opaquePixels, int maxColours = 16);

// Representative colours in the order a brand accent should be tried: colours of large hue
// families and high chroma first, with mutually distant hues. Never empty for a non-empty input;
// for an empty one it gives the fallback colour alone.
QList<QRgb> scoreColours(const QList<QuantizedColour>& colours, int desired = 6);
inline constexpr QRgb kScoreFallbackColour = 0xFF3D7EA6;

// The first colourful one (chroma at least 0.02) as a mid-lightness accent; none for greys.
std::optional<Oklch> accentFromColors(const QList<QColor>& colours);
std::optional<Oklch> accentFromImage(const QImage& image);

// Decodes the logo at a width of 112 and proposes an accent from it; a failed decode throws
// AppException. The work runs off the interface thread.
QCoro::Task<std::optional<Oklch>> accentFromLogo(QByteArray bytes);

}  // namespace brelvo
