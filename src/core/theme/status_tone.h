#pragma once

#include "core/theme/pos_tokens.h"

#include <QColor>

#include <memory>

namespace brelvo {

// The icons of the status vocabulary and of the offline notice; widgets paint them.
enum class StatusIcon { checkCircle, warningTriangle, crossCircle, emptyCircle, infoCircle, cloudOff };

// How screens report the state of something: five tones, in this order.
enum class StatusTone { pass, actionRequired, fail, neutral, info };

struct StatusToneRecipe {
    double hue;
    double chroma;
    StatusIcon icon;
};

StatusToneRecipe recipeOf(StatusTone tone);

// A tone's colours solved against one theme: all opaque; `ink` reaches 3 : 1 and `text` 4.5 : 1
// on `fill`, which stands apart from both `surface` and `canvas`.
struct StatusToneTokens {
    QColor ink;
    QColor text;
    QColor fill;
    StatusIcon icon;
};

struct StatusToneX {
    // Cached for the life of the process per tone, surface and level: the same object each time.
    static std::shared_ptr<const StatusToneTokens> solveFor(StatusTone tone, const PosTokens& tokens);
};

}  // namespace brelvo
