#include "features/pos/data/orders_local_cache.h"

#include "core/local_database.h"
#include "utils/date_extensions.h"

#include <algorithm>

namespace brelvo {

namespace {

// Local, without offset, so that the texts sort as the times do.
QString wallClockText(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

}  // namespace

DocumentDatabase* OrdersLocalCache::database() const
{
    return m_database ? m_database : LocalDatabase::dbOrNull();
}

QDateTime OrdersLocalCache::timeOf(const Cart& cart) const
{
    return DateTimeTz::tryParseToSame(cart.timestamp, m_clock.timeZone()).value_or(m_clock.now());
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
        for (const Cart& cart : carts) {
            db->put(store, cart.id,
                    QJsonObject{{"siteId", siteId}, {"ts", wallClockText(timeOf(cart))},
                                {"cart", QString::fromUtf8(cart.toJson())}});
        }
    });
    prune(*db);
}

void OrdersLocalCache::prune(DocumentDatabase& db)
{
    const QString cutoff = wallClockText(m_clock.now().addSecs(-keptSeconds));
    db.transaction([&] {
        for (const Record<QString>& record : db.find(store, Finder{Filter::lessThan("ts", cutoff)}))
            db.remove(store, record.key);
    });
}

QCoro::Task<void> OrdersLocalCache::remove(const QString& orderId)
{
    if (DocumentDatabase* db = database())
        db->remove(store, orderId);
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
    QList<QPair<QDateTime, Cart>> found;
    for (const Record<QString>& record : db->find(store, Finder{Filter::equals("siteId", siteId)})) {
        Cart cart = Cart::fromJson(record.value.toObject().value("cart").toString().toUtf8(), m_clock);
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
