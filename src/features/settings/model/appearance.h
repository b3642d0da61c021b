#pragma once

#include "core/theme/pos_preset.h"

#include <QString>

namespace brelvo {

enum class ThemeMode { system, light, dark };

// This device's look: a preset for light mode, one for dark mode, and which mode shows.
struct Appearance {
    QString lightPreset = QStringLiteral("paper");
    QString darkPreset = QStringLiteral("dusk");
    ThemeMode mode = ThemeMode::system;

    // An id that names no preset of that mode gives paper or dusk.
    PosPreset light() const { return presetFor(lightPreset, false); }
    PosPreset dark() const { return presetFor(darkPreset, true); }

    bool operator==(const Appearance&) const = default;
};

}  // namespace brelvo
