#pragma once

#include "core/storage/document_database.h"
#include "features/inventory/model/stock_summary.h"

#include <QList>
#include <QString>

#include <optional>

namespace brelvo {

// The device's mirror of the stock summaries, store "stock_summaries": each summary's map form
// under site id + "#" + item id. Synchronous, so safe inside a transaction.
class StockSummariesLocalRepository {
public:
    static inline const StringStore defaultStore{QStringLiteral("stock_summaries")};

    explicit StockSummariesLocalRepository(DocumentDatabase& database, StringStore store = defaultStore)
        : m_database(database), m_store(std::move(store))
    {
    }

    DocumentDatabase& database() { return m_database; }

    static QString key(const QString& siteId, const QString& itemId);

    // The movement added to its summary (an empty one when there is none), in one transaction.
    StockSummary apply(const StockMovement& movement);
    std::optional<StockSummary> fetchOne(const QString& siteId, const QString& itemId);
    QList<StockSummary> fetchForSite(const QString& siteId);
    // The site's records replaced by `summaries`, in one transaction; other sites' stay.
    void replaceSite(const QString& siteId, const QList<StockSummary>& summaries);

private:
    void write(const StockSummary& summary);

    DocumentDatabase& m_database;
    StringStore m_store;
};

}  // namespace brelvo
