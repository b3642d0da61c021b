/*
 * Keeps the items of different accounts in one store by adding the account id to each stored
 * record, filtering reads by it and removing it before decoding.
 */
#include "features/inventory/data/stock_items_local_repository.h"

namespace brelvo {

namespace {

const QString kStockItemAccountField = QStringLiteral("accountId");

StockItem storedStockItem(const QJsonValue& value)
{
    QJsonObject json = value.toObject();
    // The field belongs to the store, not to the item, so the decoded item should not see it.
    json.remove(kStockItemAccountField);
    return StockItem::fromJson(json);
}

}  // namespace

QList<StockItem> StockItemsLocalRepository::fetchAll(const QString& accountId)
{
    QList<StockItem> items;
    for (const Record<QString>& record :
         m_database.find(m_store, Finder{Filter::equals(kStockItemAccountField, accountId)}))
        items.append(storedStockItem(record.value));
    return items;
}

std::optional<StockItem> StockItemsLocalRepository::fetchOne(const QString& accountId, const QString& id)
{
    const std::optional<QJsonValue> stored = m_database.get(m_store, id);
    // Records are keyed by item id alone, so one that belongs to another account is reported as
    // missing.
    if (!stored || stored->toObject().value(kStockItemAccountField).toString() != accountId)
        return std::nullopt;
    return storedStockItem(*stored);
}

void StockItemsLocalRepository::upsert(const QString& accountId, const StockItem& item)
{
    QJsonObject json = item.toJson();
    json.insert(kStockItemAccountField, accountId);
    m_database.put(m_store, item.id, json);
}

void StockItemsLocalRepository::setAll(const QString& accountId, const QList<StockItem>& items)
{
    // One transaction covers removal and refill. With A and B stored, setting B and C removes
    // both, then writes B and C; an empty list just clears the account.
    m_database.transaction([&] {
        for (const Record<QString>& record :
             m_database.find(m_store, Finder{Filter::equals(kStockItemAccountField, accountId)}))
            m_database.remove(m_store, record.key);
        for (const StockItem& item : items)
            upsert(accountId, item);
    });
}

}  // namespace brelvo
