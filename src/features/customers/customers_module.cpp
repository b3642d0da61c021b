#include "features/customers/customers_module.h"

#include "features/customers/data/customers_cached_repository.h"
#include "features/customers/data/customers_local_repository.h"

#include <memory>

namespace brelvo {

namespace {

QCoro::Task<void> openAccountCustomers(DocumentDatabase& database, const Clock& clock, std::vector<Override>& bindings)
{
    std::shared_ptr<CustomersLocalRepository> customers = co_await CustomersLocalRepository::makeDefault(database, clock);
    bindings.push_back(customersLocalRepositoryProvider.overrideWithValue(std::move(customers)));
}

void startCustomersRefresher(ProviderContainer& container, KeptAlive& kept)
{
    kept.push_back(container.listen(customersCacheRefresherProvider, [](const auto&) {}));
}

}  // namespace

const FeatureModule customersModule{
    .openLocalRepositories = &openAccountCustomers,
    .startRefreshers = &startCustomersRefresher,
};

}  // namespace brelvo
