#pragma once

// The two unit choices of an ingredient's stock, on the item sheet and in the product form's
// stock section: the unit it is counted in, and the unit it is shown as.

#include "features/inventory/model/stock_item.h"

#include <QString>

#include <functional>
#include <optional>

class QComboBox;

namespace brelvo {

// "Counted in": each, g or ml, set at `current`; `chosen` hears the unit picked.
QComboBox* countedInPicker(const QString& name, BaseUnit current, std::function<void(BaseUnit)> chosen);
// "Show as": "Base unit" or a display unit of `base`, set at `current`; `chosen` hears the one
// picked (none: the base unit).
QComboBox* shownAsPicker(const QString& name, BaseUnit base, std::optional<DisplayUnit> current,
                         std::function<void(std::optional<DisplayUnit>)> chosen);

}  // namespace brelvo
