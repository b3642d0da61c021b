#pragma once

#include "features/inventory/data/account_record_sync.h"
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
class SuppliersRepository : public AccountRecordSync<Supplier> {
public:
    static inline const QString kEntityType = QStringLiteral("supplier");

    SuppliersRepository(ProviderContainer& container, SuppliersLocalRepository& local,
                        SuppliersRemoteRepository& remote);

    // Every supplier of the account on the device, archived ones too, by name key.
    QCoro::Task<QList<Supplier>> fetchAll();
    // The first supplier answering to `name`, restored when archived; else a new one of that
    // name trimmed. Each change is queued.
    QCoro::Task<Supplier> findOrCreate(QString name);

protected:
    QString entityType() const override { return kEntityType; }
    QString idOf(const Supplier& record) const override { return record.id; }
    QJsonObject encode(const Supplier& record) const override { return record.toJson(); }
    Supplier decode(const QJsonObject& data) const override { return Supplier::fromJson(data); }
    QCoro::Task<void> send(Supplier record, SyncEvent event, QJsonObject extra, CancellationToken cancel) override;
    QCoro::Task<QList<Supplier>> fetchRemote() override { return m_remote.fetchAll(); }

private:
    SuppliersRemoteRepository& m_remote;
};

}  // namespace brelvo
