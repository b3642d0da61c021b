/*
 * Supplies default hooks that do nothing, and builds the till's panels for screens that know only
 * their factory functions. The defaults are callable, so a caller can await a payment or place a
 * banner without testing for an empty function. The factories pass callbacks on to the screens
 * they create and give those screens no parent, so whoever receives a widget has to place it in a
 * parent or layout that owns it.
 */
#include "features/pos/ui/till_hooks.h"

#include "features/pos/ui/cart_list/cart_list_customer_edit.h"
#include "features/pos/ui/cart_list/cart_list_screen.h"
#include "features/pos/ui/line_drawer/cart_line_drawer.h"
#include "features/pos/ui/order_pages/cart_history_screen.h"
#include "features/pos/ui/order_pages/cart_payments_screen.h"
#include "routing/area_go_from.h"

#include <QPointer>

#include <memory>

namespace brelvo {

TillPayments TillPayments::defaults()
{
    // Each lambda is a coroutine because of its `co_return`; a plain empty body would return no
    // task to await. The balance and the pending payment are ignored.
    return TillPayments{
        .startPayment = [](QWidget*, double) -> QCoro::Task<void> { co_return; },
        .checkPendingPayment = [](QWidget*, CartPayment) -> QCoro::Task<void> { co_return; },
    };
}

TillHooks TillHooks::defaults()
{
    return TillHooks{
        .appUpdateBanner =
            [](ProviderContainer&) {
                // Takes no room: a till built alone offers no update.
                auto* banner = new QWidget;
                banner->setObjectName(QStringLiteral("AppUpdateBanner"));
                banner->setFixedHeight(0);
                return banner;
            },
    };
}

QWidget* tillCartPanel(ProviderContainer& container, CartPanelActions actions)
{
    // The callbacks are moved out of `actions`, which is this function's own copy. `paying` is
    // handed on so that the panel can tell when it stands beside the payment page.
    return new CartListScreen(container, CartListScreen::Inputs{
                                             .onItemTap = std::move(actions.onLineTapped),
                                             .onOpenHistory = std::move(actions.onOpenHistory),
                                             .onShowPayments = std::move(actions.onOpenPayments),
                                             .paying = actions.paying,
                                         });
}

QWidget* tillLineDrawerPage(ProviderContainer& container, CartItem item, std::function<void()> onClose)
{
    // The drawer is the context its area is found from, so it is known only once made.
    auto from = std::make_shared<QPointer<QWidget>>();
    // `go` has to exist before the drawer that takes it, so it captures a shared box that is still
    // empty. Copies of the function share that box, and filling it after construction reaches the
    // copy inside the drawer.
    AreaGo go = [from, areaGo = container.read(areaGoFromProvider)](const QString& name,
                                                                    const QMap<QString, QString>& pathParameters) {
        // Until the box is filled, and again once the drawer is destroyed and the QPointer turns
        // null, a navigation request is dropped rather than sent with a dangling context.
        if (*from)
            areaGo(from->data(), name, pathParameters, {});
    };
    auto* drawer = new CartLineDrawer(container, CartLineDrawerInputs{.item = std::move(item),
                                                                      .onClose = std::move(onClose),
                                                                      .presentation = DrawerPresentation::page,
                                                                      .go = std::move(go)});
    *from = drawer;
    return drawer;
}

QWidget* tillOrderHistory(ProviderContainer& container, QString cartId, std::function<void()> onBack)
{
    return new CartHistoryScreen(container, std::move(cartId), std::move(onBack));
}

QWidget* tillOrderPayments(ProviderContainer& container, std::function<void()> onBack)
{
    return new CartPaymentsScreen(container, std::move(onBack));
}

QWidget* tillLoyaltyOffers(ProviderContainer& container, QString customerId)
{
    return new CartLoyaltyRedeemer(container, std::move(customerId));
}

}  // namespace brelvo
