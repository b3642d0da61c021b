#pragma once

// The current site's campaigns, as the till sees them.

#include "base/di/future_provider.h"
#include "base/di/provider.h"
#include "features/online/model/campaign.h"

#include <QList>

namespace brelvo {

// The current site's campaigns, latest first. None are read yet: the list stays empty until
// campaigns are kept.
extern const FutureProvider<QList<Campaign>> campaignsProvider;

// Some campaign's offer is live now; false while the list loads or when it failed.
extern const Provider<bool> siteHasLiveOfferProvider;

}  // namespace brelvo
