/*
 * Turns a time range into what the screens read: a polled cart stream laid over the device's copy,
 * or a single fetch of carts or payments. The stream takes its site from the range, while the
 * single cart fetch follows the current site.
 */
#include "features/pos/services/carts_list_providers.h"

#include "core/session/current_session.h"
#include "features/pos/data/cart_remote_sync_queue.h"
#include "features/pos/data/carts_remote_repository.h"
#include "features/pos/services/payments_list_provider.h"

namespace brelvo {

CartListStream cartsListStream(Ref& ref, const OrdersRange& range)
{
    CartsRemoteRepository& repository = ref.watch(cartsRemoteRepositoryProvider);
    // Polling ends within one cycle of the last listener leaving.
    CartListStream remote = repository.watchCarts(
        {range.from, range.to}, [active = ref.cancellationToken()] { return !active.isCancelled(); }, range.siteId);
    ProviderContainer& container = ref.container();
    // Reads the queue on each call, so a cart queued after the stream began is seen too. The
    // container is held by reference and must outlive the loader.
    QueuedOrdersLoader queued = [&container] { return container.read(cartRemoteSyncQueueProvider).unsentCarts(); };
    return ref.read(ordersLocalCacheProvider)
        .withLocal(std::move(remote), range.from, range.siteId, range.to, std::move(queued));
}

QCoro::Task<QList<Cart>> cartsListFuture(Ref& ref, const OrdersWindow& range)
{
    const std::optional<QString> siteId = ref.watch(currentSiteIdProvider);
    if (!siteId)
        co_return QList<Cart>{};
    co_return co_await ref.watch(cartsRemoteRepositoryProvider).fetchCarts(range, *siteId);
}

// Selected by register, so unlike the cart fetch it needs no current site.
QCoro::Task<QList<CartPayment>> paymentsListFuture(Ref& ref, const PaymentsRange& range)
{
    co_return co_await ref.watch(cartsRemoteRepositoryProvider).fetchPayments(range.registerId, {range.start, range.end});
}

}  // namespace brelvo
