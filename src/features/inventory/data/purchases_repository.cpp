/*
 * Creates, saves, discards and lists a site's deliveries. New and changed deliveries go through
 * the purchase sync, while a discard deletes the cloud's copy first and touches the device only
 * once the cloud has answered. Both save and discard first merge in the lines that the stored copy
 * has already booked, so a caller's older copy cannot hide them. Code that runs on after a wait
 * works with references and tokens taken beforehand instead of relying on the repository itself.
 */
#include "features/inventory/data/purchases_repository.h"

#include "core/app_tasks.h"

#include "base/clock_provider.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/sync/sync_coordinator.h"
#include "features/inventory/data/inventory_log.h"
#include "features/inventory/services/receiving/purchase_providers.h"
#include "utils/error_handlers.h"
#include "utils/error_logger.h"

namespace brelvo {

namespace {

const QString kSavedDeliveryRefusal = QStringLiteral("A saved delivery cannot be discarded");

}  // namespace

PurchasesRepository::PurchasesRepository(ProviderContainer& container, PurchasesLocalRepository& local,
                                         PurchasesRemoteRepository& remote)
    : DraftRecordsRepository(container, local, remote, purchaseSyncProvider, "PurchasesRepository")
{
}

std::optional<Purchase> PurchasesRepository::lastReceivedOf(const std::optional<QString>& supplierKey)
{
    const std::optional<QString> siteId = m_container.read(currentSiteIdProvider);
    // With no supplier there is nothing to look up, and an empty key could otherwise match another
    // delivery that has no supplier either.
    if (!supplierKey || !siteId)
        return std::nullopt;
    try {
        // The store returns the latest started first, so the first match is the newest by start
        // time, not by the time it was received.
        for (const Purchase& purchase : m_local.fetchForSite(*siteId))
            if (purchase.isReceived() && purchase.supplierKey() == supplierKey)
                return purchase;
    } catch (...) {
        // A failed read counts as no earlier delivery, so start falls back to the site's setting
        // instead of failing.
        qCInfo(inventoryLog) << "last delivery not read:" << ErrorLogger::errorText(std::current_exception());
    }
    return std::nullopt;
}

QCoro::Task<Purchase> PurchasesRepository::start(std::optional<Supplier> supplier)
{
    const QString siteId = requireSiteId(m_container);
    Purchase purchase = Purchase::start(siteId, supplier ? std::optional<QString>(supplier->id) : std::nullopt,
                                        supplier ? std::optional<QString>(supplier->name) : std::nullopt,
                                        m_container.read(clockProvider));
    // A supplier's invoices keep their price basis from one delivery to the next.
    if (const std::optional<Purchase> last = lastReceivedOf(purchase.supplierKey())) {
        purchase.taxInclusive = last->taxInclusive;
        purchase.catchWeightByOuter = last->catchWeightByOuter;
    } else {
        // The site may still be loading or there may be none; both give false here.
        // catchWeightByOuter keeps the value that Purchase::start gave it.
        const std::optional<Site>* site = m_container.read(currentSiteProvider).valueOrNull();
        purchase.taxInclusive = site && *site && (*site)->settings.stockPricesIncludeTax;
    }
    PurchaseSync& sync = m_container.read(purchaseSyncProvider);
    // The flag marks the change as a create; save below leaves it out.
    co_await sync.save(purchase, true);
    co_return purchase;
}

QCoro::Task<Purchase> PurchasesRepository::save(Purchase purchase)
{
    // The sync lives as long as the container; the session's token says whether it still does.
    ProviderContainer& owner = m_container;
    const CancellationToken session = owner.read(appTasksProvider).token();
    std::shared_ptr<SerialQueue> queue = queueFor(purchase.id);
    co_return co_await runIn(std::move(queue), [&owner, session, purchase = std::move(purchase)]() -> QCoro::Task<Purchase> {
        // The session may end while this waits its turn in the queue; the delivery is then handed
        // back as given and nothing is written.
        if (!session)
            co_return Purchase(purchase);
        // A copy from before a post keeps the lines the post booked, as they were booked.
        Purchase kept = purchase;
        // Read inside the queued step, not before it, so that the merge sees what earlier saves of
        // this delivery have stored.
        if (const std::optional<Purchase> stored = owner.read(purchasesLocalRepositoryProvider).fetchOne(purchase.id))
            kept = kept.keepingPosted(*stored);
        co_await owner.read(purchaseSyncProvider).save(kept);
        co_return kept;
    });
}

QCoro::Task<void> PurchasesRepository::discard(Purchase purchase)
{
    if (purchase.isReceived())
        throw PurchaseDiscardException(kSavedDeliveryRefusal);
    // The caller's copy may predate a post, so the stored booked lines are merged in before the
    // check for posted lines.
    if (const std::optional<Purchase> stored = m_local.fetchOne(purchase.id))
        purchase = purchase.keepingPosted(*stored);
    // Thrown away, nothing would show the stock its booked lines put on the shelf.
    if (purchase.hasPostedLines())
        throw PurchaseDiscardException(QStringLiteral(
            "Some of this delivery is already in stock, so it cannot be discarded. Save it to finish posting."));
    // Taken before the cloud call, because the repository may be gone when it resumes; m_remote is
    // used again only after this token has been checked.
    const CancellationToken alive = m_tasks.token();
    ProviderContainer& owner = m_container;
    PurchasesLocalRepository& local = m_local;
    const QString siteId = purchase.siteId.isEmpty() ? requireSiteId(owner) : purchase.siteId;
    bool receivedElsewhere = false;
    try {
        co_await m_remote.removeUnreceived(siteId, purchase.id);
    } catch (const DynamoException& refused) {
        // Only a failed condition means that the delivery was received elsewhere. Other errors
        // leave here before the queue or the local copy is touched.
        if (!refused.isConditionalCheckFailed())
            throw;
        receivedElsewhere = true;
    }
    // What this device still queued for it is a stale copy: sent, it would overwrite the cloud's.
    owner.read(syncCoordinatorProvider).dropPending(PurchaseSync::kEntityType, purchase.id);
    if (!receivedElsewhere) {
        local.remove(purchase.id);
        owner.read(purchasesUpdateNotifierProvider.notifier()).bump();
        co_return;
    }
    try {
        // Reported as the usual refusal: the cloud has already kept the delivery, whether or not
        // its copy can still be fetched.
        if (alive.isCancelled())
            throw PurchaseDiscardException(kSavedDeliveryRefusal);
        const std::optional<Purchase> cloud = co_await m_remote.fetchOne(siteId, purchase.id);
        // Without a cloud copy the local one stays as it is, and the refusal below is thrown all
        // the same.
        if (cloud) {
            local.put(*cloud);
            owner.read(purchasesUpdateNotifierProvider.notifier()).bump();
        }
    } catch (const PurchaseDiscardException&) {
        // Lets the refusal thrown inside this try pass; the handler below would log it as a failed
        // read.
        throw;
    } catch (...) {
        qCInfo(inventoryLog) << "received delivery not read back:" << ErrorLogger::errorText(std::current_exception());
    }
    throw PurchaseDiscardException(kSavedDeliveryRefusal);
}

QCoro::Task<QList<Purchase>> PurchasesRepository::since(QDateTime time)
{
    // The lambda holds the remote itself and not this, so it does not reach through the repository
    // when it runs.
    PurchasesRemoteRepository& remote = m_remote;
    co_return co_await withCloud(
        [&remote, time](QString siteId) { return remote.fetchSince(std::move(siteId), time); });
}

}  // namespace brelvo
