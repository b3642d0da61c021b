#include "features/products/products_module.h"

#include "features/products/data/products_local_repository.h"

#include <memory>

namespace brelvo {

const FeatureModule productsModule{
    .openLocalRepositories = [](DocumentDatabase& database, const Clock& clock,
                                std::vector<Override>& bindings) -> QCoro::Task<void> {
        std::shared_ptr<ProductsLocalRepository> products = co_await ProductsLocalRepository::makeDefault(database, clock);
        bindings.push_back(productsLocalRepositoryProvider.overrideWithValue(std::move(products)));
    },
};

}  // namespace brelvo
