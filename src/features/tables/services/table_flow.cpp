/*
 * Decides where a finished sale leads. afterSaleFinished() reads the shop, register and cart
 * state, asks returnsToTables(), and on a yes names the table to reopen before it navigates.
 */
#include "features/tables/services/table_flow.h"

namespace brelvo {

bool returnsToTables(const std::optional<QString>& tableId, const std::optional<QString>& openedFrom,
                     bool shopHasTables, bool opensOnTables)
{
    if (!shopHasTables)
        return false;
    if (opensOnTables)
        return true;
    // A cart without a table never matches, even when openedFrom is empty too.
    return openedFrom && openedFrom == tableId;
}

void afterSaleFinished(ProviderContainer& container, const Cart& cart, bool paid)
{
    const bool shopHasTables = container.read(shopHasTablesProvider);
    const std::optional<Register> till = container.read(registerOrNullProvider);
    const std::optional<QString> openedFrom = container.read(openedFromTablesProvider);
    const std::optional<QString> tableId = cart.table ? std::optional(cart.table->id) : std::nullopt;
    const bool back = returnsToTables(tableId, openedFrom, shopHasTables, till && till->opensOnTables);
    // Cleared before the early return, so the next sale starts without it.
    container.read(openedFromTablesProvider.notifier()).set(std::nullopt);
    if (!back)
        return;
    if (paid)
        container.read(reopenTableProvider.notifier()).set(tableId);
    container.read(tablesNavigationProvider).goInArea(QStringLiteral("tableView"));
}

}  // namespace brelvo
