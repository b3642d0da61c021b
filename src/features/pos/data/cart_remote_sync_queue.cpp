#include "features/pos/data/cart_remote_sync_queue.h"

#include "core/clock_provider.h"
#include "core/current_session.h"
#include "core/local_event_log.h"
#include "core/sync_coordinator.h"
#include "utils/console.h"
#include "utils/date_extensions.h"

namespace brelvo {

namespace {

std::optional<QString> textOf(const QJsonObject& record, const QString& key)
{
    const QJsonValue value = record.value(key);
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    return value.toString();
}

QDateTime writtenAt(const QJsonObject& record, const Clock& clock)
{
    if (const auto text = textOf(record, QStringLiteral("ts"))) {
        try {
            return DateTimeTz::parseToSame(*text, clock.timeZone());
        } catch (const FormatException&) {
        }
    }
    return clock.now();
}

}  // namespace

QCoro::Task<void> CartRemoteSyncQueue::moveLegacyQueue()
{
    moveLegacyRecords();
    co_return;
}

QCoro::Task<void> CartRemoteSyncQueue::flushPending()
{
    moveLegacyRecords();
    SyncCoordinator& coordinator = m_container.read(syncCoordinatorProvider);
    coordinator.wake();
    co_await coordinator.drain();
}

int CartRemoteSyncQueue::moveLegacyRecords()
{
    LocalEventLog* log = nullptr;
    try {
        log = &m_container.read(localEventLogProvider);
    } catch (...) {
        return 0;  // no local database open yet: the writes stay for the next run
    }
    DocumentDatabase& database = log->database();
    const QList<Record<qint64>> records = database.find(legacyStore);
    if (records.isEmpty())
        return 0;
    SyncCoordinator& coordinator = m_container.read(syncCoordinatorProvider);
    const Clock& clock = m_container.read(clockProvider);
    const std::optional<QString> currentSite = m_container.read(currentSiteIdProvider);
    int moved = 0;
    for (const Record<qint64>& stored : records) {
        const QJsonObject record = stored.value.toObject();
        std::optional<QString> site = textOf(record, QStringLiteral("siteId"));
        if (!site)
            site = currentSite;
        if (!site || site->isEmpty())
            break;  // nobody knows where it belongs; it and the later ones wait for a site
        QJsonObject data;
        for (const char* key : {"op", "cart", "tx", "remove", "cartId"}) {
            const QJsonValue value = record.value(QLatin1String(key));
            if (!value.isUndefined() && !value.isNull())
                data.insert(QLatin1String(key), value);
        }
        const QString operation = record.value(QStringLiteral("op")).toString() == QStringLiteral("delete")
                                      ? QStringLiteral("delete")
                                      : QStringLiteral("update");
        // The append and the removal are one transaction, so a crash in between neither loses
        // the write nor sends it twice.
        database.transaction([&] {
            coordinator.adoptQueued(data, operation, *site, *site, textOf(record, QStringLiteral("siteName")),
                                    writtenAt(record, clock));
            database.remove(legacyStore, stored.key);
        });
        ++moved;
    }
    printToConsole(QStringLiteral("CartRemoteSyncQueue: moved %1 writes across").arg(records.size()));
    return moved;
}

const Provider<CartRemoteSyncQueue> cartRemoteSyncQueueProvider{
    [](Ref& ref) { return std::make_unique<CartRemoteSyncQueue>(ref.container()); }};

}  // namespace brelvo
