#pragma once

// A glyph of the icon font that `PosIcon` does not name, drawn as `posIcon` draws: in the theme's
// colour of its tone, read each time it is drawn.

#include "core/theme/text_role.h"

#include <QIcon>

namespace brelvo {

QIcon glyphIcon(char16_t code, TextTone tone);

}  // namespace brelvo
