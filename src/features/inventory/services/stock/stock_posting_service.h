#pragma once

#include "base/async/serial_queue.h"
#include "base/async/task_scope.h"
#include "base/di/provider.h"
#include "features/inventory/data/stock_ledger_repository.h"
#include "features/inventory/services/costing/recipe_resolver.h"
#include "features/pos/model/cart.h"
#include "features/products/model/product.h"

#include <QHash>
#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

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
// The target of a posting stays in "pending" from the moment it is asked for until it is
// reached, so a run cut short, or never started, is finished from it.
struct PostedStock {
    StockUse items;             // base units posted per item
    QHash<QString, int> count;  // postings made per item
    // The order's edit stamp this device last posted from: another stamp means another till may
    // have posted since.
    std::optional<QString> edit;
    struct Pending {
        StockUse needed;
        QHash<QString, QString> lines;  // item id to the cart line positions using it, "0,2"
        // The order's record in the cloud, read because another till may have posted it; none
        // when it was not read.
        std::optional<OrderStockState> cloud;
        bool behind = false;          // the cloud was to be read
        std::optional<QString> edit;  // the stamp the target was taken from, once caught up
        bool operator==(const Pending&) const = default;
    };
    std::optional<Pending> pending;

    bool isEmpty() const { return items.isEmpty() && count.isEmpty(); }
    // The cloud's word for each item another till posted after this device did.
    PostedStock caughtUp(const OrderStockState& cloud) const;
    QJsonObject toJson() const;
    // Tolerant: missing maps are empty, numbers read as doubles (items) or truncated (count).
    static PostedStock fromJson(const QJsonObject& json);
};

// Keeps what the ledger holds for an order equal to what the order consumes now: each run posts
// the difference as `sold` or `returned` movements under ids fixed by the order, the item and
// the posting count, so a repeated run or a resend posts each once. A save's target is stored
// before it waits its turn; the cloud's record of the order is read, outside the turn, only when
// another till may have posted it, and the latest save of an order decides what its turn posts.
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
    struct Target {
        StockUse needed;
        QHash<QString, QString> lines;
    };
    template <typename F>
    auto serialized(F action)
    {
        return m_queue.run(std::move(action));
    }
    QCoro::Task<void> request(QString siteId, Cart cart, Target target, quint64 ticket);
    QCoro::Task<void> finishPending();
    // Reads the cloud's record for the leftovers that wanted it and found none yet.
    QCoro::Task<void> readLeftoverClouds(QString siteId);
    // Posts the order's stored target from what it has posted, the cloud's word laid over.
    QCoro::Task<void> reachStored(QString siteId, QString orderId, QHash<QString, Product> products);
    QCoro::Task<QHash<QString, Product>> productsById();
    static QHash<QString, QString> lineOrdinals(const Cart& cart, const QHash<QString, Product>& products);
    // The stored record with `change` made to it: each writer keeps the fields it does not own.
    void update(const QString& siteId, const QString& orderId, const std::function<void(PostedStock&)>& change);
    // The site's records that still hold a target, in key order, read through the keys kept of
    // them rather than through every order the site ever posted.
    QList<std::pair<QString, QJsonObject>> unfinished(const QString& siteId);

    ProviderContainer& m_container;
    SerialQueue m_queue;
    // The latest save of each order not yet posted, so an earlier one that waited leaves its turn
    // to it.
    QHash<QString, quint64> m_latest;
    quint64 m_tickets = 0;
    // Per site, once its records were looked through: the keys of those holding a target. Every
    // write of a record goes through `update`, which keeps them.
    std::map<QString, std::set<QString>> m_pendingKeys;
    TaskScope m_tasks;  // last: its token says whether the service may still be touched
};

inline const Provider<StockPostingService> stockPostingServiceProvider{[](Ref& ref) {
    return std::shared_ptr<StockPostingService>(std::make_shared<LedgerStockPosting>(ref.container()));
}};

}  // namespace brelvo
