#include "features/pos/services/table_bill_providers.h"

#include "base/clock_provider.h"
#include "base/di/stream_provider.h"
#include "core/session/current_session.h"
#include "features/pos/services/cart_providers.h"
#include "features/pos/services/carts_list_providers.h"
#include "utils/date_extensions.h"

namespace brelvo {

namespace {

QCoro::Task<void> storedOrdersToday(Ref& ref, StreamSink<QList<Cart>> sink)
{
    const std::optional<QString> siteId = ref.watch(currentSiteIdProvider);
    if (!siteId) {
        sink.add({});
        return detail::noMoreValues<QList<Cart>>();
    }
    const QDateTime now = ref.read(clockProvider).now();
    const CartListStream& today =
        ref.watch(cartsListStreamProvider(OrdersRange{startOfDay(now), endOfDay(now), *siteId}));
    std::shared_ptr<void> subscription =
        today(CartListListener{.onData = [sink](const QList<Cart>& orders) { sink.add(orders); },
                               .onError = [sink](std::exception_ptr error) { sink.addError(error); },
                               .onDone = [] {}});
    ref.onDispose([subscription] {});
    return detail::noMoreValues<QList<Cart>>();
}

// Apart from the current cart, so that a change of the cart does not read the list again.
const StreamProvider<QList<Cart>> storedOrdersTodayProvider{AutoDispose, &storedOrdersToday};

template <typename T, typename U, typename F>
AsyncValue<T> mapAsync(const AsyncValue<U>& from, F map)
{
    if (from.hasValue())
        return AsyncValue<T>::data(map(from.value()));
    if (from.hasError())
        return AsyncValue<T>::error(from.error());
    return AsyncValue<T>::loading();
}

}  // namespace

QList<Cart> withCurrentCart(QList<Cart> stored, const std::optional<Cart>& current)
{
    if (!current || current->items.isEmpty())
        return stored;
    for (Cart& cart : stored) {
        if (cart.id == current->id) {
            cart = *current;
            return stored;
        }
    }
    stored.append(*current);
    return stored;
}

const Provider<AsyncValue<QList<Cart>>> todaysOrdersProvider{
    AutoDispose, [](Ref& ref) {
        const AsyncValue<std::optional<Cart>> cart = ref.watch(cartProvider);
        const std::optional<Cart>* current = cart.latestValue();
        const std::optional<Cart> now = current ? *current : std::nullopt;
        return mapAsync<QList<Cart>>(ref.watch(storedOrdersTodayProvider),
                                     [&now](const QList<Cart>& stored) { return withCurrentCart(stored, now); });
    }};

const ProviderFamily<AsyncValue<TableBill>, QString> tableBillProvider{
    AutoDispose, [](Ref& ref, const QString& tableId) {
        return mapAsync<TableBill>(ref.watch(todaysOrdersProvider),
                                   [&tableId](const QList<Cart>& carts) { return TableBill::from(carts, tableId); });
    }};

}  // namespace brelvo
