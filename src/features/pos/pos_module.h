#pragma once

#include "core/feature_module.h"

namespace brelvo {

// The till's part of the application start: its current cart and pending card payments are
// opened with the local database, and the payment page is given the till's cart panel. The cart
// becomes a queued entity type with the cart service.
extern const FeatureModule posModule;

}  // namespace brelvo
