#pragma once

// Binds the shop's floor plans for a test: one plan holding the given tables.

#include "features/tables/services/layouts_list_provider.h"

namespace brelvo::test {

inline Override plansHolding(const QList<RestaurantTable>& tables)
{
    Layout plan{.id = QStringLiteral("plan1"), .name = QStringLiteral("Dining room"), .tables = tables};
    return layoutsListProvider.overrideWithValue(LayoutsSnapshot{.layouts = {plan}});
}

}  // namespace brelvo::test
