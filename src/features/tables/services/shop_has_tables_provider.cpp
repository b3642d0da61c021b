#include "features/tables/services/shop_has_tables_provider.h"

#include <algorithm>

namespace brelvo {

bool layoutsHoldATable(const AsyncValue<LayoutsSnapshot>& layouts)
{
    // A list read again after a save keeps its tables meanwhile, so the menu does not flicker.
    const LayoutsSnapshot* snapshot = layouts.latestValue();
    return snapshot && std::any_of(snapshot->layouts.cbegin(), snapshot->layouts.cend(),
                                   [](const Layout& layout) { return !layout.tables.isEmpty(); });
}

}  // namespace brelvo
