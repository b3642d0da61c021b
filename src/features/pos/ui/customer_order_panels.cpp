/*
 * Supplies the hooks that fetch one order by id and build the widgets to show it. The host fetches
 * the cart, passes it to cartView, and can answer that panel's callbacks by asking for a line or
 * history view. The hooks keep no state of their own: what they share is the container, which they
 * capture by reference and which must therefore outlive them.
 */
#include "features/pos/ui/customer_order_panels.h"

#include "base/di/provider_container.h"
#include "features/pos/data/carts_remote_repository.h"
#include "features/pos/services/cart_providers.h"
#include "features/pos/ui/cart_list/cart_list_screen.h"
#include "features/pos/ui/line_drawer/cart_line_drawer.h"
#include "features/pos/ui/order_pages/cart_history_screen.h"

namespace brelvo {

CustomerOrderPanels tillCustomerOrderPanels(ProviderContainer& container)
{
    return CustomerOrderPanels{
        .fetchOrder = [&container](QString orderId) -> QCoro::Task<std::optional<Cart>> {
            co_return co_await container.read(cartsRemoteRepositoryProvider).fetchCart(std::move(orderId));
        },
        .cartView =
            [&container](Cart cart, std::function<void(const CartItem&)> onItemTap,
                         std::function<void(const QString&)> onOpenHistory) -> QWidget* {
                // The widget gets no parent here, so ownership goes to the caller. Filling `order`
                // is what keeps this panel off the current cart. Designated initializers must
                // follow the declaration order of Inputs.
                return new CartListScreen(container, CartListScreen::Inputs{.onItemTap = std::move(onItemTap),
                                                                            .onOpenHistory = std::move(onOpenHistory),
                                                                            .order = std::move(cart)});
            },
        .lineView = [&container](CartItem line, std::function<void()> onClose) -> QWidget* {
            return new CartLineDrawer(container, CartLineDrawerInputs{.item = std::move(line),
                                                                      .onClose = std::move(onClose),
                                                                      .presentation = DrawerPresentation::page,
                                                                      .readOnly = true});
        },
        .historyView = [&container](QString orderId, std::function<void()> onBack) -> QWidget* {
            // Each opening reads the order's audit trail afresh.
            container.invalidate(cartAuditEventsProvider(orderId));
            // orderId is moved only now, because the invalidation above still needs it.
            return new CartHistoryScreen(container, std::move(orderId), std::move(onBack));
        },
    };
}

}  // namespace brelvo
