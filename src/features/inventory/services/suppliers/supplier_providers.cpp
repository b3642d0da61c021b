/*
 * Builds the cloud and cached supplier repositories and fetches the list. A new site remakes the
 * cloud repository and, through its watch, the cached one on top of it.
 */
#include "features/inventory/services/suppliers/supplier_providers.h"

#include "core/clients/cloud_table.h"
#include "core/session/current_session.h"

namespace brelvo {

std::unique_ptr<SuppliersRemoteRepository> makeSuppliersRemoteRepository(Ref& ref)
{
    // Watched only for the dependency; the id itself is not used.
    ref.watch(currentSiteIdProvider);
    return std::make_unique<SuppliersRemoteRepository>(ref.container(), ref.read(dynamoServiceProvider));
}

std::unique_ptr<SuppliersRepository> makeSuppliersRepository(Ref& ref)
{
    return std::make_unique<SuppliersRepository>(ref.container(), ref.watch(suppliersLocalRepositoryProvider),
                                                 ref.watch(suppliersRemoteRepositoryProvider));
}

QCoro::Task<QList<Supplier>> suppliersList(Ref& ref)
{
    // Without an open shop the repositories are not touched.
    if (!watchOpenShop(ref, suppliersCacheUpdateNotifierProvider))
        co_return QList<Supplier>{};
    SuppliersRepository& suppliers = ref.read(suppliersRepositoryProvider);
    co_return co_await suppliers.fetchAll();
}

}  // namespace brelvo
