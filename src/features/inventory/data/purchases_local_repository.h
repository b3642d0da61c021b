#pragma once

#include "core/storage/document_database.h"
#include "features/inventory/model/purchase.h"

#include <QList>
#include <QString>

#include <optional>

namespace brelvo {

// The device's deliveries, store "purchases": each one's map form exactly, under its id. Every
// call is synchronous, so it is safe inside a transaction.
class PurchasesLocalRepository {
public:
    static inline const StringStore defaultStore{QStringLiteral("purchases")};

    explicit PurchasesLocalRepository(DocumentDatabase& database, StringStore store = defaultStore)
        : m_database(database), m_store(std::move(store))
    {
    }

    DocumentDatabase& database() { return m_database; }

    // The site's deliveries, the latest started first.
    QList<Purchase> fetchForSite(const QString& siteId);
    // The site's records that an earlier version left marked "pendingRemote".
    QList<Purchase> pendingRemote(const QString& siteId);
    std::optional<Purchase> fetchOne(const QString& id);
    void put(const Purchase& purchase);
    void remove(const QString& id);

private:
    QList<Purchase> found(const Filter& filter);

    DocumentDatabase& m_database;
    StringStore m_store;
};

}  // namespace brelvo
