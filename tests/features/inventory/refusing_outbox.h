#pragma once

// Stands in the change queue for the stock outbox, from its making until it goes, and refuses
// once to apply the movement it is told of (its id, or the end of an id made at the time): a run
// cut short half way, as a full disk cuts it.

#include "features/inventory/data/stock_movement_sync_repository.h"

#include "core/sync/sync_coordinator.h"
#include "exceptions/app_exception.h"

#include <memory>

namespace brelvo::test {

class RefusingOutbox : public SyncRepository {
public:
    RefusingOutbox(SyncCoordinator& queue, StockMovementSyncRepository& real, QString refused)
        : m_queue(queue), m_real(real), m_refused(std::move(refused))
    {
        m_queue.registerRepository(StockMovementSyncRepository::kEntityType, borrowed(this));
    }
    ~RefusingOutbox() override
    {
        m_queue.registerRepository(StockMovementSyncRepository::kEntityType, borrowed(&m_real));
    }
    RefusingOutbox(const RefusingOutbox&) = delete;
    RefusingOutbox& operator=(const RefusingOutbox&) = delete;

    AfterCommit applyCreate(const QJsonObject& data) override
    {
        if (!m_refused.isEmpty() && data.value("movement").toObject().value("id").toString().endsWith(m_refused)) {
            m_refused.clear();
            throw AppException(QStringLiteral("disk full"));
        }
        return m_real.applyCreate(data);
    }
    AfterCommit applyUpdate(const QJsonObject& data) override { return m_real.applyUpdate(data); }
    AfterCommit applyDelete(const QJsonObject& data) override { return m_real.applyDelete(data); }
    QCoro::Task<void> syncToRemote(SyncEvent event, CancellationToken cancel) override
    {
        co_await m_real.syncToRemote(std::move(event), std::move(cancel));
    }

private:
    // The queue keeps a pointer it does not own.
    static std::shared_ptr<SyncRepository> borrowed(SyncRepository* repository)
    {
        return std::shared_ptr<SyncRepository>(std::shared_ptr<void>(), repository);
    }

    SyncCoordinator& m_queue;
    StockMovementSyncRepository& m_real;
    QString m_refused;
};

}  // namespace brelvo::test
