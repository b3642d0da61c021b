#include "layout/site_change.h"

#include "core/current_session.h"
#include "features/pos/data/current_cart_local_repository.h"

namespace brelvo {

QCoro::Task<void> leaveCurrentSite(CurrentCartLocalRepository& carts, CurrentSiteIdNotifier& siteId)
{
    co_await carts.removeCart();
    siteId.set(std::nullopt);
}

}  // namespace brelvo
