#pragma once

#include <QColor>

namespace brelvo {

// Colours that stay the same in every theme.

// The bar of the page shown where a page failed to build: the theme may be what failed.
inline QColor errorBarColour()
{
    return QColor::fromRgb(0xF4, 0x43, 0x36);
}

}  // namespace brelvo
