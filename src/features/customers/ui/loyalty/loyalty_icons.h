#pragma once

// The icons a loyalty programme may carry: the key it stores names a glyph of the one icon set,
// in the order the icon picker offers them.

#include "common_widgets/pos_icon.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace brelvo {

const QList<std::pair<QString, PosIcon>>& loyaltyIconSet();

// None for a key that is absent or not in the set.
std::optional<PosIcon> loyaltyIconData(const std::optional<QString>& key);
// The "loyalty" glyph where the key gives none: what every screen shows for a programme.
PosIcon loyaltyIconOrDefault(const std::optional<QString>& key);

}  // namespace brelvo
