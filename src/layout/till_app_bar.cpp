/*
 * Assembles the till's app bar from the shell's buttons and from callbacks for navigation, orders
 * and the choice of register. The callbacks find the router through the bar itself, at the time
 * they run. Several of them keep the container by reference, so it must outlive the bar.
 */
#include "layout/till_app_bar.h"

#include "features/pos/services/cart_providers.h"
#include "features/pos/services/carts_list_current_date.h"
#include "features/notifications/ui/notification_icon_widget.h"
#include "features/products/ui/home_app_bar/home_app_bar.h"
#include "features/settings/ui/registers/register_choice.h"
#include "layout/account_button.h"
#include "layout/app_menu_button.h"
#include "layout/router_view.h"

#include <QPointer>

#include <memory>

namespace brelvo {

HomeAppBar* tillAppBar(ProviderContainer& container, QWidget* screen)
{
    // The bar is the context its router is found from, so it is known only once made.
    auto from = std::make_shared<QPointer<QWidget>>();
    // Each callback copies the shared pointer, so all of them see the bar once it is filled in
    // below. The inner QPointer does not own the bar and turns null when the bar is deleted; a
    // push or go then does nothing.
    const auto push = [from](const QString& name) {
        RouterView* view = *from ? RouterView::of(from->data()) : nullptr;
        if (view && view->router())
            view->router()->pushNamed(name);
    };
    HomeAppBar::Parts parts{
        .leading = AppMenuButton::leadingFor(screen),
        .account = new AccountButton(container),
        .notifications = new NotificationIconWidget(container, [push] { push(QStringLiteral("notifications")); }),
        .goInArea =
            [from](const QString& name) {
                if (*from)
                    goInArea(from->data(), name);
            },
        .push = push,
        .hooks =
            {
                .orderLinesCount = &cartItemsCountProvider,
                // The orders list opens on today, whichever day it showed last.
                .onOpenOrders = [&container] { container.invalidate(cartsListCurrentDateProvider); },
                .onNewOrder = [&container] { container.read(keepOrderOpenProvider.notifier()).set(false); },
                .pickRegister = [&container](QWidget* context) { return pickRegisterToSellAs(context, container); },
            },
    };
    // The parts are moved into the bar before `from` is set, so a navigation callback called
    // during construction would have no effect.
    auto* bar = new HomeAppBar(container, std::move(parts), screen);
    *from = bar;
    return bar;
}

}  // namespace brelvo
