/*
 * Reads stock summaries from the account's partition of the cloud table, as a whole site, one item
 * or a chosen set, and turns each row into a summary through the same conversion. The account is
 * resolved before the table is asked, so a call without one fails before any read.
 */
#include "features/inventory/data/stock_summaries_remote_repository.h"

#include "features/inventory/data/inventory_keys.h"
#include "utils/dynamo_attributes.h"

namespace brelvo {

StockSummary StockSummariesRemoteRepository::fromDdb(const QJsonObject& item)
{
    QJsonObject json = ddbToJson(item);
    // The site id is the second part of the sort key and the item id is everything after it. A key
    // shaped PREFIX#S1#A#2 splits into four parts and gives site S1 and item A#2. Ids already in
    // the row as text win over these, and a key of fewer than three parts adds none.
    const QStringList parts = json.value("sk").toString().split(QLatin1Char('#'));
    json.remove("pk");
    json.remove("sk");
    if (parts.size() >= 3) {
        if (!json.value("siteId").isString())
            json.insert("siteId", parts[1]);
        if (!json.value("itemId").isString())
            json.insert("itemId", parts.mid(2).join(QLatin1Char('#')));
    }
    return StockSummary::fromJson(json);
}

QCoro::Task<QList<StockSummary>> StockSummariesRemoteRepository::fetchForSite(QString siteId)
{
    const QString accountId = requireAccountId(m_container);
    DynamoService table = m_table;
    const QList<QJsonObject> rows = co_await table.fetchList(accountPk(accountId), StockSummary::skPrefix(siteId));
    QList<StockSummary> summaries;
    for (const QJsonObject& row : rows)
        summaries.append(fromDdb(row));
    co_return summaries;
}

QCoro::Task<std::optional<StockSummary>> StockSummariesRemoteRepository::fetchOne(QString siteId, QString itemId)
{
    const QString accountId = requireAccountId(m_container);
    DynamoService table = m_table;
    const std::optional<QJsonObject> row =
        co_await table.fetchItem(accountPk(accountId), StockSummary::sk(siteId, itemId), true);
    if (!row)
        co_return std::nullopt;
    co_return fromDdb(*row);
}

QCoro::Task<QHash<QString, StockSummary>> StockSummariesRemoteRepository::fetchMany(QString siteId, QStringList itemIds)
{
    const QString accountId = requireAccountId(m_container);
    DynamoService table = m_table;
    QStringList keys;
    for (const QString& itemId : itemIds)
        keys.append(StockSummary::sk(siteId, itemId));
    const QHash<QString, QJsonObject> rows = co_await table.fetchItems(accountPk(accountId), keys, true);
    // An item without a row is left out rather than given an empty summary, and an id listed twice
    // yields one entry.
    QHash<QString, StockSummary> summaries;
    for (const QString& itemId : itemIds)
        if (const auto row = rows.constFind(StockSummary::sk(siteId, itemId)); row != rows.cend())
            summaries.insert(itemId, fromDdb(*row));
    co_return summaries;
}

}  // namespace brelvo
