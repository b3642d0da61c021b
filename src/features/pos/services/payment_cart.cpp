/*
 * Gives the payment screens plain functions over the cart's providers, so that a caller needs
 * nothing but the container. The functions ending in Now read the state at the moment of the call,
 * and the setters and split functions go through a provider's notifier. The two coroutines wait,
 * one for the cart to finish loading and one for the cart reset. A screen that has to follow
 * changes registers through watchPaymentState and reads the values again when it is called.
 */
#include "features/pos/services/payment_cart.h"

#include "base/async/shared_result.h"
#include "features/pos/services/cart_events_service.h"
#include "features/pos/services/cart_providers.h"
#include "features/pos/services/cart_service.h"
#include "utils/logging_providers.h"

#include <algorithm>

namespace brelvo {

bool cartSells(const Cart& cart, ProductType type)
{
    return std::any_of(cart.items.begin(), cart.items.end(),
                       [type](const CartItem& item) { return item.productType == type; });
}

void logPaymentLine(ProviderContainer& container, const QString& line)
{
    container.read(debugLoggerProvider).log(QStringLiteral("Payment"), line);
}

std::optional<Cart> currentCartNow(ProviderContainer& container)
{
    // Two kinds of absence fold into one here: a null pointer means no value has arrived, an empty
    // optional means the value that arrived holds no cart. Callers get nullopt for both.
    const std::optional<Cart>* cart = container.read(cartProvider).latestValue();
    return cart ? *cart : std::nullopt;
}

// The container is used again after the wait, so it must outlive the task.
QCoro::Task<std::optional<Cart>> currentCartLoaded(ProviderContainer& container)
{
    if (!container.read(cartProvider).isLoading())
        co_return currentCartNow(container);
    auto arrived = std::make_shared<SharedResult<bool>>();
    // The subscription sits in a named local so that it lives in the coroutine frame for the whole
    // wait.
    ProviderSubscription kept = container.listen(cartProvider, [arrived](const AsyncValue<std::optional<Cart>>& next) {
        // The test is on loading alone, so the wait ends even when what arrived is not a cart.
        if (!next.isLoading())
            arrived->setValue(true);
    });
    co_await *arrived;
    // Read afresh on resuming, since the signal carries no cart.
    co_return currentCartNow(container);
}

double cartBalanceNow(ProviderContainer& container)
{
    return container.read(cartBalanceProvider);
}

double cartBalancePaymentNow(ProviderContainer& container)
{
    return container.read(cartBalancePaymentProvider);
}

std::optional<SplitPayment> splitPaymentNow(ProviderContainer& container)
{
    return container.read(cartSplitPaymentProvider);
}

bool keepOrderOpenNow(ProviderContainer& container)
{
    return container.read(keepOrderOpenProvider);
}

void setKeepOrderOpen(ProviderContainer& container, bool keep)
{
    container.read(keepOrderOpenProvider.notifier()).set(keep);
}

void setCartScreenLocked(ProviderContainer& container, bool locked)
{
    container.read(isCartScreenLockedProvider.notifier()).set(locked);
}

void startSplitByPeople(ProviderContainer& container, const Cart& cart, int people)
{
    container.read(cartSplitPaymentProvider.notifier()).splitByPeople(cart, people);
}

void startSplitByItems(ProviderContainer& container, const QString& cartId)
{
    container.read(cartSplitPaymentProvider.notifier()).splitByItems(cartId);
}

void dropSplit(ProviderContainer& container)
{
    container.invalidate(cartSplitPaymentProvider);
}

void clearSplitSelection(ProviderContainer& container)
{
    container.read(cartSplitPaymentProvider.notifier()).clearSelection();
}

QCoro::Task<void> startNewCart(ProviderContainer& container)
{
    CartService& carts = container.read(cartServiceProvider);
    // A named local stays alive in the coroutine frame until the reset has finished.
    const std::optional<QString> none;
    co_await carts.resetCurrentCart(none);
}

void notifyPaymentStarted(ProviderContainer& container, const QString& cartId, double amount)
{
    container.read(cartEventsServiceProvider).notifyPaymentStarted(cartId, amount);
}

void watchPaymentState(ProviderConsumer& consumer, std::function<void()> changed)
{
    // The new values are dropped, so `changed` has to read what it needs. An update that touches
    // several of these providers can call it more than once. It must hold a callable, as an empty
    // std::function throws when called.
    consumer.watch(cartProvider, [changed](const AsyncValue<std::optional<Cart>>&) { changed(); });
    consumer.watch(cartBalancePaymentProvider, [changed](const double&) { changed(); });
    consumer.watch(cartSplitPaymentProvider, [changed](const std::optional<SplitPayment>&) { changed(); });
    consumer.watch(keepOrderOpenProvider, [changed](const bool&) { changed(); });
}

}  // namespace brelvo
