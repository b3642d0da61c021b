#pragma once

#include "core/storage/document_database.h"
#include "features/inventory/model/stock_item.h"

#include <QList>
#include <QString>

#include <optional>

namespace brelvo {

// The device's copy of the account's stock items, store "stock_items": each item's map form
// under its id, with the account it belongs to; a record of another account reads as absent.
// Every call is synchronous, so it is safe inside a transaction.
class StockItemsLocalRepository {
public:
    static inline const StringStore defaultStore{QStringLiteral("stock_items")};

    explicit StockItemsLocalRepository(DocumentDatabase& database, StringStore store = defaultStore)
        : m_database(database), m_store(std::move(store))
    {
    }

    DocumentDatabase& database() { return m_database; }

    // In the store's (key) order.
    QList<StockItem> fetchAll(const QString& accountId);
    std::optional<StockItem> fetchOne(const QString& accountId, const QString& id);
    void upsert(const QString& accountId, const StockItem& item);
    // The account's records replaced by `items`, in one transaction.
    void setAll(const QString& accountId, const QList<StockItem>& items);

private:
    DocumentDatabase& m_database;
    StringStore m_store;
};

}  // namespace brelvo
