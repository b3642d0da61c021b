#pragma once

#include "base/di/provider.h"
#include "core/storage/document_database.h"
#include "core/sync/sync_repository.h"
#include "features/customers/model/customer_transaction.h"
#include "features/pos/data/carts_remote_repository.h"
#include "features/pos/model/cart.h"

#include <QHash>

#include <functional>
#include <vector>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace brelvo {

class CartsRemoteRepository;

// The order upload queue: every order change of the till, queued with the order's id as its
// record id so each order's writes go in the order they were made while different orders go side
// by side, and never given up: an order that keeps failing waits its back-off behind the others.
// An order no attempt can write is kept on the device instead (with the order's later changes, in
// order), and is sent again once what blocked it is mended.
class CartRemoteSyncQueue : public SyncRepository {
public:
    static inline const QString entityType = QStringLiteral("cart");
    // Integer keys in write order; each record holds "op", "cart", "tx", "remove", "cartId",
    // "siteId", "siteName" and "ts".
    static inline const IntStore legacyStore{QStringLiteral("cart_sync_queue")};
    // The sentence a change waiting behind a kept change of its order is kept with.
    static inline const QString waitsBehindKept =
        QStringLiteral("An earlier change of this order is kept on this till");
    // What the order write made of a queued copy: the copy as queued (its JSON text) and the order
    // as stored, other tills' payments and changes merged in.
    using StoredListener = std::function<void(const QString& sentJson, const Cart& stored)>;

    explicit CartRemoteSyncQueue(ProviderContainer& container);

    // Both complete once the change is recorded, and fail without a site or a user. `edit` says
    // what the copy changed and which account entries go with it.
    QCoro::Task<void> enqueueUpsert(Cart cart, OrderEdit edit = {});
    // The same from the JSON text of `cart` the caller made already; it awaits this at once.
    QCoro::Task<void> enqueueUpsertJson(const Cart& cart, const QString& cartJson, OrderEdit edit = {});
    QCoro::Task<void> enqueueDelete(QString cartId);

    AfterCommit applyCreate(const QJsonObject& data) override { return applyUpdate(data); }
    AfterCommit applyUpdate(const QJsonObject& data) override;
    AfterCommit applyDelete(const QJsonObject& data) override;
    QCoro::Task<void> syncToRemote(SyncEvent event, CancellationToken cancel) override;

    // What has not reached the cloud yet. An order whose newest queued change deletes it gives
    // nothing, but still counts as waiting; kept orders count as waiting too.
    std::optional<Cart> queuedCart(const QString& cartId);
    QHash<QString, Cart> unsentCarts();   // the current site's, by id
    int pendingOrderCount(const std::optional<QString>& siteId = std::nullopt);
    // The unsent "cart" changes of every site, in log order.
    QList<SyncEvent> pending();
    // The account entries of the customer that this till's unsent order changes of the current
    // site carry (kept ones too), each once: what the cloud's balance does not hold yet.
    QList<CustomerTransaction> queuedAccountEntries(const QString& customerId);
    // The kept changes, oldest first: each the change's stored form with "error" and "orderId".
    QList<QJsonObject> setAside();

    // Moves the older store's writes, oldest first, into the change log, and every kept change
    // back behind them; completes when moved. The move never suspends, so two callers can never
    // run it side by side.
    QCoro::Task<void> moveLegacyQueue();
    // The older store's writes and the kept orders that a register now mends, then one drain of
    // the coordinator.
    QCoro::Task<void> flushPending();

    // Hears every order write that landed, unless a later change of that order is queued. The
    // listening ends with the handle.
    [[nodiscard]] std::shared_ptr<void> onStored(StoredListener listener);

private:
    struct Kept {
        qint64 key;
        SyncEvent event;
        QString error;
        QString orderId;
    };
    QCoro::Task<void> record(QJsonObject data, QString operation, QString orderId);
    // Changes queued before each order had a chain of its own carry the site as their record id:
    // they take their order's id, so they stay in order with the order's later changes.
    void rekeySiteChains();
    std::shared_ptr<CartsRemoteRepository> writer();
    void putAside(const SyncEvent& event, const QString& orderId, const QString& error);
    QList<Kept> kept();
    bool hasKept(const QString& orderId);
    bool changedLater(const SyncEvent& event, const QString& cartId);
    int moveLegacyRecords();
    // Puts kept orders back in the log: every one when `all`, else those a register now mends.
    int retryKept(bool all);
    std::optional<QString> deviceRegister() const;
    void tellStored(const QString& sentJson, const Cart& stored);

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
    std::vector<std::pair<std::weak_ptr<void>, StoredListener>> m_storedListeners;
    bool m_rekeyed = false;
};

// Built on first use, which registers it with the change queue for "cart", never giving up.
extern const Provider<CartRemoteSyncQueue> cartRemoteSyncQueueProvider;

}  // namespace brelvo
