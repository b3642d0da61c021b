#pragma once

#include "core/feature_module.h"

namespace brelvo {

// The till's part of the application start: nothing yet. Its screens, and with them the option
// button and dialog factories, are not built, and the cart is not yet a queued entity type.
extern const FeatureModule posModule;

}  // namespace brelvo
