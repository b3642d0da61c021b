#pragma once

// Where the suppliers live in the container: the device's store (bound at start-up), the cloud
// and cached repositories, the counter their readers watch and the list the screens read.

#include "base/di/future_provider.h"
#include "base/di/provider.h"
#include "features/inventory/data/suppliers_local_repository.h"
#include "features/inventory/data/suppliers_remote_repository.h"
#include "features/inventory/data/suppliers_repository.h"
#include "features/inventory/services/stock/stock_providers.h"

#include <QList>

namespace brelvo {

inline const NotifierProvider<StockUpdateCounter> suppliersCacheUpdateNotifierProvider;

inline const Provider<SuppliersLocalRepository> suppliersLocalRepositoryProvider{
    MustOverride{"SuppliersLocalRepository must be created at start-up"}};

// Made again for each site, as the change queue registers it again.
std::unique_ptr<SuppliersRemoteRepository> makeSuppliersRemoteRepository(Ref& ref);
inline const Provider<SuppliersRemoteRepository> suppliersRemoteRepositoryProvider{&makeSuppliersRemoteRepository};
std::unique_ptr<SuppliersRepository> makeSuppliersRepository(Ref& ref);
inline const Provider<SuppliersRepository> suppliersRepositoryProvider{&makeSuppliersRepository};

// The account's suppliers, archived ones too; none before a shop is open.
QCoro::Task<QList<Supplier>> suppliersList(Ref& ref);
inline const FutureProvider<QList<Supplier>> suppliersListFutureProvider{AutoDispose, &suppliersList};

}  // namespace brelvo
