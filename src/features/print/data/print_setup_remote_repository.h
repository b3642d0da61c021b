#pragma once

// The print setup in the cloud table: one item per printer ("PRINTER#<id>") and per job
// ("PRINTJOB#<id>") under the site's partition. Writes are plain puts: the last one wins.

#include "base/async/cancellation_token.h"
#include "base/di/provider_container.h"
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
    // Each stamped with a fresh "lastEdit" before the put.
    QCoro::Task<void> upsertPrinter(PrinterDevice printer, QString siteId, CancellationToken cancel = {});
    QCoro::Task<void> upsertJob(PrintJob job, QString siteId, CancellationToken cancel = {});

private:
    QString editStamp() const;
    QCoro::Task<void> put(QJsonObject record, QString sk, QString siteId, CancellationToken cancel);

    ProviderContainer& m_container;
    DynamoService m_table;
};

}  // namespace brelvo
