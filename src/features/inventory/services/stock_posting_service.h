#pragma once

#include "base/di/provider.h"
#include "features/pos/model/cart.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace brelvo {

// Stock use of sales.
class StockPostingService {
public:
    virtual ~StockPostingService() = default;
    // Posts a fully paid cart's stock use and reverses an earlier posting of any other cart,
    // when the site keeps inventory. Never fails.
    virtual QCoro::Task<void> onCartPersisted(Cart cart) = 0;
    // An accepted online order's stock use, queued behind any posting already running;
    // completes when posted and fails with the posting's failure. Without inventory nothing is
    // posted.
    virtual QCoro::Task<void> postSale(Cart) { co_return; }
};

// No site keeps inventory on this till yet: nothing is posted.
class NoStockPosting : public StockPostingService {
public:
    QCoro::Task<void> onCartPersisted(Cart) override { co_return; }
};

inline const Provider<StockPostingService> stockPostingServiceProvider{
    [](Ref&) { return std::shared_ptr<StockPostingService>(std::make_shared<NoStockPosting>()); }};

}  // namespace brelvo
