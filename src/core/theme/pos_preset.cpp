/*
 * Turns a device's chosen look into a token set: a fixed table of presets is filtered by mode,
 * searched by id, optionally given the shop's accent, and handed to buildPosTokens. Presets pass
 * by value, so swapping an accent leaves the table as it was.
 */
#include "core/theme/pos_preset.h"

namespace brelvo {

PosPreset PosPreset::withAccent(const std::optional<Oklch>& shopAccent) const
{
    // A near-grey has no useful hue to tint with, so it counts as no accent; a chroma of exactly
    // 0.005 is still taken.
    if (!shopAccent || shopAccent->c < 0.005)
        return *this;
    PosPreset preset = *this;
    preset.accent = *shopAccent;
    return preset;
}

PosTokensPtr PosPreset::tokens() const
{
    return buildPosTokens(accent, darkBar, level, temperature);
}

const QList<PosPreset>& allPresets()
{
    using B = BrightnessLevel;
    using T = Temperature;
    // The accent triple is lightness, chroma and hue. Paper's zero chroma makes its wash fall back
    // to the neutral tint.
    static const QList<PosPreset> presets{
        {"paper", "Paper", "The till's own look, cleaned up", B::light, T::cool, {0.2, 0, 0}, true},
        {"linen", "Linen", "Warm paper, the storefront's terracotta", B::light, T::warm, {0.55, 0.125, 45}, false},
        {"slate", "Slate", "Mid-dark and low glare, steel blue", B::dim, T::cool, {0.62, 0.12, 245}, false},
        {"dusk", "Dusk", "The low-light bar look, warm amber", B::dim, T::warm, {0.7, 0.13, 60}, false},
        {"midnight", "Midnight", "Near-black, OLED friendly, cyan", B::dark, T::cool, {0.72, 0.12, 210}, false},
        {"espresso", "Espresso", "Dark and warm, lifted terracotta", B::dark, T::warm, {0.68, 0.12, 45}, false},
    };
    return presets;
}

QList<PosPreset> presetsFor(bool dark)
{
    QList<PosPreset> result;
    for (const PosPreset& preset : allPresets()) {
        if (isDark(preset.level) == dark)
            result.append(preset);
    }
    return result;
}

PosPreset presetFor(const QString& id, bool dark)
{
    // Filtering comes first, so an id from the other mode counts as unknown and gets the fallback.
    const QList<PosPreset> presets = presetsFor(dark);
    const QString fallbackId = dark ? QStringLiteral("dusk") : QStringLiteral("paper");
    const PosPreset* fallback = nullptr;
    for (const PosPreset& preset : presets) {
        if (preset.id == id)
            return preset;
        if (preset.id == fallbackId)
            fallback = &preset;
    }
    return fallback ? *fallback : presets.first();
}

PosTokensPtr fallbackTokens()
{
    static const PosTokensPtr tokens = presetFor(QStringLiteral("paper"), false).tokens();
    return tokens;
}

}  // namespace brelvo
