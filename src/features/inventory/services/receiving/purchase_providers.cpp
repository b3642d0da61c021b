/*
 * Builds the delivery repositories and answers the delivery lists from them. The list functions
 * watch the update counter, so a local write makes them run again, and all reading goes through
 * the one repository that joins the local and cloud sides.
 */
#include "features/inventory/services/receiving/purchase_providers.h"

#include "base/clock_provider.h"
#include "core/clients/cloud_table.h"
#include "core/session/current_session.h"
#include "features/inventory/services/costing/freight_rate_service.h"

namespace brelvo {

std::unique_ptr<PurchasesRemoteRepository> makePurchasesRemoteRepository(Ref& ref)
{
    // The value is dropped on purpose: watching it is what gets the repository rebuilt when the
    // site changes.
    ref.watch(currentSiteIdProvider);
    return std::make_unique<PurchasesRemoteRepository>(ref.read(dynamoServiceProvider));
}

std::unique_ptr<PurchasesRepository> makePurchasesRepository(Ref& ref)
{
    return std::make_unique<PurchasesRepository>(ref.container(), ref.watch(purchasesLocalRepositoryProvider),
                                                 ref.watch(purchasesRemoteRepositoryProvider));
}

QCoro::Task<QList<Purchase>> recentPurchases(Ref& ref)
{
    ref.watch(currentSiteIdProvider);
    ref.watch(purchasesUpdateNotifierProvider);
    PurchasesRepository& purchases = ref.watch(purchasesRepositoryProvider);
    co_return co_await purchases.recent();
}

QCoro::Task<QList<Purchase>> openPurchases(Ref& ref)
{
    ref.watch(currentSiteIdProvider);
    ref.watch(purchasesUpdateNotifierProvider);
    PurchasesRepository& purchases = ref.watch(purchasesRepositoryProvider);
    co_return co_await purchases.open();
}

QCoro::Task<std::optional<Purchase>> purchaseById(Ref& ref, const QString& id)
{
    // No site watch of its own: a site change arrives through the repository, which watches the
    // cloud one.
    ref.watch(purchasesUpdateNotifierProvider);
    PurchasesRepository& purchases = ref.watch(purchasesRepositoryProvider);
    co_return co_await purchases.fetchOne(id);
}

QCoro::Task<QList<Purchase>> freightWindowPurchases(Ref& ref)
{
    ref.watch(currentSiteIdProvider);
    ref.watch(purchasesUpdateNotifierProvider);
    PurchasesRepository& purchases = ref.watch(purchasesRepositoryProvider);
    // The clock is read, not watched, so the window moves on only when the list is next rebuilt.
    const QDateTime from = ref.read(clockProvider).now().toUTC().addDays(-FreightRateService::windowDays);
    co_return co_await purchases.since(from);
}

}  // namespace brelvo
