#pragma once

// One device of account "acc" as start-up wires it: its own local database file and change queue
// on a fake clock in Pacific/Auckland, sending to a cloud table through a relay the test cuts to
// take the network away. A feature's device adds its own stores and entity types.

#include "fake_clock.h"
#include "local_cloud.h"
#include "queue_drain.h"
#include "tcp_relay.h"

#include "base/clock_provider.h"
#include "core/clients/cloud_table.h"
#include "core/feature_module.h"
#include "core/session/current_session.h"
#include "core/storage/document_database.h"
#include "core/sync/local_event_log.h"
#include "core/sync/sync_coordinator.h"

#include <QTemporaryDir>
#include <QTimeZone>

#include <chrono>
#include <memory>
#include <vector>

namespace brelvo::test {

class QueuedDevice {
public:
    QueuedDevice(const QUrl& cloud, const QString& table)
        : relay(cloud.host(), static_cast<quint16>(cloud.port())), m_cloud(cloud), m_table(table)
    {
        clock.setTimeZone(QTimeZone("Pacific/Auckland"));
    }
    ~QueuedDevice()
    {
        kept.clear();
        container.reset();
    }
    QueuedDevice(const QueuedDevice&) = delete;
    QueuedDevice& operator=(const QueuedDevice&) = delete;

    SyncCoordinator& coordinator() { return container->read(syncCoordinatorProvider); }
    int pending() { return log->getPendingCount(); }

    // Everything queued sent, the network back.
    void sendAll(std::chrono::milliseconds within = std::chrono::seconds(15))
    {
        drainQueue(relay, coordinator(), *log, within);
    }

    TcpRelay relay;
    QTemporaryDir directory;
    FakeClock clock;
    std::unique_ptr<DocumentDatabase> database = DocumentDatabase::open(directory.filePath("brelvo-local.db"));
    std::shared_ptr<LocalEventLog> log = std::make_shared<LocalEventLog>(*database, clock);
    std::unique_ptr<ProviderContainer> container;
    KeptAlive kept;

protected:
    // The device's clock, its change queue and the cloud table through the relay.
    std::vector<Override> deviceOverrides()
    {
        return {clockProvider.overrideWith([this](Ref&) { return std::shared_ptr<Clock>(&clock, [](Clock*) {}); }),
                localEventLogProvider.overrideWithValue(log),
                dynamoServiceProvider.overrideWith([this](Ref&) {
                    const QString name = m_table;
                    return DynamoService(localDynamoClient(relay.urlFor(m_cloud)), [name] { return name; });
                })};
    }
    // The container of `overrides`, with `userId` signed in at `siteId` of account "acc".
    void open(std::vector<Override> overrides, const QString& siteId, const QString& userId)
    {
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        container->read(currentUserIdProvider.notifier()).set(userId);
        container->read(currentSiteAccountIdProvider.notifier()).set(QStringLiteral("acc"));
        container->read(currentSiteIdProvider.notifier()).set(siteId);
    }

private:
    QUrl m_cloud;
    QString m_table;
};

}  // namespace brelvo::test
