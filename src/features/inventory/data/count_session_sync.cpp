/*
 * Brings queued stocktake changes into the local store and sends them to the cloud. A send reads
 * the cloud's copy, merges the record with it, puts the result against what was read, then stores
 * the merge locally and bumps the update counter.
 */
#include "features/inventory/data/count_session_sync.h"

#include "features/inventory/data/count_sessions_repository.h"
#include "features/inventory/services/counts/count_providers.h"
#include "utils/error_handlers.h"

#include <QJsonArray>

namespace brelvo {

CountSessionSync::CountSessionSync(ProviderContainer& container)
    : RecordSync(container),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "CountSessionSync"); })
{
}

AfterCommit CountSessionSync::applyCreate(const QJsonObject& data)
{
    return thenBump(container(), countSessionsUpdateNotifierProvider, RecordSync::applyCreate(data));
}

AfterCommit CountSessionSync::applyUpdate(const QJsonObject& data)
{
    return thenBump(container(), countSessionsUpdateNotifierProvider, RecordSync::applyUpdate(data));
}

void CountSessionSync::putLocal(const CountSession& record)
{
    container().read(countSessionsLocalRepositoryProvider).put(record);
}

QCoro::Task<void> CountSessionSync::send(CountSession record, SyncEvent event, QJsonObject extra,
                                         CancellationToken cancel)
{
    // Taken before the first wait, because afterwards this object may be gone and only the token
    // can tell.
    const CancellationToken alive = m_tasks.token();
    if (record.siteId.isEmpty())
        record.siteId = event.siteId;
    // Without the key the array is empty, and so is the set.
    QSet<QString> removed;
    for (const QJsonValue& id : extra.value(kRemovedKey).toArray())
        removed.insert(id.toString());
    // A copy: the site's repository may be made again while this send waits.
    CountSessionsRemoteRepository remote = container().read(countSessionsRemoteRepositoryProvider);
    const std::optional<QJsonObject> stored = co_await remote.fetchStored(record.siteId, record.id, cancel);
    // The raw form stays in `stored` for the conditional put; the decoded one serves the merge
    // alone.
    const std::optional<CountSession> cloud =
        stored ? std::optional(CountSessionsRemoteRepository::fromDdb(*stored)) : std::nullopt;
    const CountSession merged = CountSessionsRepository::mergeForSend(record, cloud, removed);
    // Another device's send since the read refuses this put; the queue's retry reads and merges again.
    co_await remote.putOver(merged, stored, cancel);
    // `alive` is tested first, since hasLaterChange needs this object. With a later change queued,
    // writing the merge would overwrite newer local data.
    if (alive.isCancelled() || cancel.isCancelled() || hasLaterChange(event))
        co_return;
    // Stored before the bump, so whoever reads again on it finds the merge.
    putLocal(merged);
    container().read(countSessionsUpdateNotifierProvider.notifier()).bump();
}

}  // namespace brelvo
