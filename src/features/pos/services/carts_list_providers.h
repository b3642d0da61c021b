#pragma once

// The orders and payments of the cloud table as the screens read them.

#include "base/di/provider_family.h"
#include "features/pos/data/orders_local_cache.h"
#include "features/pos/model/cart.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QList>
#include <QPair>
#include <QString>

namespace brelvo {

// A site's orders from `from` to `to`, both included.
struct OrdersRange {
    QDateTime from;
    QDateTime to;
    QString siteId;

    bool operator==(const OrdersRange&) const = default;
};

inline size_t qHash(const OrdersRange& range, size_t seed = 0)
{
    return qHashMulti(seed, range.from, range.to, range.siteId);
}

using OrdersWindow = QPair<QDateTime, QDateTime>;

// Polled every 10 seconds while it is listened to, shown first from the device's copy, with the
// orders still waiting to be sent in place of the cloud's copies.
CartListStream cartsListStream(Ref& ref, const OrdersRange& range);
QCoro::Task<QList<Cart>> cartsListFuture(Ref& ref, const OrdersWindow& range);

inline const ProviderFamily<CartListStream, OrdersRange> cartsListStreamProvider{
    AutoDispose, [](Ref& ref, const OrdersRange& range) { return cartsListStream(ref, range); }};

// One read of the current site's orders; none without a site.
inline const FutureProviderFamily<QList<Cart>, OrdersWindow> cartsListFutureProvider{
    AutoDispose, [](Ref& ref, const OrdersWindow& range) { return cartsListFuture(ref, range); }};

}  // namespace brelvo
