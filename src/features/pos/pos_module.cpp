#include "features/pos/pos_module.h"

#include "features/pos/data/current_cart_local_repository.h"
#include "features/pos/data/local_payments_repository.h"
#include "features/pos/services/cart_events_service.h"
#include "features/pos/services/cart_providers.h"

#include <memory>

namespace brelvo {

const FeatureModule posModule{
    .openLocalRepositories = [](DocumentDatabase& database, const Clock& clock,
                                std::vector<Override>& bindings) -> QCoro::Task<void> {
        std::shared_ptr<CurrentCartLocalRepository> carts = co_await CurrentCartLocalRepository::makeDefault(database, clock);
        bindings.push_back(currentCartLocalRepositoryProvider.overrideWithValue(std::move(carts)));
    },
    .createStoreRepositories = [](DocumentDatabase& database, const Clock& clock, std::vector<Override>& bindings) {
        bindings.push_back(localPaymentsRepositoryProvider.overrideWithValue(
            std::make_shared<LocalPaymentsRepository>(database, clock)));
    },
    // Right after the signed-in user: the current cart is read and its events are raised from then on.
    .keepAlive = [](ProviderContainer& container, KeptAlive& kept) {
        kept.push_back(container.listen(cartProvider, [](const auto&) {}));
        kept.push_back(container.listen(cartEventsServiceProvider, [](const auto&) {}));
    },
};

}  // namespace brelvo
