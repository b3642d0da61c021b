/*
 * Keeps JSON objects under string keys and lists those whose key starts with a given prefix. The
 * key builders put the kind first and the site id next, so one site's "posted:" records lie
 * together in key order.
 */
#include "features/inventory/data/inventory_meta_repository.h"

namespace brelvo {

std::optional<QJsonObject> InventoryMetaRepository::get(const QString& key)
{
    const std::optional<QJsonValue> stored = m_database.get(m_store, key);
    // A stored value that is not an object reads as absent.
    if (!stored || !stored->isObject())
        return std::nullopt;
    return stored->toObject();
}

void InventoryMetaRepository::put(const QString& key, const QJsonObject& value)
{
    m_database.put(m_store, key, value);
}

QList<std::pair<QString, QJsonObject>> InventoryMetaRepository::findUnder(const QString& prefix, const QString& field)
{
    // Keys under the prefix sort between it and the prefix with its last character moved on.
    QString end = prefix;
    // For "posted:s1:" the range ends before "posted:s1;", as ';' follows ':'. The prefix must not
    // be empty, because back() needs a last character.
    end.back() = QChar(end.back().unicode() + 1);
    const Finder finder{.filter = Filter::all({Filter::greaterOrEqual(Filter::keyField, prefix),
                                               Filter::lessThan(Filter::keyField, end)})};
    QList<std::pair<QString, QJsonObject>> found;
    for (const Record<QString>& record : m_database.find(m_store, finder)) {
        const QJsonObject value = record.value.toObject();
        if (value.contains(field))
            found.append({record.key, value});
    }
    return found;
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
