#pragma once

#include "base/async/cancellation_token.h"
#include "base/di/provider_container.h"
#include "features/inventory/model/stock_item.h"
#include "utils/dynamo_service.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

// The account's stock items in the cloud table: "ACCOUNT#" + account id, "STOCKITEM#" + item id,
// the item's map form beside the keys. Each call takes what it needs before it first waits, so
// a repository replaced meanwhile (another site) is never touched again.
class StockItemsRemoteRepository {
public:
    StockItemsRemoteRepository(ProviderContainer& container, DynamoService table)
        : m_container(container), m_table(std::move(table))
    {
    }

    QCoro::Task<QList<StockItem>> fetchAll();
    QCoro::Task<std::optional<StockItem>> fetchOne(QString id);

    // Writes one queued change of `item`, stamped with the time and the signed-in user. `base` is
    // the stored copy the change started from, none for a new item. The put holds only while the
    // cloud copy is still the one the change started from (or, for a new item, while there is
    // none); when another device wrote first, this device's own changes from `base` are laid over
    // what it wrote and put under the same kind of condition, once. So a stale copy never
    // overwrites other sites' settings or batches, and a resend lands the same fields again.
    QCoro::Task<void> upsert(StockItem item, std::optional<QJsonObject> base, std::optional<QString> accountId,
                             CancellationToken cancel = {});

    static QString sk(const QString& id);
    // The key names the item, whatever its "id" attribute says.
    static StockItem fromDdb(const QJsonObject& item);

private:
    ProviderContainer& m_container;
    DynamoService m_table;
};

}  // namespace brelvo
