#pragma once

#include "core/sync/record_sync.h"
#include "features/inventory/model/purchase.h"

namespace brelvo {

// The deliveries' side of the change queue, entity type "purchase": a queued change puts the
// whole delivery in the local store, its send puts it whole in the cloud table. Deliveries are
// not deleted through the queue.
class PurchaseSync : public RecordSync<Purchase> {
public:
    static inline const QString kEntityType = QStringLiteral("purchase");

    using RecordSync::RecordSync;

    AfterCommit applyCreate(const QJsonObject& data) override;
    AfterCommit applyUpdate(const QJsonObject& data) override;

protected:
    QString entityType() const override { return kEntityType; }
    QString idOf(const Purchase& record) const override { return record.id; }
    QJsonObject encode(const Purchase& record) const override { return record.toJson(); }
    Purchase decode(const QJsonObject& data) const override { return Purchase::fromJson(data); }
    void putLocal(const Purchase& record) override;
    QCoro::Task<void> send(Purchase record, SyncEvent event, QJsonObject extra, CancellationToken cancel) override;
};

}  // namespace brelvo
