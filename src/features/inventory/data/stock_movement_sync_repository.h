#pragma once

#include "base/async/serial_queue.h"
#include "base/async/task_scope.h"
#include "base/di/provider_container.h"
#include "core/sync/sync_repository.h"
#include "features/inventory/data/stock_ledger_repository.h"
#include "features/inventory/model/stock_movement.h"

#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

class StockSummariesRepository;

// The stock movement outbox, entity type "stockMovement": a recorded movement is applied to the
// summary mirror at once and queued; the queue's send posts it to the ledger, where a movement
// already posted counts as sent. Postings run one at a time.
class StockMovementSyncRepository : public SyncRepository {
public:
    static inline const QString kEntityType = QStringLiteral("stockMovement");

    explicit StockMovementSyncRepository(ProviderContainer& container);

    // The one way a feature changes stock. Fails with the queue's refusals.
    QCoro::Task<void> record(StockMovement movement, bool updateSummary,
                             std::optional<OrderStockPost> orderPost = std::nullopt);

    AfterCommit applyCreate(const QJsonObject& data) override;
    // Refused: "Stock movements are create-only".
    AfterCommit applyUpdate(const QJsonObject& data) override;
    AfterCommit applyDelete(const QJsonObject& data) override;
    QCoro::Task<void> syncToRemote(SyncEvent event, CancellationToken cancel) override;

    // The movements of the site still waiting in the queue and not posted yet.
    QSet<QString> pendingIds(const QString& siteId);
    // The site's waiting movements whose send was tried without an answer heard: those the cloud
    // holds count as posted from now on, so a mirror replaced by the cloud's summaries takes
    // them in once. Run inside `exclusive`; cloud failures pass on.
    QCoro::Task<void> settleTried(QString siteId);
    struct Queued {
        StockMovement movement;
        bool updateSummary = false;
        bool posted = false;  // the ledger took it; its change has not left the log yet
    };
    // The site's movements among the queue's pending changes, in log order.
    QList<Queued> queued(const QString& siteId);
    // Applies the site's waiting movements again to `mirror`, in log order, inside the caller's
    // transaction; what follows the commit is returned.
    AfterCommit reapplyPending(const QString& siteId, StockSummariesRepository& mirror);

    // Runs `work` (a callable giving a task) while no posting is in flight, so a read of the
    // cloud's summaries either holds a movement and its answer has been heard, or does not hold it.
    template <typename F>
    auto exclusive(F work)
    {
        return m_postings.run(std::move(work));
    }

    static QJsonObject queuedData(const StockMovement& movement, bool updateSummary,
                                  const std::optional<OrderStockPost>& orderPost);

    // How many posted movements it remembers; bounded by what the log still holds.
    qsizetype rememberedPosts() const { return m_posted.size(); }

private:
    void trimPosted();

    ProviderContainer& m_container;
    SerialQueue m_postings;
    // Posted, though their changes may not have left the log yet.
    QSet<QString> m_posted;
    qsizetype m_trimAt = 512;
    TaskScope m_tasks;  // last: its token says whether the repository may still be touched
};

}  // namespace brelvo
