#include "features/print/data/print_setup_syncs.h"

#include "features/print/services/print_setup_providers.h"

namespace brelvo {

template <typename T>
void PrintRecordSync<T>::changed()
{
    this->container().read(printSetupChangedProvider.notifier()).bump();
}

void PrintersSync::putLocal(const PrinterDevice& printer)
{
    const QString siteId = requireSiteId(container());
    container().read(printSetupLocalRepositoryProvider).putPrinter(siteId, printer);
    changed();
}

QCoro::Task<void> PrintersSync::send(PrinterDevice printer, SyncEvent event, QJsonObject, CancellationToken cancel)
{
    co_await container().read(printSetupRemoteRepositoryProvider).upsertPrinter(std::move(printer), event.siteId,
                                                                                  std::move(cancel));
}

void PrintJobsSync::putLocal(const PrintJob& job)
{
    const QString siteId = requireSiteId(container());
    container().read(printSetupLocalRepositoryProvider).putJob(siteId, job);
    changed();
}

QCoro::Task<void> PrintJobsSync::send(PrintJob job, SyncEvent event, QJsonObject, CancellationToken cancel)
{
    co_await container().read(printSetupRemoteRepositoryProvider).upsertJob(std::move(job), event.siteId,
                                                                             std::move(cancel));
}

template class PrintRecordSync<PrinterDevice>;
template class PrintRecordSync<PrintJob>;

}  // namespace brelvo
