/*
 * Holds the fixed colour swatches and turns a shape's form and colour key into the style it is
 * drawn with. ShapeStyle::of looks its swatch up through swatchFor, which searches the one shared
 * list from palette.
 */
#include "features/tables/model/layout_palette.h"

namespace brelvo {

namespace {

LayoutSwatch swatch(const char* key, const char* label, QRgb fill, QRgb stroke, QRgb ink)
{
    // QColor::fromRgb ignores the alpha bits, so six-digit values give opaque colours.
    return LayoutSwatch{QString::fromLatin1(key), QString::fromLatin1(label), QColor::fromRgb(fill),
                        QColor::fromRgb(stroke), QColor::fromRgb(ink)};
}

// `top` at `opacity` laid over the opaque `under`.
QColor over(const QColor& top, double opacity, const QColor& under)
{
    return QColor::fromRgbF(float(top.redF() * opacity + under.redF() * (1 - opacity)),
                            float(top.greenF() * opacity + under.greenF() * (1 - opacity)),
                            float(top.blueF() * opacity + under.blueF() * (1 - opacity)));
}

}  // namespace

const QList<LayoutSwatch>& LayoutSwatch::palette()
{
    // Built once on first use and kept until the program ends, which is why swatchFor can hand out
    // references into it.
    static const QList<LayoutSwatch> swatches{
        swatch("slate", "Slate", 0xE2E8F0, 0x94A3B8, 0x1E293B),
        swatch("blue", "Blue", 0xDBEAFE, 0x60A5FA, 0x1E3A8A),
        swatch("teal", "Teal", 0xCCFBF1, 0x2DD4BF, 0x115E59),
        swatch("green", "Green", 0xDCFCE7, 0x4ADE80, 0x166534),
        swatch("amber", "Amber", 0xFEF3C7, 0xFBBF24, 0x854D0E),
        swatch("orange", "Orange", 0xFFEDD5, 0xFB923C, 0x9A3412),
        swatch("rose", "Rose", 0xFFE4E6, 0xFB7185, 0x9F1239),
        swatch("violet", "Violet", 0xEDE9FE, 0xA78BFA, 0x5B21B6),
    };
    return swatches;
}

const LayoutSwatch& LayoutSwatch::swatchFor(const std::optional<QString>& key)
{
    const QList<LayoutSwatch>& swatches = palette();
    if (key)
        for (const LayoutSwatch& candidate : swatches)
            if (candidate.key == *key)
                return candidate;
    // A missing or unknown key gets the first entry, so the list's order decides the default, here
    // slate.
    return swatches.first();
}

ShapeStyle ShapeStyle::of(const LayoutObject& object)
{
    const LayoutSwatch& swatch = LayoutSwatch::swatchFor(object.colorKey);
    if (object.form == LayoutShapeForm::line)
        return ShapeStyle{.fill = over(swatch.stroke, 0.85, QColor::fromRgb(0x334155)),
                          .border = Qt::transparent,
                          .borderWidth = 0,
                          .textColor = Qt::white,
                          .showsName = false};
    // A copy, so the alpha set next leaves the shared swatch opaque.
    QColor fill = swatch.fill;
    fill.setAlphaF(0.8f);
    return ShapeStyle{
        .fill = fill, .border = swatch.stroke, .borderWidth = 1.5, .textColor = swatch.ink, .showsName = true};
}

}  // namespace brelvo
