#pragma once

#include "core/theme/pos_tokens.h"
#include "core/theme/status_tone.h"

#include <QFont>
#include <QString>

#include <optional>

class QWidget;

namespace brelvo {

// What a piece of text is, never its size: the one table of sizes and weights is in
// text_role.cpp, and the generated theme sheet styles a widget by its "textRole" property.
// The first group follows the type ramp's names; the second belongs to components whose text
// has a size of its own.
enum class TextRole {
    headlineMedium,
    headlineSmall,
    titleLarge,
    titleMedium,
    bodyLarge,
    bodyMedium,
    bodySmall,
    labelLarge,
    labelMedium,
    labelSmall,

    appBarTitle,
    dialogTitle,
    dialogBody,
    dialogNote,
    statusTitle,
    statusMessage,
    statusLabel,
    indicatorLabel,
    indicatorBadge,
    menuBadge,
};

// The colour of text, from the theme's tokens ("textTone"); `inherit` leaves it to the
// surroundings. The status tones give their solved `text` colour.
enum class TextTone {
    inherit,
    ink,
    muted,
    accent,
    danger,
    barInk,
    onAccent,
    statusPass,
    statusActionRequired,
    statusFail,
    statusNeutral,
    statusInfo,
};

struct TextRoleStyle {
    int pixelSize;
    QFont::Weight weight;
};

TextRoleStyle styleOf(TextRole role);
QString nameOf(TextRole role);
QString nameOf(TextTone tone);
TextTone textToneOf(StatusTone tone);
QColor colourOf(TextTone tone, const PosTokens& tokens);   // invalid for `inherit`

// The font of a role for text painted by hand: `base` (the widget's font, for its family) at
// the role's size and weight, or at `weight` when given.
QFont textFont(TextRole role, const QFont& base, std::optional<QFont::Weight> weight = std::nullopt);

// How a label's or a button's text takes a role: sets the font at once (so it holds before any
// theme is installed) and the properties the theme sheet selects on, so the colour follows
// every theme change. Call it again to change a widget's role or tone.
//   setTextRole(title, TextRole::titleLarge, TextTone::danger, QFont::Medium);
void setTextRole(QWidget* widget, TextRole role, TextTone tone = TextTone::inherit,
                 std::optional<QFont::Weight> weight = std::nullopt);

// The colour alone, for text whose size comes from its surroundings.
void setTextTone(QWidget* widget, TextTone tone);

// The typeface of the app and the ramp's size for the text of standard widgets that carry no
// role: body text by default, labels on buttons, body-large in lists and fields. Fonts do not
// change with the theme; this is idempotent.
inline constexpr const char* kTextFamily = "Roboto";
void applyTypeRamp();

// The theme sheet's rules for the roles and tones; they come last in the sheet, so a role's
// size and tone win over a component's defaults.
QString textRoleRules(const PosTokens& tokens);

}  // namespace brelvo
