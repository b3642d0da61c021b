/*
 * Starts, saves and discards stocktakes, and decides how the device's copy combines with the
 * cloud's. New and changed stocktakes go to the sync, which queues them; a save first waits its
 * turn in the queue kept for its stocktake id. Discarding works on the cloud directly and checks
 * the task token after each wait, before it touches the repository or the container again. The
 * merge functions use only their arguments.
 */
#include "features/inventory/data/count_sessions_repository.h"

#include "base/clock_provider.h"
#include "core/app_tasks.h"
#include "core/session/current_session.h"
#include "core/sync/sync_coordinator.h"
#include "features/inventory/services/counts/count_providers.h"
#include "features/inventory/services/counts/count_variance_service.h"
#include "utils/error_handlers.h"

#include <QJsonArray>

#include <algorithm>

namespace brelvo {

CountSessionsRepository::CountSessionsRepository(ProviderContainer& container, CountSessionsLocalRepository& local,
                                                 CountSessionsRemoteRepository& remote)
    : DraftRecordsRepository(container, local, remote, countSessionSyncProvider, "CountSessionsRepository")
{
}

QCoro::Task<CountSession> CountSessionsRepository::start(CountScope scope, std::optional<QString> name)
{
    const QString siteId = requireSiteId(m_container);
    const CountSession session =
        CountSession::start(siteId, std::move(scope), std::move(name), m_container.read(clockProvider));
    CountSessionSync& sync = m_container.read(countSessionSyncProvider);
    // The true queues a create, where save() passes false for an update.
    co_await sync.save(session, true);
    co_return session;
}

QCoro::Task<CountSession> CountSessionsRepository::save(CountSession session, QSet<QString> removedItemIds)
{
    QJsonObject extra;
    if (!removedItemIds.isEmpty()) {
        QStringList ids(removedItemIds.begin(), removedItemIds.end());
        // A set has no fixed order; sorting gives the same JSON for the same removals.
        ids.sort();
        extra.insert(CountSessionSync::kRemovedKey, QJsonArray::fromStringList(ids));
    }
    // The sync lives as long as the container; the session's token says whether it still does.
    ProviderContainer& owner = m_container;
    const CancellationToken alive = owner.read(appTasksProvider).token();
    std::shared_ptr<SerialQueue> queue = queueFor(session.id);
    co_return co_await runIn(std::move(queue), [&owner, alive, session = std::move(session),
                                                 extra = std::move(extra)]() -> QCoro::Task<CountSession> {
        // A save that waited its turn may run after the session has ended: it then hands the
        // stocktake back without queueing it, and the caller gets no error.
        if (!alive)
            co_return CountSession(session);
        CountSessionSync& sync = owner.read(countSessionSyncProvider);
        co_await sync.save(session, false, extra);
        co_return CountSession(session);
    });
}

QCoro::Task<void> CountSessionsRepository::discard(CountSession session)
{
    if (session.isFinished())
        throw CountDiscardException(QStringLiteral("A finished stocktake cannot be discarded"));
    ProviderContainer& owner = m_container;
    CountSessionsLocalRepository& local = m_local;
    const QString siteId = session.siteId.isEmpty() ? requireSiteId(owner) : session.siteId;
    // Filled in before hasMoved() gets the stocktake, so the check and the cloud delete work with
    // the same site.
    if (session.siteId.isEmpty())
        session.siteId = siteId;
    const CancellationToken alive = m_tasks.token();
    // A finish that stopped part way left counts on stock: thrown away, nothing would show them.
    const bool moved = co_await owner.read(countVarianceServiceProvider).hasMoved(session);
    if (alive.isCancelled())
        co_return;
    if (moved)
        throw CountAlreadyMovedException();
    // If this throws, the steps below are skipped, so the queued changes and the local copy
    // survive and the discard can be tried again.
    co_await m_remote.remove(siteId, session.id);
    if (alive.isCancelled())
        co_return;
    // A change left in the queue could put the stocktake back in the cloud when it is sent.
    owner.read(syncCoordinatorProvider).dropPending(CountSessionSync::kEntityType, session.id);
    local.remove(session.id);
    owner.read(countSessionsUpdateNotifierProvider.notifier()).bump();
}

CountSession CountSessionsRepository::mergeLines(const CountSession& local, const std::optional<CountSession>& remote,
                                                 const QSet<QString>& removedItemIds)
{
    if (!remote)
        return local;
    // Keeps the local fields but starts without lines, so the cloud's go in first and each local
    // line is then weighed against them.
    CountSession merged = local.copyWith({.lines = QList<CountLine>{}});
    for (const CountLine& line : remote->lines)
        if (!removedItemIds.contains(line.itemId))
            merged.lines.append(line);
    for (const CountLine& line : local.lines) {
        const std::optional<CountLine> gathered = merged.lineFor(line.itemId);
        // With A at 10:00 and B at 10:05 in the cloud, A at 10:02 here and B removed, the result
        // is A from 10:02 alone. Removed ids filter only the cloud's lines, so an item removed and
        // then counted again here stays.
        if (!gathered || line.at >= gathered->at)
            merged = merged.withLine(line);
    }
    return merged;
}

CountSession CountSessionsRepository::mergeForSend(const CountSession& local,
                                                   const std::optional<CountSession>& remote,
                                                   const QSet<QString>& removedItemIds)
{
    CountSession merged = mergeLines(local, remote, removedItemIds);
    if (!remote)
        return merged;
    // Relies on the status values being ordered from open to voided: local open against the
    // cloud's posted gives posted.
    merged.status = std::max(local.status, remote->status);
    // Each time is chosen on its own, so a stocktake posted in the cloud and voided here keeps the
    // cloud's postedAt and the local voidedAt.
    merged.postedAt = remote->postedAt ? remote->postedAt : local.postedAt;
    merged.voidedAt = remote->voidedAt ? remote->voidedAt : local.voidedAt;
    // What either device finished with, so a void waits for every count movement.
    for (const QString& id : remote->movementIds)
        if (!merged.movementIds.contains(id))
            merged.movementIds.append(id);
    return merged;
}

}  // namespace brelvo
