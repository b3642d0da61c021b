#pragma once

// One till of site s1, account acc and user u1 for the stock benchmarks, with the inventory's
// stores made as start-up makes them; `more` binds what a benchmark adds over the same database,
// and `withQueue` registers the inventory's kinds of change with the queue.

#include "core/clients/cloud_table.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/storage/document_database.h"
#include "core/sync/local_event_log.h"
#include "core/sync/sync_coordinator.h"
#include "features/inventory/inventory_module.h"

#include <QJsonObject>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <vector>

namespace brelvo::bench {

struct StockShop {
    using More = std::function<void(DocumentDatabase&, std::vector<Override>&)>;

    explicit StockShop(DynamoService table, const More& more = {}, bool withQueue = false)
    {
        std::vector<Override> overrides{
            localEventLogProvider.overrideWithValue(log),
            currentSiteProvider.overrideWithValue(std::optional<Site>()),
            dynamoServiceProvider.overrideWith([table](Ref&) { return table; }),
        };
        if (more)
            more(*database, overrides);
        inventoryModule.createStoreRepositories(*database, Clock::system(), overrides);
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("s1"));
        container->read(currentUserIdProvider.notifier()).set(QStringLiteral("u1"));
        container->read(currentSiteAccountIdProvider.notifier()).set(QStringLiteral("acc"));
        if (withQueue)
            inventoryModule.registerEntityTypes(*container, container->read(syncCoordinatorProvider), kept);
    }
    ~StockShop()
    {
        kept.clear();
        container.reset();
    }

    QTemporaryDir directory;
    std::unique_ptr<DocumentDatabase> database = DocumentDatabase::open(directory.filePath("brelvo-local.db"));
    std::shared_ptr<LocalEventLog> log = std::make_shared<LocalEventLog>(*database);
    std::unique_ptr<ProviderContainer> container;
    KeptAlive kept;
};

inline QCoro::Task<void> createTable(DynamoClient& client, QJsonObject request)
{
    co_await client.call(QStringLiteral("CreateTable"), std::move(request));
}

}  // namespace brelvo::bench
