/*
 * Converts the theme mode and the product button style to their stored names and back. Theme names
 * sit in two mirrored functions, while button styles come from one table that is scanned in both
 * directions. Reading takes unknown text or none and falls back to a default instead of failing.
 */
#include "features/settings/model/appearance.h"

namespace brelvo {

QString themeModeWireName(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::light: return QStringLiteral("light");
    case ThemeMode::dark: return QStringLiteral("dark");
    case ThemeMode::system: break;
    }
    // Placed after the switch so that `system` and a value outside the enum both give a name.
    return QStringLiteral("system");
}

ThemeMode themeModeFromWire(const std::optional<QString>& text)
{
    if (text == QStringLiteral("light"))
        return ThemeMode::light;
    if (text == QStringLiteral("dark"))
        return ThemeMode::dark;
    return ThemeMode::system;
}

const QList<ProductButtonStyleInfo>& productButtonStyles()
{
    static const QList<ProductButtonStyleInfo> styles{
        {ProductButtonStyleKind::tint, QStringLiteral("tint"), QStringLiteral("Tint"),
         QStringLiteral("The whole button in the category colour")},
        {ProductButtonStyleKind::band, QStringLiteral("band"), QStringLiteral("Band"),
         QStringLiteral("A neutral card with a colour stripe")},
        {ProductButtonStyleKind::photo, QStringLiteral("photo"), QStringLiteral("Photo"),
         QStringLiteral("The product's photo behind its name. Products without one are drawn as Band.")},
    };
    return styles;
}

QString productButtonStyleWireName(ProductButtonStyleKind kind)
{
    for (const ProductButtonStyleInfo& style : productButtonStyles())
        if (style.kind == kind)
            return style.wireName;
    // A kind without a row gets the first row's name, "tint", so the order of the table also
    // decides this fallback.
    return productButtonStyles().front().wireName;
}

ProductButtonStyleKind productButtonStyleFromWire(const std::optional<QString>& text)
{
    for (const ProductButtonStyleInfo& style : productButtonStyles())
        if (text == style.wireName)
            return style.kind;
    return ProductButtonStyleKind::tint;
}

}  // namespace brelvo
