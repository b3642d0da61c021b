#include "features/pos/data/orders_local_cache.h"

#include "base/async/serial_queue.h"
#include "core/storage/local_database.h"
#include "core/connectivity/offline_error.h"
#include "exceptions/format_exception.h"
#include "utils/date_extensions.h"
#include "utils/log_categories.h"

#include <QJsonDocument>

#include <algorithm>
#include <utility>

namespace brelvo {

namespace {

// Local, without offset, so that the texts sort as the times do.
QString wallClockText(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

const QChar kTimeSeparator(0x1f);

QString timeKey(const QString& wallClock, const QString& orderId) { return wallClock + kTimeSeparator + orderId; }

QString orderOfTimeKey(const QString& key) { return key.mid(key.indexOf(kTimeSeparator) + 1); }

// One listener of `withLocal`. Its steps run one at a time so that lists reach the listener in
// the order the cloud sent them.
struct MergedOrders {
    CartListListener out;
    SerialQueue steps;
    std::shared_ptr<void> remote;
    bool cloudArrived = false;
    bool cancelled = false;
    QHash<QString, Cart> waitingAtRead;

    void deliver(const QList<Cart>& carts) const
    {
        if (!cancelled)
            out.onData(carts);
    }
};

}  // namespace

OrdersLocalCache::OrdersLocalCache(const Clock& clock, DocumentDatabase* database)
    : m_clock(clock), m_database(database), m_tasks(logFailureTo(lcPos(), "OrdersLocalCache"))
{
}

DocumentDatabase* OrdersLocalCache::database() const
{
    return m_database ? m_database : LocalDatabase::dbOrNull();
}

QDateTime OrdersLocalCache::timeOf(const Cart& cart) const
{
    return timeOfStamp(cart.timestamp);
}

QDateTime OrdersLocalCache::timeOfStamp(const QString& timestamp) const
{
    return DateTimeTz::tryParseToSame(timestamp, m_clock.timeZone()).value_or(m_clock.now());
}

CartListStream OrdersLocalCache::withLocal(CartListStream remote, QDateTime from, QString siteId, QDateTime to,
                                           QueuedOrdersLoader queued)
{
    return [this, remote = std::move(remote), from, siteId, to, queued = std::move(queued)](CartListListener out) {
        auto state = std::make_shared<MergedOrders>();
        state->out = std::move(out);
        const auto step = [this](const std::shared_ptr<MergedOrders>& state, std::function<QCoro::Task<void>()> work) {
            m_tasks.start(
                state->steps.run([state, alive = m_tasks.token(), work = std::move(work)]() -> QCoro::Task<void> {
                    if (!state->cancelled && alive)
                        co_await work();
                }));
        };
        const auto newestFirst = [this](QList<Cart> carts) {
            std::stable_sort(carts.begin(), carts.end(),
                             [this](const Cart& a, const Cart& b) { return timeOf(a) > timeOf(b); });
            return carts;
        };

        step(state, [this, state, siteId, from, to]() -> QCoro::Task<void> {
            try {
                const QList<Cart> cached = co_await between(siteId, from, to);
                if (!state->cloudArrived && !cached.isEmpty())
                    state->deliver(cached);
            } catch (...) {
            }
        });

        const std::weak_ptr<MergedOrders> weak = state;
        CartListListener fromCloud;
        const auto waitingNow = [queued] {
            try {
                if (queued)
                    return queued();
            } catch (...) {
            }
            return QHash<QString, Cart>{};
        };
        // What waited when the read began: an order the queue sends while the read runs is in
        // neither the (older) cloud list nor the queue by the time the list arrives.
        fromCloud.onRead = [weak, waitingNow] {
            if (const auto state = weak.lock())
                state->waitingAtRead = waitingNow();
        };
        fromCloud.onData = [this, weak, step, siteId, from, to, waitingNow, newestFirst](const QList<Cart>& list) {
            const auto state = weak.lock();
            if (!state)
                return;
            state->cloudArrived = true;
            // Taken now, not when the step runs; a copy queued since the read began is newer.
            QHash<QString, Cart> waiting = std::exchange(state->waitingAtRead, {});
            waiting.insert(waitingNow());
            step(state, [this, state, list, waiting, siteId, from, to, newestFirst]() -> QCoro::Task<void> {
                QHash<QString, Cart> byId;
                for (const Cart& cart : list)
                    byId.insert(cart.id, cart);
                for (const Cart& cart : waiting) {
                    const QDateTime when = timeOf(cart);
                    if (when >= from && when <= to)
                        byId.insert(cart.id, cart);
                }
                const QList<Cart> merged = newestFirst(byId.values());
                try {
                    // The merged list, so an offline read later still shows the unsent copies.
                    co_await putAll(siteId, merged);
                } catch (...) {
                }
                state->deliver(merged);
            });
        };
        fromCloud.onError = [this, weak, step, siteId, from, to](std::exception_ptr error) {
            if (const auto state = weak.lock()) {
                step(state, [this, state, error, siteId, from, to]() -> QCoro::Task<void> {
                    if (isOfflineError(error)) {
                        try {
                            const QList<Cart> cached = co_await between(siteId, from, to);
                            if (!cached.isEmpty())
                                state->deliver(cached);
                        } catch (...) {
                        }
                    }
                    if (!state->cancelled && state->out.onError)
                        state->out.onError(error);
                });
            }
        };
        fromCloud.onDone = [weak, step] {
            if (const auto state = weak.lock()) {
                step(state, [state]() -> QCoro::Task<void> {
                    if (!state->cancelled && state->out.onDone)
                        state->out.onDone();
                    co_return;
                });
            }
        };
        state->remote = remote(std::move(fromCloud));
        // Ending the subscription ends the cloud's and drops what is still on its way.
        return std::shared_ptr<void>(nullptr, [state](void*) {
            state->cancelled = true;
            state->remote.reset();
        });
    };
}

QCoro::Task<void> OrdersLocalCache::put(const QString& siteId, const Cart& cart)
{
    const QList<Cart> one{cart};
    co_await putAll(siteId, one);
}

QCoro::Task<void> OrdersLocalCache::putAll(const QString& siteId, const QList<Cart>& carts)
{
    DocumentDatabase* db = database();
    if (!db)
        co_return;
    db->transaction([&] {
        for (const Cart& cart : carts)
            putRecord(*db, siteId, cart.id, timeOf(cart), QString::fromUtf8(cart.toJson()));
    });
    prune(*db);
}

QCoro::Task<void> OrdersLocalCache::putJson(QString siteId, QString cartJson)
{
    DocumentDatabase* db = database();
    if (!db)
        co_return;
    // Only the id and the stamp are read: the text is stored as it came.
    const QJsonDocument document = QJsonDocument::fromJson(cartJson.toUtf8());
    const QJsonValue id = document.object().value(QStringLiteral("id"));
    if (!document.isObject() || !id.isString())
        throw FormatException(QStringLiteral("An order copy that is no order"));
    putRecord(*db, siteId, id.toString(), timeOfStamp(document.object().value(QStringLiteral("timestamp")).toString()),
              cartJson);
    prune(*db);
}

QCoro::Task<void> OrdersLocalCache::putJson(QString siteId, QString cartJson, QString orderId, QString timestamp)
{
    DocumentDatabase* db = database();
    if (!db)
        co_return;
    putRecord(*db, siteId, orderId, timeOfStamp(timestamp), cartJson);
    prune(*db);
}

void OrdersLocalCache::putRecord(DocumentDatabase& db, const QString& siteId, const QString& orderId,
                                 const QDateTime& when, const QString& cartJson)
{
    fileTimes(db);
    const QString ts = wallClockText(when);
    db.transaction([&] {
        if (const std::optional<QJsonValue> was = db.get(store, orderId)) {
            const QString filed = was->toObject().value("ts").toString();
            if (filed != ts)
                db.remove(timesStore, timeKey(filed, orderId));
        }
        db.put(store, orderId, QJsonObject{{"siteId", siteId}, {"ts", ts}, {"cart", cartJson}});
        db.put(timesStore, timeKey(ts, orderId), QJsonObject{{"siteId", siteId}});
    });
}

void OrdersLocalCache::removeRecord(DocumentDatabase& db, const QString& orderId)
{
    db.transaction([&] {
        if (const std::optional<QJsonValue> was = db.get(store, orderId)) {
            db.remove(timesStore, timeKey(was->toObject().value("ts").toString(), orderId));
            db.remove(store, orderId);
        }
    });
}

void OrdersLocalCache::fileTimes(DocumentDatabase& db)
{
    if (m_timesFiled == &db)
        return;
    db.transaction([&] {
        if (db.count(timesStore.name) == 0)
            for (const Record<QString>& record : db.find(store))
                db.put(timesStore, timeKey(record.value.toObject().value("ts").toString(), record.key),
                       QJsonObject{{"siteId", record.value.toObject().value("siteId")}});
    });
    m_timesFiled = &db;
}

void OrdersLocalCache::prune(DocumentDatabase& db)
{
    fileTimes(db);
    const QString cutoff = wallClockText(m_clock.now().addSecs(-keptSeconds));
    db.transaction([&] {
        for (const Record<QString>& filed : db.find(timesStore, Finder{KeyRange{QString(), cutoff}.filter()})) {
            db.remove(store, orderOfTimeKey(filed.key));
            db.remove(timesStore, filed.key);
        }
    });
}

QCoro::Task<void> OrdersLocalCache::remove(const QString& orderId)
{
    if (DocumentDatabase* db = database()) {
        fileTimes(*db);
        removeRecord(*db, orderId);
    }
    co_return;
}

QCoro::Task<std::optional<Cart>> OrdersLocalCache::get(const QString& orderId)
{
    DocumentDatabase* db = database();
    if (!db)
        co_return std::nullopt;
    const std::optional<QJsonValue> record = db->get(store, orderId);
    if (!record)
        co_return std::nullopt;
    co_return Cart::fromJson(record->toObject().value("cart").toString().toUtf8(), m_clock);
}

QCoro::Task<QList<Cart>> OrdersLocalCache::between(const QString& siteId, const QDateTime& from, const QDateTime& to)
{
    DocumentDatabase* db = database();
    if (!db)
        co_return QList<Cart>{};
    fileTimes(*db);
    // The window's keys, the last millisecond of `to` included.
    const KeyRange window{wallClockText(from), wallClockText(to) + QChar(kTimeSeparator.unicode() + 1)};
    QList<QPair<QDateTime, Cart>> found;
    for (const Record<QString>& filed : db->find(timesStore, Finder{window.filter()})) {
        if (filed.value.toObject().value("siteId").toString() != siteId)
            continue;
        const std::optional<QJsonValue> record = db->get(store, orderOfTimeKey(filed.key));
        if (!record)
            continue;
        Cart cart = Cart::fromJson(record->toObject().value("cart").toString().toUtf8(), m_clock);
        const QDateTime when = timeOf(cart);
        if (when >= from && when <= to)
            found.append({when, std::move(cart)});
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<Cart> carts;
    for (auto& [when, cart] : found)
        carts.append(std::move(cart));
    co_return carts;
}

}  // namespace brelvo
