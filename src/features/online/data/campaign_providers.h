#pragma once

// The current site's campaigns, as the till sees them.

#include "base/di/future_provider.h"
#include "base/di/provider.h"
#include "features/online/model/campaign.h"

#include <QList>

namespace brelvo {

// The current site's campaigns, latest start first; empty without a site. Screens invalidate it
// after each create and update.
extern const FutureProvider<QList<Campaign>> campaignsProvider;

// Some campaign's offer is live now; false while the list loads or when it failed.
extern const Provider<bool> siteHasLiveOfferProvider;

}  // namespace brelvo
