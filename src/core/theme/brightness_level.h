#pragma once

#include <QString>

namespace brelvo {

// Light maps to the toolkit's light brightness; dim and dark both map to dark.
enum class BrightnessLevel { light, dim, dark };

inline QString toString(BrightnessLevel level)
{
    switch (level) {
    case BrightnessLevel::light: return QStringLiteral("light");
    case BrightnessLevel::dim: return QStringLiteral("dim");
    case BrightnessLevel::dark: return QStringLiteral("dark");
    }
    return {};
}

inline bool isDark(BrightnessLevel level) { return level != BrightnessLevel::light; }

}  // namespace brelvo
