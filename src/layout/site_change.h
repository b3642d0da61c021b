#pragma once

#include <QCoro/QCoroTask>

namespace brelvo {

class CurrentCartLocalRepository;
class ProviderContainer;
class SiteSession;

// Leaves the current site for the site choice. The device's one current cart is recorded under
// the current site, so it goes first: left in place it would be sent under the next site. The
// site is cleared only once the cart is gone; changes already queued keep the site they were
// recorded with and are sent when that site is open again.
QCoro::Task<void> leaveCurrentSite(CurrentCartLocalRepository& carts, SiteSession& session);
// The same, with the container's cart repository and site session: "Change site" and "Switch site".
QCoro::Task<void> leaveCurrentSite(ProviderContainer& container);

}  // namespace brelvo
