#pragma once

#include "core/storage/document_database.h"
#include "features/inventory/model/count_session.h"

#include <QList>
#include <QString>

#include <optional>

namespace brelvo {

// The device's stocktakes, store "stock_counts": each one's map form exactly, under its id. Every
// call is synchronous, so it is safe inside a transaction.
class CountSessionsLocalRepository {
public:
    static inline const StringStore defaultStore{QStringLiteral("stock_counts")};

    explicit CountSessionsLocalRepository(DocumentDatabase& database, StringStore store = defaultStore)
        : m_database(database), m_store(std::move(store))
    {
    }

    DocumentDatabase& database() { return m_database; }

    void put(const CountSession& session);
    void remove(const QString& id);
    std::optional<CountSession> fetchOne(const QString& id);
    // The site's stocktakes, the latest started first.
    QList<CountSession> fetchForSite(const QString& siteId);
    // The site's records that an earlier version left marked "pendingRemote".
    QList<CountSession> pendingRemote(const QString& siteId);

private:
    QList<CountSession> found(const Filter& filter);

    DocumentDatabase& m_database;
    StringStore m_store;
};

}  // namespace brelvo
