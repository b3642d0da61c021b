/*
 * Keeps each delivery as one whole JSON document under its id and decodes it again on every read.
 * Listings run the same query with different filters, while writes and deletes address a document
 * by its id.
 */
#include "features/inventory/data/purchases_local_repository.h"

namespace brelvo {

QList<Purchase> PurchasesLocalRepository::found(const Filter& filter)
{
    // Descending by start, the order open() passes on unchanged.
    QList<Purchase> purchases;
    for (const Record<QString>& record :
         m_database.find(m_store, Finder{filter, {SortOrder{QStringLiteral("startedAt"), false}}}))
        purchases.append(Purchase::fromJson(record.value.toObject()));
    return purchases;
}

QList<Purchase> PurchasesLocalRepository::fetchForSite(const QString& siteId)
{
    return found(Filter::equals(QStringLiteral("siteId"), siteId));
}

QList<Purchase> PurchasesLocalRepository::pendingRemote(const QString& siteId)
{
    // Both conditions must hold: queueLeftovers() saves every delivery returned here again, so
    // those of other sites have to stay out.
    return found(Filter::all({Filter::equals(QStringLiteral("siteId"), siteId),
                              Filter::equals(QStringLiteral("pendingRemote"), true)}));
}

std::optional<Purchase> PurchasesLocalRepository::fetchOne(const QString& id)
{
    const std::optional<QJsonValue> stored = m_database.get(m_store, id);
    if (!stored)
        return std::nullopt;
    return Purchase::fromJson(stored->toObject());
}

void PurchasesLocalRepository::put(const Purchase& purchase)
{
    m_database.put(m_store, purchase.id, purchase.toJson());
}

void PurchasesLocalRepository::remove(const QString& id)
{
    m_database.remove(m_store, id);
}

}  // namespace brelvo
