#pragma once

#include "core/theme/pos_tokens.h"
#include "core/theme/swatch.h"

namespace brelvo {

// The colours of a category for the current theme: stone and soft when there is no category or
// it names no tone.
struct CategoryPaint {
    static const PaintedSwatch& paint(const Swatch* swatch, std::optional<SwatchTone> tone, const PosTokens& theme)
    {
        return paintSwatch(theme.level, swatch ? *swatch : kStone(), tone.value_or(SwatchTone::soft));
    }
};

}  // namespace brelvo
