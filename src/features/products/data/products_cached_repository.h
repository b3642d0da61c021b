#pragma once

#include "base/async/task_scope.h"
#include "base/di/future_provider.h"
#include "base/di/notifier_provider.h"
#include "base/di/provider.h"
#include "base/di/provider_family.h"
#include "base/di/stream_provider.h"
#include "core/sync/sync_repository.h"
#include "features/products/data/products_local_repository.h"
#include "features/products/data/products_remote_repository.h"
#include "features/products/model/product_field_changes.h"

#include <QDateTime>
#include <QSet>
#include <QStringList>

#include <chrono>
#include <deque>

namespace brelvo {

// The one way to the current shop's catalogue. Reads come from the shop's local list; a change
// is applied to it at once and queued as a "product" change, which the queue later sends here;
// a background refresh replaces the list with the cloud's rows without losing local changes
// made while it fetched.
class ProductsCachedRepository : public SyncRepository {
public:
    static inline const QString entityType = QStringLiteral("product");
    static constexpr std::chrono::seconds rememberedFor{600};

    // A change applied to a shop's local list, kept in memory to put back over a fetch that
    // began before it.
    struct Remembered {
        QDateTime at;
        QJsonObject data;
        QString operation;
        QString siteId;
    };

    ProductsCachedRepository(ProviderContainer& container, ProductsLocalRepository& local,
                             ProductsRemoteRepository& remote);

    // The local list, filled from the cloud when it is empty; a failed fill gives the empty list.
    QCoro::Task<QList<Product>> fetchProducts();
    QCoro::Task<QList<Product>> searchProducts(std::optional<QStringList> categories, std::optional<QString> query);
    // "bc:" + code finds the product selling that code; another id missing locally is read from
    // the shop's row, then from the account's shared row.
    QCoro::Task<std::optional<Product>> fetchProduct(QString id);

    // A shared product's change carries `otherShopPrices`, the prices changed for other shops,
    // which its send sets after the product (the change of a shop's own row has none).
    QCoro::Task<void> createProduct(Product product, bool applyAccountDefault, ShopPrices otherShopPrices = {});
    QCoro::Task<void> updateProduct(Product product, ShopPrices otherShopPrices = {});
    QCoro::Task<void> deleteProduct(Product product);
    QCoro::Task<void> upsertProduct(Product product, bool applyAccountDefault = true, ShopPrices otherShopPrices = {});
    // Only `changes` over the device's copy of the product, and on its cloud row only those
    // fields, landing on the version the device holds (a refusal is told, as for a whole save).
    // Fails when the device holds no such product.
    QCoro::Task<void> updateFields(QString productId, ProductFieldChanges changes);
    // One write of a batch: a new product (with the account's default) or a field change.
    struct BatchWrite {
        std::optional<Product> created;
        QString productId;
        ProductFieldChanges changes;
    };
    // The writes as `createProduct` and `updateFields` make them, in one transaction: a run of
    // many (an import) commits once a batch. A write that fails keeps none of the batch.
    QCoro::Task<void> writeBatch(QList<BatchWrite> writes);
    QCoro::Task<void> reorderCategoryProductsWeb(QList<Product> products);
    // Straight to the cloud rows, not through the queue (they move rows between partitions),
    // then the local list is read again at once.
    QCoro::Task<void> shareProduct(Product product, QStringList siteIds);
    QCoro::Task<void> setCarriedSites(Product product, QStringList siteIds);
    QCoro::Task<void> unshareProduct(Product product);

    AfterCommit applyCreate(const QJsonObject& data) override;
    AfterCommit applyUpdate(const QJsonObject& data) override;
    AfterCommit applyDelete(const QJsonObject& data) override;
    QCoro::Task<void> syncToRemote(SyncEvent event, CancellationToken cancel) override;

    // At most one at a time per repository; failures are logged, never passed on.
    QCoro::Task<void> backgroundSync(QString siteId);
    void startBackgroundSync(const QString& siteId);
    // A refresh now, whatever runs; failures pass on.
    QCoro::Task<void> refreshNow();

    bool isSyncing() const { return m_syncing; }
    // While a handle is held, changes tell the lists once, when the last handle goes: a run of
    // many writes (an import) has them read again at its end, not after every row.
    [[nodiscard]] std::shared_ptr<void> holdListUpdates();
    const std::deque<Remembered>& remembered() const { return m_remembered; }

private:
    QJsonObject stamped(Product product, bool creating, const ShopPrices& otherShopPrices = {}) const;
    QJsonObject fieldChange(const QString& siteId, const QString& productId, const ProductFieldChanges& changes) const;
    // A save the cloud refused for its version: the device takes the stored product and the
    // refusal is told; the refused copy is never laid over the list again.
    QCoro::Task<void> refused(Product product, SyncEvent event);
    QCoro::Task<QList<Product>> fetchMerged(QString siteId);
    QCoro::Task<QList<Product>> replaceCache(QString siteId, QList<Product> fetched, QDateTime fetchStart);
    QCoro::Task<QList<Product>> replaceInTurn(QString siteId, QList<Product> fetched, QDateTime fetchStart);
    QCoro::Task<QList<Product>> fillOnMiss(QString siteId, bool logged);
    QCoro::Task<Product> withAccountDefault(Product product);
    QCoro::Task<void> record(QString operation, QJsonObject data);
    AfterCommit applyAndRemember(const QString& operation, const QJsonObject& data);
    void applyToCache(const QString& siteId, const QString& operation, const QJsonObject& data);
    void changed();
    void log(const QString& tag, const QString& message, std::optional<QJsonObject> data = std::nullopt);

    ProviderContainer& m_container;
    ProductsLocalRepository& m_local;
    ProductsRemoteRepository& m_remote;
    bool m_syncing = false;
    int m_listUpdatesHeld = 0;
    bool m_changedWhileHeld = false;
    std::deque<Remembered> m_remembered;
    QSet<QString> m_refusedStamps;
    TaskScope m_tasks;   // last: its token says whether the repository may still be touched
};

// The sentences of product saves another device's change refused ("Latte was changed on another
// till; your change was not saved"), oldest first, until the catalogue's notice is dismissed.
class ProductSaveRefusals : public Notifier<QStringList> {
public:
    void add(const QString& sentence) { setState(state() + QStringList{sentence}); }
    void dismiss() { setState({}); }

protected:
    QStringList build(Ref&) override { return {}; }
};

inline const NotifierProvider<ProductSaveRefusals> productSaveRefusalsProvider;

// Incremented after every recorded change, completed background sync and refresh.
class ProductsCacheUpdateCounter : public Notifier<int> {
public:
    void increment() { setState(state() + 1); }

protected:
    int build(Ref&) override { return 0; }
};

inline const NotifierProvider<ProductsCacheUpdateCounter> productsCacheUpdateNotifierProvider;

std::shared_ptr<ProductsCachedRepository> makeProductsCachedRepository(Ref& ref);
// Rebuilt when the local or the cloud-row repository changes (a shop switch).
inline const Provider<ProductsCachedRepository> productsCachedRepositoryProvider{&makeProductsCachedRepository};

// Refreshes the shop's list at once and every 300 seconds while the app is active, and on
// every refresh request, also while inactive.
QCoro::Task<void> productsRefreshTicker(Ref& ref, StreamSink<int> sink);
inline const StreamProvider<int> productsRefreshTickerProvider{&productsRefreshTicker};

QCoro::Task<QList<Product>> productsList(Ref& ref);
inline const FutureProvider<QList<Product>> productsListFutureProvider{AutoDispose, &productsList};

// What the catalogue search asks: category ids (empty: any) and a query (blank: none).
struct ProductSearch {
    QStringList categories;
    QString query;

    bool operator==(const ProductSearch&) const = default;
};
inline size_t qHash(const ProductSearch& search, size_t seed = 0)
{
    return qHashMulti(seed, search.categories, search.query);
}

// The shop's matching products and then the system products, filtered by the query too.
QCoro::Task<QList<Product>> productsSearch(Ref& ref, const ProductSearch& search);
inline const FutureProviderFamily<QList<Product>, ProductSearch> productsListSearchProvider{AutoDispose, &productsSearch};

QCoro::Task<std::optional<Product>> productById(Ref& ref, const QString& id);
inline const FutureProviderFamily<std::optional<Product>, QString> productFutureProvider{AutoDispose, &productById};

}  // namespace brelvo
