#pragma once

// The print setup in the cloud table: one item per printer ("PRINTER#<id>") and per job
// ("PRINTJOB#<id>") under the site's partition. A queued write names the copy it was made on and
// lands only on it (or on itself, a repeat); a write without one is a plain put.

#include "base/async/cancellation_token.h"
#include "base/di/provider_container.h"
#include "core/sync/stamped_write.h"
#include "features/print/model/print_setup.h"
#include "utils/dynamo_service.h"

#include <QCoro/QCoroTask>

namespace brelvo {

class PrintSetupRemoteRepository {
public:
    PrintSetupRemoteRepository(ProviderContainer& container, DynamoService table)
        : m_container(container), m_table(std::move(table))
    {
    }

    QCoro::Task<PrintSetup> fetch(QString siteId);
    // Without `base`, stamped with a fresh "lastEdit" and put whatever the cloud holds; with it,
    // put with the record's own stamp on the condition `base` gives (a refusal is a DynamoException
    // whose isConditionalCheckFailed()).
    QCoro::Task<void> upsertPrinter(PrinterDevice printer, QString siteId, std::optional<StampedBase> base = std::nullopt,
                                    CancellationToken cancel = {});
    QCoro::Task<void> upsertJob(PrintJob job, QString siteId, std::optional<StampedBase> base = std::nullopt,
                                CancellationToken cancel = {});

private:
    QString editStamp() const;
    QCoro::Task<void> put(QJsonObject record, QString sk, QString siteId, std::optional<StampedBase> base,
                          CancellationToken cancel);

    ProviderContainer& m_container;
    DynamoService m_table;
};

}  // namespace brelvo
