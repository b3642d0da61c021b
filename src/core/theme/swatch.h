#pragma once

#include "core/theme/brightness_level.h"
#include "core/theme/oklch.h"

#include <QList>

#include <optional>

namespace brelvo {

// One named colour of the fixed palette that categories, staff and charts are painted from.
struct Swatch {
    QString key;
    QString label;
    double hue = 0;
    bool neutral = false;

    friend bool operator==(const Swatch&, const Swatch&) = default;
};

enum class SwatchTone { soft, bold };

namespace SwatchToneX {
QString wire(SwatchTone tone);
// Exact match of the stored text; anything else is no tone, which callers treat as soft.
std::optional<SwatchTone> fromWire(const QString& text);
}  // namespace SwatchToneX

// The colours of one swatch solved for one level; all opaque.
struct PaintedSwatch {
    QColor fill;
    QColor edge;
    QColor ink;
};

const QList<Swatch>& swatchPalette();
const Swatch& swatchFor(const QString& key);   // stone when no swatch has the key
const Swatch& kStone();
const Swatch& nearestSwatch(const QColor& colour);
// Solved once per (level, swatch, tone) for the life of the process.
const PaintedSwatch& paintSwatch(BrightnessLevel level, const Swatch& swatch, SwatchTone tone);
QString canonicalHex(const Swatch& swatch);
QColor canvasFor(BrightnessLevel level);

// Fixed neutrals for overlays and photo labels.
const QColor& kOverlayShadow();
const QColor& kPhotoScrim();   // alpha 0.85
const QColor& kPhotoInk();

}  // namespace brelvo
