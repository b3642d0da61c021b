#include "features/inventory/data/purchases_remote_repository.h"

#include "utils/dynamo_attributes.h"

namespace brelvo {

QCoro::Task<QList<Purchase>> PurchasesRemoteRepository::fetchSince(QString siteId, QDateTime time)
{
    const QString low = m_prefix + DynamoService::getDateAsIdString(time);
    co_return co_await fetched(std::move(siteId), {.between = qMakePair(low, m_prefix + QLatin1Char('~')),
                                                   .desc = true});
}

QCoro::Task<void> PurchasesRemoteRepository::upsert(Purchase purchase, CancellationToken cancel)
{
    QJsonObject row = itemOf(purchase);
    DynamoService table = m_table.cancellable(std::move(cancel));
    co_await table.upsertItem(std::move(row));
}

QCoro::Task<void> PurchasesRemoteRepository::removeUnreceived(QString siteId, QString id)
{
    // Another device may have posted it since this one last read it: its stock is booked then,
    // and the delivery must stay.
    const ItemCondition notReceived{QStringLiteral("attribute_not_exists(#status) OR #status <> :received"),
                                    {{"#status", "status"}},
                                    {{":received", QJsonObject{{"S", dbName(PurchaseStatus::received)}}}}};
    DynamoService table = m_table;
    co_await table.deleteItem(pk(siteId), m_prefix + id, notReceived);
}

}  // namespace brelvo
