/*
 * Turns the locally stored cart into the values that screens watch. The cart stream subscribes to
 * the local record before it reads it, so a change between the two steps is not missed, and the
 * due, balance and next payment are worked out from the cart it last gave. The card-waiting stream
 * does the same with the payments stored for the current cart's id and, together with the screen
 * lock, makes the cart read-only. CartSplitPayment holds the bill split, which counts only while
 * it belongs to the current cart.
 */
#include "features/pos/services/cart_providers.h"

#include "core/audit/audit_service.h"
#include "core/session/current_session.h"
#include "features/pos/data/current_cart_local_repository.h"
#include "features/pos/data/local_payments_repository.h"

#include <memory>

namespace brelvo {

namespace {

using CartValue = AsyncValue<std::optional<Cart>>;

// The cart a state carries, also while it loads again.
std::optional<Cart> cartOfState(const CartValue& value)
{
    const std::optional<Cart>* cart = value.latestValue();
    return cart ? *cart : std::nullopt;
}

QCoro::Task<void> emitStoredCart(CurrentCartLocalRepository& local, StreamSink<std::optional<Cart>> sink)
{
    Cart stored = co_await local.fetchCart();
    sink.add(std::move(stored));
}

// Not a coroutine: it subscribes, then the first read gives the record as it stands.
QCoro::Task<void> currentCartStream(Ref& ref, StreamSink<std::optional<Cart>> sink)
{
    // The value is not used; watching it makes the stream start over, with a new subscription,
    // when the site changes.
    ref.watch(currentSiteIdProvider);
    CurrentCartLocalRepository& local = ref.read(currentCartLocalRepositoryProvider);
    // Held by a shared pointer because the subscription must outlive this function: the copy in
    // the dispose callback keeps it alive until it is cancelled there.
    auto changes = std::make_shared<DocumentDatabase::Subscription>(local.watchCart(
        [sink](const Cart& cart) { sink.add(cart); }, [sink](std::exception_ptr error) { sink.addError(error); }));
    ref.onDispose([changes] { changes->cancel(); });
    return emitStoredCart(local, sink);
}

// The id and the sink are taken by value, since the coroutine goes on after its caller's own
// variables are gone.
QCoro::Task<void> emitWaiting(LocalPaymentsRepository& payments, QString cartId, StreamSink<bool> sink)
{
    const QList<CartPayment> waiting = co_await payments.fetchPaymentsByOrderId(cartId);
    sink.add(!waiting.isEmpty());
}

// Only the id counts: a change of the cart's lines does not restart the watch.
const Provider<std::optional<QString>> currentCartIdProvider{AutoDispose, [](Ref& ref) {
    const std::optional<Cart> cart = cartOfState(ref.watch(cartProvider));
    return cart ? std::optional(cart->id) : std::nullopt;
}};

QCoro::Task<void> cardWaitingStream(Ref& ref, StreamSink<bool> sink)
{
    const std::optional<QString> cartId = ref.watch(currentCartIdProvider);
    // Without a cart id there is nothing to watch, so the stream says false once and ends, which
    // spares its watchers from staying in the loading state. A new id builds it again.
    if (!cartId || cartId->isEmpty()) {
        sink.add(false);
        return detail::noMoreValues<bool>();
    }
    LocalPaymentsRepository& payments = ref.read(localPaymentsRepositoryProvider);
    auto changes = std::make_shared<DocumentDatabase::Subscription>(payments.watchPayments(
        *cartId, [sink](const QList<CartPayment>& waiting) { sink.add(!waiting.isEmpty()); }));
    ref.onDispose([changes] { changes->cancel(); });
    return emitWaiting(payments, *cartId, sink);
}

}  // namespace

const StreamProvider<std::optional<Cart>> cartProvider{&currentCartStream};

const Provider<double> cartTotalProvider{AutoDispose, [](Ref& ref) {
    return cartOfState(ref.watch(cartProvider)).value_or(Cart()).totalDue();
}};

const Provider<double> cartBalanceProvider{AutoDispose, [](Ref& ref) {
    return cartOfState(ref.watch(cartProvider)).value_or(Cart()).totalBalance();
}};

const Provider<double> cartBalancePaymentProvider{AutoDispose, [](Ref& ref) {
    const std::optional<SplitPayment>& split = ref.watch(cartSplitPaymentProvider);
    const std::optional<Cart> cart = cartOfState(ref.watch(cartProvider));
    // A split left over from another cart is ignored. A split by people gives its share at once;
    // chosen lines count when they come to more than zero, so an item split with nothing picked
    // yet falls back to the whole balance.
    if (split && cart && split->isFor(*cart)) {
        if (split->people)
            return split->shareFor(*cart);
        const double chosen = split->totalFor(*cart);
        if (chosen > 0)
            return chosen;
    }
    return ref.watch(cartBalanceProvider);
}};

void CartSplitPayment::init(const QString& cartId)
{
    // Calling this again for the same cart keeps the split in progress; another cart's split is
    // replaced by an empty one.
    if (state() && state()->cart == cartId)
        return;
    setState(SplitPayment{.cart = cartId});
}

void CartSplitPayment::addItem(const QString& cartId, const CartItem& item)
{
    // Guarantees a state for this cart, which the reads through state() below depend on. An id
    // already chosen is not added twice.
    init(cartId);
    const QString id = item.id.value_or(QString());
    if (state()->items.contains(id))
        return;
    QStringList items = state()->items;
    items.append(id);
    setState(state()->copyWith(items));
}

void CartSplitPayment::removeItem(const CartItem& item)
{
    if (!state())
        return;
    QStringList items = state()->items;
    items.removeAll(item.id.value_or(QString()));
    setState(state()->copyWith(items));
}

std::optional<SplitPayment> CartSplitPayment::splitByPeople(const Cart& cart, int people)
{
    setState(SplitPayment::byPeople(cart, people));
    return state();
}

std::optional<SplitPayment> CartSplitPayment::splitByItems(const QString& cartId)
{
    setState(SplitPayment{.cart = cartId});
    return state();
}

void CartSplitPayment::clearSelection()
{
    // A split by people has no picked lines to clear and is left alone; an item split starts again
    // empty for the same cart.
    if (state() && !state()->people)
        setState(SplitPayment{.cart = state()->cart});
}

const StreamProvider<bool> cardWaitingProvider{&cardWaitingStream};

const Provider<bool> isCartReadOnlyProvider{[](Ref& ref) {
    if (ref.watch(isCartScreenLockedProvider))
        return true;
    // The pointer is null until the stream has given a value, and that reads as not waiting.
    const bool* waiting = ref.watch(cardWaitingProvider).latestValue();
    return waiting && *waiting;
}};

const Provider<int> cartItemsCountProvider{[](Ref& ref) {
    ref.watch(currentSiteIdProvider);
    return 0;
}};

const FutureProviderFamily<QList<AuditEvent>, QString> cartAuditEventsProvider{
    AutoDispose, [](Ref& ref, const QString& orderId) { return ref.read(auditServiceProvider).getEventsByEntity(orderId); }};

}  // namespace brelvo
