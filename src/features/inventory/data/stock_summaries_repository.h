#pragma once

#include "base/async/task_scope.h"
#include "base/di/provider_container.h"
#include "core/sync/sync_repository.h"
#include "features/inventory/data/inventory_meta_repository.h"
#include "features/inventory/data/stock_summaries_local_repository.h"
#include "features/inventory/data/stock_summaries_remote_repository.h"

#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>

namespace brelvo {

// Which movements a site's mirror has taken in: movement id to the 14-digit UTC stamp of when,
// kept in its stored form (it is read and written with every movement).
struct MirrorState {
    QJsonObject applied;

    static MirrorState from(const std::optional<QJsonObject>& stored);
    QJsonObject toJson() const;
};

// The current site's stock summaries on the device, so stock shows and moves at once, offline
// too: a queued movement is taken in once, when the change queue applies it; a refresh replaces
// the mirror with the cloud's summaries and takes in again what is still waiting to be sent.
class StockSummariesRepository {
public:
    StockSummariesRepository(ProviderContainer& container, StockSummariesLocalRepository& local,
                             StockSummariesRemoteRepository& remote, InventoryMetaRepository& meta);

    struct Applied {
        StockSummary summary;     // the summary after the movement
        AfterCommit afterCommit;  // tells the summaries' readers; empty when nothing changed
    };
    // Takes the movement in at most once: the summary and the note that it was taken in are one
    // write (inside the caller's transaction when there is one, as the queue's is). Never waits.
    Applied applyLocal(const StockMovement& movement);

    QCoro::Task<std::optional<StockSummary>> fetchOne(QString itemId);
    QCoro::Task<QList<StockSummary>> fetchForSite();
    // One at a time (a second call returns at once); never fails, every error is logged.
    QCoro::Task<void> refresh();
    bool refreshing() const { return m_refreshing; }

    static constexpr std::chrono::hours keptApplied{24};

private:
    // The site's mirror becomes `fetched` plus the movements still waiting, in one transaction.
    void replaceMirror(const QString& siteId, const QList<StockSummary>& fetched);
    QString stampNow() const;

    ProviderContainer& m_container;
    StockSummariesLocalRepository& m_local;
    StockSummariesRemoteRepository& m_remote;
    InventoryMetaRepository& m_meta;
    bool m_refreshing = false;
    TaskScope m_tasks;  // last: its token says whether the repository may still be touched
};

}  // namespace brelvo
