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

namespace brelvo {

// Each shop's merged product list, one record in the main store under "products_site_" + site
// id, holding the list as one JSON text. Every change rewrites the whole record, so every
// read-change-write of a shop's record, a background replacement included, runs through that
// record's one queue: two changes that overlap would otherwise each write back their own list
// and one of them would be lost without a word.
class ProductsLocalRepository {
public:
    static inline const QString keyPrefix = QStringLiteral("products_site_");

    explicit ProductsLocalRepository(DocumentDatabase& database, const Clock& clock = Clock::system())
        : m_database(database), m_clock(clock)
    {
    }

    static QCoro::Task<std::unique_ptr<ProductsLocalRepository>> makeDefault(DocumentDatabase& database,
                                                                            const Clock& clock = Clock::system());

    QCoro::Task<QList<Product>> fetchProducts(QString siteId);
    QCoro::Task<void> setProducts(QString siteId, QList<Product> products);
    // Replaces the product with the same id where it stands, or appends it.
    QCoro::Task<void> updateProduct(QString siteId, Product product);
    // Removes every product with that id.
    QCoro::Task<void> deleteProduct(QString siteId, QString productId);
    QCoro::Task<void> clearSite(QString siteId);

    // Runs `work` (a callable giving a task) once every earlier piece of work on the shop's
    // record has finished; for work that reads the record, suspends and writes it again.
    template <typename F>
    auto exclusive(const QString& siteId, F work)
    {
        return queueFor(siteId).run(std::move(work));
    }

    // The record's steps without waiting; they never suspend, so they are safe inside a
    // transaction and inside `exclusive`, but a caller that suspends between a read and its
    // write must hold the shop's turn.
    QList<Product> read(const QString& siteId);
    void write(const QString& siteId, const QList<Product>& products);
    void change(const QString& siteId, const std::function<void(QList<Product>&)>& edit);

    // The product with the same id replaced where it stands, or appended.
    static void replaceOrAppend(QList<Product>& products, const Product& product);

    // The list a stored record holds for `siteId`: empty for none or another shop's record.
    static QList<Product> decode(const std::optional<QJsonValue>& record, const QString& siteId);

private:
    SerialQueue& queueFor(const QString& siteId);
    static QCoro::Task<void> done(std::function<void()> step);

    DocumentDatabase& m_database;
    const Clock& m_clock;
    std::map<QString, std::unique_ptr<SerialQueue>> m_queues;
};

// Start-up opens the repository beside the other local stores and binds it here.
inline const Provider<ProductsLocalRepository> productsLocalRepositoryProvider{
    MustOverride{"ProductsLocalRepository must be created at start-up"}};

}  // namespace brelvo
