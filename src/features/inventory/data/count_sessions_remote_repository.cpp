/*
 * Reads, conditionally writes and deletes single stocktake items in the cloud table. A send reads
 * the stored item with fetchStored, merges with it and hands the same unconverted item to putOver,
 * whose condition makes the table refuse the write if status or lines changed in between.
 */
#include "features/inventory/data/count_sessions_remote_repository.h"

#include "utils/dynamo_attributes.h"

#include <QStringList>

namespace brelvo {

QCoro::Task<std::optional<QJsonObject>> CountSessionsRemoteRepository::fetchStored(QString siteId, QString id,
                                                                                  CancellationToken cancel)
{
    DynamoService table = m_table.cancellable(std::move(cancel));
    co_return co_await table.fetchItem(pk(siteId), m_prefix + id, true);
}

QCoro::Task<void> CountSessionsRemoteRepository::putOver(CountSession session, std::optional<QJsonObject> seen,
                                                        CancellationToken cancel)
{
    QJsonObject row = itemOf(session);
    // With nothing seen, the put succeeds only while the key is still free, so an item created
    // meanwhile is not overwritten.
    QString condition = QStringLiteral("attribute_not_exists(pk)");
    QJsonObject names;
    QJsonObject values;
    if (seen) {
        // Compared as read, unconverted: a number written back in another form would never match.
        QStringList unchanged;
        for (const auto& [name, placeholder] : {std::pair{"status", "st"}, std::pair{"lines", "lines"}}) {
            const QString key = QString::fromLatin1(name);
            // Attribute names go through # placeholders because DynamoDB reserves words such as
            // "status".
            names.insert(QStringLiteral("#") + key, key);
            if (seen->contains(key)) {
                unchanged.append(QStringLiteral("#%1 = :%2").arg(key, QLatin1String(placeholder)));
                values.insert(QStringLiteral(":") + QLatin1String(placeholder), seen->value(key));
            } else {
                // An attribute absent from the item read must still be absent at the put: with
                // only status seen, the condition is "#status = :st AND
                // attribute_not_exists(#lines)".
                unchanged.append(QStringLiteral("attribute_not_exists(#%1)").arg(key));
            }
        }
        condition = unchanged.join(QStringLiteral(" AND "));
    }
    DynamoService table = m_table.cancellable(std::move(cancel));
    co_await table.putItemIf(std::move(row), condition, values, names);
}

QCoro::Task<void> CountSessionsRemoteRepository::remove(QString siteId, QString id)
{
    DynamoService table = m_table;
    co_await table.deleteItem(pk(siteId), m_prefix + id);
}

}  // namespace brelvo
