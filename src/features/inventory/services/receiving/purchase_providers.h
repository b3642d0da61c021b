#pragma once

// Where the deliveries live in the container: the device's store (bound at start-up), the cloud
// repository made again per site, the repository and the queue's side of them, the counter every
// reader watches, and the lists the screens read.

#include "base/di/future_provider.h"
#include "base/di/provider.h"
#include "base/di/provider_family.h"
#include "features/inventory/data/purchase_sync.h"
#include "features/inventory/data/purchases_local_repository.h"
#include "features/inventory/data/purchases_remote_repository.h"
#include "features/inventory/data/purchases_repository.h"
#include "features/inventory/services/stock/stock_providers.h"

#include <QList>
#include <QString>

#include <optional>

namespace brelvo {

// Up by one after each local write or delete of a delivery.
inline const NotifierProvider<StockUpdateCounter> purchasesUpdateNotifierProvider;

inline const Provider<PurchasesLocalRepository> purchasesLocalRepositoryProvider{
    MustOverride{"PurchasesLocalRepository must be created at start-up"}};

std::unique_ptr<PurchasesRemoteRepository> makePurchasesRemoteRepository(Ref& ref);
inline const Provider<PurchasesRemoteRepository> purchasesRemoteRepositoryProvider{&makePurchasesRemoteRepository};
std::unique_ptr<PurchasesRepository> makePurchasesRepository(Ref& ref);
inline const Provider<PurchasesRepository> purchasesRepositoryProvider{&makePurchasesRepository};
// For the life of the container: it remembers what it applied locally.
inline const Provider<PurchaseSync> purchaseSyncProvider{
    [](Ref& ref) { return std::make_unique<PurchaseSync>(ref.container()); }};

QCoro::Task<QList<Purchase>> recentPurchases(Ref& ref);
inline const FutureProvider<QList<Purchase>> recentPurchasesFutureProvider{AutoDispose, &recentPurchases};
QCoro::Task<QList<Purchase>> openPurchases(Ref& ref);
inline const FutureProvider<QList<Purchase>> openPurchasesFutureProvider{AutoDispose, &openPurchases};
QCoro::Task<std::optional<Purchase>> purchaseById(Ref& ref, const QString& id);
inline const FutureProviderFamily<std::optional<Purchase>, QString> purchaseFutureProvider{AutoDispose,
                                                                                          &purchaseById};
// The deliveries of the freight window: those of the last 90 days, and the device's of any age.
QCoro::Task<QList<Purchase>> freightWindowPurchases(Ref& ref);
inline const FutureProvider<QList<Purchase>> freightWindowPurchasesFutureProvider{AutoDispose,
                                                                                  &freightWindowPurchases};

}  // namespace brelvo
