#pragma once

#include "core/feature_module.h"

namespace brelvo {

// The till's part of the application start: its current cart and pending card payments are
// opened with the local database, the payment page is given the till's cart panel, and it
// registers the till screen.
extern const FeatureModule posModule;

}  // namespace brelvo
