#pragma once

#include "base/di/future_provider.h"
#include "features/settings/model/staff.h"

namespace brelvo {

// The current site's staff in display order: the device's copy at once, replaced when the
// cloud table holds something else. Empty without a site, or on first use with the cloud out
// of reach. Built by the settings feature's staff list storage.
extern const FutureProvider<QList<Staff>> staffListFutureProvider;

}  // namespace brelvo
