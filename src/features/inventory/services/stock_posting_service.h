#pragma once

#include "base/async/serial_queue.h"
#include "base/async/task_scope.h"
#include "base/di/provider.h"
#include "features/inventory/services/recipe_resolver.h"
#include "features/pos/model/cart.h"
#include "features/products/model/product.h"

#include <QHash>
#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace brelvo {

class ProviderContainer;

// Stock use of sales.
class StockPostingService {
public:
    virtual ~StockPostingService() = default;
    // Posts a fully paid cart's stock use and reverses an earlier posting of any other cart.
    // Never fails.
    virtual QCoro::Task<void> onCartPersisted(Cart cart) = 0;
    // An accepted online order's stock use, queued behind any posting already running;
    // completes when posted and fails with the posting's failure.
    virtual QCoro::Task<void> postSale(Cart) { co_return; }
    // Finishes, behind any posting running, the current site's postings that stopped part way;
    // a failure is logged.
    virtual void startResume() {}
};

// What an order has taken off stock on this device, stored under "posted:" + site + ":" + order.
// While a posting run is under way its target stays in "pending", so a run cut short is finished
// from it.
struct PostedStock {
    StockUse items;             // base units posted per item
    QHash<QString, int> count;  // postings made per item
    struct Pending {
        StockUse needed;
        QHash<QString, QString> lines;  // item id to the cart line positions using it, "0,2"
    };
    std::optional<Pending> pending;

    bool isEmpty() const { return items.isEmpty() && count.isEmpty(); }
    QJsonObject toJson() const;
    // Tolerant: missing maps are empty, numbers read as doubles (items) or truncated (count).
    static PostedStock fromJson(const QJsonObject& json);
};

// Keeps what the ledger holds for an order equal to what the order consumes now: each run posts
// the difference as `sold` or `returned` movements under ids fixed by the order, the item and
// the posting count, so a repeated run or a resend posts each once.
class LedgerStockPosting : public StockPostingService {
public:
    explicit LedgerStockPosting(ProviderContainer& container);

    QCoro::Task<void> onCartPersisted(Cart cart) override;
    QCoro::Task<void> postSale(Cart cart) override;
    QCoro::Task<void> reverseSale(Cart cart);
    // Finishes the current site's runs that stopped part way. Failures pass on.
    QCoro::Task<void> resumePending();
    void startResume() override;

    // The movement id of an order's posting of an item after `n` earlier postings.
    static QString movementId(const QString& orderId, const QString& itemId, int n);

private:
    template <typename F>
    auto serialized(F action)
    {
        return m_queue.run(std::move(action));
    }
    QCoro::Task<void> finishPending();
    QCoro::Task<PostedStock> postedFor(QString siteId, QString orderId);
    QCoro::Task<void> reconcile(QString orderId, StockUse needed, QHash<QString, QString> lines,
                                QHash<QString, Product> products);
    QCoro::Task<QHash<QString, Product>> productsById();
    static QHash<QString, QString> lineOrdinals(const Cart& cart, const QHash<QString, Product>& products);

    ProviderContainer& m_container;
    SerialQueue m_queue;
    TaskScope m_tasks;  // last: its token says whether the service may still be touched
};

inline const Provider<StockPostingService> stockPostingServiceProvider{[](Ref& ref) {
    return std::shared_ptr<StockPostingService>(std::make_shared<LedgerStockPosting>(ref.container()));
}};

}  // namespace brelvo
