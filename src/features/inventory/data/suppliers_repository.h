#pragma once

#include "base/async/task_scope.h"
#include "core/sync/record_sync.h"
#include "features/inventory/data/suppliers_local_repository.h"
#include "features/inventory/data/suppliers_remote_repository.h"
#include "features/inventory/model/supplier.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

namespace brelvo {

// What the rest of the system uses of the account's suppliers: the device's copy first, writes
// through the change queue as "supplier" changes, a refresh from the cloud that keeps local
// changes still waiting, and a supplier found or made by name. Suppliers are never deleted;
// every operation needs the current account ("No active account").
class SuppliersRepository : public RecordSync<Supplier> {
public:
    static inline const QString kEntityType = QStringLiteral("supplier");

    SuppliersRepository(ProviderContainer& container, SuppliersLocalRepository& local,
                        SuppliersRemoteRepository& remote);

    // Every supplier of the account on the device, archived ones too, by name key.
    QCoro::Task<QList<Supplier>> fetchAll();
    // The first supplier answering to `name`, restored when archived; else a new one of that
    // name trimmed. Each change is queued.
    QCoro::Task<Supplier> findOrCreate(QString name);
    // The account's suppliers replaced by the cloud's, local changes still pending kept. One at a
    // time (a second call returns at once); never fails.
    QCoro::Task<void> refresh();
    bool refreshing() const { return m_refreshing; }

    AfterCommit applyCreate(const QJsonObject& data) override;
    AfterCommit applyUpdate(const QJsonObject& data) override;

protected:
    QString entityType() const override { return kEntityType; }
    QString idOf(const Supplier& record) const override { return record.id; }
    QJsonObject encode(const Supplier& record) const override { return record.toJson(); }
    Supplier decode(const QJsonObject& data) const override { return Supplier::fromJson(data); }
    void putLocal(const Supplier& record) override;
    QCoro::Task<void> send(Supplier record, SyncEvent event, QJsonObject extra, CancellationToken cancel) override;

private:
    SuppliersLocalRepository& m_local;
    SuppliersRemoteRepository& m_remote;
    bool m_refreshing = false;
    TaskScope m_tasks;  // last: its token says whether the repository may still be touched
};

}  // namespace brelvo
