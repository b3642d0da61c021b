#pragma once

// Small pieces the AI screens share: wrapped theme text, a scroll area that paints nothing and
// a rounded card on the theme's surface.

#include "common_widgets/clear_scroll_area.h"
#include "common_widgets/glyph_icon.h"
#include "common_widgets/surface_card.h"
#include "core/theme/text_role.h"

#include <QIcon>
#include <QLabel>
#include <QScrollArea>
#include <QWidget>

#include <functional>

namespace brelvo::ai {

// Glyphs of the icon font that the shared icon set does not name.
namespace glyph {
inline constexpr char16_t insights = 0xf092;
inline constexpr char16_t powerOff = 0xe646;
inline constexpr char16_t showChart = 0xe6e1;
inline constexpr char16_t savings = 0xe2eb;
inline constexpr char16_t trendingDown = 0xe8e3;
inline constexpr char16_t localOffer = 0xe54e;
inline constexpr char16_t creditCard = 0xe870;
inline constexpr char16_t updateDisabled = 0xe075;
inline constexpr char16_t inventory2 = 0xe1a1;
inline constexpr char16_t ruleFolder = 0xf1c9;
inline constexpr char16_t percent = 0xeb58;
inline constexpr char16_t trash = 0xe872;
inline constexpr char16_t eventAvailable = 0xe614;
inline constexpr char16_t hourglass = 0xe88b;
inline constexpr char16_t giftCard = 0xe8f6;
inline constexpr char16_t confirmationNumber = 0xe638;
inline constexpr char16_t bedtime = 0xef44;
inline constexpr char16_t info = 0xe88f;
inline constexpr char16_t menuBook = 0xea19;
}  // namespace glyph

using brelvo::glyphIcon;

QLabel* wrappedLabel(const QString& text, TextRole role, TextTone tone = TextTone::inherit);
using brelvo::clearScrollArea;

using brelvo::SurfaceCard;

}  // namespace brelvo::ai
