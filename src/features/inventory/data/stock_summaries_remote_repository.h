#pragma once

#include "base/di/provider_container.h"
#include "features/inventory/model/stock_summary.h"
#include "utils/dynamo_service.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

// The cloud's stock summaries, under the account's partition ("No active account" without
// one). Each call takes what it needs before it first waits.
class StockSummariesRemoteRepository {
public:
    StockSummariesRemoteRepository(ProviderContainer& container, DynamoService table)
        : m_container(container), m_table(std::move(table))
    {
    }

    QCoro::Task<QList<StockSummary>> fetchForSite(QString siteId);
    // Strongly consistent.
    QCoro::Task<std::optional<StockSummary>> fetchOne(QString siteId, QString itemId);
    // The stored summaries of the items, by item id: strongly consistent, in batches.
    QCoro::Task<QHash<QString, StockSummary>> fetchMany(QString siteId, QStringList itemIds);

    // A summary written only by postings may lack its ids: the sort key gives them, an item id
    // holding "#" included.
    static StockSummary fromDdb(const QJsonObject& item);

private:
    ProviderContainer& m_container;
    DynamoService m_table;
};

}  // namespace brelvo
