#pragma once

#include "base/di/stream_provider.h"
#include "features/pos/model/cart.h"

#include <QList>

namespace brelvo {

// Today's online orders of the current site that still wait for a decision, in the orders
// list's order: empty without a site, while the site lacks self-ordering and while today's list
// is still loading. The menu's badge counts them.
QCoro::Task<void> pendingOnlineOrders(Ref& ref, StreamSink<QList<Cart>> sink);
QList<Cart> waitingOnlineOrders(const QList<Cart>& orders);

inline const StreamProvider<QList<Cart>> pendingOnlineOrdersProvider{AutoDispose, &pendingOnlineOrders};

}  // namespace brelvo
