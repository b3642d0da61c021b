/*
 * Turns changes of the current cart, and payment starts reported by callers, into events for
 * listeners. The subscription to the cart provider compares each value with the one before it, and
 * what differs decides the event. Delivery goes through the application's event loop, so a
 * listener runs after the code that caused the event has returned.
 */
#include "features/pos/services/cart_events_service.h"

#include "base/clock_provider.h"
#include "features/pos/services/cart_providers.h"
#include "utils/log_categories.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace brelvo {

QString toString(CartEventType type)
{
    switch (type) {
    case CartEventType::cartCreated:
        return QStringLiteral("CartEventType.cartCreated");
    case CartEventType::firstItemAdded:
        return QStringLiteral("CartEventType.firstItemAdded");
    case CartEventType::paymentStarted:
        return QStringLiteral("CartEventType.paymentStarted");
    }
    return {};
}

QString CartEvent::toString() const
{
    return QStringLiteral("CartEvent(") + brelvo::toString(type) + QStringLiteral(" at ")
           + at.toString(Qt::ISODateWithMs) + QStringLiteral(", cart: ") + cartId + QLatin1Char(')');
}

CartEventsService::CartEventsService(ProviderContainer& container) : m_container(container)
{
    using CartValue = AsyncValue<std::optional<Cart>>;
    // A state with no value yet becomes an empty optional, which raises no event.
    const auto carried = [](const CartValue& value) {
        const std::optional<Cart>* cart = value.latestValue();
        return cart ? *cart : std::nullopt;
    };
    m_carts = container.listen(cartProvider, [this, carried](const CartValue& previous, const CartValue& next) {
        onCartChanged(carried(previous), carried(next));
    });
    // A record read while subscribing is that first load already.
    if (container.read(cartProvider).latestValue())
        m_firstChange = false;
}

CartEventsService::~CartEventsService()
{
    // Events still queued check this token and are dropped.
    m_open.cancel();
}

// The list holds weak pointers only, so the caller must keep the returned subscription; releasing
// it ends the listening. Entries that ended are swept out at the next call.
CartEventsService::Subscription CartEventsService::listen(Listener listener)
{
    auto held = std::make_shared<Listener>(std::move(listener));
    std::erase_if(*m_listeners, [](const std::weak_ptr<Listener>& entry) { return entry.expired(); });
    m_listeners->push_back(held);
    return held;
}

void CartEventsService::notifyPaymentStarted(const QString& cartId, double amount)
{
    qCDebug(lcPos).noquote() << QStringLiteral("Payment started for cart ") + cartId + QStringLiteral(", amount ")
                                    + QString::number(amount, 'f', 2);
    emitEvent(CartEventType::paymentStarted, cartId);
}

void CartEventsService::onCartChanged(const std::optional<Cart>& previous, const std::optional<Cart>& next)
{
    // The first change is the stored cart loading at start.
    if (m_firstChange) {
        m_firstChange = false;
        return;
    }
    if (!previous || !next)
        return;
    // Both tests can hold for one change: an empty cart replaced by another order with lines
    // raises firstItemAdded, then cartCreated, both with the new id.
    if (previous->items.isEmpty() && !next->items.isEmpty())
        emitEvent(CartEventType::firstItemAdded, next->id);
    if (previous->id != next->id)
        emitEvent(CartEventType::cartCreated, next->id);
}

void CartEventsService::emitEvent(CartEventType type, const QString& cartId)
{
    if (m_open.isCancelled())
        return;
    // The time is that of the change, not of the later delivery.
    const CartEvent event{type, m_container.read(clockProvider).now(), cartId};
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [open = m_open.token(), listeners = m_listeners, event] {
            if (!open)
                return;
            // Iterates over a copy because a listener may call listen(), which erases from and
            // appends to the shared list.
            const std::vector<std::weak_ptr<Listener>> current = *listeners;
            for (const std::weak_ptr<Listener>& entry : current) {
                // The locked pointer keeps the callback alive while it runs, even if it releases
                // its own subscription.
                if (const std::shared_ptr<Listener> listener = entry.lock())
                    (*listener)(event);
            }
        },
        Qt::QueuedConnection);
}

const Provider<CartEventsService> cartEventsServiceProvider{
    [](Ref& ref) { return std::make_unique<CartEventsService>(ref.container()); }};

}  // namespace brelvo
