#pragma once

#include "core/feature_module.h"

namespace brelvo {

// The settings' part of the application start: nothing yet. Its screens are not built; the site
// and its staff list are read through their providers.
extern const FeatureModule settingsModule;

}  // namespace brelvo
