#pragma once

#include "base/async/cancellation_token.h"
#include "features/inventory/model/purchase.h"
#include "utils/dynamo_service.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

// The site's deliveries in the cloud table: "SITE#" + site id, "PURCHASE#" + id, the delivery's
// map form beside the keys. Ids start with their creation stamp, so the sort keys order a site's
// deliveries by when they were started.
class PurchasesRemoteRepository {
public:
    static constexpr int recentCount = 30;

    explicit PurchasesRemoteRepository(DynamoService table) : m_table(std::move(table)) {}

    // The latest started, at most `recentCount`.
    QCoro::Task<QList<Purchase>> fetchRecent(QString siteId);
    // Those started at or after `time`, the latest first.
    QCoro::Task<QList<Purchase>> fetchSince(QString siteId, QDateTime time);
    QCoro::Task<std::optional<Purchase>> fetchOne(QString siteId, QString id);
    // The whole delivery, put unconditionally: the last version sent wins, a resend writes the same.
    QCoro::Task<void> upsert(Purchase purchase, CancellationToken cancel = {});
    // Deletes the delivery only while the cloud's copy is not received: a received one stays and
    // the refusal is a DynamoException whose isConditionalCheckFailed().
    QCoro::Task<void> removeUnreceived(QString siteId, QString id);

    static QString pk(const QString& siteId);
    static Purchase fromDdb(const QJsonObject& item);

private:
    QCoro::Task<QList<Purchase>> fetched(QString siteId, FetchListOptions options);

    DynamoService m_table;
};

}  // namespace brelvo
