#pragma once

#include "base/async/serial_queue.h"
#include "base/clock.h"
#include "base/di/provider.h"
#include "core/storage/document_database.h"
#include "features/products/model/product.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace brelvo {

// Each shop's merged product list, one row per product in the store "products" under the site
// id, a unit separator and the product id, with the row's place in the list beside the product;
// a row keyed by the site id alone holds the next place to hand out. The list is the shop's key
// range in place order, so a change writes only the product's own row. Every read-change-write
// of a shop's rows, a background replacement included, runs through the shop's one queue: two
// replacements that overlap would otherwise interleave their rows.
class ProductsLocalRepository {
public:
    static inline const StringStore store{QStringLiteral("products")};
    // The record each shop's whole list was kept in before, moved into rows on first start.
    static inline const QString legacyKeyPrefix = QStringLiteral("products_site_");

    explicit ProductsLocalRepository(DocumentDatabase& database, const Clock& clock = Clock::system())
        : m_database(database), m_clock(clock)
    {
    }

    // Moves every list still held as one record into rows first, in one transaction.
    static QCoro::Task<std::unique_ptr<ProductsLocalRepository>> makeDefault(DocumentDatabase& database,
                                                                            const Clock& clock = Clock::system());
    // The shops moved; a store holding none is left as it is.
    static int migrateLegacyLists(DocumentDatabase& database);

    QCoro::Task<QList<Product>> fetchProducts(QString siteId);
    QCoro::Task<std::optional<Product>> fetchProduct(QString siteId, QString productId);
    QCoro::Task<void> setProducts(QString siteId, QList<Product> products);
    // Replaces the product with the same id where it stands, or appends it.
    QCoro::Task<void> updateProduct(QString siteId, Product product);
    QCoro::Task<void> deleteProduct(QString siteId, QString productId);
    QCoro::Task<void> clearSite(QString siteId);

    // Runs `work` (a callable giving a task) once every earlier piece of work on the shop's
    // rows has finished; for work that reads the rows, suspends and writes them again.
    template <typename F>
    auto exclusive(const QString& siteId, F work)
    {
        return queueFor(siteId).run(std::move(work));
    }

    // The rows' steps without waiting; they never suspend, so they are safe inside a
    // transaction and inside `exclusive`, but a caller that suspends between a read and its
    // write must hold the shop's turn.
    QList<Product> read(const QString& siteId);
    std::optional<Product> product(const QString& siteId, const QString& productId);
    void write(const QString& siteId, const QList<Product>& products);
    // In the product's place, or at the end when the shop has no product of that id.
    void put(const QString& siteId, const Product& product);
    // At the end of the list, in place of any product of that id.
    void append(const QString& siteId, const Product& product);
    void remove(const QString& siteId, const QString& productId);

private:
    SerialQueue& queueFor(const QString& siteId);
    static QCoro::Task<void> done(std::function<void()> step);
    // Writes the product's row at `place`, or at the next place when none is given.
    void putAt(const QString& siteId, const Product& product, std::optional<qint64> place);

    DocumentDatabase& m_database;
    const Clock& m_clock;
    std::map<QString, std::unique_ptr<SerialQueue>> m_queues;
};

// Start-up opens the repository beside the other local stores and binds it here.
inline const Provider<ProductsLocalRepository> productsLocalRepositoryProvider{
    MustOverride{"ProductsLocalRepository must be created at start-up"}};

}  // namespace brelvo
