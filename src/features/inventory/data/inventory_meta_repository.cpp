#include "features/inventory/data/inventory_meta_repository.h"

namespace brelvo {

std::optional<QJsonObject> InventoryMetaRepository::get(const QString& key)
{
    const std::optional<QJsonValue> stored = m_database.get(m_store, key);
    if (!stored || !stored->isObject())
        return std::nullopt;
    return stored->toObject();
}

void InventoryMetaRepository::put(const QString& key, const QJsonObject& value)
{
    m_database.put(m_store, key, value);
}

QString InventoryMetaRepository::mirrorKey(const QString& siteId)
{
    return QStringLiteral("mirror:") + siteId;
}

QString InventoryMetaRepository::postedKey(const QString& siteId, const QString& orderId)
{
    return QStringLiteral("posted:") + siteId + QLatin1Char(':') + orderId;
}

}  // namespace brelvo
