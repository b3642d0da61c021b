#pragma once

#include "base/async/cancellation_token.h"
#include "features/inventory/data/draft_records.h"
#include "features/inventory/model/purchase.h"
#include "utils/dynamo_service.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

namespace brelvo {

// The site's deliveries in the cloud table, under "PURCHASE#" + id.
class PurchasesRemoteRepository : public DraftRecordsRemote<Purchase> {
public:
    explicit PurchasesRemoteRepository(DynamoService table)
        : DraftRecordsRemote(std::move(table), QStringLiteral("PURCHASE#"))
    {
    }

    // Those started at or after `time`, the latest first.
    QCoro::Task<QList<Purchase>> fetchSince(QString siteId, QDateTime time);
    // The whole delivery, put unconditionally: the last version sent wins, a resend writes the same.
    QCoro::Task<void> upsert(Purchase purchase, CancellationToken cancel = {});
    // Deletes the delivery only while the cloud's copy is not received: a received one stays and
    // the refusal is a DynamoException whose isConditionalCheckFailed().
    QCoro::Task<void> removeUnreceived(QString siteId, QString id);
};

}  // namespace brelvo
