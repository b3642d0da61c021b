#pragma once

#include "core/storage/document_database.h"

#include <QJsonObject>
#include <QString>

#include <QList>

#include <optional>
#include <utility>

namespace brelvo {

// The inventory's bookkeeping on the device, store "inventory_meta": which movements each site's
// summary mirror has taken in ("mirror:" + site id), and what the posting of sales has taken off
// stock per order ("posted:" + site id + ":" + order id). Synchronous, so safe in a transaction.
class InventoryMetaRepository {
public:
    static inline const StringStore defaultStore{QStringLiteral("inventory_meta")};

    explicit InventoryMetaRepository(DocumentDatabase& database, StringStore store = defaultStore)
        : m_database(database), m_store(std::move(store))
    {
    }

    DocumentDatabase& database() { return m_database; }

    std::optional<QJsonObject> get(const QString& key);
    void put(const QString& key, const QJsonObject& value);
    // The records whose key starts with `prefix` and that hold `field`, in key order.
    QList<std::pair<QString, QJsonObject>> findUnder(const QString& prefix, const QString& field);

    static QString mirrorKey(const QString& siteId);
    static QString postedKey(const QString& siteId, const QString& orderId);

private:
    DocumentDatabase& m_database;
    StringStore m_store;
};

}  // namespace brelvo
