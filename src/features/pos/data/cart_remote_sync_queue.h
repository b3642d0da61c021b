#pragma once

#include "core/di/provider.h"
#include "core/document_database.h"

#include <QCoro/QCoroTask>

namespace brelvo {

// The order upload queue. For now it owns the move of the older, separate queue store into the
// change log; sending orders joins it with the cart core.
class CartRemoteSyncQueue {
public:
    // Integer keys in write order; each record holds "op", "cart", "tx", "remove", "cartId",
    // "siteId", "siteName" and "ts".
    static inline const IntStore legacyStore{QStringLiteral("cart_sync_queue")};

    explicit CartRemoteSyncQueue(ProviderContainer& container) : m_container(container) {}

    // Moves the older store's writes, oldest first, into the change log; completes when moved.
    // The move never suspends, so two callers can never run it side by side.
    QCoro::Task<void> moveLegacyQueue();
    // The move, then one drain of the coordinator.
    QCoro::Task<void> flushPending();

private:
    int moveLegacyRecords();

    ProviderContainer& m_container;
};

extern const Provider<CartRemoteSyncQueue> cartRemoteSyncQueueProvider;

}  // namespace brelvo
