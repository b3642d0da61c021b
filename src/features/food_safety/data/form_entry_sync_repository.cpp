/*
 * Feeds filed entries into the sync queue and sends them when the queue asks. Queueing goes
 * through record, which stores the entry's identity and an operation name with the sync
 * coordinator. When an event comes back, syncToRemote loads the entry's current state from the
 * local repository and passes it to the form service. ticketLeftovers compares the local entries
 * with the pending events and queues those that have none.
 */
#include "features/food_safety/data/form_entry_sync_repository.h"

#include "core/session/current_session.h"
#include "core/sync/record_sync.h"
#include "core/sync/sync_coordinator.h"
#include "features/food_safety/data/form_entry_local_repository.h"
#include "features/food_safety/services/form_service.h"
#include "utils/error_logger.h"
#include "utils/log_categories.h"

#include <QSet>

namespace brelvo {

QJsonObject FormEntrySyncRepository::changeData(const FormEntry& entry)
{
    return {{"entryId", entry.id}, {"siteId", entry.siteId}, {"formName", entry.formName}};
}

QCoro::Task<void> FormEntrySyncRepository::record(FormEntry entry, QString operation)
{
    co_await m_container.read(syncCoordinatorProvider).recordChange(changeData(entry), entityType, operation, entry.id);
}

QCoro::Task<void> FormEntrySyncRepository::queueSubmit(FormEntry entry)
{
    co_await record(std::move(entry), QStringLiteral("create"));
}

QCoro::Task<void> FormEntrySyncRepository::queueMediaRetry(FormEntry entry)
{
    // The id is copied first because the entry is moved into record, and the catch block still
    // needs the id for its message.
    const QString id = entry.id;
    try {
        co_await record(std::move(entry), QStringLiteral("update"));
    } catch (...) {
        qCWarning(lcFoodSafety).noquote() << QStringLiteral("could not queue media retry for ") + id + QStringLiteral(": ")
                                                 + ErrorLogger::errorText(std::current_exception());
    }
}

AfterCommit FormEntrySyncRepository::applyDelete(const QJsonObject&)
{
    throw UnsupportedOperationException(QStringLiteral("Food safety entry tickets are create/update only"));
}

QCoro::Task<void> FormEntrySyncRepository::syncToRemote(SyncEvent event, CancellationToken cancel)
{
    // An event without a text id returns normally, as does one whose entry is missing or
    // unfinished, so neither is reported as a failed send.
    const QJsonValue entryId = event.data.value("entryId");
    if (!entryId.isString())
        co_return;
    const std::optional<FormEntry> entry =
        m_container.read(formEntryLocalRepositoryProvider).getEntry(entryId.toString());
    // A draft or a record already gone: nothing to send.
    if (!entry || !entry->isComplete)
        co_return;
    // A "create" with a retry count of 0 is sent without waiting for media. The same event at
    // retry count 1 waits, and an "update" waits from its first try.
    const bool waitForMedia = event.operation == QLatin1String("update") || event.retryCount > 0;
    co_await m_container.read(formServiceProvider).pushQueuedEntry(*entry, waitForMedia, std::move(cancel));
}

QCoro::Task<int> FormEntrySyncRepository::ticketLeftovers()
{
    const std::optional<QString> siteId = m_container.read(currentSiteIdProvider);
    if (!siteId)
        co_return 0;
    const QList<FormEntry> entries = m_container.read(formEntryLocalRepositoryProvider).getEntriesForSite(*siteId);
    // The ids are gathered once, so each entry below needs a single set lookup instead of a walk
    // through the pending events.
    QSet<QString> queued;
    for (const SyncEvent& event : m_container.read(syncCoordinatorProvider).getPending())
        if (event.entityType == entityType && event.data.value("entryId").isString())
            queued.insert(event.data.value("entryId").toString());
    int count = 0;
    for (const FormEntry& entry : entries) {
        if (!entry.isComplete || entry.syncStatus == SyncStatus::synced || queued.contains(entry.id))
            continue;
        // An exception here ends the pass; entries recorded earlier in the loop are not undone.
        co_await record(entry, QStringLiteral("update"));
        ++count;
    }
    co_return count;
}

}  // namespace brelvo
