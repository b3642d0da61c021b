/*
 * Supplies the order hooks used until others are put in their place. Whatever must reach an order
 * throws, while asking for the current cart gives none and releasing its link does nothing.
 */
#include "features/customers/services/laybys/layby_orders_hooks.h"

#include "exceptions/app_exception.h"

namespace brelvo {

namespace {

AppException noOrders()
{
    return AppException(QStringLiteral("Orders can't be reached from here."));
}

}  // namespace

LaybyOrders LaybyOrders::defaults()
{
    return LaybyOrders{
        .fetchCart = [](QString) -> QCoro::Task<std::optional<Cart>> {
            throw noOrders();
            // Never reached, but a co_return makes the lambda a coroutine, so the refusal is
            // thrown inside the task and not by the call itself.
            co_return std::nullopt;
        },
        .unlinkLaybyUpdate = [](QString) -> TransactUpdate { throw noOrders(); },
        .releaseCurrentCart = [](QString) -> QCoro::Task<void> { co_return; },
        .currentCart = []() -> QCoro::Task<std::optional<Cart>> { co_return std::nullopt; },
        .openOrder = [](QString) -> QCoro::Task<void> {
            throw noOrders();
            co_return;
        },
        .linkCurrentCart = [](QString) -> QCoro::Task<void> {
            throw noOrders();
            co_return;
        },
        .setCurrentCustomer = [](Customer) -> QCoro::Task<void> {
            throw noOrders();
            co_return;
        },
    };
}

}  // namespace brelvo
