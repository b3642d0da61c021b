/*
 * Feeds a stream with today's undecided online orders by filtering the orders list of the current
 * site. A run first emits an empty list, then stops there or subscribes to today's list and passes
 * on a filtered copy of every update. The watched site providers decide which list is followed.
 */
#include "features/pos/services/pending_online_orders_provider.h"

#include "base/clock_provider.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "features/pos/model/orders_filter.h"
#include "features/pos/services/carts_list_providers.h"
#include "utils/date_extensions.h"

namespace brelvo {

QList<Cart> waitingOnlineOrders(const QList<Cart>& orders)
{
    QList<Cart> waiting;
    for (const Cart& order : orders)
        if (isPendingOnlineOrder(order))
            waiting.append(order);
    return waiting;
}

QCoro::Task<void> pendingOnlineOrders(Ref& ref, StreamSink<QList<Cart>> sink)
{
    const std::optional<QString> siteId = ref.watch(currentSiteIdProvider);
    // The last known site counts while the record reloads or after a failed read.
    const std::optional<Site>* site = ref.watch(currentSiteProvider).latestValue();
    // Checked from the outside in: a value has been read, it holds a site, and that site takes
    // self-orders.
    const bool selfOrder = site && *site && (*site)->selfOrdering();
    // Sent before the early return, so listeners have a value on both paths.
    sink.add({});
    if (!siteId || !selfOrder)
        return detail::noMoreValues<QList<Cart>>();
    // The clock is read once, so the range covers the day on which this run started.
    const QDateTime now = ref.read(clockProvider).now();
    const CartListStream& today =
        ref.watch(cartsListStreamProvider(OrdersRange{startOfDay(now), endOfDay(now), *siteId}));
    std::shared_ptr<void> subscription =
        today(CartListListener{.onData = [sink](const QList<Cart>& orders) { sink.add(waitingOnlineOrders(orders)); },
                               .onError = [](std::exception_ptr) {},  // the list polls again; the last value stays
                               .onDone = [] {}});
    // The empty callback exists for its capture, which keeps the subscription token held after
    // this function returns.
    ref.onDispose([subscription] {});
    return detail::noMoreValues<QList<Cart>>();
}

}  // namespace brelvo
