#pragma once

#include "core/feature_module.h"

namespace brelvo {

// The till's part of the application start: nothing yet. Its screens are not built, and the cart
// becomes a queued entity type with the cart core.
extern const FeatureModule posModule;

}  // namespace brelvo
