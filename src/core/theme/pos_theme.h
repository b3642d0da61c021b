#pragma once

#include "core/theme/pos_tokens.h"

#include <QPalette>

namespace brelvo {

// Everything Qt Widgets needs to wear one token set: a palette, a generated style sheet, and the
// tokens themselves for the proxy style and the components painted by hand.
struct PosTheme {
    PosTokensPtr tokens;
    bool dark = false;
    QPalette palette;
    QString styleSheet;

    friend bool operator==(const PosTheme& a, const PosTheme& b)
    {
        return a.tokens == b.tokens && a.dark == b.dark && a.palette == b.palette && a.styleSheet == b.styleSheet;
    }
};

// The rows of a menu with `rows` "touch".
inline constexpr int kTouchRowHeight = 48;

// Pure: equal tokens give equal themes.
PosTheme buildPosTheme(const PosTokensPtr& tokens);

// Puts the palette and the sheet on the whole application; every widget is polished again, so
// the text roles take the new colours.
void applyToApplication(const PosTheme& theme);

BrightnessLevel levelOf(const PosTheme& theme);

}  // namespace brelvo
