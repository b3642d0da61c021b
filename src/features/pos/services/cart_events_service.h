#pragma once

// Life-cycle events of the current cart (a new cart, its first line, the start of a payment),
// raised from the changes `cartProvider` shows, for whoever wants to react to them.

#include "base/async/cancellation_token.h"
#include "base/di/provider.h"
#include "base/di/provider_container.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace brelvo {

struct Cart;

enum class CartEventType { cartCreated, firstItemAdded, paymentStarted };

QString toString(CartEventType type);   // "CartEventType.firstItemAdded"

struct CartEvent {
    CartEventType type;
    QDateTime at;   // local time
    QString cartId;

    QString toString() const;   // "CartEvent(CartEventType.cartCreated at 2026-...:00.000, cart: id)"
    bool operator==(const CartEvent&) const = default;
};

// A broadcast stream: each event reaches every listener on a later turn of the event loop.
class CartEventsService {
public:
    using Listener = std::function<void(const CartEvent&)>;
    // Listening ends when the handle goes.
    using Subscription = std::shared_ptr<Listener>;

    explicit CartEventsService(ProviderContainer& container);
    ~CartEventsService();
    CartEventsService(const CartEventsService&) = delete;
    CartEventsService& operator=(const CartEventsService&) = delete;

    void notifyPaymentStarted(const QString& cartId, double amount);
    [[nodiscard]] Subscription listen(Listener listener);

private:
    void onCartChanged(const std::optional<Cart>& previous, const std::optional<Cart>& next);
    void emitEvent(CartEventType type, const QString& cartId);

    ProviderContainer& m_container;
    bool m_firstChange = true;
    CancellationSource m_open;  // cancelled when the service goes: events on their way are dropped
    std::shared_ptr<std::vector<std::weak_ptr<Listener>>> m_listeners =
        std::make_shared<std::vector<std::weak_ptr<Listener>>>();
    ProviderSubscription m_carts;
};

// Kept for the life of the application.
extern const Provider<CartEventsService> cartEventsServiceProvider;

}  // namespace brelvo
