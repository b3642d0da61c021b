#include "features/inventory/data/purchases_remote_repository.h"

#include "utils/dynamo_attributes.h"

namespace brelvo {

namespace {

const QString kPurchaseSkPrefix = QStringLiteral("PURCHASE#");

}  // namespace

QString PurchasesRemoteRepository::pk(const QString& siteId)
{
    return QStringLiteral("SITE#") + siteId;
}

Purchase PurchasesRemoteRepository::fromDdb(const QJsonObject& item)
{
    QJsonObject json = ddbToJson(item);
    json.remove("pk");
    json.remove("sk");
    return Purchase::fromJson(json);
}

QCoro::Task<QList<Purchase>> PurchasesRemoteRepository::fetched(QString siteId, FetchListOptions options)
{
    DynamoService table = m_table;
    const QList<QJsonObject> rows = co_await table.fetchList(pk(siteId), kPurchaseSkPrefix, std::move(options));
    QList<Purchase> purchases;
    for (const QJsonObject& row : rows)
        purchases.append(fromDdb(row));
    co_return purchases;
}

QCoro::Task<QList<Purchase>> PurchasesRemoteRepository::fetchRecent(QString siteId)
{
    QList<Purchase> purchases = co_await fetched(std::move(siteId), {.desc = true});
    co_return purchases.mid(0, recentCount);
}

QCoro::Task<QList<Purchase>> PurchasesRemoteRepository::fetchSince(QString siteId, QDateTime time)
{
    const QString low = kPurchaseSkPrefix + DynamoService::getDateAsIdString(time);
    co_return co_await fetched(std::move(siteId), {.between = qMakePair(low, kPurchaseSkPrefix + QLatin1Char('~')),
                                                   .desc = true});
}

QCoro::Task<std::optional<Purchase>> PurchasesRemoteRepository::fetchOne(QString siteId, QString id)
{
    DynamoService table = m_table;
    const std::optional<QJsonObject> row = co_await table.fetchItem(pk(siteId), kPurchaseSkPrefix + id, true);
    if (!row)
        co_return std::nullopt;
    co_return fromDdb(*row);
}

QCoro::Task<void> PurchasesRemoteRepository::upsert(Purchase purchase, CancellationToken cancel)
{
    QJsonObject row = jsonToDdb(purchase.toJson());
    row.insert("pk", QJsonObject{{"S", pk(purchase.siteId)}});
    row.insert("sk", QJsonObject{{"S", purchase.sk()}});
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
    co_await table.deleteItem(pk(siteId), kPurchaseSkPrefix + id, notReceived);
}

}  // namespace brelvo
