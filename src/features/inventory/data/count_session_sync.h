#pragma once

#include "base/async/task_scope.h"
#include "core/sync/record_sync.h"
#include "features/inventory/model/count_session.h"

namespace brelvo {

// The stocktakes' side of the change queue, entity type "countSession": a queued change puts the
// stocktake in the local store; its send merges it line by line with the cloud's copy and puts
// the merge only while the cloud still holds what was read, so two devices' counts both survive.
// Stocktakes are not deleted through the queue.
class CountSessionSync : public RecordSync<CountSession> {
public:
    static inline const QString kEntityType = QStringLiteral("countSession");
    static inline const QString kRemovedKey = QStringLiteral("removedItemIds");

    explicit CountSessionSync(ProviderContainer& container);

    AfterCommit applyCreate(const QJsonObject& data) override;
    AfterCommit applyUpdate(const QJsonObject& data) override;

protected:
    QString entityType() const override { return kEntityType; }
    QString idOf(const CountSession& record) const override { return record.id; }
    QJsonObject encode(const CountSession& record) const override { return record.toJson(); }
    CountSession decode(const QJsonObject& data) const override { return CountSession::fromJson(data); }
    void putLocal(const CountSession& record) override;
    QCoro::Task<void> send(CountSession record, SyncEvent event, QJsonObject extra, CancellationToken cancel) override;

private:
    TaskScope m_tasks;  // last: its token says whether the sync may still be touched
};

}  // namespace brelvo
