#include "features/print/data/print_setup_syncs.h"

#include "features/print/services/print_setup_providers.h"

namespace brelvo {

template <typename T, void (PrintSetupLocalRepository::*Put)(const QString&, const T&),
          QCoro::Task<void> (PrintSetupRemoteRepository::*Upsert)(T, QString, CancellationToken)>
void PrintRecordSync<T, Put, Upsert>::putLocal(const T& record)
{
    ProviderContainer& container = this->container();
    const QString siteId = requireSiteId(container);
    (container.read(printSetupLocalRepositoryProvider).*Put)(siteId, record);
    container.read(printSetupChangedProvider.notifier()).bump();
}

template <typename T, void (PrintSetupLocalRepository::*Put)(const QString&, const T&),
          QCoro::Task<void> (PrintSetupRemoteRepository::*Upsert)(T, QString, CancellationToken)>
QCoro::Task<void> PrintRecordSync<T, Put, Upsert>::send(T record, SyncEvent event, QJsonObject,
                                                        CancellationToken cancel)
{
    PrintSetupRemoteRepository& remote = this->container().read(printSetupRemoteRepositoryProvider);
    co_await (remote.*Upsert)(std::move(record), event.siteId, std::move(cancel));
}

template class PrintRecordSync<PrinterDevice, &PrintSetupLocalRepository::putPrinter,
                               &PrintSetupRemoteRepository::upsertPrinter>;
template class PrintRecordSync<PrintJob, &PrintSetupLocalRepository::putJob, &PrintSetupRemoteRepository::upsertJob>;

}  // namespace brelvo
