#pragma once

#include "base/di/provider.h"
#include "core/storage/document_database.h"
#include "core/sync/sync_repository.h"
#include "features/customers/model/customer_transaction.h"
#include "features/pos/model/cart.h"

#include <QHash>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace brelvo {

class CartsRemoteRepository;

// The order upload queue: every order change of the till, queued with the site as its record id
// so a site's order writes go in the order they were made, and never given up. An order no
// attempt can write is set aside instead, so it does not hold back the site's later sales.
class CartRemoteSyncQueue : public SyncRepository {
public:
    static inline const QString entityType = QStringLiteral("cart");
    // Integer keys in write order; each record holds "op", "cart", "tx", "remove", "cartId",
    // "siteId", "siteName" and "ts".
    static inline const IntStore legacyStore{QStringLiteral("cart_sync_queue")};
    // Changes that cannot be written: the change's stored form and "error".
    static inline const IntStore setAsideStore{QStringLiteral("cart_set_aside")};

    explicit CartRemoteSyncQueue(ProviderContainer& container);

    // Both complete once the change is recorded, and fail without a site or a user.
    QCoro::Task<void> enqueueUpsert(Cart cart, std::optional<CustomerTransaction> transaction = std::nullopt);
    // The same from the JSON text of `cart` the caller made already; it awaits this at once.
    QCoro::Task<void> enqueueUpsertJson(const Cart& cart, const QString& cartJson,
                                        std::optional<CustomerTransaction> transaction = std::nullopt);
    QCoro::Task<void> enqueueDelete(QString cartId);

    AfterCommit applyCreate(const QJsonObject& data) override { return applyUpdate(data); }
    AfterCommit applyUpdate(const QJsonObject& data) override;
    AfterCommit applyDelete(const QJsonObject& data) override;
    QCoro::Task<void> syncToRemote(SyncEvent event, CancellationToken cancel) override;

    // What has not reached the cloud yet. An order whose newest queued change deletes it gives
    // nothing, but still counts as waiting.
    std::optional<Cart> queuedCart(const QString& cartId);
    QHash<QString, Cart> unsentCarts();   // the current site's, by id
    int pendingOrderCount(const std::optional<QString>& siteId = std::nullopt);
    // The unsent "cart" changes of every site, in log order.
    QList<SyncEvent> pending();
    QList<QJsonObject> setAside();

    // Moves the older store's writes, oldest first, into the change log; completes when moved.
    // The move never suspends, so two callers can never run it side by side.
    QCoro::Task<void> moveLegacyQueue();
    // The move, then one drain of the coordinator.
    QCoro::Task<void> flushPending();

private:
    QCoro::Task<void> record(QJsonObject data, QString operation);
    std::shared_ptr<CartsRemoteRepository> writer();
    void putAside(const SyncEvent& event, const QString& error);
    bool changedLater(const SyncEvent& event, const QString& cartId);
    int moveLegacyRecords();

    ProviderContainer& m_container;
    std::shared_ptr<CartsRemoteRepository> m_writer;
    // The order the last upsert from a cart queued, so its recent-orders copy is not read back
    // from the text.
    struct Queued {
        QString json;
        QString id;
        QString timestamp;
    };
    std::optional<Queued> m_lastQueued;
};

// Built on first use, which registers it with the change queue for "cart", never giving up.
extern const Provider<CartRemoteSyncQueue> cartRemoteSyncQueueProvider;

}  // namespace brelvo
