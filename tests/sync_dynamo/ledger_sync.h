#pragma once

// A repository that writes the way balances are written: a ledger item put only once per change
// and ADD 1 on one counter, in one transaction. A refused ledger put means the change had
// already reached the table, so it counts as done. Shared by the reliability test's child and
// the drain benchmark.

#include "tests/support/local_cloud.h"

#include "base/clock_provider.h"
#include "core/clients/cloud_table.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/sync/sync_coordinator.h"
#include "utils/dynamo_attributes.h"
#include "utils/dynamo_service.h"
#include "utils/logging_providers.h"

namespace brelvo::test {

inline const QString kLedgerSite = QStringLiteral("A");

class LedgerSync : public SyncRepository {
public:
    LedgerSync(DocumentDatabase& database, DynamoService table) : m_database(database), m_table(std::move(table)) {}

    static QString localKey(const QString& id) { return QStringLiteral("ledger_") + id; }

    AfterCommit applyCreate(const QJsonObject& data) override
    {
        m_database.put(mainStore, localKey(data.value("id").toString()), data);
        return {};
    }
    AfterCommit applyUpdate(const QJsonObject& data) override { return applyCreate(data); }
    AfterCommit applyDelete(const QJsonObject&) override { throw std::logic_error("ledger entries are never deleted"); }

    QCoro::Task<void> syncToRemote(SyncEvent event, CancellationToken cancel) override
    {
        const QString pk = QStringLiteral("SITE#") + event.siteId;
        TransactItems items;
        items.puts.push_back(TransactPut{
            jsonToDdb(QJsonObject{{"pk", pk}, {"sk", QStringLiteral("LEDGER#") + event.data.value("id").toString()},
                                  {"amount", 1}}),
            QStringLiteral("attribute_not_exists(pk)")});
        items.updateItems.push_back(TransactUpdate{
            QJsonObject{{"pk", QJsonObject{{"S", pk}}}, {"sk", QJsonObject{{"S", "COUNTER#changes"}}}},
            QStringLiteral("ADD #n :one"), QJsonObject{{"#n", "count"}}, QJsonObject{{":one", QJsonObject{{"N", "1"}}}}});
        DynamoService table = m_table.cancellable(cancel);
        try {
            co_await table.transactItems(items);
        } catch (const DynamoException& refused) {
            // The ledger item is there: an earlier send of this change was stored.
            if (!refused.isTransactionCanceled() || refused.cancellationReasons().value(0) != QStringLiteral("ConditionalCheckFailed"))
                throw;
        }
    }

private:
    DocumentDatabase& m_database;
    DynamoService m_table;
};

inline std::shared_ptr<DynamoClient> ledgerClient(const QUrl& endpoint, const QString& accessKey = QStringLiteral("BRELVOTEST"))
{
    return localDynamoClient(endpoint, accessKey);
}

// A container whose change queue runs over `log` for site A and user u1 on the system clock, with
// `more` overrides (the cloud table the ledger writes to, say).
inline std::unique_ptr<ProviderContainer> ledgerContainer(std::shared_ptr<LocalEventLog> log,
                                                          std::vector<Override> more = {})
{
    more.push_back(localEventLogProvider.overrideWithValue(std::move(log)));
    more.push_back(currentSiteProvider.overrideWithValue(std::optional<Site>()));
    auto container = std::make_unique<ProviderContainer>(std::move(more));
    container->read(currentSiteIdProvider.notifier()).set(kLedgerSite);
    container->read(currentUserIdProvider.notifier()).set(QStringLiteral("u1"));
    container->read(currentSiteAccountIdProvider.notifier()).set(QStringLiteral("acc"));
    return container;
}

}  // namespace brelvo::test
