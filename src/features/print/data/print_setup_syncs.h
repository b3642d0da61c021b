#pragma once

// The change queue's view of printers and print jobs: a save is applied to the device's copy
// for the current site and queued; a queued change goes to the cloud under the site it was
// recorded at.

#include "core/record_sync.h"
#include "features/print/model/print_setup.h"

namespace brelvo {

template <typename T>
class PrintRecordSync : public RecordSync<T> {
public:
    using RecordSync<T>::RecordSync;

protected:
    QString idOf(const T& record) const override { return record.id; }
    QJsonObject encode(const T& record) const override { return record.toJson(); }
    T decode(const QJsonObject& data) const override { return T::fromJson(data); }
    // Tells the setup's readers that the device's copy changed.
    void changed();
};

class PrintersSync : public PrintRecordSync<PrinterDevice> {
public:
    using PrintRecordSync::PrintRecordSync;

protected:
    QString entityType() const override { return QStringLiteral("printer"); }
    void putLocal(const PrinterDevice& printer) override;
    QCoro::Task<void> send(PrinterDevice printer, SyncEvent event, QJsonObject extra, CancellationToken cancel) override;
};

class PrintJobsSync : public PrintRecordSync<PrintJob> {
public:
    using PrintRecordSync::PrintRecordSync;

protected:
    QString entityType() const override { return QStringLiteral("printJob"); }
    void putLocal(const PrintJob& job) override;
    QCoro::Task<void> send(PrintJob job, SyncEvent event, QJsonObject extra, CancellationToken cancel) override;
};

}  // namespace brelvo
