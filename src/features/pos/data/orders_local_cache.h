#pragma once

#include "base/async/task_scope.h"
#include "base/clock.h"
#include "base/di/provider.h"
#include "core/storage/document_database.h"
#include "features/pos/model/cart.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace brelvo {

// A stream of order lists: given a listener, it delivers lists, an error or its end to it until
// the subscription it returns goes.
struct CartListListener {
    std::function<void(const QList<Cart>&)> onData;
    std::function<void(std::exception_ptr)> onError;
    std::function<void()> onDone;
    // Just before each read of the cloud's list, when the stream reads one.
    std::function<void()> onRead;
};
using CartListStream = std::function<std::shared_ptr<void>(CartListListener)>;
// The orders still waiting in the upload queue, by order id. Read before each cloud read and
// again when its list arrives: an order the queue sends in between may be missing from that list.
using QueuedOrdersLoader = std::function<QHash<QString, Cart>()>;

// About three days of recent orders on the device, for the orders list and for opening an
// order offline. Does nothing (and gives nothing) before the local database is open.
class OrdersLocalCache {
public:
    static inline const StringStore store{QStringLiteral("orders_cache")};
    // The orders by time: "<wall-clock time><U+001F><order id>", so that the prune and a window's
    // read take a key range, not a look at every order kept.
    static inline const StringStore timesStore{QStringLiteral("orders_cache_times")};
    static constexpr qint64 keptSeconds = 259200;

    // Without a database of its own it uses the one start-up opened.
    explicit OrdersLocalCache(const Clock& clock = Clock::system(), DocumentDatabase* database = nullptr);

    QCoro::Task<void> put(const QString& siteId, const Cart& cart);
    // The same from the order's JSON text, kept as it is; throws FormatException for a text
    // that is no order.
    QCoro::Task<void> putJson(QString siteId, QString cartJson);
    // The same where the caller knows the order's id and stamp.
    QCoro::Task<void> putJson(QString siteId, QString cartJson, QString orderId, QString timestamp);
    // One transaction, then the orders older than three days go, whichever site they belong to.
    QCoro::Task<void> putAll(const QString& siteId, const QList<Cart>& carts);
    QCoro::Task<void> remove(const QString& orderId);
    QCoro::Task<std::optional<Cart>> get(const QString& orderId);
    // The site's orders from `from` to `to`, both included, newest first.
    QCoro::Task<QList<Cart>> between(const QString& siteId, const QDateTime& from, const QDateTime& to);

    // The cloud's orders list with the device's copy: cached orders at once (until the first
    // cloud list), every cloud list merged with the queued orders of the window and cached so,
    // and cached orders again before an offline error. Nothing starts until it is listened to.
    CartListStream withLocal(CartListStream remote, QDateTime from, QString siteId, QDateTime to,
                             QueuedOrdersLoader queued);

    // The order's wall-clock time: its stamp with the offset dropped, or now when unreadable.
    QDateTime timeOf(const Cart& cart) const;

private:
    DocumentDatabase* database() const;
    QDateTime timeOfStamp(const QString& timestamp) const;
    void putRecord(DocumentDatabase& database, const QString& siteId, const QString& orderId, const QDateTime& when,
                   const QString& cartJson);
    void prune(DocumentDatabase& database);
    void removeRecord(DocumentDatabase& database, const QString& orderId);
    // A store kept before the times were filed gets them once.
    void fileTimes(DocumentDatabase& database);

    const Clock& m_clock;
    DocumentDatabase* m_database;
    DocumentDatabase* m_timesFiled = nullptr;
    TaskScope m_tasks;  // last: goes first
};

inline const Provider<OrdersLocalCache> ordersLocalCacheProvider{
    [](Ref&) { return std::make_unique<OrdersLocalCache>(); }};

}  // namespace brelvo
