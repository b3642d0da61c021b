#pragma once

// The change queue's view of printers and print jobs: a save is applied to the device's copy
// for the current site and queued; a queued change goes to the cloud under the site it was
// recorded at, and only over the copy it was made on. One another till changed or removed
// meanwhile is dropped, and the setup read again.

#include "core/sync/record_sync.h"
#include "features/print/data/print_setup_local_repository.h"
#include "features/print/data/print_setup_remote_repository.h"

namespace brelvo {

template <typename T, void (PrintSetupLocalRepository::*Put)(const QString&, const T&),
          QCoro::Task<void> (PrintSetupRemoteRepository::*Upsert)(T, QString, std::optional<StampedBase>,
                                                                  CancellationToken)>
class PrintRecordSync : public RecordSync<T> {
public:
    using RecordSync<T>::RecordSync;

    // Saves the record with a fresh "lastEdit"; the stamp it replaces travels with the change.
    QCoro::Task<void> queue(T record, bool creating);

protected:
    QString idOf(const T& record) const override { return record.id; }
    QJsonObject encode(const T& record) const override { return record.toJson(); }
    T decode(const QJsonObject& data) const override { return T::fromJson(data); }
    // Stored for the current site ("No active site" without one); the setup's readers hear of it.
    void putLocal(const T& record) override;
    QCoro::Task<void> send(T record, SyncEvent event, QJsonObject extra, CancellationToken cancel) override;
};

class PrintersSync : public PrintRecordSync<PrinterDevice, &PrintSetupLocalRepository::putPrinter,
                                            &PrintSetupRemoteRepository::upsertPrinter> {
public:
    using PrintRecordSync::PrintRecordSync;

protected:
    QString entityType() const override { return QStringLiteral("printer"); }
};

class PrintJobsSync
    : public PrintRecordSync<PrintJob, &PrintSetupLocalRepository::putJob, &PrintSetupRemoteRepository::upsertJob> {
public:
    using PrintRecordSync::PrintRecordSync;

protected:
    QString entityType() const override { return QStringLiteral("printJob"); }
};

}  // namespace brelvo
