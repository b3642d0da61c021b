/*
 * Builds the till's stand-by hooks, coroutines that finish at once, so a caller can await them
 * without testing for an empty std::function.
 */
#include "features/tables/services/tables_till_hooks.h"

namespace brelvo {

TablesTill TablesTill::defaults()
{
    return TablesTill{
        .resetCurrentCart = [](std::optional<QString>) -> QCoro::Task<void> { co_return; },
        .setTable = [](RestaurantTable) -> QCoro::Task<void> { co_return; },
        .openToPay = [](QString) -> QCoro::Task<double> { co_return 0.0; },
        .startPayment = [](QWidget*, double) -> QCoro::Task<void> { co_return; },
    };
}

}  // namespace brelvo
