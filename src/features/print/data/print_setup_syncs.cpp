/*
 * Carries a print setup edit from the till to the cloud, with one template serving printers and
 * jobs. Queueing works out which stored copy the edit replaces, stamps the record and saves it
 * with that base as extra data. Sending reads the base back and makes a conditional write from it.
 * A refused condition ends the send without an error and starts a refresh, so the cloud's newer
 * state wins over the queued edit.
 */
#include "features/print/data/print_setup_syncs.h"

#include "features/print/services/setup/print_setup_providers.h"
#include "utils/log_categories.h"

#include <type_traits>

namespace brelvo {

namespace {

const QString kBaseKey = QStringLiteral("base");

}  // namespace

template <typename T, void (PrintSetupLocalRepository::*Put)(const QString&, const T&),
          QCoro::Task<void> (PrintSetupRemoteRepository::*Upsert)(T, QString, std::optional<StampedBase>,
                                                                  CancellationToken)>
void PrintRecordSync<T, Put, Upsert>::putLocal(const T& record)
{
    // `this->` is needed because the base class depends on the template parameters, and an
    // unqualified name would not be looked up there.
    ProviderContainer& container = this->container();
    const QString siteId = requireSiteId(container);
    (container.read(printSetupLocalRepositoryProvider).*Put)(siteId, record);
    // The change is announced after the put, so a reader that reacts to it finds the new record.
    container.read(printSetupChangedProvider.notifier()).bump();
}

template <typename T, void (PrintSetupLocalRepository::*Put)(const QString&, const T&),
          QCoro::Task<void> (PrintSetupRemoteRepository::*Upsert)(T, QString, std::optional<StampedBase>,
                                                                  CancellationToken)>
QCoro::Task<void> PrintRecordSync<T, Put, Upsert>::send(T record, SyncEvent event, QJsonObject extra,
                                                        CancellationToken cancel)
{
    ProviderContainer& container = this->container();
    PrintSetupRemoteRepository& remote = container.read(printSetupRemoteRepositoryProvider);
    // This must be the key that `queue` wrote the base under; without a base the upsert is a plain
    // put with a fresh stamp.
    const std::optional<StampedBase> base = StampedBase::fromJson(extra.value(kBaseKey));
    // Copied now because the record is moved into the upsert, and the warning below still needs
    // its id.
    const QString id = record.id;
    bool refused = false;
    try {
        co_await (remote.*Upsert)(std::move(record), event.siteId, base, std::move(cancel));
    } catch (const DynamoException& failure) {
        // Only a failed condition on a write that had a base counts as a refusal. Other failures
        // leave `send` as exceptions.
        if (!base || !failure.isConditionalCheckFailed())
            throw;
        refused = true;
    }
    if (!refused)
        co_return;
    qCWarning(lcPrint).noquote() << QStringLiteral("Print setup change of ") + id
                                        + QStringLiteral(" not sent: it was changed or removed on another till");
    // The local copy still holds the refused edit, so the setup is read again; the refresh is
    // started but not awaited.
    container.read(printSetupRepositoryProvider).startRefresh();
}

template <typename T, void (PrintSetupLocalRepository::*Put)(const QString&, const T&),
          QCoro::Task<void> (PrintSetupRemoteRepository::*Upsert)(T, QString, std::optional<StampedBase>,
                                                                  CancellationToken)>
QCoro::Task<void> PrintRecordSync<T, Put, Upsert>::queue(T record, bool creating)
{
    ProviderContainer& container = this->container();
    // The device's copy is what the till last read of the cloud, with its own changes over it:
    // the record handed in may be an older or unstamped copy.
    const PrintSetup held = container.read(printSetupLocalRepositoryProvider).fetch(requireSiteId(container));
    // The record's own stamp is just the fallback for an id the device does not hold.
    std::optional<QString> replaced = record.lastEdit;
    // The lambda returns a reference, not a copy, to the list that matches `T`; `held` has to
    // outlive its use.
    const auto& kept = [&held]() -> const auto& {
        if constexpr (std::is_same_v<T, PrinterDevice>)
            return held.allPrinters();
        else
            return held.allJobs();
    }();
    // If the device holds stamp B and the record handed in still says A, the edit is based on B. A
    // stored record without a stamp clears the value too.
    for (const T& stored : kept)
        if (stored.id == record.id)
            replaced = stored.lastEdit;
    // A new record replaces nothing, so its base carries no stamp. The base is fixed before
    // `lastEdit` is overwritten below.
    const StampedBase base{.creating = creating, .stamp = creating ? std::nullopt : replaced};
    record.lastEdit = nextEditStamp(container.read(clockProvider), container.read(currentUserIdProvider), replaced);
    co_await this->save(std::move(record), creating, QJsonObject{{kBaseKey, base.toJson()}});
}

// The member templates are defined in this source file, so other files can link only against the
// instantiations listed here; a further record type needs its own line.
template class PrintRecordSync<PrinterDevice, &PrintSetupLocalRepository::putPrinter,
                               &PrintSetupRemoteRepository::upsertPrinter>;
template class PrintRecordSync<PrintJob, &PrintSetupLocalRepository::putJob, &PrintSetupRemoteRepository::upsertJob>;

}  // namespace brelvo
