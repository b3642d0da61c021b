/*
 * Saves printers and jobs through their sync queues, and replaces the device's copy with the
 * cloud's on a refresh. Readers learn of a refreshed copy through the change counter. A token
 * taken when a refresh begins tells it, after a wait, whether the repository still exists.
 */
#include "features/print/services/setup/print_setup_repository.h"

#include "base/clock_provider.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/session/loaded_site.h"
#include "core/sync/sync_coordinator.h"
#include "features/print/services/setup/print_setup_providers.h"

namespace brelvo {

namespace {

const QString kPrinterEntity = QStringLiteral("printer");
const QString kPrintJobEntity = QStringLiteral("printJob");

}  // namespace

PrintSetupRepository::PrintSetupRepository(ProviderContainer& container)
    : m_container(container), m_tasks([](std::exception_ptr) {})  // a refresh swallows its own failures
{
}

QCoro::Task<void> PrintSetupRepository::savePrinter(PrinterDevice printer, bool creating)
{
    co_await m_container.read(printersSyncProvider).queue(std::move(printer), creating);
}

QCoro::Task<void> PrintSetupRepository::saveJob(PrintJob job, bool creating)
{
    co_await m_container.read(printJobsSyncProvider).queue(std::move(job), creating);
}

QCoro::Task<void> PrintSetupRepository::moveOver()
{
    const std::optional<Site> site = loadedSite(m_container.read(currentSiteProvider));
    if (site)
        co_await moveOver(*site);
}

// Two converted printers and three jobs make five saves, one after another, printers before the
// jobs that may name them.
QCoro::Task<void> PrintSetupRepository::moveOver(Site site)
{
    if (!m_container.read(printSetupLocalRepositoryProvider).fetch(site.id).isEmpty())
        co_return;
    const PrintSetup converted = PrintSetup::fromSite(site);
    for (const PrinterDevice& printer : converted.allPrinters())
        co_await savePrinter(printer, true);
    for (const PrintJob& job : converted.allJobs())
        co_await saveJob(job, true);
    if (converted.isEmpty()) {
        PrintJob receipts;
        receipts.id = QStringLiteral("receipts");
        receipts.kind = PrintJobKind::receipt;
        receipts.name = QStringLiteral("Receipts");
        co_await saveJob(receipts, true);
    }
}

void PrintSetupRepository::startRefresh()
{
    m_tasks.start(refresh());
}

// Counts pending printer and job events of this site only; changes waiting for another site or
// another kind of record do not hold back an empty cloud copy.
bool PrintSetupRepository::hasQueuedChange(const QString& siteId)
{
    for (const SyncEvent& event : m_container.read(syncCoordinatorProvider).getPending())
        if (event.siteId == siteId && (event.entityType == kPrinterEntity || event.entityType == kPrintJobEntity))
            return true;
    return false;
}

QCoro::Task<void> PrintSetupRepository::refresh()
{
    const CancellationToken alive = m_tasks.token();
    const std::optional<QString> siteId = m_container.read(currentSiteIdProvider);
    // Leaves before the flag is set, so a dropped call does not clear the flag of the refresh that
    // is running.
    if (m_refreshing || !siteId)
        co_return;
    m_refreshing = true;
    // Taken before the fetch, so the put-backs below also cover the time the answer was on its
    // way.
    const QDateTime start = m_container.read(clockProvider).now();
    try {
        const PrintSetup fetched = co_await m_container.read(printSetupRemoteRepositoryProvider).fetch(*siteId);
        if (!alive)
            co_return;  // the repository went meanwhile
        // An empty cloud copy while our own changes wait to go must not wipe them out.
        if (!(fetched.isEmpty() && hasQueuedChange(*siteId))) {
            // The order matters: setAll replaces the whole copy, so local changes must be put back
            // and reapplied after it, and the bump comes last so that readers do not load the copy
            // without them.
            m_container.read(printSetupLocalRepositoryProvider).setAll(*siteId, fetched);
            m_container.read(printersSyncProvider).putBackSince(start);
            m_container.read(printJobsSyncProvider).putBackSince(start);
            SyncCoordinator& coordinator = m_container.read(syncCoordinatorProvider);
            co_await coordinator.reapplyPending(kPrinterEntity, *siteId);
            co_await coordinator.reapplyPending(kPrintJobEntity, *siteId);
            if (alive)
                m_container.read(printSetupChangedProvider.notifier()).bump();
        }
    } catch (...) {
        // Offline or unreadable: the device's copy stays as it was until the next one.
    }
    // Reached after a failure too, so one failed fetch does not block later refreshes.
    if (alive)
        m_refreshing = false;
}

}  // namespace brelvo
