/*
 * Keeps one JSON record per site and item in the local document database. Movements change a
 * record by read, add and write inside a transaction, while a refresh swaps all of a site's
 * records at once. Both go through the same write, so the key is built from the summary's own ids.
 */
#include "features/inventory/data/stock_summaries_local_repository.h"

namespace brelvo {

namespace {

Finder summariesOfSite(const QString& siteId)
{
    // Matches the siteId field inside the record, not the key, so a record without that field
    // would be neither listed nor replaced.
    return Finder{Filter::equals(QStringLiteral("siteId"), siteId)};
}

}  // namespace

QString StockSummariesLocalRepository::key(const QString& siteId, const QString& itemId)
{
    return siteId + QLatin1Char('#') + itemId;
}

void StockSummariesLocalRepository::write(const StockSummary& summary)
{
    m_database.put(m_store, key(summary.siteId, summary.itemId), summary.toJson());
}

StockSummary StockSummariesLocalRepository::apply(const StockMovement& movement)
{
    StockSummary result;
    m_database.transaction([&] {
        result = fetchOne(movement.siteId, movement.itemId)
                     .value_or(StockSummary::empty(movement.siteId, movement.itemId))
                     .applied(movement);
        write(result);
    });
    return result;
}

std::optional<StockSummary> StockSummariesLocalRepository::fetchOne(const QString& siteId, const QString& itemId)
{
    const std::optional<QJsonValue> stored = m_database.get(m_store, key(siteId, itemId));
    // A stored value that is not an object counts as no summary, so the next movement starts from
    // an empty one.
    if (!stored || !stored->isObject())
        return std::nullopt;
    return StockSummary::fromJson(stored->toObject());
}

QList<StockSummary> StockSummariesLocalRepository::fetchForSite(const QString& siteId)
{
    QList<StockSummary> summaries;
    for (const Record<QString>& record : m_database.find(m_store, summariesOfSite(siteId)))
        summaries.append(StockSummary::fromJson(record.value.toObject()));
    return summaries;
}

void StockSummariesLocalRepository::replaceSite(const QString& siteId, const QList<StockSummary>& summaries)
{
    m_database.transaction([&] {
        // Old records go first, so an item absent from the new list does not linger.
        for (const Record<QString>& record : m_database.find(m_store, summariesOfSite(siteId)))
            m_database.remove(m_store, record.key);
        for (const StockSummary& summary : summaries)
            write(summary);
    });
}

}  // namespace brelvo
