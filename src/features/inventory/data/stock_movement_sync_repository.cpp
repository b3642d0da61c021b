/*
 * Carries stock movements from the local queue to the cloud ledger and keeps track of which queued
 * ones have already landed. A recorded movement becomes queue data, changes the local summaries
 * when applied, and is later parsed from the same data and posted. The set of posted ids bridges
 * the time between a post and its change leaving the log, and the methods that list or reapply
 * waiting movements depend on it. When the mirror is replaced by the cloud's summaries,
 * `settleTried` has to run before `reapplyPending`, or a movement that landed unheard would be
 * counted twice.
 */
#include "features/inventory/data/stock_movement_sync_repository.h"

#include "core/sync/local_event_log.h"
#include "core/sync/record_sync.h"
#include "core/sync/sync_coordinator.h"
#include "features/inventory/data/stock_summaries_repository.h"
#include "features/inventory/services/stock/stock_providers.h"
#include "utils/error_handlers.h"
#include "utils/http_client.h"

namespace brelvo {

namespace {

// These names are both written to and read from queued changes, so renaming one would leave
// changes already in the queue unreadable.
const QString kMovementKey = QStringLiteral("movement");
const QString kUpdateSummaryKey = QStringLiteral("updateSummary");
const QString kOrderPostKey = QStringLiteral("orderPost");

QString queuedMovementId(const SyncEvent& event)
{
    return event.data.value(kMovementKey).toObject().value("id").toString();
}

}  // namespace

StockMovementSyncRepository::StockMovementSyncRepository(ProviderContainer& container)
    : m_container(container),
      // A posting still waiting when the repository goes fails, so its change stays queued and
      // its send ends; nothing of the repository is touched after the wait.
      m_postings(std::make_exception_ptr(
          RequestCancelledException("the stock postings went before this one's turn"))),
      m_tasks([](std::exception_ptr failure) { reportInterfaceError(failure, "StockMovementSyncRepository"); })
{
}

// The order key is left out when there is no order post, and `syncToRemote` takes its absence to
// mean none.
QJsonObject StockMovementSyncRepository::queuedData(const StockMovement& movement, bool updateSummary,
                                                    const std::optional<OrderStockPost>& orderPost)
{
    QJsonObject data{{kMovementKey, movement.toJson()}, {kUpdateSummaryKey, updateSummary}};
    if (orderPost)
        data.insert(kOrderPostKey, orderPost->toJson());
    return data;
}

QCoro::Task<void> StockMovementSyncRepository::record(StockMovement movement, bool updateSummary,
                                                      std::optional<OrderStockPost> orderPost)
{
    SyncCoordinator& queue = m_container.read(syncCoordinatorProvider);
    const QString id = movement.movementId;
    co_await queue.recordChange(queuedData(movement, updateSummary, orderPost), kEntityType, QStringLiteral("create"),
                                id);
}

// The same flag decides here and in the ledger's transaction whether the summary moves, which
// keeps the mirror and the cloud in step.
AfterCommit StockMovementSyncRepository::applyCreate(const QJsonObject& data)
{
    if (!data.value(kUpdateSummaryKey).toBool())
        return {};
    const StockMovement movement = StockMovement::fromJson(data.value(kMovementKey).toObject());
    return m_container.read(stockSummariesRepositoryProvider).applyLocal(movement).afterCommit;
}

// The ledger only puts a movement where none exists yet, so an update or delete would have nothing
// to send.
AfterCommit StockMovementSyncRepository::applyUpdate(const QJsonObject&)
{
    throw UnsupportedOperationException(QStringLiteral("Stock movements are create-only"));
}

AfterCommit StockMovementSyncRepository::applyDelete(const QJsonObject&)
{
    throw UnsupportedOperationException(QStringLiteral("Stock movements are create-only"));
}

// The event is parsed, and the token and container taken, before waiting for a turn, because the
// repository may be gone when the wait ends. A failed post passes its exception on; an id already
// posted returns normally, like a fresh post.
QCoro::Task<void> StockMovementSyncRepository::syncToRemote(SyncEvent event, CancellationToken cancel)
{
    const CancellationToken alive = m_tasks.token();
    const StockMovement movement = StockMovement::fromJson(event.data.value(kMovementKey).toObject());
    const bool updateSummary = event.data.value(kUpdateSummaryKey).toBool();
    std::optional<OrderStockPost> orderPost;
    if (event.data.value(kOrderPostKey).isObject())
        orderPost = OrderStockPost::fromJson(event.data.value(kOrderPostKey).toObject());
    ProviderContainer& container = m_container;
    co_await m_postings.run([&]() -> QCoro::Task<void> {
        // Given up on while it waited its turn: the queue sends it again.
        if (alive.isCancelled() || cancel.isCancelled())
            co_return;
        StockLedgerRepository& ledger = container.read(stockLedgerRepositoryProvider);
        co_await ledger.post(movement, event.accountId, orderPost, updateSummary, cancel);
        if (!alive.isCancelled()) {
            // Remembers the id the queue knows, even if the ledger posted under a derived one,
            // because the set is compared with ids read from queued changes.
            m_posted.insert(movement.movementId);
            trimPosted();
        }
    });
}

void StockMovementSyncRepository::trimPosted()
{
    if (m_posted.size() < m_trimAt)
        return;
    // A movement whose change has left the log is never sent again: only the queued ones count.
    QSet<QString> queued;
    for (const SyncEvent& event : m_container.read(localEventLogProvider).getPending(std::nullopt, kEntityType))
        queued.insert(queuedMovementId(event));
    m_posted.intersect(queued);
    // Read the log again only once as many more are remembered: a long queue is read rarely.
    m_trimAt = std::max<qsizetype>(512, 2 * m_posted.size());
}

QSet<QString> StockMovementSyncRepository::pendingIds(const QString& siteId)
{
    QSet<QString> ids;
    for (const SyncEvent& event : m_container.read(localEventLogProvider).getPending(siteId, kEntityType))
        ids.insert(queuedMovementId(event));
    // What has been posted needs no second count; the rest of the bookkeeping can go with it.
    m_posted.intersect(ids);
    // Has to come after the intersection. With a and b queued and a posted, m_posted keeps a and
    // the result is b; the other way round, a would already be gone from ids and m_posted would
    // end up empty.
    ids.subtract(m_posted);
    return ids;
}

QCoro::Task<void> StockMovementSyncRepository::settleTried(QString siteId)
{
    const CancellationToken alive = m_tasks.token();
    // Only changes with a recorded try and no known post are looked up; when there are none, the
    // cloud is not read.
    QStringList tried;
    for (const SyncEvent& event : m_container.read(localEventLogProvider).getPending(siteId, kEntityType))
        if (event.lastTriedAt && !m_posted.contains(queuedMovementId(event)))
            tried.append(queuedMovementId(event));
    if (tried.isEmpty())
        co_return;
    // A lost answer may have followed a commit.
    StockLedgerRepository ledger = m_container.read(stockLedgerRepositoryProvider);
    const QSet<QString> landed = co_await ledger.postedOf(siteId, tried);
    // The set belongs to the repository, so it is touched only if the token shows it still exists
    // after the read.
    if (!alive.isCancelled())
        m_posted.unite(landed);
}

// The posted flag is worked out backwards: `pendingIds` leaves out what has landed, so an id
// missing there is marked posted. With m1 and m2 queued and m1 posted, only m1 gets the flag.
QList<StockMovementSyncRepository::Queued> StockMovementSyncRepository::queued(const QString& siteId)
{
    const QSet<QString> unsent = pendingIds(siteId);
    QList<Queued> movements;
    for (const SyncEvent& event : m_container.read(syncCoordinatorProvider).getPending()) {
        if (event.entityType != kEntityType || event.siteId != siteId)
            continue;
        movements.append(Queued{StockMovement::fromJson(event.data.value(kMovementKey).toObject()),
                                event.data.value(kUpdateSummaryKey).toBool(),
                                !unsent.contains(queuedMovementId(event))});
    }
    return movements;
}

AfterCommit StockMovementSyncRepository::reapplyPending(const QString& siteId, StockSummariesRepository& mirror)
{
    QList<AfterCommit> applied;
    for (const SyncEvent& event : m_container.read(localEventLogProvider).getPending(siteId, kEntityType)) {
        // A posted movement is already in the cloud's summaries, and one without the summary flag
        // never changes them; applying either would put the mirror off.
        if (m_posted.contains(queuedMovementId(event)) || !event.data.value(kUpdateSummaryKey).toBool())
            continue;
        const StockMovement movement = StockMovement::fromJson(event.data.value(kMovementKey).toObject());
        if (AfterCommit after = mirror.applyLocal(movement).afterCommit)
            applied.append(std::move(after));
    }
    if (applied.isEmpty())
        return {};
    // The follow-ups are handed back instead of run, because the caller's transaction is still
    // open here; they run later in the order the movements were applied.
    return [applied = std::move(applied)] {
        for (const AfterCommit& after : applied)
            after();
    };
}

}  // namespace brelvo
