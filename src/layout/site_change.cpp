#include "layout/site_change.h"

#include "core/session/current_session.h"
#include "features/pos/data/current_cart_local_repository.h"

namespace brelvo {

QCoro::Task<void> leaveCurrentSite(CurrentCartLocalRepository& carts, CurrentSiteIdNotifier& siteId)
{
    co_await carts.removeCart();
    siteId.set(std::nullopt);
}

QCoro::Task<void> leaveCurrentSite(ProviderContainer& container)
{
    // Read before the first suspension: both live in the container for its whole life.
    CurrentCartLocalRepository& carts = container.read(currentCartLocalRepositoryProvider);
    CurrentSiteIdNotifier& siteId = container.read(currentSiteIdProvider.notifier());
    QCoro::Task<void> leaving = leaveCurrentSite(carts, siteId);
    co_await leaving;
}

}  // namespace brelvo
