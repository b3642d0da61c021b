#pragma once

#include "base/async/cancellation_token.h"
#include "features/inventory/data/draft_records.h"
#include "features/inventory/model/count_session.h"
#include "utils/dynamo_service.h"

#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

// The site's stocktakes in the cloud table, under "COUNT#" + id.
class CountSessionsRemoteRepository : public DraftRecordsRemote<CountSession> {
public:
    explicit CountSessionsRemoteRepository(DynamoService table)
        : DraftRecordsRemote(std::move(table), QStringLiteral("COUNT#"))
    {
    }

    // The item as stored, read consistently: what a send merges with and puts over.
    QCoro::Task<std::optional<QJsonObject>> fetchStored(QString siteId, QString id, CancellationToken cancel = {});
    // Puts the whole stocktake only while the cloud's status and lines are still those of `seen`
    // (no item at all when none was seen); another device's send in between is a DynamoException
    // whose isConditionalCheckFailed().
    QCoro::Task<void> putOver(CountSession session, std::optional<QJsonObject> seen, CancellationToken cancel = {});
    QCoro::Task<void> remove(QString siteId, QString id);
};

}  // namespace brelvo
