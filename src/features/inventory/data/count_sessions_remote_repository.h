#pragma once

#include "base/async/cancellation_token.h"
#include "features/inventory/model/count_session.h"
#include "utils/dynamo_service.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

// The site's stocktakes in the cloud table: "SITE#" + site id, "COUNT#" + id, the stocktake's map
// form beside the keys. Ids start with their creation stamp, so the sort keys order a site's
// stocktakes by when they were started.
class CountSessionsRemoteRepository {
public:
    static constexpr int recentCount = 30;

    explicit CountSessionsRemoteRepository(DynamoService table) : m_table(std::move(table)) {}

    // The latest started, at most `recentCount`.
    QCoro::Task<QList<CountSession>> fetchRecent(QString siteId);
    QCoro::Task<std::optional<CountSession>> fetchOne(QString siteId, QString id);
    // The item as stored, read consistently: what a send merges with and puts over.
    QCoro::Task<std::optional<QJsonObject>> fetchStored(QString siteId, QString id, CancellationToken cancel = {});
    // Puts the whole stocktake only while the cloud's status and lines are still those of `seen`
    // (no item at all when none was seen); another device's send in between is a DynamoException
    // whose isConditionalCheckFailed().
    QCoro::Task<void> putOver(CountSession session, std::optional<QJsonObject> seen, CancellationToken cancel = {});
    QCoro::Task<void> remove(QString siteId, QString id);

    static QString pk(const QString& siteId);
    static CountSession fromDdb(const QJsonObject& item);

private:
    DynamoService m_table;
};

}  // namespace brelvo
