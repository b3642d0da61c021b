#pragma once

#include "core/feature_module.h"

namespace brelvo {

// The operator console: its frame and its five pages.
extern const FeatureModule adminModule;

}  // namespace brelvo
