/*
 * Stores, reads and migrates a shop's products as single rows of a document store. The
 * task-returning methods wait their turn in the shop's queue and then call the plain steps, which
 * finish without suspending. Steps that touch several rows do so in one transaction, so the
 * counter row and the product rows change together. Old whole-list records are turned into rows
 * before the default instance exists, so nothing reads a shop through it while its list is still
 * in the old form.
 */
#include "features/products/data/products_local_repository.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <QSet>

#include <algorithm>
#include <charconv>
#include <vector>

namespace brelvo {

namespace {

const QChar kSeparator(0x1f);
const QString kPlace = QStringLiteral("place");
const QString kProduct = QStringLiteral("product");
const QString kNext = QStringLiteral("next");

QString rowKey(const QString& siteId, const QString& productId) { return siteId + kSeparator + productId; }

// The separator is part of the prefix, so the range leaves out the counter row, keyed by the bare
// site id, and the rows of a shop whose id merely begins with this one: "ab" is not met when
// reading "a".
KeyRange rowsOf(const QString& siteId) { return KeyRange::prefixed(siteId + kSeparator); }

// What the one record of a shop held: empty for none or another shop's record.
QList<Product> legacyList(const QJsonValue& record, const QString& siteId)
{
    // The record may be an object or JSON text of one. Text that does not parse gives an empty
    // object, whose missing "siteId" then fails the match below.
    const QJsonObject body = record.isObject() ? record.toObject()
                                               : QJsonDocument::fromJson(record.toString().toUtf8()).object();
    if (body.value(QStringLiteral("siteId")).toString() != siteId)
        return {};
    QList<Product> products;
    for (const QJsonValue& item : body.value(QStringLiteral("products")).toArray())
        products.append(Product::fromJson(item.toObject()));
    return products;
}

// A row as `write` leaves it, {"place":…,"product":{…}}, read from its text as it stands; a row
// in any other form is parsed whole.
std::pair<qint64, Product> storedRow(QByteArrayView text)
{
    // QJsonObject keeps its keys sorted, so "place" comes before "product" in the written text. A
    // renamed key or a third one would send each row down the slower whole parse.
    static constexpr QByteArrayView head = "{\"place\":";
    static constexpr QByteArrayView middle = ",\"product\":";
    if (text.startsWith(head) && text.endsWith('}')) {
        const char* end = text.data() + text.size() - 1;
        qint64 place = 0;
        // For {"place":4,"product":{"id":"a"}} the number stops at the comma, `middle` matches
        // there, and {"id":"a"} is left up to `end`, which excludes the row's own closing brace.
        const auto [next, error] = std::from_chars(text.data() + head.size(), end, place);
        if (error == std::errc() && QByteArrayView(next, end).startsWith(middle)) {
            if (std::optional<Product> product = Product::fromCompactJson(QByteArrayView(next + middle.size(), end)))
                return {place, std::move(*product)};
        }
    }
    const QJsonObject row = QJsonDocument::fromJson(text.toByteArray()).object();
    return {row.value(kPlace).toInteger(), Product::fromJson(row.value(kProduct).toObject())};
}

}  // namespace

QCoro::Task<std::unique_ptr<ProductsLocalRepository>> ProductsLocalRepository::makeDefault(DocumentDatabase& database,
                                                                                        const Clock& clock)
{
    migrateLegacyLists(database);
    co_return std::make_unique<ProductsLocalRepository>(database, clock);
}

// Returns the number of old records found, counting those that held nothing to move. `write` opens
// its own transaction inside this one, and each record is removed in the same transaction that
// writes its rows.
int ProductsLocalRepository::migrateLegacyLists(DocumentDatabase& database)
{
    const QList<Record<QString>> records =
        database.find(mainStore, {.filter = KeyRange::prefixed(legacyKeyPrefix).filter()});
    if (records.isEmpty())
        return 0;
    ProductsLocalRepository rows(database);
    // All shops or none: a failure leaves every list where it was, to be moved on the next start.
    database.transaction([&] {
        for (const Record<QString>& record : records) {
            const QString siteId = record.key.mid(legacyKeyPrefix.size());
            QList<Product> products;
            // Only decoding is guarded. An error from `write` or `remove` leaves the lambda and so
            // ends the whole move.
            try {
                products = legacyList(record.value, siteId);
            } catch (const std::exception&) {
                // An unreadable copy is dropped: the next refresh reads the cloud again and the
                // change queue puts back what it has not sent.
            }
            if (!products.isEmpty())
                rows.write(siteId, products);
            database.remove(mainStore, record.key);
        }
    });
    return int(records.size());
}

// Queues are made on first use and kept as long as the repository. Each sits behind its own
// pointer in a map, so a returned reference stays valid while other shops are added.
SerialQueue& ProductsLocalRepository::queueFor(const QString& siteId)
{
    std::unique_ptr<SerialQueue>& queue = m_queues[siteId];
    if (!queue)
        queue = std::make_unique<SerialQueue>();
    return *queue;
}

QList<Product> ProductsLocalRepository::read(const QString& siteId)
{
    std::vector<Product> products;
    // The places are sorted, never the products themselves.
    std::vector<std::pair<qint64, std::size_t>> places;
    // Rows are found by key range, not in list order, so each place is noted with the index of its
    // product. Equal places fall back to that index.
    m_database.eachText(store, rowsOf(siteId), [&](QByteArrayView text) {
        auto [place, product] = storedRow(text);
        places.emplace_back(place, products.size());
        products.push_back(std::move(product));
    });
    std::sort(places.begin(), places.end());
    QList<Product> ordered;
    ordered.reserve(qsizetype(products.size()));
    for (const auto& [place, at] : places)
        ordered.append(std::move(products[at]));
    return ordered;
}

std::optional<Product> ProductsLocalRepository::product(const QString& siteId, const QString& productId)
{
    const std::optional<QJsonValue> row = m_database.get(store, rowKey(siteId, productId));
    if (!row)
        return std::nullopt;
    return Product::fromJson(row->toObject().value(kProduct).toObject());
}

void ProductsLocalRepository::putAt(const QString& siteId, const Product& product, std::optional<qint64> place)
{
    m_database.transaction([&] {
        // The counter row is edited, not rebuilt, so its "cachedAt" survives. With no counter the
        // first place is 0; after a `write` of three products an append takes 3 and leaves 4.
        // Removed products leave gaps, which do no harm because only the order of places counts.
        if (!place) {
            QJsonObject next = m_database.get(store, siteId).value_or(QJsonObject{}).toObject();
            place = next.value(kNext).toInteger();
            next.insert(kNext, *place + 1);
            m_database.put(store, siteId, next);
        }
        m_database.put(store, rowKey(siteId, product.id), QJsonObject{{kPlace, *place}, {kProduct, product.toJson()}});
    });
}

void ProductsLocalRepository::write(const QString& siteId, const QList<Product>& products)
{
    m_database.transaction([&] {
        const KeyRange rows = rowsOf(siteId);
        m_database.removeRange(store, rows.from, rows.to);
        // A product listed twice keeps its first place, as a search for it finds.
        QSet<QString> placed;
        qint64 place = 0;
        for (const Product& product : products) {
            // For A, B, A the rows get A at 0 and B at 1, and the counter becomes 2. Without the
            // check the second A would overwrite the first under the same key and move it to the
            // end.
            if (placed.contains(product.id))
                continue;
            placed.insert(product.id);
            m_database.put(store, rowKey(siteId, product.id),
                           QJsonObject{{kPlace, place++}, {kProduct, product.toJson()}});
        }
        m_database.put(store, siteId,
                       QJsonObject{{kNext, place},
                                   {QStringLiteral("cachedAt"),
                                    m_clock.now().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))}});
    });
}

void ProductsLocalRepository::put(const QString& siteId, const Product& product)
{
    // Looking up the old place and writing the row share one transaction, so the place cannot
    // change in between.
    m_database.transaction([&] {
        std::optional<qint64> place;
        if (const std::optional<QJsonValue> row = m_database.get(store, rowKey(siteId, product.id)))
            place = row->toObject().value(kPlace).toInteger();
        putAt(siteId, product, place);
    });
}

void ProductsLocalRepository::append(const QString& siteId, const Product& product)
{
    putAt(siteId, product, std::nullopt);
}

void ProductsLocalRepository::remove(const QString& siteId, const QString& productId)
{
    m_database.remove(store, rowKey(siteId, productId));
}

// The ids are taken by value, here and in the methods below, because the coroutine may wait in the
// queue after the caller's own strings are gone.
QCoro::Task<QList<Product>> ProductsLocalRepository::fetchProducts(QString siteId)
{
    co_return co_await exclusive(siteId, [this, &siteId]() -> QCoro::Task<QList<Product>> { co_return read(siteId); });
}

QCoro::Task<std::optional<Product>> ProductsLocalRepository::fetchProduct(QString siteId, QString productId)
{
    co_return co_await exclusive(siteId, [this, &siteId, &productId]() -> QCoro::Task<std::optional<Product>> {
        co_return product(siteId, productId);
    });
}

// The steps are plain functions handed to the queue as ready tasks, not capturing coroutine
// lambdas: those lose their captured records across the queue's wait with this compiler.
QCoro::Task<void> ProductsLocalRepository::setProducts(QString siteId, QList<Product> products)
{
    co_await exclusive(siteId, [&] { return done([&] { write(siteId, products); }); });
}

QCoro::Task<void> ProductsLocalRepository::updateProduct(QString siteId, Product product)
{
    co_await exclusive(siteId, [&] { return done([&] { put(siteId, product); }); });
}

QCoro::Task<void> ProductsLocalRepository::deleteProduct(QString siteId, QString productId)
{
    co_await exclusive(siteId, [&] { return done([&] { remove(siteId, productId); }); });
}

// Unlike writing an empty list, this removes the counter row too, so no "cachedAt" remains and
// places start again at 0.
QCoro::Task<void> ProductsLocalRepository::clearSite(QString siteId)
{
    co_await exclusive(siteId, [&] {
        return done([&] {
            m_database.transaction([&] {
                const KeyRange rows = rowsOf(siteId);
                m_database.removeRange(store, rows.from, rows.to);
                m_database.remove(store, siteId);
            });
        });
    });
}

// A QCoro task starts at once, so `step` has run by the time the task is returned. An exception
// from it is kept in the task and rises where the queue's work is awaited.
QCoro::Task<void> ProductsLocalRepository::done(std::function<void()> step)
{
    step();
    co_return;
}

}  // namespace brelvo
