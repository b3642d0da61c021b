#pragma once

#include "core/theme/pos_tokens.h"

#include <QList>

#include <optional>

namespace brelvo {

// One of the six named looks a device can choose, for light mode or for dark mode.
struct PosPreset {
    QString id;
    QString name;
    QString description;
    BrightnessLevel level = BrightnessLevel::light;
    Temperature temperature = Temperature::cool;
    Oklch accent;
    bool darkBar = false;

    // A grey shop accent (chroma below 0.005) keeps the preset's own.
    PosPreset withAccent(const std::optional<Oklch>& shopAccent) const;
    PosTokensPtr tokens() const;
};

const QList<PosPreset>& allPresets();
QList<PosPreset> presetsFor(bool dark);
// Never fails: an unknown id gives "dusk" in dark mode and "paper" in light mode.
PosPreset presetFor(const QString& id, bool dark);

// The tokens of paper, for a theme that carries none.
PosTokensPtr fallbackTokens();

}  // namespace brelvo
