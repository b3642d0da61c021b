#pragma once

// Small pieces the food-safety assistant's screens share: a wrapped label in a text role and a
// card on the surface colour with a rule border.

#include "common_widgets/surface_card.h"
#include "core/theme/text_role.h"

#include <QLabel>

#include <optional>

namespace brelvo::fsai {

inline QLabel* label(const QString& text, TextRole role, TextTone tone, std::optional<QFont::Weight> weight = std::nullopt)
{
    auto* shown = new QLabel(text);
    shown->setWordWrap(true);
    setTextRole(shown, role, tone, weight);
    return shown;
}

using brelvo::SurfaceCard;

}  // namespace brelvo::fsai
