/*
 * Builds the list of orders the till hands to the tables from two watched sources: the stored
 * orders of yesterday and today, and the cart being edited. A private provider listens to the
 * stored orders and sets a timer for the next midnight, which makes it start over with a new
 * range. The public function lays the current cart over the latest stored list and passes loading
 * and error states through.
 */
#include "features/pos/services/table_bill_providers.h"

#include "base/clock_provider.h"
#include "base/di/stream_provider.h"
#include "core/session/current_session.h"
#include "features/pos/services/cart_providers.h"
#include "features/pos/services/carts_list_providers.h"
#include "utils/date_extensions.h"

#include <algorithm>
#include <memory>

namespace brelvo {

namespace {

// Yesterday's and today's, so that an order left unpaid before midnight keeps its table; the
// range moves on at each local midnight, so a till left running overnight lists the new day.
QCoro::Task<void> storedOrdersToday(Ref& ref, StreamSink<QList<Cart>> sink)
{
    const std::optional<QString> siteId = ref.watch(currentSiteIdProvider);
    if (!siteId) {
        // Without a site an empty list is sent, so the tables get data instead of waiting in the
        // loading state.
        sink.add({});
        return detail::noMoreValues<QList<Cart>>();
    }
    Clock& clock = ref.read(clockProvider);
    const QDateTime now = clock.now();
    const QDateTime today = startOfDay(now);
    const QDateTime midnight = startOfDay(addCalendarDays(now, 1));
    // At 23:59:30 the wait is 30000 ms; the floor of 1 keeps it positive.
    auto nextDay = std::make_shared<TimerHandle>(
        clock.singleShot(std::chrono::milliseconds(std::max<qint64>(1, now.msecsTo(midnight))),
                         [&ref] { ref.invalidateSelf(); }));
    const CartListStream& orders = ref.watch(
        cartsListStreamProvider(OrdersRange{startOfDay(addCalendarDays(now, -1)), endOfDay(now), *siteId}));
    std::shared_ptr<void> subscription = orders(
        CartListListener{.onData = [sink, today](const QList<Cart>& stored) { sink.add(tableOrdersFrom(stored, today)); },
                         .onError = [sink](std::exception_ptr error) { sink.addError(error); },
                         .onDone = [] {}});
    // The callback's captures keep the subscription and the timer handle alive after this function
    // has returned.
    ref.onDispose([subscription, nextDay] { *nextDay = TimerHandle(); });
    return detail::noMoreValues<QList<Cart>>();
}

// Apart from the current cart, so that a change of the cart does not read the list again.
const StreamProvider<QList<Cart>> storedOrdersTodayProvider{AutoDispose, &storedOrdersToday};

template <typename T, typename U, typename F>
AsyncValue<T> mapAsync(const AsyncValue<U>& from, F map)
{
    // The value is tested first, so a state that holds both a value and an error still counts as
    // data.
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
    // The match is replaced where it stands, so the order keeps its place in the list.
    for (Cart& cart : stored) {
        if (cart.id == current->id) {
            cart = *current;
            return stored;
        }
    }
    stored.append(*current);
    return stored;
}

AsyncValue<QList<Cart>> tillTodaysOrders(Ref& ref)
{
    const AsyncValue<std::optional<Cart>> cart = ref.watch(cartProvider);
    // Null while the cart has no value yet; the stored orders are then shown without waiting for
    // it.
    const std::optional<Cart>* current = cart.latestValue();
    const std::optional<Cart> now = current ? *current : std::nullopt;
    return mapAsync<QList<Cart>>(ref.watch(storedOrdersTodayProvider),
                                 [&now](const QList<Cart>& stored) { return withCurrentCart(stored, now); });
}

}  // namespace brelvo
