#pragma once

// The loop between the tables view and the till: whether a finished sale goes back to the
// tables view, and the table whose panel opens there again.

#include "base/di/notifier_provider.h"
#include "base/di/provider.h"
#include "features/pos/model/cart.h"
#include "features/tables/services/shop_has_tables_provider.h"

#include <QString>

#include <functional>
#include <optional>

namespace brelvo {

// The table whose panel the tables view opens when it next shows; it clears it.
class ReopenTable : public TablesStateNotifier<std::optional<QString>> {};
inline const NotifierProvider<ReopenTable> reopenTableProvider;

// How the table flow moves: to a named route within the current area. The shell binds it.
struct TablesNavigation {
    std::function<void(const QString& routeName)> goInArea = [](const QString&) {};
};
inline const Provider<TablesNavigation> tablesNavigationProvider{[](Ref&) { return TablesNavigation(); }};

bool returnsToTables(const std::optional<QString>& tableId, const std::optional<QString>& openedFrom,
                     bool shopHasTables, bool opensOnTables);

// Called when the till is done with `cart` (`paid`: paid in full). Always forgets the table the
// cart was opened from; goes to the tables view when the register works from it, or when the
// cart was opened there for its own table.
void afterSaleFinished(ProviderContainer& container, const Cart& cart, bool paid = false);

}  // namespace brelvo
