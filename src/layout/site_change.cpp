#include "layout/site_change.h"

#include "core/session/site_session.h"
#include "features/pos/data/current_cart_local_repository.h"

namespace brelvo {

QCoro::Task<void> leaveCurrentSite(CurrentCartLocalRepository& carts, SiteSession& session)
{
    co_await carts.removeCart();
    session.leaveSite();
}

QCoro::Task<void> leaveCurrentSite(ProviderContainer& container)
{
    // Read before the first suspension: both live in the container for its whole life.
    CurrentCartLocalRepository& carts = container.read(currentCartLocalRepositoryProvider);
    SiteSession& session = container.read(siteSessionProvider);
    QCoro::Task<void> leaving = leaveCurrentSite(carts, session);
    co_await leaving;
}

}  // namespace brelvo
