#include "features/products/data/products_local_repository.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace brelvo {

QCoro::Task<std::unique_ptr<ProductsLocalRepository>> ProductsLocalRepository::makeDefault(DocumentDatabase& database,
                                                                                        const Clock& clock)
{
    co_return std::make_unique<ProductsLocalRepository>(database, clock);
}

SerialQueue& ProductsLocalRepository::queueFor(const QString& siteId)
{
    std::unique_ptr<SerialQueue>& queue = m_queues[siteId];
    if (!queue)
        queue = std::make_unique<SerialQueue>();
    return *queue;
}

QList<Product> ProductsLocalRepository::decode(const std::optional<QJsonValue>& record, const QString& siteId)
{
    if (!record)
        return {};
    const QJsonObject body = record->isObject() ? record->toObject()
                                                : QJsonDocument::fromJson(record->toString().toUtf8()).object();
    if (body.value(QStringLiteral("siteId")).toString() != siteId)
        return {};
    const QJsonArray items = body.value(QStringLiteral("products")).toArray();
    QList<Product> products;
    products.reserve(items.size());
    for (const QJsonValue& item : items)
        products.append(Product::fromJson(item.toObject()));
    return products;
}

QList<Product> ProductsLocalRepository::read(const QString& siteId)
{
    return decode(m_database.get(mainStore, keyPrefix + siteId), siteId);
}

void ProductsLocalRepository::write(const QString& siteId, const QList<Product>& products)
{
    QJsonArray items;
    for (const Product& product : products)
        items.append(product.toJson());
    const QJsonObject body{{QStringLiteral("siteId"), siteId},
                           {QStringLiteral("products"), items},
                           {QStringLiteral("cachedAt"), m_clock.now().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))}};
    m_database.put(mainStore, keyPrefix + siteId,
                   QString::fromUtf8(QJsonDocument(body).toJson(QJsonDocument::Compact)));
}

void ProductsLocalRepository::change(const QString& siteId, const std::function<void(QList<Product>&)>& edit)
{
    QList<Product> products = read(siteId);
    edit(products);
    write(siteId, products);
}

QCoro::Task<QList<Product>> ProductsLocalRepository::fetchProducts(QString siteId)
{
    co_return co_await exclusive(siteId, [this, &siteId]() -> QCoro::Task<QList<Product>> { co_return read(siteId); });
}

// The steps are plain functions handed to the queue as ready tasks, not capturing coroutine
// lambdas: those lose their captured records across the queue's wait with this compiler.
QCoro::Task<void> ProductsLocalRepository::setProducts(QString siteId, QList<Product> products)
{
    co_await exclusive(siteId, [&] { return done([&] { write(siteId, products); }); });
}

QCoro::Task<void> ProductsLocalRepository::updateProduct(QString siteId, Product product)
{
    co_await exclusive(siteId, [&] {
        return done([&] {
            change(siteId, [&product](QList<Product>& products) { replaceOrAppend(products, product); });
        });
    });
}

QCoro::Task<void> ProductsLocalRepository::deleteProduct(QString siteId, QString productId)
{
    co_await exclusive(siteId, [&] {
        return done([&] {
            change(siteId, [&productId](QList<Product>& products) {
                products.removeIf([&productId](const Product& p) { return p.id == productId; });
            });
        });
    });
}

QCoro::Task<void> ProductsLocalRepository::clearSite(QString siteId)
{
    co_await exclusive(siteId, [&] { return done([&] { m_database.remove(mainStore, keyPrefix + siteId); }); });
}

void ProductsLocalRepository::replaceOrAppend(QList<Product>& products, const Product& product)
{
    const auto same = std::find_if(products.begin(), products.end(), [&product](const Product& p) { return p.id == product.id; });
    if (same != products.end())
        *same = product;
    else
        products.append(product);
}

QCoro::Task<void> ProductsLocalRepository::done(std::function<void()> step)
{
    step();
    co_return;
}

}  // namespace brelvo
