#pragma once

#include "core/feature_module.h"

namespace brelvo {

// Food safety's part of the application start: nothing yet. Its screens are not built; the menu
// reads its forms due today through their provider. Hooks it fills: none.
extern const FeatureModule foodSafetyModule;

}  // namespace brelvo
