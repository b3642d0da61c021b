#pragma once

#include "core/theme/pos_preset.h"

#include <QList>
#include <QString>

#include <optional>

namespace brelvo {

enum class ThemeMode { system, light, dark };

QString themeModeWireName(ThemeMode mode);  // "system", "light", "dark"
// Exactly "light" or "dark"; anything else, other capitals included, follows the system.
ThemeMode themeModeFromWire(const std::optional<QString>& text);

// How the till draws product buttons.
enum class ProductButtonStyleKind { tint, band, photo };

struct ProductButtonStyleInfo {
    ProductButtonStyleKind kind;
    QString wireName;
    QString label;
    QString description;
};

// In the order the settings page offers them.
const QList<ProductButtonStyleInfo>& productButtonStyles();
QString productButtonStyleWireName(ProductButtonStyleKind kind);
// Exact match of the stored name; tint for any other text or none.
ProductButtonStyleKind productButtonStyleFromWire(const std::optional<QString>& text);

// This device's look: a preset for light mode, one for dark mode, which mode shows and how the
// till's product buttons are drawn.
struct Appearance {
    QString lightPreset = QStringLiteral("paper");
    QString darkPreset = QStringLiteral("dusk");
    ThemeMode mode = ThemeMode::system;
    ProductButtonStyleKind buttonStyle = ProductButtonStyleKind::tint;

    // An id that names no preset of that mode gives paper or dusk.
    PosPreset light() const { return presetFor(lightPreset, false); }
    PosPreset dark() const { return presetFor(darkPreset, true); }

    bool operator==(const Appearance&) const = default;
};

}  // namespace brelvo
